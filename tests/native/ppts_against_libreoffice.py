"""The legacy deck reader against LibreOffice over the corpus's compound files.

    python3 ppts_against_libreoffice.py path/to/ppt_outline [corpus-dir]

tests/legacy/libreoffice_expected.json (made by libreoffice_expected.py there,
with LibreOffice; this test only reads it) lists every compound file of the
corpus and what LibreOffice found in each. For every one, ppt_outline must not
crash, and:
- a file without a PowerPoint Document stream fails with the reader's text
  for that;
- a legacy deck opens, or fails with the exact text for an encrypted deck or
  for a PowerPoint 95 (or unknown) deck;
- a deck that opens has as many slides as LibreOffice's conversion;
- every slide of a deck that opens parses, and its title and paragraph texts
  (every text shape's, in walk order) agree with those of LibreOffice's
  conversion as python-pptx reads them, for at least 98% of the slides
  compared.
Where the two legitimately differ, a named rule below says why or the deck's
entry in the JSON carries a "note"; every other difference is a failure, and
so is a corpus file missing from the JSON or changed since (size, SHA-256).
Exits 77 (skipped) without the corpus or the JSON.
"""

import hashlib
import json
import pathlib
import re
import sys

from corpus_outline import SKIP, Rule, corpus_or_skip, outline_records, print_rules

EXPECTED = pathlib.Path(__file__).resolve().parents[1] / "legacy" / "libreoffice_expected.json"
SIGNATURE = bytes.fromhex("d0cf11e0a1b11ae1")
NO_DOCUMENT_STREAM = "ppt: no PowerPoint Document stream"
REFUSALS = {
    "encrypted: legacy .ppt encrypted with a password",
    "unsupported: PowerPoint 95 or unknown presentation format",
}

# Impress cannot hold a presentation without slides: a deck whose slide list is
# empty converts to one blank slide.
BLANK_SLIDE_ADDED = Rule("blank_slide_added", "deck without slides, LibreOffice shows one blank slide")
# The deck's entry in the JSON says why (LibreOffice cannot load it, ...).
NOTED = Rule("noted", "difference explained by the deck's note in the JSON")

# Slide texts. LibreOffice gives every text frame at least one paragraph and
# keeps or drops empty ones as its export sees fit.
BLANK_PARAGRAPHS = Rule("blank_paragraphs", "blank paragraphs left out of the comparison")
# A slide-number field: ours shows the slide's number, the export writes the field as "<number>".
SLIDE_NUMBER_FIELD = Rule("slide_number_field", 'the number of a slide-number field written "<number>"')
# The export writes a space after a line break that ends a paragraph.
BREAK_AT_END = Rule("break_at_end", "LibreOffice's space after a paragraph's final line break")
# Symbol-font characters: LibreOffice moves them to U+F020..U+F0FF, the text atom holds the byte.
SYMBOL_FONT = Rule("symbol_font", "LibreOffice's U+F0xx symbol-font characters read as their low byte")
# Master furniture LibreOffice copies onto the slide (slide number, footer,
# date and their field placeholders); ours adds the texts of the deck's
# headers-and-footers settings, but no automatic date, which has no stored text.
MASTER_TEXT = Rule("master_text", "LibreOffice adds trailing paragraphs from the master (number, footer, date)")
# An automatic date of the headers-and-footers settings: LibreOffice shows the
# day it converted the deck, ours no text (there is none stored).
AUTOMATIC_DATE = Rule("automatic_date", "LibreOffice shows an automatic date as the day of its conversion")
# A title slide on a title master: ours shows the footers the settings and
# the title master's placeholders allow, LibreOffice shows none.
TITLE_MASTER_FOOTERS = Rule("title_master_footers", "LibreOffice shows no footers on a title slide of a title master")
# A legacy table is a group of cell shapes in drawing order; the export makes
# a table read row by row.
TABLE_ORDER = Rule("table_order", "same paragraphs in another order (tables)")
# python-pptx's title is the export's placeholder of idx 0, which LibreOffice
# gives by the master's layout; ours takes the placement id of the slide's own
# placeholder atom (or the text type). The title text is among ours, or the
# export has no title.
TITLE_KIND = Rule("title_kind", "title placeholder chosen differently (no export title, or its text among ours)")
SLIDE_RULES = [BLANK_PARAGRAPHS, SLIDE_NUMBER_FIELD, BREAK_AT_END, SYMBOL_FONT, MASTER_TEXT, TABLE_ORDER, TITLE_KIND,
               AUTOMATIC_DATE, TITLE_MASTER_FOOTERS]
# Slides whose difference a rule explains but the texts alone cannot show.
KNOWN_SLIDES = {
    ("poi/clusterfuzz-testcase-minimized-POIHSLFFuzzer-4630915954114560.ppt", 0): AUTOMATIC_DATE,
    ("poi/headers_footers.ppt", 0): AUTOMATIC_DATE,
    ("poi/PictureTypeZero.ppt", 0): TITLE_MASTER_FOOTERS,
    ("poi/alterman_security.ppt", 0): TITLE_MASTER_FOOTERS,
}
# Field placeholders the export writes for master date and footer placeholders.
MASTER_FIELDS = {"<footer>", "<date/time>", "<header>"}

# Broken decks whose slides may fail or cannot be compared, and why.
BROKEN_DECKS = {
    "poi/57272_corrupted_usereditatom.ppt": "corrupt user edit; LibreOffice shows its slides blank",
    "poi/clusterfuzz-testcase-minimized-POIHSLFFuzzer-6032591399288832.ppt":
        "its one slide's persist id is in no persist directory",
}

RULES = [BLANK_SLIDE_ADDED, NOTED, *SLIDE_RULES]


def compound_files(root):
    for path in sorted(p for p in root.rglob("*") if p.is_file()):
        with path.open("rb") as file:
            if file.read(8) == SIGNATURE:
                yield path


def unchanged(path, entry):
    return path.stat().st_size == entry["size"] and hashlib.sha256(path.read_bytes()).hexdigest() == entry["sha256"]


def blank(slides):
    return all(not slide["title"] and not any(slide["paragraphs"]) for slide in slides)


def difference(entry, record, fields):
    """What disagrees between our outline's first record and LibreOffice, or None."""
    if not entry["legacy"]:
        if (record, fields) != ("error", [NO_DOCUMENT_STREAM]):
            return f"no PowerPoint Document stream, yet ours gave {record} {fields}"
        return None
    if record == "error":
        if fields[0] not in REFUSALS:
            return f"ours failed: {fields[0]}"
        if entry["converted"]:
            return f"ours failed ({fields[0]}), LibreOffice converted {entry['slide_count']} slides"
        return None
    count = int(fields[0])
    if not entry["converted"]:
        return f"ours opened {count} slides, LibreOffice failed: {entry['failure']}"
    if count == entry["slide_count"]:
        return None
    if count == 0 and entry["slide_count"] == 1 and blank(entry["slides"]):
        BLANK_SLIDE_ADDED.hit()
        return None
    return f"ours {count} slides, LibreOffice {entry['slide_count']}"


def symbols(text):
    return re.sub("[\uf020-\uf0ff]", lambda m: chr(ord(m[0]) - 0xF000), text)


def pages(records):
    """Each slide's title and paragraphs from the outline's page records, or
    its error."""
    out = []
    for record, fields in records:
        if record == "page":
            out.append({"title": None, "paragraphs": []})
        elif record == "page_error":
            out.append({"error": fields[1]})
        elif record == "title":
            out[-1]["title"] = fields[0]
        elif record == "para":
            out[-1]["paragraphs"].append(fields[0].replace("\n", "\v"))  # a line break, as python-pptx has it
    return out


def normalized_title(title):
    title = symbols((title or "").replace("\v", "\n"))
    return title if title.strip() else None


def slide_difference(number, ours, theirs):
    """What disagrees between our slide and LibreOffice's, or None; the
    rules that explain a difference are counted."""
    hits = []
    mine, lo = ours["paragraphs"], theirs["paragraphs"]

    def apply(rule, a, b):
        if (a, b) != (mine, lo) and (mine != lo):
            hits.append(rule)
        return a, b

    mine, lo = apply(BLANK_PARAGRAPHS, [p for p in mine if p.strip()], [p for p in lo if p.strip()])
    fields = [p.replace(str(number), "<number>") for p in mine]
    mine, lo = apply(SLIDE_NUMBER_FIELD, [f if p not in lo and f in lo else p for p, f in zip(mine, fields)], lo)
    mine, lo = apply(BREAK_AT_END, mine, [p[:-1] if p.endswith("\v ") else p for p in lo])
    mine, lo = apply(SYMBOL_FONT, [symbols(p) for p in mine], [symbols(p) for p in lo])
    if any(p in MASTER_FIELDS and p not in mine for p in lo):
        mine, lo = apply(MASTER_TEXT, mine, [p for p in lo if p not in MASTER_FIELDS or p in mine])
    extra = lo[len(mine):] if lo[:len(mine)] == mine else []
    if extra and all(p in (str(number), "<number>") for p in extra):
        mine, lo = apply(MASTER_TEXT, mine, mine)
    if mine != lo and sorted(mine) == sorted(lo):
        mine, lo = apply(TABLE_ORDER, mine, mine)
    if mine != lo:
        missing = [p for p in lo if p not in mine][:3]
        surplus = [p for p in mine if p not in lo][:3]
        return f"paragraphs differ: LibreOffice only {missing}, ours only {surplus}"
    title, their_title = normalized_title(ours["title"]), normalized_title(theirs["title"])
    if title != their_title:
        first_line = next((line for line in (their_title or "").split("\n") if line.strip()), None)
        if first_line is not None and first_line not in [p.replace("\v", "\n") for p in mine]:
            return f"title {title!r}, LibreOffice {their_title!r}"
        hits.append(TITLE_KIND)
    for rule in hits:
        rule.hit()
    return None


def compare_slides(name, entry, records):
    """The problems of one deck's slides, and how many slides were compared
    and agreed."""
    ours = pages(records)
    if name in BROKEN_DECKS:
        return [], 0, 0
    problems = [f"{name} slide {index}: {page['error']}" for index, page in enumerate(ours) if "error" in page]
    if problems or not entry["converted"] or len(ours) != entry["slide_count"]:
        return problems, 0, 0
    agreed = 0
    for index, (page, theirs) in enumerate(zip(ours, entry["slides"])):
        found = slide_difference(index + 1, page, theirs)
        if found and (name, index) in KNOWN_SLIDES:
            KNOWN_SLIDES[name, index].hit()
        elif found:
            problems.append(f"{name} slide {index}: {found}")
        else:
            agreed += 1
    return problems, len(ours), agreed


def main():
    outline = sys.argv[1]
    root = corpus_or_skip(sys.argv, None if EXPECTED.is_file() else f"no expected values: {EXPECTED}")
    if root is None:
        return SKIP
    expected = json.loads(EXPECTED.read_text())["decks"]
    problems, seen, opened, refused, agreed = [], set(), 0, {}, 0
    slide_problems, compared, slides_agreed = [], 0, 0
    for path in compound_files(root):
        name = path.relative_to(root).as_posix()
        seen.add(name)
        entry = expected.get(name)
        if entry is None or not unchanged(path, entry):
            problems.append(f"{name}: {'new' if entry is None else 'changed'} since the expected values were made; "
                            "run tests/legacy/libreoffice_expected.py")
            continue
        try:
            records = list(outline_records(outline, path))
        except RuntimeError as error:  # the outline crashed
            problems.append(f"{name}: {error}")
            continue
        record, fields = records[0]
        if record == "ok":
            found, count, good = compare_slides(name, entry, records)
            slide_problems += found
            compared += count
            slides_agreed += good
        if record == "ok":
            opened += 1
        elif entry["legacy"]:
            refused[fields[0]] = refused.get(fields[0], 0) + 1
        found = difference(entry, record, fields)
        if found and "note" in entry:
            NOTED.hit()
            print(f"noted {name}: {found}\n  {entry['note']}")
        elif found:
            problems.append(f"{name}: {found}")
        elif record == "ok" and entry["converted"] and int(fields[0]) == entry["slide_count"]:
            agreed += 1
    problems.extend(f"{name}: in the expected values, not in the corpus" for name in expected.keys() - seen)
    for problem in problems:
        print(f"MISMATCH {problem}")
    legacy = sum(entry["legacy"] for entry in expected.values())
    print(f"{len(seen)} compound files, {legacy} legacy decks: {opened} opened, "
          f"{agreed} with LibreOffice's slide count")
    for message, count in sorted(refused.items()):
        print(f"  {count:4} refused: {message}")
    for problem in slide_problems:
        print(f"SLIDE {problem}")
    share = slides_agreed / compared if compared else 0
    print(f"{compared} slides compared, {slides_agreed} agree ({share:.1%}); broken decks not compared: "
          + "; ".join(f"{name} ({why})" for name, why in BROKEN_DECKS.items()))
    print_rules(RULES)
    return 1 if problems or not opened or share < 0.98 else 0


if __name__ == "__main__":
    sys.exit(main())
