"""Decks the writer builds, read back by other tools.

    python3 written_decks_check.py path/to/written_decks

The tool builds every layout, every theme preset, pictures of each format,
long tables continued on further slides, notes and hyperlinks, and writes
each deck with a manifest of what each planned slide holds. It has already
checked that a second build gives the same bytes and that the verifier finds
no error. Here, for every deck:
- Python's zipfile finds no bad entry; the entries are the built parts in
  order, "[Content_Types].xml" first; pictures are stored and every other
  part is deflated, with time 0, date 1980-01-01 and no flags;
- lxml parses every XML part;
- python-pptx reads back each slide's title, subtitle, paragraph texts,
  table cells, notes, hidden flag and picture hashes;
- LibreOffice, when installed, converts the deck to a PDF with one page per
  planned slide that is not hidden, and renders the sunset theme's gradient
  behind a slide without a background of its own (the test says when it
  skips this).
Exits 77 (skipped) without Pillow, lxml or python-pptx.
"""

import hashlib
import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

from corpus_outline import print_mismatches

try:
    from lxml import etree
    from PIL import Image
    from pptx import Presentation
    from pptx.enum.shapes import PP_PLACEHOLDER
except ImportError as missing:
    print(f"skipped: {missing}")
    sys.exit(77)

FORMATS = {"png": "PNG", "jpeg": "JPEG", "gif": "GIF", "bmp": "BMP", "tiff": "TIFF"}
TITLES = {PP_PLACEHOLDER.TITLE, PP_PLACEHOLDER.CENTER_TITLE}


def archive_problems(path, parts):
    problems = []
    with zipfile.ZipFile(path) as archive:
        if archive.testzip() is not None:
            problems.append(f"bad entry {archive.testzip()}")
        infos = archive.infolist()
        if [info.filename for info in infos] != parts:
            problems.append("entries are not the built parts in order")
        for info in infos:
            media = info.filename.startswith("ppt/media/")
            if info.compress_type != (zipfile.ZIP_STORED if media else zipfile.ZIP_DEFLATED):
                problems.append(f"{info.filename}: compression {info.compress_type}")
            if info.date_time != (1980, 1, 1, 0, 0, 0) or info.flag_bits != 0:
                problems.append(f"{info.filename}: date {info.date_time}, flags {info.flag_bits}")
            if info.filename.endswith((".xml", ".rels")):
                try:
                    etree.fromstring(archive.read(info))
                except etree.XMLSyntaxError as error:
                    problems.append(f"{info.filename}: {error}")
    return problems


def slide_problems(number, slide, expected, picture_hashes):
    problems = []
    say = lambda what: problems.append(f"slide {number}: {what}")
    title = next((s for s in slide.placeholders if s.placeholder_format.type in TITLES), None)
    if (title.text_frame.text if title else None) != expected["title"]:
        say(f"title {title.text_frame.text if title else None!r}, expected {expected['title']!r}")
    subtitle = next((s for s in slide.placeholders if s.placeholder_format.type == PP_PLACEHOLDER.SUBTITLE), None)
    if (subtitle.text_frame.text if subtitle else None) != expected["subtitle"]:
        say(f"subtitle {subtitle.text_frame.text if subtitle else None!r}")
    paragraphs, tables, pictures = [], [], []
    for shape in slide.shapes:
        if shape.is_placeholder and shape.placeholder_format.type in TITLES | {PP_PLACEHOLDER.SUBTITLE}:
            continue
        if shape.has_text_frame:
            paragraphs += [p.text for p in shape.text_frame.paragraphs]
        if shape.has_table:
            tables.append([[cell.text for cell in row.cells] for row in shape.table.rows])
        if shape.shape_type == 13:  # picture
            pictures.append(picture_hashes.get(shape.image.sha1))
    if paragraphs != expected["paragraphs"]:
        say(f"paragraphs {paragraphs[:4]}…, expected {expected['paragraphs'][:4]}…")
    if tables != expected["tables"]:
        say("table cells differ")
    if pictures != expected["pictures"]:
        say(f"pictures {pictures}, expected {expected['pictures']}")
    notes = slide.notes_slide.notes_text_frame.text if slide.has_notes_slide else None
    wanted = expected["notes"].replace("\r\n", "\n") if expected["notes"] else None
    if notes != wanted:
        say(f"notes {notes!r}, expected {wanted!r}")
    if (slide._element.get("show") == "0") != expected["hidden"]:
        say("hidden flag differs")
    return problems


def pdf_pages(path, work):
    result = subprocess.run(["soffice", "--headless", "--convert-to", "pdf", "--outdir", str(work), str(path)],
                            capture_output=True, text=True, timeout=300)
    pdf = work / (path.stem + ".pdf")
    if result.returncode != 0 or not pdf.exists():
        return None
    return len(re.findall(rb"/Type\s*/Page(?!s)", pdf.read_bytes()))


def gradient_shows(path, work):
    """Whether the first slide of the sunset deck, which has no background of
    its own, shows the theme's gradient (dark purple at the top, plum at the
    bottom) in LibreOffice's rendering."""
    subprocess.run(["soffice", "--headless", "--convert-to", "png", "--outdir", str(work), str(path)],
                   capture_output=True, timeout=300)
    image = Image.open(work / (path.stem + ".png")).convert("RGB")
    top, bottom = image.getpixel((5, 5)), image.getpixel((5, image.height - 5))
    near = lambda pixel, rgb: all(abs(a - b) <= 6 for a, b in zip(pixel, rgb))
    return near(top, (0x2B, 0x1B, 0x2F)) and near(bottom, (0x5D, 0x2E, 0x46))


def main():
    tool = sys.argv[1]
    soffice = shutil.which("soffice")
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        work = pathlib.Path(folder)
        images = work / "images"
        images.mkdir()
        picture = Image.new("RGB", (40, 30), (200, 30, 30))
        for extension, format in FORMATS.items():
            picture.save(images / f"picture.{extension}", format)
        picture_hashes = {hashlib.sha1((images / f"picture.{e}").read_bytes()).hexdigest(): e for e in FORMATS}
        built = subprocess.run([tool, str(work), str(images)], capture_output=True, text=True)
        if built.returncode != 0:
            print(built.stderr)
            return 1
        if not soffice:
            print("LibreOffice conversion skipped: soffice is not installed")
        for deck in json.loads((work / "manifest.json").read_text()):
            path = pathlib.Path(deck["file"])
            problems = archive_problems(path, deck["parts"])
            presentation = Presentation(path)
            if len(presentation.slides) != len(deck["slides"]):
                problems.append(f"{len(presentation.slides)} slides, expected {len(deck['slides'])}")
            for number, (slide, expected) in enumerate(zip(presentation.slides, deck["slides"]), 1):
                problems += slide_problems(number, slide, expected, picture_hashes)
            if soffice:
                # Hidden slides are not exported; a deck without slides gives a blank page.
                shown = max(1, sum(not slide["hidden"] for slide in deck["slides"]))
                pages = pdf_pages(path, work)
                if pages != shown:
                    problems.append(f"LibreOffice made {pages} pages, expected {shown}")
                if path.stem == "preset_sunset" and not gradient_shows(path, work):
                    problems.append("the theme's gradient does not show behind a slide without a background")
            if problems:
                print_mismatches(path.name, problems)
            failures += bool(problems)
    print(f"{failures} decks with problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
