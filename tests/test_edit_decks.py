"""Editing real decks with write.Presentation.open: parts carried over byte for
byte; slides removed, moved, duplicated, inserted, imported and added on the
deck's own layouts; decks saved in every flavor. The results are read back by
python-pptx, by velmora's reader, by the verifier and by LibreOffice."""

import collections
import io
import posixpath
import re
import shutil
import subprocess
import xml.etree.ElementTree as ElementTree
import zipfile
from typing import Callable, NamedTuple, Optional

import pytest

import velmora
from conftest import CORPUS, CORPUS_ABSENT
from test_package_corpus import healthy_zip
from velmora import write

pptx = pytest.importorskip("pptx", reason="python-pptx is not installed (pip install velmora[test] installs it)")

PICTURE = pytest.importorskip("pptx.enum.shapes").MSO_SHAPE_TYPE.PICTURE
MEDIA_FOLDER = "ppt/media/"
LAYOUT_FOLDER = "ppt/slideLayouts/"
MACRO_PART = "ppt/vbaProject.bin"
OFFICE_DOCUMENT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"
PML = "application/vnd.openxmlformats-officedocument.presentationml."
MACRO_PML = "application/vnd.ms-powerpoint."
MAIN_CONTENT_TYPES = {
    ".pptx": PML + "presentation.main+xml",
    ".potx": PML + "template.main+xml",
    ".ppsx": PML + "slideshow.main+xml",
    ".pptm": MACRO_PML + "presentation.macroEnabled.main+xml",
    ".potm": MACRO_PML + "template.macroEnabled.main+xml",
    ".ppsm": MACRO_PML + "slideshow.macroEnabled.main+xml",
}
MACRO_SUFFIXES = {".pptm", ".potm", ".ppsm"}
LIBREOFFICE_PROFILE = "file:///tmp/lo-profile-tests"


# --- Sources: corpus decks by relative name, or decks built here -----------------------------------

def written_deck():
    deck = write.Presentation()
    for title in ("Alpha", "Beta", "Gamma"):
        deck.add(write.Slide(title, notes=f"{title} said aloud").bullet(f"{title} point"))
    return deck


def python_pptx_deck():
    prs = pptx.Presentation()
    for layout in (prs.slide_layouts[0], prs.slide_layouts[5]):
        prs.slides.add_slide(layout).shapes.title.text = layout.name
    buffer = io.BytesIO()
    prs.save(buffer)
    return buffer.getvalue()


BUILT_DECKS = {"built:velmora": lambda: written_deck().to_bytes(), "built:python-pptx": python_pptx_deck}


def corpus_path(name):
    if not CORPUS.is_dir():
        pytest.skip(CORPUS_ABSENT)
    path = CORPUS / name
    if not path.is_file():
        pytest.skip(f"{name} is not in the corpus at {CORPUS}")
    return path


def source_bytes(name):
    return BUILT_DECKS[name]() if name in BUILT_DECKS else corpus_path(name).read_bytes()


def corpus_names(pattern):
    """The corpus decks matching `pattern`, by relative name; one skipped case when the corpus is absent."""
    if not CORPUS.is_dir():
        return [pytest.param("absent", marks=pytest.mark.skip(reason=CORPUS_ABSENT))]
    return [path.relative_to(CORPUS).as_posix() for path in sorted(CORPUS.glob(pattern))]


# --- Reading results back ------------------------------------------------------------------------

def open_zip(data):
    return zipfile.ZipFile(io.BytesIO(data))


def part_bytes(data):
    """Every part but [Content_Types].xml, by zip name."""
    archive = open_zip(data)
    return {name: archive.read(name) for name in archive.namelist() if name != "[Content_Types].xml"}


def relationships(data):
    """The (type, target) pairs of the internal relationships of every part, by zip name; "" is the package."""
    archive = open_zip(data)
    targets = collections.defaultdict(list)
    for name in archive.namelist():
        folder, marker, file = name.rpartition("_rels/")
        if not marker or not file.endswith(".rels"):
            continue
        for relationship in ElementTree.fromstring(archive.read(name)):
            if relationship.get("TargetMode") == "External":
                continue
            target = relationship.get("Target", "")
            resolved = target[1:] if target.startswith("/") else posixpath.normpath(posixpath.join(folder, target))
            targets[folder + file[: -len(".rels")]].append((relationship.get("Type"), resolved))
    return targets


def rels_name(part):
    folder, _, file = part.rpartition("/")
    return f"{folder}/_rels/{file}.rels"


def reachable(targets, roots, avoiding=None):
    seen, pending = set(), list(roots)
    while pending:
        part = pending.pop()
        if part not in seen and part != avoiding:
            seen.add(part)
            pending.extend(target for _, target in targets.get(part, ()))
    return seen


def parts_only_used_by(data, slide_part):
    """The parts a slide reaches that nothing else in the package reaches, with their relationship parts."""
    targets = relationships(data)
    elsewhere = reachable(targets, [target for _, target in targets[""]], avoiding=slide_part)
    only = reachable(targets, [slide_part]) - elsewhere
    return only | {rels_name(part) for part in only}


def slide_targets(data, slide):
    return {target for _, target in relationships(data)[slide.part.lstrip("/")]}


def comments_of(slide):
    return [(c.author, c.initials, c.date, c.text, c.reply) for c in slide.comments()]


def media_contents(data):
    return collections.Counter(content for name, content in part_bytes(data).items() if name.startswith(MEDIA_FOLDER))


def main_content_type(data):
    main = next(target for kind, target in relationships(data)[""] if kind == OFFICE_DOCUMENT)
    return content_type_of(data, main)


def content_type_of(data, part):
    """The part's content type: its Override, else the Default of its extension."""
    entries = ElementTree.fromstring(open_zip(data).read("[Content_Types].xml"))
    extension = part.rpartition(".")[2].lower()
    overrides = [e.get("ContentType") for e in entries if e.get("PartName", "").lstrip("/") == part]
    defaults = [e.get("ContentType") for e in entries if e.get("Extension", "").lower() == extension]
    return next(iter(overrides + defaults), None)


def app_slide_count(data):
    archive = open_zip(data)
    if "docProps/app.xml" not in archive.namelist():
        return None
    found = re.search(rb"<(?:\w+:)?Slides>(\d+)</", archive.read("docProps/app.xml"))
    return int(found.group(1)) if found else None


def error_counts(data):
    return collections.Counter(f.code for f in velmora.check(data=data) if f.severity == "error")


def new_errors(result, *sources):
    """The error codes found in `result` more often than in all the `sources` together."""
    allowed = sum((error_counts(source) for source in sources), collections.Counter())
    return {code: count for code, count in error_counts(result).items() if count > allowed[code]}


class SlideView(NamedTuple):
    """What python-pptx sees of one slide."""

    layout: Optional[str]
    title: Optional[str]
    texts: tuple
    pictures: tuple  # the digests of their images
    charts: tuple  # their chart types
    notes: Optional[str]


def python_pptx_views(data):
    views = []
    for slide in pptx.Presentation(io.BytesIO(data)).slides:
        title = slide.shapes.title
        notes = slide.notes_slide.notes_text_frame if slide.has_notes_slide else None
        views.append(SlideView(
            layout=slide.slide_layout.name,
            title=title.text if title is not None else None,
            texts=tuple(shape.text_frame.text for shape in slide.shapes if shape.has_text_frame),
            pictures=tuple(shape.image.sha1 for shape in slide.shapes if shape.shape_type == PICTURE),
            charts=tuple(shape.chart.chart_type for shape in slide.shapes if shape.has_chart),
            notes=notes.text if notes is not None else None,
        ))
    return views


def python_pptx_layouts(data):
    prs = pptx.Presentation(io.BytesIO(data))
    return [layout.name for master in prs.slide_masters for layout in master.slide_layouts]


def reader_titles(data):
    return velmora.Document(data=data).titles()


# --- Edits, each applied to a deck and, the same way, to a list standing for its slides ------------

class NewSlide(NamedTuple):
    title: str
    bullet: Optional[str] = None
    notes: Optional[str] = None
    layout: Optional[str] = None  # the layout python-pptx must report, when the edit decides it

    def build(self, layout=None):
        slide = write.Slide(self.title, notes=self.notes, layout=layout)
        return slide.bullet(self.bullet) if self.bullet else slide

    def view(self):
        texts = (self.title, self.bullet) if self.bullet else (self.title,)
        return SlideView(self.layout, self.title, texts, (), (), self.notes)


class Edit(NamedTuple):
    apply: Callable  # (write.Presentation) -> None
    model: Callable  # (slides, imported slides, view of a NewSlide) -> None, editing `slides` in place
    imports: Optional[str] = None  # the deck add_from takes slides from


def removing(index):
    return Edit(lambda deck: deck.remove(index), lambda slides, imported, view: slides.pop(index))


def moving(start, end):
    def model(slides, imported, view):
        slides.insert(end % len(slides), slides.pop(start))  # a negative end counts from the last slide

    return Edit(lambda deck: deck.move(start, end), model)


def duplicating(index):
    def model(slides, imported, view):
        slides.insert(index % len(slides) + 1, slides[index])

    return Edit(lambda deck: deck.duplicate(index), model)


def inserting(index, title, layout=None):
    """A new slide at `index`, on the engine's layout or, where no layout fits it, on `layout` named."""
    slide = NewSlide(title, "inserted point", f"{title} notes", layout)
    return Edit(lambda deck: deck.insert(index, slide.build(layout)),
                lambda slides, imported, view: slides.insert(index, view(slide)))


def importing(name, indexes=None):
    def apply(deck):
        deck.add_from(source_bytes(name) if name in BUILT_DECKS else corpus_path(name), indexes)

    def model(slides, imported, view):
        slides.extend(imported if indexes is None else [imported[i] for i in indexes])

    return Edit(apply, model, imports=name)


def adding_on(layout, expected_layout, bullet=None):
    """A new slide on `layout`: a layout name, a key, an index into deck.layouts(), or None for the engine's."""
    slide = NewSlide(f"On {expected_layout}", bullet, layout=expected_layout)

    def apply(deck):
        deck.add(slide.build(deck.layouts()[layout] if isinstance(layout, int) else layout))

    return Edit(apply, lambda slides, imported, view: slides.append(view(slide)))


def chained(*edits):
    def apply(deck):
        for edit in edits:
            edit.apply(deck)

    def model(*arguments):
        for edit in edits:
            edit.model(*arguments)

    return Edit(apply, model, imports=next((edit.imports for edit in edits if edit.imports), None))


SHARED_MEDIA_DECK = "poi/at.pzp.www_uploads_media_PP_Scheinecker-jdk6error.pptx"  # slides 4 and 8 share a picture

EDITS = {
    "remove a slide with notes and comments": ("poi/45545_Comment.pptx", removing(1)),
    "remove a slide with charts": ("pypptx/cht-chart-props.pptx", removing(0)),
    "remove a slide with notes": ("pypptx/sld-notes.pptx", removing(0)),
    "remove the last picture slide": ("pypptx/shp-picture.pptx", removing(-1)),
    "remove the only slide": ("poi/SmartArt.pptx", removing(0)),
    "remove a slide sharing media": (SHARED_MEDIA_DECK, removing(3)),
    "move forward": ("poi/45545_Comment.pptx", moving(0, 5)),
    "move the last first": ("poi/45545_Comment.pptx", moving(-1, 0)),
    "move pictures": ("pypptx/shp-picture.pptx", moving(1, 0)),
    "move charts": ("pypptx/cht-chart-props.pptx", moving(0, 1)),
    "duplicate notes and comments": ("poi/45545_Comment.pptx", duplicating(1)),
    "duplicate notes": ("pypptx/sld-notes.pptx", duplicating(0)),
    "duplicate pictures": ("pypptx/shp-picture.pptx", duplicating(-1)),
    "duplicate charts": ("pypptx/cht-chart-props.pptx", duplicating(0)),
    "duplicate a titled chart": ("poi/bar-chart.pptx", duplicating(0)),
    "duplicate a diagram": ("poi/SmartArt.pptx", duplicating(0)),
    "duplicate a video": ("poi/EmbeddedVideo.pptx", duplicating(0)),
    "insert in the middle": ("poi/45545_Comment.pptx", inserting(3, "Inserted")),
    "insert first": ("poi/WithMaster.pptx", inserting(0, "Inserted")),
    "insert before the last": ("pypptx/sld-slides.pptx", inserting(-1, "Inserted", "Blank")),
    "insert at the end": ("pypptx/sld-slides.pptx", inserting(3, "Inserted", "Blank")),
    "import a whole deck": ("poi/45545_Comment.pptx", importing("pypptx/shp-picture.pptx")),
    "import some slides": ("pypptx/sld-notes.pptx", importing("poi/45545_Comment.pptx", [0, -1])),
    "import notes and a picture": ("poi/WithMaster.pptx", importing("pypptx/prs-notes.pptx")),
    "import a diagram": ("poi/bar-chart.pptx", importing("poi/SmartArt.pptx")),
    "import a chart slide": ("pypptx/txt-text.pptx", importing("pypptx/cht-chart-props.pptx", [1])),
    "import a written deck": ("pypptx/sld-slides.pptx", importing("built:velmora", [-1, 0])),
    "add on a layout of a second master": ("pypptx/prs-slide-masters.pptx", adding_on(-1, "Blank")),
    "add on the first layout": ("poi/45545_Comment.pptx", adding_on(0, "Title Slide")),
    "add on the only layout by its name": ("pypptx/sld-slides.pptx", adding_on("Blank", "Blank")),
    "add by the blank key": ("pypptx/prs-slide-masters.pptx", adding_on("blank", "Blank")),
    "add by a layout name": ("pypptx/test.pptx", adding_on("Title Only", "Title Only")),
    "add by the title_only key": ("pypptx/test.pptx", adding_on("title_only", "Title Only")),
    "add by the section key": ("poi/layouts.pptx", adding_on("section", "Section Header")),
    "add by the content key": ("built:velmora", adding_on("content", "Title and Content", "a point")),
    "add bullets on the engine's layout": ("pypptx/test.pptx", adding_on(None, "Title and Content", "a point")),
    "edit a written deck": ("built:velmora", chained(moving(2, 0), duplicating(1), removing(-1),
                                                     inserting(1, "Inserted"))),
    "edit a python-pptx deck": ("built:python-pptx", chained(duplicating(0), moving(0, -1), removing(0))),
    "several edits in a row": ("poi/45545_Comment.pptx", chained(removing(0), duplicating(0), moving(1, 4),
                                                                  importing("pypptx/sld-notes.pptx"),
                                                                  inserting(2, "Inserted"))),
}


def expected_after(edit, source, imported, view_of, view_of_new):
    slides = view_of(source)
    edit.model(slides, view_of(imported) if imported else [], view_of_new)
    return slides


def blur_undecided_layouts(views, expected):
    """The views, with no layout on the new slides whose layout the edit leaves to the deck."""
    return [view._replace(layout=None) if model.layout is None else view for view, model in zip(views, expected)]


# --- Opening and saving without edits ------------------------------------------------------------

UNEDITED = corpus_names("pypptx/*.pptx") + [f"poi/{name}" for name in (
    "SmartArt.pptx", "bar-chart.pptx", "EmbeddedVideo.pptx", "45545_Comment.pptx", "WithMaster.pptx",
    "bug59273.potx", "testPPT.ppsx")]


@pytest.mark.parametrize("name", UNEDITED)
def test_an_unedited_deck_keeps_every_part(name, tmp_path):
    if healthy_zip(corpus_path(name)) is None:
        pytest.skip(f"{name} is a damaged archive: no parts to compare")
    source = corpus_path(name).read_bytes()
    deck = write.Presentation.open(corpus_path(name))
    saved = deck.to_bytes()
    before, after = part_bytes(source), part_bytes(saved)
    assert sorted(after) == sorted(before)
    assert [part for part in before if before[part] != after[part]] == []
    assert deck.to_bytes() == saved
    deck.save(tmp_path / "saved.pptx")
    assert (tmp_path / "saved.pptx").read_bytes() == saved


OPENINGS = {
    "PathLike": lambda path, file: write.Presentation.open(path),
    "str": lambda path, file: write.Presentation.open(str(path)),
    "file": lambda path, file: write.Presentation.open(file),
    "data file": lambda path, file: write.Presentation.open(data=file),
    "bytes": lambda path, file: write.Presentation.open(data=path.read_bytes()),
    "bytearray": lambda path, file: write.Presentation.open(data=bytearray(path.read_bytes())),
    "memoryview": lambda path, file: write.Presentation.open(data=memoryview(path.read_bytes())),
}


@pytest.mark.parametrize("open_deck", OPENINGS.values(), ids=list(OPENINGS))
def test_every_way_of_opening_gives_the_same_deck(open_deck, tmp_path):
    path = tmp_path / "written.pptx"
    path.write_bytes(written_deck().to_bytes())
    with path.open("rb") as file:
        deck = open_deck(path, file)
    assert len(deck) == deck.slide_count == 3
    assert deck.duplicate(0).to_bytes() == write.Presentation.open(data=path.read_bytes()).duplicate(0).to_bytes()


# --- Edits read back by python-pptx, the reader and the verifier ---------------------------------

@pytest.mark.parametrize("name, edit", EDITS.values(), ids=list(EDITS))
def test_an_edit_reads_back_as_the_same_edit_on_the_slides(name, edit):
    source = source_bytes(name)
    imported = source_bytes(edit.imports) if edit.imports else None
    deck = write.Presentation.open(data=source)
    edit.apply(deck)
    result = deck.to_bytes()

    expected = expected_after(edit, source, imported, python_pptx_views, NewSlide.view)
    views = python_pptx_views(result)
    assert len(deck) == len(views) == len(expected)
    assert blur_undecided_layouts(views, expected) == expected
    document = velmora.Document(data=result)
    titles = expected_after(edit, source, imported, reader_titles, lambda new: new.title)
    assert (document.slide_count, document.titles()) == (len(expected), titles)
    assert new_errors(result, source, *([imported] if imported else [])) == {}
    if app_slide_count(source) is not None:
        assert app_slide_count(result) == len(expected)


IMPORTS = {
    "PathLike": lambda path, file: path,
    "str": lambda path, file: str(path),
    "file": lambda path, file: file,
    "bytes": lambda path, file: path.read_bytes(),
    "opened deck": lambda path, file: write.Presentation.open(path),
    "deck being written": lambda path, file: written_deck(),
}


@pytest.mark.parametrize("other", IMPORTS.values(), ids=list(IMPORTS))
def test_every_way_of_naming_an_imported_deck_gives_the_same_deck(other, tmp_path):
    path = tmp_path / "written.pptx"
    path.write_bytes(written_deck().to_bytes())
    expected = write.Presentation.open(path).add_from(path.read_bytes(), [2, 0]).to_bytes()
    with path.open("rb") as file:
        assert write.Presentation.open(path).add_from(other(path, file), [2, 0]).to_bytes() == expected


@pytest.mark.parametrize("name", [
    "pypptx/sld-slides.pptx", "poi/45545_Comment.pptx", "pypptx/shp-picture.pptx", "pypptx/cht-chart-props.pptx",
    "poi/SmartArt.pptx", "poi/WithMaster.pptx", "built:velmora", "built:python-pptx"])
def test_a_new_deck_takes_every_slide_of_another(name):
    source = source_bytes(name)
    deck = write.Presentation().add_from(source)
    result = deck.to_bytes()
    assert len(deck) == len(python_pptx_views(source))
    assert python_pptx_views(result) == python_pptx_views(source)
    assert reader_titles(result) == reader_titles(source)
    assert new_errors(result, source) == {}


@pytest.mark.parametrize("name, index", [
    ("poi/45545_Comment.pptx", 1), ("pypptx/sld-notes.pptx", 0), ("pypptx/shp-picture.pptx", 1),
    ("pypptx/cht-chart-props.pptx", 0), ("poi/bar-chart.pptx", 0), ("poi/SmartArt.pptx", 0),
    ("poi/EmbeddedVideo.pptx", 0), ("pypptx/prs-notes.pptx", 0), ("pypptx/shp-access-ole-object.pptx", 0),
    ("built:velmora", 1)])
def test_a_duplicate_copies_its_parts_but_shares_media(name, index):
    source = source_bytes(name)
    result = write.Presentation.open(data=source).duplicate(index).to_bytes()
    document = velmora.Document(data=result)
    original, copy = document[index], document[index + 1]
    assert (copy.text(), copy.notes(), comments_of(copy)) == (original.text(), original.notes(), comments_of(original))
    if original.notes_part() is not None:
        assert copy.notes_part() not in (None, original.notes_part())
    shared = slide_targets(result, original) & slide_targets(result, copy)
    assert {part for part in shared if not part.startswith((MEDIA_FOLDER, LAYOUT_FOLDER))} == set()
    assert media_contents(result) == media_contents(source)


@pytest.mark.parametrize("name, index", [
    ("poi/45545_Comment.pptx", 1), ("pypptx/cht-chart-props.pptx", 0), ("pypptx/sld-notes.pptx", 0),
    ("pypptx/shp-picture.pptx", 1), ("poi/SmartArt.pptx", 0), (SHARED_MEDIA_DECK, 3), ("built:velmora", 0)])
def test_removing_a_slide_drops_only_the_parts_it_alone_used(name, index):
    source = source_bytes(name)
    slide_part = velmora.Document(data=source)[index].part.lstrip("/")
    dropped = parts_only_used_by(source, slide_part)
    result = write.Presentation.open(data=source).remove(index).to_bytes()
    assert sorted(part_bytes(result)) == sorted(set(part_bytes(source)) - dropped)


# --- New slides measured as their layout sets them -------------------------------------------------

def with_layout_text_size(placeholder, hundredths):
    """python-pptx's default deck, one placeholder of its Title and Content
    layout (found by its `p:ph` attribute) set in one size."""
    buffer = io.BytesIO()
    pptx.Presentation().save(buffer)
    with open_zip(buffer.getvalue()) as archive:
        parts = {item: archive.read(item) for item in archive.namelist()}
    name = "ppt/slideLayouts/slideLayout2.xml"
    layout = parts[name].decode()
    at = layout.index(placeholder)
    style = f'<a:lstStyle><a:lvl1pPr><a:defRPr sz="{hundredths}"/></a:lvl1pPr></a:lstStyle>'
    parts[name] = (layout[:at] + layout[at:].replace("<a:lstStyle/>", style, 1)).encode()
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        for item, data in parts.items():
            archive.writestr(item, data)
    return out.getvalue()


@pytest.mark.parametrize("hundredths, shrunk", [(1400, False), (6000, True)])
def test_new_titles_are_measured_in_their_layouts_text_size(hundredths, shrunk):
    deck = write.Presentation.open(data=with_layout_text_size('type="title"', hundredths))
    deck.add(write.Slide("A title long enough to need two lines at large sizes", layout="Title and Content"))
    with open_zip(deck.to_bytes()) as archive:
        title = re.search(r"<p:sp>.*?</p:sp>", archive.read("ppt/slides/slide1.xml").decode())[0]
    # A title too long for its layout's size is written smaller; one that fits keeps the layout's.
    assert ("sz=" in title) == shrunk, title


# --- Comment authors ----------------------------------------------------------------------------

THREADED_NS = "http://schemas.microsoft.com/office/powerpoint/2018/8/main"
THREADED_REL = "http://schemas.microsoft.com/office/2018/10/relationships/"


def with_threaded_comment(author_id, name, text):
    """A written deck of one slide holding a threaded comment by one author."""
    with open_zip(write.Presentation().add(write.Slide(text)).to_bytes()) as archive:
        parts = {item: archive.read(item) for item in archive.namelist()}

    def add_relationship(rels, kind, target):
        entry = f'<Relationship Id="rId90" Type="{THREADED_REL}{kind}" Target="{target}"/>'
        return rels.replace(b"</Relationships>", entry.encode() + b"</Relationships>")

    parts["ppt/authors.xml"] = (f'<p188:authorLst xmlns:p188="{THREADED_NS}"><p188:author id="{author_id}" '
                                f'name="{name}" initials="{name[0]}" userId="{name}" providerId="None"/>'
                                "</p188:authorLst>").encode()
    parts["ppt/comments/modernComment_1.xml"] = (
        f'<p188:cmLst xmlns:p188="{THREADED_NS}" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">'
        f'<p188:cm id="{{{author_id[1:-1]}-C}}" authorId="{author_id}" created="2026-01-01T00:00:00.000">'
        f"<p188:txBody><a:bodyPr/><a:p><a:r><a:t>{text}</a:t></a:r></a:p></p188:txBody></p188:cm></p188:cmLst>"
    ).encode()
    parts["ppt/_rels/presentation.xml.rels"] = add_relationship(
        parts["ppt/_rels/presentation.xml.rels"], "authors", "authors.xml")
    parts["ppt/slides/_rels/slide1.xml.rels"] = add_relationship(
        parts["ppt/slides/_rels/slide1.xml.rels"], "comments", "../comments/modernComment_1.xml")
    parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(b"</Types>", (
        '<Override PartName="/ppt/authors.xml" ContentType="application/vnd.ms-powerpoint.authors+xml"/>'
        '<Override PartName="/ppt/comments/modernComment_1.xml" '
        'ContentType="application/vnd.ms-powerpoint.comments+xml"/></Types>').encode())
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as archive:
        for item, data in parts.items():
            archive.writestr(item, data)
    return out.getvalue()


@pytest.mark.parametrize("start", [
    pytest.param(lambda: write.Presentation.open(data=with_threaded_comment("{A}", "Ann", "first")), id="own-list"),
    pytest.param(write.Presentation, id="no-list"),
])
def test_threaded_comment_authors_are_merged_by_id(start):
    deck = start()
    for author_id, name, text in [("{B}", "Bob", "second"), ("{A}", "Ann", "third"), ("{B}", "Bob", "fourth")]:
        deck.add_from(with_threaded_comment(author_id, name, text))
    data = deck.to_bytes()
    with open_zip(data) as archive:
        authors = archive.read("ppt/authors.xml").decode()
    assert sorted(re.findall(r'author id="([^"]+)"', authors)) == ["{A}", "{B}"]
    commented = [(comment.author, comment.text) for slide in velmora.Document(data=data).slides()
                 for comment in slide.comments()]
    assert commented[-3:] == [("Bob", "second"), ("Ann", "third"), ("Bob", "fourth")]
    assert not new_errors(data, with_threaded_comment("{A}", "Ann", "first"))


# --- Flavors, macros and saving over the source --------------------------------------------------

@pytest.mark.parametrize("suffix, content_type", MAIN_CONTENT_TYPES.items())
@pytest.mark.parametrize("name", ["pypptx/test.pptx", "poi/bug59273.potx", "poi/testPPT.ppsx",
                                  "poi/SimpleMacro.pptm"])
def test_the_suffix_saved_to_decides_the_main_content_type(name, suffix, content_type, tmp_path):
    deck = write.Presentation.open(corpus_path(name)).duplicate(0)
    deck.save(tmp_path / f"edited{suffix}")
    saved = (tmp_path / f"edited{suffix}").read_bytes()
    assert main_content_type(saved) == content_type
    assert velmora.Document(data=saved).slide_count == len(deck)
    assert new_errors(saved, corpus_path(name).read_bytes()) == {}


@pytest.mark.parametrize("suffix", MAIN_CONTENT_TYPES)
def test_macros_are_kept_only_in_macro_enabled_flavors(suffix, tmp_path):
    source = corpus_path("poi/SimpleMacro.pptm").read_bytes()
    write.Presentation.open(data=source).save(tmp_path / f"saved{suffix}")
    saved = (tmp_path / f"saved{suffix}").read_bytes()
    kept = suffix in MACRO_SUFFIXES
    assert (MACRO_PART in part_bytes(saved)) == kept
    assert any(target == MACRO_PART for targets in relationships(saved).values() for _, target in targets) == kept
    if kept:
        assert content_type_of(saved, MACRO_PART) == content_type_of(source, MACRO_PART)
        assert part_bytes(saved)[MACRO_PART] == part_bytes(source)[MACRO_PART]
    assert new_errors(saved, source) == {}


@pytest.mark.parametrize("name", ["pypptx/test.pptx", "poi/45545_Comment.pptx", "poi/SimpleMacro.pptm",
                                  "poi/EmbeddedVideo.pptx"])
def test_saving_over_the_opened_file_replaces_it(name, tmp_path):
    path = tmp_path / corpus_path(name).name
    path.write_bytes(corpus_path(name).read_bytes())
    deck = write.Presentation.open(path)
    count = len(deck)
    deck.duplicate(0).save(path)
    assert velmora.Document(path).slide_count == count + 1
    deck.save(tmp_path / f"again{path.suffix}")  # the deck no longer leans on the file it came from
    assert (tmp_path / f"again{path.suffix}").read_bytes() == path.read_bytes()


# --- Layouts -------------------------------------------------------------------------------------

@pytest.mark.parametrize("name", [
    "pypptx/prs-slide-masters.pptx", "pypptx/mst-placeholders.pptx", "pypptx/cht-charts.pptx", "pypptx/test.pptx",
    "pypptx/default.pptx", "pypptx/sld-slide.pptx", "poi/WithMaster.pptx", "poi/layouts.pptx", "poi/SmartArt.pptx",
    "built:velmora", "built:python-pptx"])
def test_the_layouts_are_those_python_pptx_lists(name):
    source = source_bytes(name)
    assert write.Presentation.open(data=source).layouts() == python_pptx_layouts(source)


# --- LibreOffice ---------------------------------------------------------------------------------

def render(deck_path, folder):
    """The page count and the text of LibreOffice's PDF of a deck."""
    subprocess.run(["soffice", f"-env:UserInstallation={LIBREOFFICE_PROFILE}", "--headless", "--convert-to", "pdf",
                    "--outdir", str(folder), str(deck_path)], check=True, capture_output=True, timeout=180)
    pdf = folder / f"{deck_path.stem}.pdf"
    info = subprocess.run(["pdfinfo", str(pdf)], check=True, capture_output=True, text=True, timeout=60).stdout
    text = subprocess.run(["pdftotext", str(pdf), "-"], check=True, capture_output=True, text=True, timeout=60)
    return int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1)), " ".join(text.stdout.split())


@pytest.mark.skipif(not all(map(shutil.which, ("soffice", "pdftotext", "pdfinfo"))),
                    reason="soffice, pdftotext or pdfinfo is not on PATH: the edited decks are not rendered")
@pytest.mark.parametrize("name, layouts", [
    ("pypptx/test.pptx", (0, "Two Content", "title", "title_only", "content", "section", "comparison")),
    ("poi/bug59273.potx", (0, -1, "title", "content")),
    ("pypptx/prs-slide-masters.pptx", (0, -1, "blank")),
    ("pypptx/mst-placeholders.pptx", (0, "Blank")),  # its one layout, named: no key fits a titled slide
])
def test_libreoffice_renders_slides_added_to_a_template(name, layouts, tmp_path):
    """Layouts, an index into deck.layouts(), a name, a key or None, each for one new slide."""
    deck = write.Presentation.open(corpus_path(name))
    texts = []
    for number, layout in enumerate(layouts, start=1):
        title, point = f"Added slide {number}", f"Point of added slide {number}"
        chosen = deck.layouts()[layout] if isinstance(layout, int) else layout
        deck.add(write.Slide(title, layout=chosen).bullet(point))
        texts += [title, point]
    deck.save(tmp_path / "edited.pptx")
    pages, text = render(tmp_path / "edited.pptx", tmp_path)
    assert pages == len(deck)
    # Some layouts set their titles in capitals.
    assert [line for line in texts if line.casefold() not in text.casefold()] == []


# --- What saving writes ---------------------------------------------------------------------------

def long_slide():
    slide = write.Slide("Long")
    for number in range(40):
        slide.bullet(f"Point {number} has words enough to fill most of a line of the body")
    return slide


@pytest.mark.parametrize("source", [None, *BUILT_DECKS], ids=["new", *BUILT_DECKS])
def test_written_slide_counts_say_how_many_slides_saving_writes(source):
    """A slide whose content continues is one slide to indexes and len(), and several when saved."""
    deck = write.Presentation() if source is None else write.Presentation.open(data=source_bytes(source))
    carried = len(deck)
    deck.add(write.Slide("Short").bullet("One point")).add(long_slide()).add(write.Slide("After"))
    if carried:
        deck.duplicate(0)
    counts = deck.written_slide_counts()
    assert len(counts) == len(deck) == carried + 3 + (1 if carried else 0)
    assert counts[0] == 1 and max(counts) > 1 and counts.count(1) == len(counts) - 1
    written = deck.to_bytes()
    assert sum(counts) == velmora.Document(data=written).slide_count
    titles = reader_titles(written)
    first_long = sum(counts[:counts.index(max(counts))])
    assert titles[first_long] == "Long" and titles[first_long + max(counts)] == "After"
