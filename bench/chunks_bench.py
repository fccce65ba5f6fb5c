"""Per-slide chunks over the corpus's decks that markitdown converts:
velmora's Document.chunks() (text, Markdown and notes per slide, the shapes
they came from) in document and in visual order, beside markitdown's
conversion of the same decks to one Markdown text each, in one run.

    python bench/chunks_bench.py [corpus-dir] [seconds]
"""

import sys

from markitdown import MarkItDown
from markdown_bench import SUFFIXES, decks_per_second, readable

import velmora
from corpus import corpus_root


def main():
    root = corpus_root(sys.argv)
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
    converter = MarkItDown()
    decks = [p for p in sorted(root.rglob("*")) if p.suffix.lower() in SUFFIXES and readable(converter, p)]
    slides = sum(len(velmora.Document(deck).chunks(hidden=True)) for deck in decks)
    print(f"{len(decks)} decks, {slides} slides, {sum(d.stat().st_size for d in decks) / 1e6:.1f} MB")
    theirs = decks_per_second(lambda deck: converter.convert(str(deck)), decks, seconds)
    print(f"markitdown convert          {theirs:9.1f} decks/s")
    for order in ("document", "visual"):
        ours = decks_per_second(lambda deck: velmora.Document(deck, threads=1).chunks(order=order), decks, seconds)
        print(f"velmora chunks ({order:8}) {ours:9.1f} decks/s   velmora/markitdown {ours / theirs:6.1f}")


if __name__ == "__main__":
    main()
