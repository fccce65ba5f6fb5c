"""Whole-deck text extraction over the healthy packages of the corpus:
velmora's document text with one worker and with every core (timed by the
native deck_text_bench) beside the floor any reader pays (opening the package
and inflating every slide part) and python-pptx's text of the same decks
(every paragraph of every shape, groups recursed, table cells included), in
the same run, with the ratios, and what opening the document alone costs
against the floor (the content types, relationships and presentation part
that any reader resolving the slide list reads before the first slide). "shapes only" leaves out charts and diagrams,
as python-pptx's text does. The ratio of the whole pass is ruled by the
largest decks; the median and geometric mean of the per-deck ratios show a
typical deck. Then, deck by deck, the default worker count against one
worker, and for the decks with more than 1 MB of slide XML, the slide XML
read per second with one worker and with two.

    python bench/deck_text_bench.py [corpus-dir] [seconds]

The native part is build/bench/bench/deck_text_bench, or the file named by
VELMORA_DECK_TEXT_BENCH.
"""

import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

from pptx import Presentation
from pptx.shapes.group import GroupShape

from corpus import corpus_root

REPO = pathlib.Path(__file__).resolve().parents[1]
BENCH = os.environ.get("VELMORA_DECK_TEXT_BENCH", REPO / "build" / "bench" / "bench" / "deck_text_bench")
SUFFIXES = {".pptx", ".pptm", ".ppsx", ".potx"}
# A deck that looks slower with the default worker count than with one is
# timed again alone, for long enough that a short window's noise is gone.
RETIME_BELOW = 0.95
RETIME_SECONDS = 2


def shape_texts(shapes, out):
    for shape in shapes:
        if isinstance(shape, GroupShape):
            shape_texts(shape.shapes, out)
        elif shape.has_text_frame:
            out.extend(p.text for p in shape.text_frame.paragraphs)
        elif getattr(shape, "has_table", False) and shape.has_table:
            for row in shape.table.rows:
                out.extend(cell.text for cell in row.cells)


def python_pptx_text(path):
    texts = []
    for slide in Presentation(str(path)).slides:
        shape_texts(slide.shapes, texts)
    return "\n".join(texts)


def readable(path):
    """Decks both sides read: a sound archive python-pptx opens."""
    try:
        with zipfile.ZipFile(path) as archive:
            if archive.testzip() is not None:
                return False
        python_pptx_text(path)
        return True
    except Exception:
        return False


def python_pptx_rate(decks, seconds):
    size = sum(d.stat().st_size for d in decks)
    done, start = 0, time.perf_counter()
    while (elapsed := time.perf_counter() - start) < seconds:
        for deck in decks:
            python_pptx_text(deck)
        done += 1
    return done * size / elapsed / 1e6, done * len(decks) / elapsed


def python_pptx_seconds(deck, seconds):
    runs, start = 0, time.perf_counter()
    while (elapsed := time.perf_counter() - start) < seconds or runs == 0:
        python_pptx_text(deck)
        runs += 1
    return elapsed / runs


def run_native(decks, *arguments):
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as listing:
        listing.write("".join(f"{d}\n" for d in decks))
        listing.flush()
        return subprocess.run([BENCH, listing.name, *map(str, arguments)], capture_output=True, text=True,
                              check=True).stdout


def deck_times(output):
    """{deck index: (seconds with one worker, seconds with the default count)}."""
    return {int(i): (float(one), float(automatic))
            for i, one, automatic in re.findall(r"^deck (\d+) (\S+) (\S+) \d+$", output, re.M)}


def main():
    root = corpus_root(sys.argv)
    seconds = sys.argv[2] if len(sys.argv) > 2 else "5"
    decks = sorted(p for p in root.rglob("*") if p.suffix.lower() in SUFFIXES and readable(p))
    total = sum(d.stat().st_size for d in decks)
    print(f"{len(decks)} decks, {total / 1e6:.1f} MB")
    native = run_native(decks, seconds)
    summary = [line for line in native.splitlines() if not line.startswith(("deck ", "big "))]
    print("".join(line + "\n" for line in summary), end="")
    rates = {label: float(mb) for label, mb in re.findall(r"^velmora (.+?)\s+([\d.]+) MB/s", native, re.M)}
    print(f"velmora 1 worker time / floor time {rates['floor'] / rates['1 worker']:7.2f}")
    print(f"velmora open time / floor time     {rates['floor'] / rates['open']:7.2f}")
    mb, per_second = python_pptx_rate(decks, float(seconds))
    print(f"python-pptx         {mb:8.1f} MB/s {per_second:9.1f} decks/s")
    for label in ("1 worker", "all cores", "shapes only"):
        print(f"velmora {label} / python-pptx {rates[label] / mb:7.1f}")

    per_deck = deck_times(native)
    slower = [i for i, (one, automatic) in per_deck.items() if one / automatic < RETIME_BELOW]
    for i in slower:
        per_deck[i] = deck_times(run_native([decks[i]], "per-deck", RETIME_SECONDS))[0]
    speedups = {i: one / automatic for i, (one, automatic) in per_deck.items()}
    slowest = min(speedups, key=speedups.get)
    print(f"per deck, default workers / 1 worker: median {statistics.median(speedups.values()):.2f}, "
          f"lowest {speedups[slowest]:.2f} ({decks[slowest].name}), highest {max(speedups.values()):.2f} "
          f"({len(slower)} decks below {RETIME_BELOW} re-timed alone for {RETIME_SECONDS} s)")
    ratios = [python_pptx_seconds(deck, float(seconds) / len(decks)) / per_deck[i][0] for i, deck in enumerate(decks)]
    print(f"per deck, 1 worker / python-pptx: median {statistics.median(ratios):.1f}, "
          f"geometric mean {statistics.geometric_mean(ratios):.1f}, lowest {min(ratios):.1f}, highest {max(ratios):.1f}")

    big = {int(workers): (int(count), float(rate))
           for workers, count, rate in re.findall(r"^big (\d+) (\d+) (\S+)$", native, re.M)}
    if big:
        count = big[1][0]
        print(f"{count} decks over 1 MB of slide XML: 1 worker {big[1][1]:.1f} MB/s of slide XML, "
              f"2 workers {big[2][1]:.1f} MB/s, 2 workers / 1 worker {big[2][1] / big[1][1]:.2f}")

if __name__ == "__main__":
    main()
