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
- a deck that opens has as many slides as LibreOffice's conversion.
Where the two legitimately differ, a named rule below says why or the deck's
entry in the JSON carries a "note"; every other difference is a failure, and
so is a corpus file missing from the JSON or changed since (size, SHA-256).
Exits 77 (skipped) without the corpus or the JSON.
"""

import hashlib
import json
import pathlib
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

RULES = [BLANK_SLIDE_ADDED, NOTED]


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


def main():
    outline = sys.argv[1]
    root = corpus_or_skip(sys.argv, None if EXPECTED.is_file() else f"no expected values: {EXPECTED}")
    if root is None:
        return SKIP
    expected = json.loads(EXPECTED.read_text())["decks"]
    problems, seen, opened, refused, agreed = [], set(), 0, {}, 0
    for path in compound_files(root):
        name = path.relative_to(root).as_posix()
        seen.add(name)
        entry = expected.get(name)
        if entry is None or not unchanged(path, entry):
            problems.append(f"{name}: {'new' if entry is None else 'changed'} since the expected values were made; "
                            "run tests/legacy/libreoffice_expected.py")
            continue
        try:
            record, fields = next(outline_records(outline, path))
        except RuntimeError as error:  # the outline crashed
            problems.append(f"{name}: {error}")
            continue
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
    print_rules(RULES)
    return 1 if problems or not opened else 0


if __name__ == "__main__":
    sys.exit(main())
