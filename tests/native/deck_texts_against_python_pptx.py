"""The document layer over every deck of the corpus, and its slide texts
against python-pptx.

    python3 deck_texts_against_python_pptx.py path/to/deck_text_outline [corpus-dir]

Every deck (packages, legacy decks, themes) must open as a document, or fail
with exactly the error text REFUSED gives for it; a deck that opens is never
listed there. For every healthy package that python-pptx opens, the text of
each slide (furniture and hidden shapes included) must hold every non-empty
paragraph python-pptx reads on that slide: text frames of shapes, groups
recursed, and table cells. Where the two legitimately differ, a named rule
says why; every other difference is a failure. Exits 77 (skipped) without the
corpus or python-pptx.
"""

import sys

from corpus_outline import SKIP, Rule, corpus_decks, corpus_or_skip, outline_records, print_mismatches, print_rules

try:
    from lxml import etree
    from pptx import Presentation
    from pptx.shapes.group import GroupShape
except ImportError:
    Presentation = None

DECK_SUFFIXES = {".pptx", ".pptm", ".ppsx", ".ppsm", ".potx", ".ppt", ".pps", ".pot", ".thmx"}
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"

# The decks that do not open, with the error each must give.
ENCRYPTED = "encrypted: package encrypted with a password"
LEGACY_ENCRYPTED = "encrypted: legacy .ppt encrypted with a password"
NO_STREAM = "compound file holds no PowerPoint Document stream"
POWERPOINT_95 = "unsupported: PowerPoint 95 or unknown presentation format"
REFUSED = {
    # A theme package: no presentation part by any method.
    "poi/62592.thmx": "not a presentation package",
    "poi/clusterfuzz-testcase-minimized-POIFuzzer-5205835528404992.pptx": "not a presentation package",
    # Agile-encrypted packages (EncryptionInfo and EncryptedPackage streams).
    "poi/clusterfuzz-testcase-minimized-POIFuzzer-5429732352851968.ppt": ENCRYPTED,
    "poi/clusterfuzz-testcase-minimized-POIFuzzer-5681320547975168.ppt": ENCRYPTED,
    "poi/clusterfuzz-testcase-minimized-POIFuzzer-6411649193738240.ppt": ENCRYPTED,
    "poi/clusterfuzz-testcase-minimized-POIHSLFFuzzer-4624961081573376.ppt": ENCRYPTED,
    "poi/clusterfuzz-testcase-minimized-POIHSLFFuzzer-4838893004128256.ppt": ENCRYPTED,
    "poi/clusterfuzz-testcase-minimized-POIHSLFFuzzer-5231088823566336.ppt": ENCRYPTED,
    # Legacy decks encrypted with RC4 CryptoAPI (a CryptSession10Container).
    "poi/Password_Protected-56-hello.ppt": LEGACY_ENCRYPTED,
    "poi/cryptoapi-proc2356.ppt": LEGACY_ENCRYPTED,
    "poi/ppt_with_png_encrypted.ppt": LEGACY_ENCRYPTED,
    # Compound files without a PowerPoint Document stream (PowerPoint 4, a fuzzed directory).
    "poi/pp40only.ppt": NO_STREAM,
    "poi/clusterfuzz-testcase-minimized-POIHSLFFuzzer-6416153805979648.ppt": NO_STREAM,
    # Current User streams of an older or broken format.
    "poi/clusterfuzz-testcase-minimized-POIHSLFFuzzer-5018229722382336.ppt": POWERPOINT_95,
    "poi/clusterfuzz-testcase-minimized-POIHSLFFuzzer-6360479850954752.ppt": POWERPOINT_95,
    "poi/clusterfuzz-testcase-minimized-POIHSLFFuzzer-6614960949821440.ppt": POWERPOINT_95,
}

# python-pptx reads a run's text from its first a:t only (and a field's the
# same way); the model joins every a:t of the run, so python-pptx's paragraph
# may not be a piece of ours.
RUN_TEXT_PIECES = Rule("run_text_pieces", "run of several a:t, only the first read by python-pptx")
# python-pptx writes a:br as a vertical tab, the model as a line feed: the
# comparison maps one to the other, and a paragraph that holds a vertical tab
# character of its own cannot be told from a break.
RULES = [RUN_TEXT_PIECES]


def our_deck(outline, deck):
    """(error or None, {slide part: text})."""
    slides = {}
    for record, fields in outline_records(outline, deck):
        if record == "error":
            return fields[0], slides
        if record == "slide":
            slides[fields[1]] = fields[2]
    return None, slides


def text_frames(shapes):
    """Every text frame python-pptx reaches on a slide: shapes, group members, table cells."""
    for shape in shapes:
        if isinstance(shape, GroupShape):
            yield from text_frames(shape.shapes)
        elif getattr(shape, "has_text_frame", False) and shape.has_text_frame:
            yield shape.text_frame
        elif getattr(shape, "has_table", False) and shape.has_table:
            for row in shape.table.rows:
                for cell in row.cells:
                    yield cell.text_frame


def their_slides(deck):
    """{slide part: [(paragraph text, paragraph element)]} as python-pptx reads them."""
    slides = {}
    for slide in Presentation(str(deck)).slides:
        paragraphs = slides.setdefault(str(slide.part.partname), [])
        for frame in text_frames(slide.shapes):
            for paragraph in frame.paragraphs:
                text = paragraph.text.replace("\v", "\n")
                if text:
                    paragraphs.append((text, paragraph._p))
    return slides


def several_text_pieces(element):
    return any(len(run.findall(f"{A}t")) > 1 for run in element.iter(f"{A}r", f"{A}fld"))


def compare_texts(ours, theirs):
    problems = []
    for part, paragraphs in theirs.items():
        if part not in ours:
            problems.append(f"{part}: slide not in the document")
            continue
        for text, element in paragraphs:
            if text in ours[part]:
                continue
            if several_text_pieces(element) and RUN_TEXT_PIECES.hit():
                continue
            problems.append(f"{part}: paragraph {text!r} missing from {ours[part][:200]!r}")
    for part in ours.keys() - theirs.keys():
        problems.append(f"{part}: slide python-pptx does not list")
    return problems


def main(argv):
    root = corpus_or_skip(argv, None if Presentation else "python-pptx not installed")
    if root is None:
        return SKIP
    outline = argv[1]
    every = sorted(p for p in root.rglob("*") if p.is_file() and p.suffix.lower() in DECK_SUFFIXES)
    _, healthy = corpus_decks(root)
    healthy = set(healthy)
    failures, unreadable, compared, paragraphs = 0, [], 0, 0
    for deck in every:
        name = deck.relative_to(root).as_posix()
        error, ours = our_deck(outline, deck)
        expected = REFUSED.get(name)
        if error != expected:
            failures += 1
            print_mismatches(name, [f"opening gave {error!r}, expected {expected!r}"])
            continue
        if error or deck not in healthy:
            continue
        try:
            theirs = their_slides(deck)
        except Exception as exc:  # python-pptx refuses many damaged decks
            unreadable.append(f"{name}: {type(exc).__name__}: {exc}"[:160])
            continue
        compared += 1
        paragraphs += sum(len(p) for p in theirs.values())
        problems = compare_texts(ours, theirs)
        if problems:
            failures += 1
            print_mismatches(name, problems)
    print(f"{len(every)} decks opened or refused as expected but {failures}; "
          f"{compared} packages compared with python-pptx over {paragraphs} paragraphs")
    print_rules(RULES)
    if unreadable:
        print(f"{len(unreadable)} healthy packages python-pptx cannot read:")
        for line in unreadable:
            print(f"  {line}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
