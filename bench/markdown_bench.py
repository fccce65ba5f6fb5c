"""Whole-deck Markdown over the healthy packages of the corpus: velmora's
Document.markdown() on one worker and on every core, beside markitdown's
.pptx converter on the same decks, in the same run, with the ratios.

    python bench/markdown_bench.py [corpus-dir] [seconds]
"""

import sys
import time
import zipfile

from markitdown import MarkItDown

import velmora
from corpus import corpus_root

SUFFIXES = {".pptx", ".pptm", ".ppsx", ".potx"}


def decks_per_second(convert, decks, seconds):
    done, start = 0, time.perf_counter()
    while (elapsed := time.perf_counter() - start) < seconds or done == 0:
        for deck in decks:
            convert(deck)
        done += 1
    return done * len(decks) / elapsed


def readable(converter, path):
    """Decks both sides read: a sound archive markitdown converts."""
    try:
        with zipfile.ZipFile(path) as archive:
            if archive.testzip() is not None:
                return False
        converter.convert(str(path))
        return True
    except Exception:
        return False


def main():
    root = corpus_root(sys.argv)
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
    converter = MarkItDown()
    decks = [p for p in sorted(root.rglob("*")) if p.suffix.lower() in SUFFIXES and readable(converter, p)]
    print(f"{len(decks)} decks, {sum(d.stat().st_size for d in decks) / 1e6:.1f} MB")
    theirs = decks_per_second(lambda deck: converter.convert(str(deck)), decks, seconds)
    print(f"markitdown            {theirs:9.1f} decks/s")
    for label, threads in (("1 worker", 1), ("all cores", 0)):
        ours = decks_per_second(lambda deck: velmora.Document(deck, threads=threads).markdown(), decks, seconds)
        print(f"velmora {label:10}    {ours:9.1f} decks/s   velmora/markitdown {ours / theirs:6.1f}")


if __name__ == "__main__":
    main()
