"""Editing ISO Strict decks: a package keeps one conformance class. Slides
added to a Strict deck are written in Strict, and slides imported from a
deck of the other class take the class of the deck they join, in namespaces,
relationship types and percentages. The results are read back by velmora's
reader and verifier, by python-pptx (Transitional results) and by
LibreOffice."""

import io
import re
import shutil
import zipfile

import pytest

import velmora
from test_edit_decks import error_counts, new_errors, python_pptx_deck, python_pptx_views, render, written_deck
from velmora import write

pptx = pytest.importorskip("pptx", reason="python-pptx is not installed (pip install velmora[test] installs it)")

TRANSITIONAL_TO_STRICT = {
    "http://schemas.openxmlformats.org/presentationml/2006/main": "http://purl.oclc.org/ooxml/presentationml/main",
    "http://schemas.openxmlformats.org/drawingml/2006/main": "http://purl.oclc.org/ooxml/drawingml/main",
    "http://schemas.openxmlformats.org/drawingml/2006/chart": "http://purl.oclc.org/ooxml/drawingml/chart",
    "http://schemas.openxmlformats.org/drawingml/2006/picture": "http://purl.oclc.org/ooxml/drawingml/picture",
    "http://schemas.openxmlformats.org/drawingml/2006/diagram": "http://purl.oclc.org/ooxml/drawingml/diagram",
    "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing": "http://purl.oclc.org/ooxml/drawingml/chartDrawing",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships":
        "http://purl.oclc.org/ooxml/officeDocument/relationships",
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties":
        "http://purl.oclc.org/ooxml/officeDocument/extendedProperties",
    "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes":
        "http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes",
}
TRANSITIONAL_TYPES = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
STRICT_TYPES = "http://purl.oclc.org/ooxml/officeDocument/relationships/"
# Percentages in thousandths (DrawingML) and in whole percents (charts), as Transitional writes them.
THOUSANDTHS = re.compile(rb'(<a:(?:lumMod|lumOff|satMod|hueMod|tint|shade|alpha|sat|lum|spcPct|buSzPct)\b[^>]*?\bval="'
                         rb'|<a:gs\b[^>]*?\bpos=")(-?\d+)"')
WHOLE = re.compile(rb'(<c:(?:gapWidth|overlap)\b[^>]*?\bval=")(-?\d+)"')
STRICT_PERCENT = re.compile(rb'(?:<a:(?:lumMod|lumOff|satMod|tint|shade|alpha|spcPct|buSzPct)\b[^>]*?\bval="'
                            rb'|<a:gs\b[^>]*?\bpos="|<c:(?:gapWidth|overlap)\b[^>]*?\bval=")-?[\d.]+%"')


def as_strict(data):
    """A Transitional package rewritten by hand as Strict, for fixtures."""
    source, out = zipfile.ZipFile(io.BytesIO(data)), io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for info in source.infolist():
            content = source.read(info)
            if info.filename.endswith((".xml", ".rels")) and info.filename != "[Content_Types].xml":
                for transitional, strict in TRANSITIONAL_TO_STRICT.items():
                    content = content.replace(transitional.encode(), strict.encode())
                content = content.replace(b"relationships/extended-properties", b"relationships/extendedProperties")
                content = THOUSANDTHS.sub(lambda m: m[1] + percent(int(m[2]) / 1000) + b'"', content)
                content = WHOLE.sub(lambda m: m[1] + m[2] + b'%"', content)
            target.writestr(info, content)
    return out.getvalue()


def percent(value):
    return (f"{value:.3f}".rstrip("0").rstrip(".") + "%").encode()


def xml_parts(data):
    archive = zipfile.ZipFile(io.BytesIO(data))
    return {name: archive.read(name) for name in archive.namelist()
            if name.endswith((".xml", ".rels")) and name != "[Content_Types].xml"}


def declared(content, uris):
    """Whether `content` binds a prefix to one of `uris`, or names one as a graphic frame's content."""
    return any(re.search(rb'\b(?:xmlns(?::[\w.-]+)?|uri)="' + re.escape(uri.encode()) + b'"', content) for uri in uris)


def class_faults(data, strict):
    """The parts of a package, by name, that use the other class's namespaces, relationship types or percentages."""
    other_uris = TRANSITIONAL_TO_STRICT.keys() if strict else TRANSITIONAL_TO_STRICT.values()
    other_types = (TRANSITIONAL_TYPES if strict else STRICT_TYPES).encode()
    faults = {}
    for name, content in xml_parts(data).items():
        found = []
        if declared(content, other_uris):
            found.append("namespace")
        if b'Type="' + other_types in content:
            found.append("relationship type")
        if (THOUSANDTHS.search(content) or WHOLE.search(content)) if strict else STRICT_PERCENT.search(content):
            found.append("percentage")
        if found:
            faults[name] = found
    return faults


def mixed_class_warnings(data):
    return [f.message for f in velmora.check(data=data) if f.code == "XML003"]


def chart_slide():
    return write.Slide("Sales").chart("bar", ["North", "South"], [("2025", [3, 5]), ("2026", [4, 6])])


SOURCES = {"velmora": lambda: written_deck().to_bytes(), "python-pptx": python_pptx_deck}


@pytest.fixture(params=SOURCES, scope="module")
def transitional(request):
    return SOURCES[request.param]()


def test_the_hand_made_strict_fixture_is_strict(transitional):
    strict = as_strict(transitional)
    assert class_faults(strict, strict=True) == {}
    assert mixed_class_warnings(strict) == []
    assert velmora.Document(data=strict).titles() == velmora.Document(data=transitional).titles()


def test_slides_added_to_a_strict_deck_are_strict(transitional):
    strict = as_strict(transitional)
    deck = write.Presentation.open(data=strict)
    deck.add(write.Slide("Added", notes="Said aloud").bullet("First point").bullet("Second point", level=1))
    deck.add(chart_slide())
    out = deck.to_bytes()
    assert class_faults(out, strict=True) == {}
    assert mixed_class_warnings(out) == []
    assert new_errors(out, strict) == {}
    document = velmora.Document(data=out)
    assert document.titles()[-2:] == ["Added", "Sales"]
    assert "Second point" in document.text()
    assert [series.name for series in document[-1].charts()[0].series] == ["2025", "2026"]


@pytest.mark.parametrize("formatting", ["destination", "source"])
@pytest.mark.parametrize("host_strict", [True, False], ids=["into-strict", "into-transitional"])
def test_imported_slides_take_the_class_of_the_deck_they_join(transitional, host_strict, formatting):
    other = written_deck()
    other.add(chart_slide())
    other_bytes = other.to_bytes()
    host = as_strict(transitional) if host_strict else transitional
    imported = other_bytes if host_strict else as_strict(other_bytes)
    deck = write.Presentation.open(data=host).add_from(data_of(imported), formatting=formatting)
    out = deck.to_bytes()
    assert class_faults(out, strict=host_strict) == {}
    assert mixed_class_warnings(out) == []
    assert new_errors(out, host, imported) == {}
    titles = velmora.Document(data=out).titles()
    assert titles[-len(velmora.Document(data=imported).titles()):] == velmora.Document(data=imported).titles()
    if not host_strict:
        views = python_pptx_views(out)
        assert [view.title for view in views] == titles
        assert all(view.layout for view in views)
        assert views[-1].charts


def data_of(data):
    return write.Presentation.open(data=data)


@pytest.mark.skipif(not all(map(shutil.which, ("soffice", "pdftotext", "pdfinfo"))),
                    reason="soffice, pdftotext or pdfinfo is not on PATH: the edited Strict decks are not rendered")
def test_libreoffice_converts_edited_strict_decks(tmp_path):
    deck = write.Presentation.open(data=as_strict(python_pptx_deck()))
    deck.add(write.Slide("Added to Strict").bullet("A new point"))
    deck.add_from(data_of(written_deck().to_bytes()), [0])
    deck.save(tmp_path / "edited.pptx")
    pages, text = render(tmp_path / "edited.pptx", tmp_path)
    assert pages == len(deck)
    for line in ("Title Slide", "Title Only", "Added to Strict", "A new point", "Alpha", "Alpha point"):
        assert line in text
    assert error_counts(deck.to_bytes()) == error_counts(as_strict(python_pptx_deck()))
