"""Decks whose archive was cut short: the entries are recovered from local
headers without taking the headers of a ZIP stored inside an entry (an
embedded workbook) for the deck's own, and the package defects and extract
reports say what was rebuilt and what was lost."""

import io
import zipfile

import pytest

import velmora
from decks import basic_deck, text_shape
from test_cli import run, write

WORKBOOK = "ppt/embeddings/Microsoft_Excel_Worksheet1.xlsx"
REBUILT = "archive: the central directory was missing; entries were recovered from local headers"
CUT_IN_WORKBOOK = f"archive: cut short inside {WORKBOOK}; its data is lost"
SLIDE_TEXTS = ["First slide", "Second slide"]


def zip_bytes(entries):
    """Zip bytes from (name, bytes, compression) triples, in order."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name, data, compression in entries:
            archive.writestr(name, data, compress_type=compression)
    return buffer.getvalue()


def workbook():
    rows = "".join(f'<row r="{i}"><c r="A{i}"><v>{i}</v></c></row>' for i in range(1, 400))
    return zip_bytes([
        ("[Content_Types].xml", b"<Types/>", zipfile.ZIP_STORED),
        ("_rels/.rels", b"<Relationships/>", zipfile.ZIP_STORED),
        ("xl/workbook.xml", b"<workbook/>", zipfile.ZIP_STORED),
        ("xl/worksheets/sheet1.xml", f"<worksheet><sheetData>{rows}</sheetData></worksheet>".encode(),
         zipfile.ZIP_STORED),
    ])


@pytest.fixture(scope="module")
def deck():
    """The deck's parts deflated, then the workbook stored after the slides."""
    parts = basic_deck([text_shape(2, text) for text in SLIDE_TEXTS])
    entries = [(name, text.encode(), zipfile.ZIP_DEFLATED) for name, text in parts.items()]
    return zip_bytes(entries + [(WORKBOOK, workbook(), zipfile.ZIP_STORED)])


def workbook_data(data):
    """Where the workbook's stored bytes begin and end in the deck."""
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        info = archive.getinfo(WORKBOOK)
    local_header = data[info.header_offset:info.header_offset + 30]
    start = info.header_offset + 30 + int.from_bytes(local_header[26:28], "little") + int.from_bytes(
        local_header[28:30], "little")
    return start, start + info.compress_size


def cut_at(fraction):
    return lambda data: data[:int(len(data) * fraction)]


def without_directory(data):
    return data[:workbook_data(data)[1]]


CUTS = {
    # (rebuilt, truncated entry, package warnings, complete)
    "intact": (lambda data: data, (False, None, [], True)),
    "directory removed": (without_directory, (True, None, [REBUILT], True)),
    "cut at 70%": (cut_at(0.7), (True, WORKBOOK, [REBUILT, CUT_IN_WORKBOOK], False)),
}


def test_the_cut_falls_inside_the_workbook_after_the_slides(deck):
    start, end = workbook_data(deck)
    assert start < len(cut_at(0.7)(deck)) < end
    with zipfile.ZipFile(io.BytesIO(deck)) as archive:
        assert [info.filename for info in archive.infolist()][-1] == WORKBOOK


@pytest.mark.parametrize("cut", CUTS)
def test_slides_survive(deck, cut):
    document = velmora.Document(data=CUTS[cut][0](deck))
    assert document.slide_count == len(document) == len(SLIDE_TEXTS)
    assert document.slide_texts() == SLIDE_TEXTS
    assert document.text() == "\n\n".join(SLIDE_TEXTS)


@pytest.mark.parametrize("cut", CUTS)
def test_package_defects(deck, cut):
    make, (rebuilt, truncated, _, _) = CUTS[cut]
    package = velmora.Package(data=make(deck))
    defects = package.defects
    assert (defects.directory_rebuilt, defects.truncated_entry) == (rebuilt, truncated)
    assert repr(defects) == "PackageDefects(content_types_missing=false, invalid_names=0, collisions=0)"
    assert not package.has("/xl/workbook.xml")
    assert package.has("/" + WORKBOOK)
    if truncated:
        with pytest.raises(velmora.PptxError, match=f"^zip: data of {WORKBOOK} runs past the end of the archive"):
            package.read("/" + WORKBOOK)
    else:
        assert package.read("/" + WORKBOOK) == workbook()


@pytest.mark.parametrize("cut", CUTS)
def test_extract_reports_the_archive_first_and_once(deck, cut):
    make, (_, _, lines, complete) = CUTS[cut]
    document = velmora.Document(data=make(deck))
    for text, report in (document.extract(), document.extract(indexes=[1, 0, 1])):
        assert report.package_warnings == lines
        assert report.warnings == lines
        assert report.is_complete is complete
        assert repr(report) == f"ExtractReport(complete={str(complete).lower()}, warnings={len(lines)})"
    assert document.text_reporting() == ("\n\n".join(SLIDE_TEXTS), lines)


def test_archive_lines_come_before_the_slides_lines():
    parts = basic_deck([text_shape(2, "Readable"), text_shape(2, "Broken")])
    parts["ppt/slides/slide2.xml"] = "<p:sld"
    entries = [(name, text.encode(), zipfile.ZIP_DEFLATED) for name, text in parts.items()]
    data = zip_bytes(entries + [(WORKBOOK, workbook(), zipfile.ZIP_STORED)])
    text, report = velmora.Document(data=cut_at(0.7)(data)).extract()
    assert text == "Readable"
    assert report.warnings[:2] == [REBUILT, CUT_IN_WORKBOOK]
    assert [line.split(":")[:2] for line in report.warnings[2:]] == [["slide 2", " unreadable"]]


@pytest.mark.parametrize("command", ["text", "markdown", "info", "images", "parts"])
def test_the_command_line_says_what_was_rebuilt_and_lost(deck, tmp_path, command):
    path = write(tmp_path / "cut.pptx", cut_at(0.7)(deck))
    out = run(command, path, cwd=tmp_path)
    assert out.returncode == 0
    assert out.stderr.splitlines() == [f"{path}: {REBUILT}", f"{path}: {CUT_IN_WORKBOOK}"]
    if command == "text":
        assert out.stdout == "\n\n".join(SLIDE_TEXTS) + "\n"
