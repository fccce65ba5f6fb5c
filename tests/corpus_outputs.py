"""What velmora reads from each corpus file, as digests: the text and
Markdown with their reports (default options, everything on, visual order),
the slide model (every shape, paragraph and run property) and the error of a
file that does not open. The stored digests (corpus_outputs.json) were made
by a trusted build; test_corpus_outputs.py checks that a change to the
readers changes none of them.

    python tests/corpus_outputs.py [corpus-dir]   # writes corpus_outputs.json anew
"""

import hashlib
import json
import pathlib
import sys

import velmora

STORED = pathlib.Path(__file__).with_name("corpus_outputs.json")
EVERYTHING = {"notes": True, "comments": True, "furniture": True, "alt_text": True, "hidden_shapes": True}


def file_digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def _digest(value):
    return hashlib.sha256(repr(value).encode()).hexdigest()


def _run(run):
    return (run.kind, run.field, run.text, run.bold, run.italic, run.underline, run.strike, run.size,
            run.hyperlink, run.lang, run.typeface)


def _paragraphs(paragraphs):
    return [(p.level, p.bullet, p.bullet_char, p.number_scheme, p.number_start, [_run(r) for r in p.runs])
            for p in paragraphs or []]


def _shape(shape):
    table = shape.table
    cells = [[(c.grid_span, c.row_span, c.h_merge, c.v_merge, _paragraphs(c.paragraphs)) for c in row.cells]
             for row in table.rows] if table else None
    return (shape.id, shape.name, shape.kind, shape.hidden, shape.placeholder, shape.placeholder_index,
            shape.description, shape.hyperlink, shape.frame, shape.rotation, shape.image_rel,
            _paragraphs(shape.paragraphs), cells, [_shape(child) for child in shape.children])


def _slides(doc):
    slides = []
    for index in range(doc.slide_count):
        try:
            slide = doc.slide(index)
        except velmora.PptxError as error:
            slides.append(str(error))
            continue
        slides.append((slide.part, slide.hidden, slide.name, slide.warnings, [_shape(s) for s in slide.shapes()]))
    return slides


def outputs(path):
    """Digests of everything read from one file, by kind."""
    try:
        doc = velmora.Document(path, threads=1)
    except velmora.PptxError as error:
        return {"error": _digest(str(error))}
    text, report = doc.extract()
    everything, everything_report = doc.extract(**EVERYTHING)
    return {
        "text": _digest((text, report.warnings)),
        "text with everything": _digest((everything, everything_report.warnings)),
        "visual order": _digest(doc.text(order="visual")),
        "markdown": _digest(doc.markdown()),
        "slides": _digest(_slides(doc)),
    }


def write(root):
    stored = {}
    for path in sorted(p for p in root.rglob("*") if p.is_file() and p.name != "README.md"):
        stored[str(path.relative_to(root))] = {"file": file_digest(path), "outputs": outputs(path)}
    STORED.write_text(json.dumps(stored, indent=1, sort_keys=True) + "\n")
    print(f"{len(stored)} files, written to {STORED}")


if __name__ == "__main__":
    sys.path.insert(0, str(pathlib.Path(__file__).parent))
    from conftest import CORPUS

    write(pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else CORPUS)
