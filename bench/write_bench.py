"""Building a deck in memory: the same 200 slides (a title, five bullets in
the body placeholder, a 10x4 table and a PNG picture each) built and saved
to bytes by velmora.write and by python-pptx, in the same run, with the
ratio python-pptx time / velmora time.

    python bench/write_bench.py [rounds]

Each side runs `rounds` times (default 5); the best time of each is
reported. The table and the picture sit at the same fixed positions on
both sides, so neither deck depends on a layout engine.
"""

import io
import struct
import sys
import time
import zlib

from pptx import Presentation
from pptx.util import Inches

import velmora
from velmora import write

SLIDES = 200
BULLETS = 5
ROWS, COLUMNS = 10, 4
TABLE_BOX = (0.5, 4.0, 8.0, 3.2)  # x, y, w, h in inches
PICTURE_BOX = (9.0, 1.5, 3.8, 2.85)


def png(width=96, height=72):
    """A small RGB gradient as PNG bytes."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(
        b"\x00" + bytes(value for x in range(width) for value in (x * 255 // width, y * 255 // height, 128))
        for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def slide_text(index):
    title = f"Quarterly review, part {index + 1}"
    bullets = [f"Point {n + 1} of part {index + 1}: revenue, costs and hiring" for n in range(BULLETS)]
    rows = [[f"Region {r}" if c == 0 else f"{r * c * 1000 + index}" for c in range(COLUMNS)] for r in range(ROWS)]
    rows[0] = ["Region", "Q1", "Q2", "Q3"]
    return title, bullets, rows


def with_velmora(picture):
    deck = write.Presentation()
    for index in range(SLIDES):
        title, bullets, rows = slide_text(index)
        slide = write.Slide(title)
        for bullet in bullets:
            slide.bullet(bullet)
        x, y, w, h = TABLE_BOX
        slide.table(rows, x=x, y=y, w=w, h=h)
        x, y, w, h = PICTURE_BOX
        slide.picture(picture, x=x, y=y, w=w, h=h, description="Gradient")
        deck.add(slide)
    return deck.to_bytes()


def with_python_pptx(picture):
    deck = Presentation()
    deck.slide_width, deck.slide_height = Inches(13.333), Inches(7.5)
    layout = deck.slide_layouts[1]  # Title and Content
    for index in range(SLIDES):
        title, bullets, rows = slide_text(index)
        slide = deck.slides.add_slide(layout)
        slide.shapes.title.text = title
        body = slide.placeholders[1].text_frame
        body.text = bullets[0]
        for bullet in bullets[1:]:
            body.add_paragraph().text = bullet
        table = slide.shapes.add_table(ROWS, COLUMNS, *map(Inches, TABLE_BOX)).table
        for r, row in enumerate(rows):
            for c, text in enumerate(row):
                table.cell(r, c).text = text
        slide.shapes.add_picture(io.BytesIO(picture), *map(Inches, PICTURE_BOX))
    out = io.BytesIO()
    deck.save(out)
    return out.getvalue()


def best_seconds(build, picture, rounds):
    best, data = float("inf"), b""
    for _ in range(rounds):
        start = time.perf_counter()
        data = build(picture)
        best = min(best, time.perf_counter() - start)
    return best, data


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    picture = png()
    ours, our_deck = best_seconds(with_velmora, picture, rounds)
    theirs, their_deck = best_seconds(with_python_pptx, picture, rounds)
    for label, data in (("velmora", our_deck), ("python-pptx", their_deck)):
        slides = velmora.Document(data=data).slide_count
        print(f"{label:12} {slides} slides, {len(data) / 1e6:.2f} MB")
    print(f"velmora.write  {ours * 1e3:9.1f} ms")
    print(f"python-pptx    {theirs * 1e3:9.1f} ms")
    print(f"python-pptx/velmora {theirs / ours:.1f}x (target 50x)")


if __name__ == "__main__":
    main()
