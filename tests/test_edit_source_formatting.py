"""Importing slides with their source's look: add_from(..., formatting="source")
brings each slide's layout, master and theme along, lists just the layouts in
use, and shares one master between slides of one look. The results are read
back by python-pptx, by velmora's reader, by the verifier and by LibreOffice."""

import collections
import io
import posixpath
import shutil
import xml.etree.ElementTree as ElementTree
import zipfile

import pytest

import velmora
from conftest import CORPUS, CORPUS_ABSENT
from test_edit_decks import corpus_path, render
from velmora import write

pptx = pytest.importorskip("pptx", reason="python-pptx is not installed (pip install velmora[test] installs it)")

PML = "{http://schemas.openxmlformats.org/presentationml/2006/main}"
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"


# --- Decks built here, of two looks ----------------------------------------------------------------

def built(theme, font, slides):
    """Deck bytes in a preset theme and body font; `slides` are (title, layout, bullet) triples."""
    deck = write.Presentation(theme=write.Theme.preset(theme), font=font)
    for title, layout, bullet in slides:
        slide = write.Slide(title, layout=layout)
        deck.add(slide.bullet(bullet) if bullet else slide)
    return deck.to_bytes()


def host():
    return built("nord", "Georgia", [("Host", "title", None), ("Host agenda", None, "Host point")])


def source():
    return built("sunset", "Courier New", [("Imported", "title", None), ("Imported detail", None, "Source point")])


def host_look_deck():
    """A deck of the host's look, with other slides."""
    return built("nord", "Georgia", [("Twin", "title", None), ("Twin detail", None, "Twin point")])


# --- Reading the package --------------------------------------------------------------------------

class Package:
    """The parts of a saved deck and where their relationships lead."""

    def __init__(self, data):
        archive = zipfile.ZipFile(io.BytesIO(data))
        self.parts = {name: archive.read(name) for name in archive.namelist()}

    def links(self, part):
        """(id, type's last segment, target part) of each internal relationship of `part`."""
        folder, file = posixpath.split(part)
        rels = self.parts.get(posixpath.join(folder, "_rels", file + ".rels"))
        if rels is None:
            return []
        out = []
        for relationship in ElementTree.fromstring(rels):
            if relationship.get("TargetMode") == "External":
                continue
            target = relationship.get("Target")
            resolved = target[1:] if target.startswith("/") else posixpath.normpath(posixpath.join(folder, target))
            out.append((relationship.get("Id"), relationship.get("Type").rsplit("/", 1)[-1], resolved))
        return out

    def linked(self, part, kind):
        return [target for _, type_, target in self.links(part) if type_ == kind]

    def masters(self):
        """The master parts of the presentation's master list, in order, with their ids."""
        root = ElementTree.fromstring(self.parts["ppt/presentation.xml"])
        by_id = {rel_id: target for rel_id, _, target in self.links("ppt/presentation.xml")}
        return [(int(entry.get("id")), by_id[entry.get(REL + "id")])
                for entry in root.iter(PML + "sldMasterId")]

    def master_layouts(self, master):
        """(id, layout part) of each entry of a master's layout list."""
        by_id = {rel_id: target for rel_id, _, target in self.links(master)}
        root = ElementTree.fromstring(self.parts[master])
        return [(int(entry.get("id")), by_id[entry.get(REL + "id")]) for entry in root.iter(PML + "sldLayoutId")]

    def slides(self):
        root = ElementTree.fromstring(self.parts["ppt/presentation.xml"])
        by_id = {rel_id: target for rel_id, _, target in self.links("ppt/presentation.xml")}
        return [by_id[entry.get(REL + "id")] for entry in root.iter(PML + "sldId")]

    def theme_of_slide(self, slide):
        """The bytes of the theme a slide's layout's master uses."""
        [layout] = self.linked(slide, "slideLayout")
        [master] = self.linked(layout, "slideMaster")
        [theme] = self.linked(master, "theme")
        return self.parts[theme]

    def first_theme(self):
        [(_, master), *_] = self.masters()
        return self.parts[self.linked(master, "theme")[0]]


def texts(data):
    """The paragraph texts of each slide, as python-pptx reads them."""
    return [[shape.text_frame.text for shape in slide.shapes if shape.has_text_frame]
            for slide in pptx.Presentation(io.BytesIO(data)).slides]


def layout_names(data):
    return [slide.slide_layout.name for slide in pptx.Presentation(io.BytesIO(data)).slides]


def finding_counts(data):
    return collections.Counter((finding.severity, finding.code) for finding in velmora.check(data=data))


def new_findings(result, *sources):
    """The findings of `result` that come more often than in all the `sources` together."""
    allowed = sum((finding_counts(each) for each in sources), collections.Counter())
    return {key: count for key, count in finding_counts(result).items() if count > allowed[key]}


def assert_sound(package):
    """Every master lists each layout it links to, once, and each listed layout links back to it; the master
    and layout ids are unique and in their range."""
    ids = []
    for master_id, master in package.masters():
        listed = package.master_layouts(master)
        assert sorted(layout for _, layout in listed) == sorted(package.linked(master, "slideLayout"))
        for layout_id, layout in listed:
            assert package.linked(layout, "slideMaster") == [master]
            ids.append(layout_id)
        ids.append(master_id)
    assert len(ids) == len(set(ids))
    assert all(2147483648 <= each < 2 ** 32 for each in ids)
    for slide in package.slides():
        [layout] = package.linked(slide, "slideLayout")
        assert any(layout == listed for _, master in package.masters()
                   for _, listed in package.master_layouts(master))


# --- Slides keep their source's look ----------------------------------------------------------------

def test_imported_slides_keep_their_layout_master_and_theme():
    host_bytes, source_bytes = host(), source()
    result = write.Presentation.open(data=host_bytes).add_from(source_bytes, formatting="source").to_bytes()
    package, theirs, ours = Package(result), Package(source_bytes), Package(host_bytes)
    assert len(package.masters()) == 2
    assert_sound(package)
    slides = package.slides()
    assert [package.theme_of_slide(slide) for slide in slides] == [ours.first_theme()] * 2 + [theirs.first_theme()] * 2
    assert theirs.first_theme() != ours.first_theme()
    assert texts(result) == texts(host_bytes) + texts(source_bytes)
    assert layout_names(result) == layout_names(host_bytes) + layout_names(source_bytes)
    # The new master lists the two layouts its slides use and no other.
    [(_, new_master)] = package.masters()[1:]
    assert len(package.master_layouts(new_master)) == 2
    assert velmora.Document(data=result).titles() == ["Host", "Host agenda", "Imported", "Imported detail"]
    assert new_findings(result, host_bytes, source_bytes) == {}


def test_a_master_keeps_only_the_layouts_its_slides_use():
    host_bytes, source_bytes = host(), source()
    result = write.Presentation.open(data=host_bytes).add_from(source_bytes, [1], formatting="source").to_bytes()
    package = Package(result)
    [_, (_, new_master)] = package.masters()
    [(_, layout)] = package.master_layouts(new_master)
    assert layout == package.linked(package.slides()[-1], "slideLayout")[0]
    assert_sound(package)
    assert new_findings(result, host_bytes, source_bytes) == {}


def twice_from_the_same_bytes(deck, data):
    return deck.add_from(data, [0], formatting="source").add_from(data, [1], formatting="source")


def twice_from_one_opened_deck(deck, data):
    other = write.Presentation.open(data=data)
    return deck.add_from(other, [1], formatting="source").add_from(other, [0, 1], formatting="source")


def from_a_deck_being_written(deck, data):
    other = write.Presentation(theme=write.Theme.preset("sunset"), font="Courier New")
    return deck.add_from(other.add(write.Slide("Written", layout="title")), formatting="source")


# id: (edit on the opened host deck and the source's bytes, masters after saving, layouts of the last master)
MASTER_COUNTS = {
    "the default": (lambda deck, data: deck.add_from(data), 1, None),
    "destination by name": (lambda deck, data: deck.add_from(data, formatting="destination"), 1, None),
    "source": (lambda deck, data: deck.add_from(data, formatting="source"), 2, 2),
    "twice from the same bytes": (twice_from_the_same_bytes, 2, 2),
    "twice from one opened deck": (twice_from_one_opened_deck, 2, 2),
    "a deck of the host's look": (lambda deck, data: deck.add_from(host_look_deck(), formatting="source"), 1, None),
    "a deck being written": (from_a_deck_being_written, 2, 1),
    "slides a deck of the host's look took from the source": (
        lambda deck, data: deck.add_from(write.Presentation.open(data=host_look_deck()).add_from(data, [1]), [2],
                                         formatting="source"), 1, None),
    "source then destination": (
        lambda deck, data: deck.add_from(data, [0], formatting="source").add_from(data, [1]), 2, 1),
}


@pytest.mark.parametrize("edit, masters, layouts", MASTER_COUNTS.values(), ids=list(MASTER_COUNTS))
def test_one_master_for_each_look(edit, masters, layouts):
    host_bytes, source_bytes = host(), source()
    deck = write.Presentation.open(data=host_bytes)
    edit(deck, source_bytes)
    result = deck.to_bytes()
    package = Package(result)
    assert len(package.masters()) == masters
    if layouts is not None:
        assert len(package.master_layouts(package.masters()[-1][1])) == layouts
    assert_sound(package)
    titles = [slide.shapes.title.text for slide in pptx.Presentation(io.BytesIO(result)).slides]
    assert titles == velmora.Document(data=result).titles()
    assert len(titles) == len(deck)
    assert new_findings(result, host_bytes, source_bytes, host_look_deck()) == {}


def test_the_default_is_todays_import():
    host_bytes, source_bytes = host(), source()
    default = write.Presentation.open(data=host_bytes).add_from(source_bytes).to_bytes()
    named = write.Presentation.open(data=host_bytes).add_from(source_bytes, formatting="destination").to_bytes()
    assert default == named
    package = Package(default)
    assert {package.theme_of_slide(slide) for slide in package.slides()} == {Package(host_bytes).first_theme()}


def test_a_deck_of_the_hosts_look_goes_on_the_hosts_layouts():
    host_bytes = host()
    result = write.Presentation.open(data=host_bytes).add_from(host_look_deck(), formatting="source").to_bytes()
    package, ours = Package(result), Package(host_bytes)
    assert {package.theme_of_slide(slide) for slide in package.slides()} == {ours.first_theme()}
    assert sorted(name for name in package.parts if name.startswith("ppt/slideLayouts/")) == sorted(
        name for name in ours.parts if name.startswith("ppt/slideLayouts/"))
    assert texts(result)[2:] == texts(host_look_deck())


def test_the_same_edits_give_the_same_bytes():
    def edited():
        return twice_from_the_same_bytes(write.Presentation.open(data=host()), source()).to_bytes()
    assert edited() == edited()


# --- Real decks ----------------------------------------------------------------------------------

SWEEP = ["pypptx/sld-slides.pptx", "poi/45545_Comment.pptx", "pypptx/shp-picture.pptx",
         "pypptx/cht-chart-props.pptx", "poi/SmartArt.pptx", "poi/WithMaster.pptx", "poi/EmbeddedVideo.pptx",
         "pypptx/prs-notes.pptx", "poi/bar-chart.pptx"]


def looks(data):
    """The (master, theme) bytes of the masters the slides of a deck are on: slides of one look share a master."""
    package = Package(data)
    out = set()
    for slide in package.slides():
        [layout] = package.linked(slide, "slideLayout")
        [master] = package.linked(layout, "slideMaster")
        out.add((package.parts[master], package.theme_of_slide(slide)))
    return out


@pytest.mark.parametrize("name", SWEEP)
def test_real_decks_come_over_in_their_own_look(name):
    source_bytes = corpus_path(name).read_bytes()
    host_bytes = host()
    result = write.Presentation.open(data=host_bytes).add_from(source_bytes, formatting="source").to_bytes()
    package, theirs = Package(result), Package(source_bytes)
    assert len(package.masters()) == 1 + len(looks(source_bytes))
    assert_sound(package)
    assert [package.theme_of_slide(slide) for slide in package.slides()[2:]] == [
        theirs.theme_of_slide(slide) for slide in theirs.slides()]
    assert texts(result) == texts(host_bytes) + texts(source_bytes)
    assert layout_names(result) == layout_names(host_bytes) + layout_names(source_bytes)
    document, theirs = velmora.Document(data=result), velmora.Document(data=source_bytes)
    assert document.titles() == velmora.Document(data=host_bytes).titles() + theirs.titles()
    assert [document[i].text() for i in range(2, len(document))] == [slide.text() for slide in theirs]
    assert new_findings(result, host_bytes, source_bytes) == {}


def test_several_real_decks_into_a_new_deck():
    names = [name for name in SWEEP if (CORPUS / name).is_file()]
    if not names:
        pytest.skip(CORPUS_ABSENT)
    deck = write.Presentation()
    sources = [(CORPUS / name).read_bytes() for name in names]
    for data in sources:
        deck.add_from(data, formatting="source")
    result = deck.to_bytes()
    assert texts(result) == [each for data in sources for each in texts(data)]
    assert [slide.text() for slide in velmora.Document(data=result)] == [
        slide.text() for data in sources for slide in velmora.Document(data=data)]
    assert len(Package(result).masters()) == 1 + len(set().union(*map(looks, sources)))
    assert_sound(Package(result))
    assert new_findings(result, *sources) == {}


# --- LibreOffice ---------------------------------------------------------------------------------

@pytest.mark.skipif(not all(map(shutil.which, ("soffice", "pdftotext", "pdfinfo"))),
                    reason="soffice, pdftotext or pdfinfo is not on PATH: the result is not rendered")
def test_libreoffice_renders_slides_in_their_own_look(tmp_path):
    path = tmp_path / "mixed.pptx"
    write.Presentation.open(data=host()).add_from(source(), formatting="source").save(path)
    pages, text = render(path, tmp_path)
    assert pages == 4
    for line in ("Host", "Host point", "Imported", "Imported detail", "Source point"):
        assert line in text
