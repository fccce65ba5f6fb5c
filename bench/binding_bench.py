"""What the Python binding itself costs: opening a one-slide deck from bytes
and taking its text, and reading attributes of value classes, in
nanoseconds per operation, beside python-pptx doing the same work in the
same run.

    python bench/binding_bench.py [seconds]
"""

import io
import sys
import time
import zipfile

from pptx import Presentation
from pptx.util import Inches

import velmora


def one_slide_deck():
    """A deck python-pptx writes: one slide with a title and a bulleted body."""
    deck = Presentation()
    slide = deck.slides.add_slide(deck.slide_layouts[1])
    slide.shapes.title.text = "Quarterly review"
    body = slide.placeholders[1].text_frame
    body.text = "Revenue up"
    for line in ("Costs flat", "Hiring on plan"):
        body.add_paragraph().text = line
    slide.shapes.add_textbox(Inches(1), Inches(5), Inches(4), Inches(1)).text_frame.text = "Footnote"
    out = io.BytesIO()
    deck.save(out)
    return out.getvalue()


def nanoseconds(work, seconds):
    runs, start = 0, time.perf_counter()
    while (elapsed := time.perf_counter() - start) < seconds:
        for _ in range(100):
            work()
        runs += 100
    return elapsed / runs * 1e9


def python_pptx_text(data):
    lines = []
    for slide in Presentation(io.BytesIO(data)).slides:
        for shape in slide.shapes:
            if shape.has_text_frame:
                lines.extend(p.text for p in shape.text_frame.paragraphs)
    return "\n".join(lines)


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 1.0
    data = one_slide_deck()
    assert zipfile.is_zipfile(io.BytesIO(data))
    ours_shapes = velmora.Document(data=data)[0].shapes()
    their_shapes = list(Presentation(io.BytesIO(data)).slides[0].shapes)
    ours_paragraph = ours_shapes[1].paragraphs[0]
    their_paragraph = their_shapes[1].text_frame.paragraphs[0]
    rows = [
        ("Document(data=...).text()", lambda: velmora.Document(data=data).text(), lambda: python_pptx_text(data)),
        ("shape.name", lambda: ours_shapes[0].name, lambda: their_shapes[0].name),
        ("shape.shape_id / id", lambda: ours_shapes[0].id, lambda: their_shapes[0].shape_id),
        ("paragraph.text", lambda: ours_paragraph.text, lambda: their_paragraph.text),
    ]
    print(f"{'operation':28} {'velmora ns':>12} {'python-pptx ns':>15} {'ratio':>8}")
    for name, ours, theirs in rows:
        a, b = nanoseconds(ours, seconds), nanoseconds(theirs, seconds)
        print(f"{name:28} {a:12.0f} {b:15.0f} {b / a:8.1f}")


if __name__ == "__main__":
    main()
