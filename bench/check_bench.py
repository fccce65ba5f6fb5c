"""Decks checked per second over the corpus, with and without the CRC pass,
and the time to check decks of 50 and 500 slides built here, side by side:
per slide, the two should cost the same.

    python bench/check_bench.py [corpus-dir] [seconds]
"""

import io
import sys
import time

from pptx import Presentation

import velmora
from corpus import corpus_root



def openable(paths):
    decks = []
    for path in paths:
        try:
            velmora.check_report(path, max_findings=0)
            decks.append(path)
        except velmora.PptxError:
            pass
    return decks


def decks_per_second(decks, seconds, **options):
    checked, start = 0, time.perf_counter()
    while (elapsed := time.perf_counter() - start) < seconds:
        for deck in decks:
            velmora.check_report(deck, **options)
        checked += len(decks)
    return checked / elapsed


def built_deck(slides):
    """A deck python-pptx writes: `slides` slides of a title and three bullets."""
    deck = Presentation()
    for number in range(slides):
        slide = deck.slides.add_slide(deck.slide_layouts[1])
        slide.shapes.title.text = f"Slide {number}"
        slide.placeholders[1].text_frame.text = "First\nSecond\nThird"
    out = io.BytesIO()
    deck.save(out)
    return out.getvalue()


def seconds_per_check(data, seconds):
    runs, start = 0, time.perf_counter()
    while (elapsed := time.perf_counter() - start) < seconds or runs == 0:
        velmora.check_report(data=data)
        runs += 1
    return elapsed / runs


def main():
    root = corpus_root(sys.argv)
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 3.0
    decks = openable(sorted(p for p in root.rglob("*") if p.is_file()))
    if not decks:
        sys.exit(f"no deck in {root} could be opened")
    size = sum(d.stat().st_size for d in decks) / 1e6
    print(f"{len(decks)} packages, {size:.1f} MB")
    for options in ({"verify_crc": True}, {"verify_crc": False}):
        rate = decks_per_second(decks, seconds, **options)
        print(f"verify_crc={options['verify_crc']!s:5}  {rate:8.1f} decks/s  {rate * size / len(decks):8.1f} MB/s")
    per_slide = {}
    for slides in (50, 500):
        data = built_deck(slides)
        took = seconds_per_check(data, seconds)
        per_slide[slides] = took / slides
        print(f"{slides:4} slides  {len(data) / 1e6:6.2f} MB  {took * 1e3:8.2f} ms  {took / slides * 1e6:7.1f} us/slide")
    print(f"per-slide cost, 500 over 50 slides: {per_slide[500] / per_slide[50]:.2f}")


if __name__ == "__main__":
    main()
