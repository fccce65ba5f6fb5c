"""Editing a deck: one 200-slide deck made by python-pptx (a title, four
bullets in the body placeholder, a PNG picture and speaker notes on each
slide) is opened and saved by velmora.write and by python-pptx, in the same
run, with the ratio python-pptx time / velmora time; then velmora also
duplicates every slide between opening and saving.

    python bench/edit_bench.py [rounds]

Each side runs `rounds` times (default 5); the best time of each is
reported. python-pptx cannot copy a slide, so its open and save is set
against both velmora's open and save (like for like) and velmora's open,
duplicate-all and save. The deck is made once, before any timing; the
duplicated deck is checked once, after it.
"""

import io
import sys

from pptx import Presentation
from pptx.util import Inches

from velmora import write
from write_bench import best_seconds, png

SLIDES = 200
BULLETS = 4
PICTURE_BOX = (6.5, 1.8, 3.0, 2.25)  # x, y, w, h in inches


def source_deck():
    """The deck both sides edit, as .pptx bytes."""
    picture = png()
    deck = Presentation()
    layout = deck.slide_layouts[1]  # Title and Content
    for index in range(SLIDES):
        slide = deck.slides.add_slide(layout)
        slide.shapes.title.text = f"Quarterly review, part {index + 1}"
        body = slide.placeholders[1].text_frame
        body.text = f"Point 1 of part {index + 1}: revenue"
        for n in range(1, BULLETS):
            body.add_paragraph().text = f"Point {n + 1} of part {index + 1}: costs and hiring"
        slide.shapes.add_picture(io.BytesIO(picture), *map(Inches, PICTURE_BOX))
        slide.notes_slide.notes_text_frame.text = f"Say why part {index + 1} matters"
    out = io.BytesIO()
    deck.save(out)
    return out.getvalue()


def velmora_open_save(data):
    return write.Presentation.open(data=data).to_bytes()


def velmora_duplicate_all(data):
    deck = write.Presentation.open(data=data)
    for index in reversed(range(len(deck))):
        deck.duplicate(index)  # the copy lands right after its original
    return deck.to_bytes()


def python_pptx_open_save(data):
    out = io.BytesIO()
    Presentation(io.BytesIO(data)).save(out)
    return out.getvalue()


def check_duplicated(data):
    """Twice the slides, each copy titled as the slide before it."""
    titles = [slide.shapes.title.text for slide in Presentation(io.BytesIO(data)).slides]
    if len(titles) != 2 * SLIDES:
        raise SystemExit(f"duplicated deck has {len(titles)} slides, not {2 * SLIDES}")
    for k in range(SLIDES):
        if titles[2 * k + 1] != titles[2 * k]:
            raise SystemExit(f"slide {2 * k + 1} is titled {titles[2 * k + 1]!r}, not {titles[2 * k]!r}")


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    deck = source_deck()
    print(f"source deck: {SLIDES} slides, {len(deck) / 1e6:.2f} MB")
    ours, _ = best_seconds(velmora_open_save, deck, rounds)
    duplicating, duplicated = best_seconds(velmora_duplicate_all, deck, rounds)
    theirs, _ = best_seconds(python_pptx_open_save, deck, rounds)
    check_duplicated(duplicated)
    print(f"velmora open+save               {ours * 1e3:9.1f} ms, {SLIDES / ours:9.0f} slides/s")
    print(f"velmora open+duplicate all+save {duplicating * 1e3:9.1f} ms, {SLIDES / duplicating:9.0f} slides/s"
          f" ({len(duplicated) / 1e6:.2f} MB out)")
    print(f"python-pptx open+save           {theirs * 1e3:9.1f} ms, {SLIDES / theirs:9.0f} slides/s")
    print(f"python-pptx/velmora open+save {theirs / ours:.1f}x, "
          f"python-pptx open+save / velmora duplicate all {theirs / duplicating:.1f}x")


if __name__ == "__main__":
    main()
