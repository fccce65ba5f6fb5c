"""velmora.write editing decks that are damaged, odd or not decks at all:
every edit ends in a sound deck or in a clear error, never in a broken
package. Sound here: no error finding the source deck did not have as often,
python-pptx opens it with every slide on a layout, velmora reads its slides.

The decks are built here: a master with two layouts and a theme, slides with
a title each, optionally notes, and one damage per case."""

import collections
import io
import posixpath
import re
import zipfile
import xml.etree.ElementTree as ElementTree

import pytest

import velmora
from compound import encrypted_shell
from decks import NS, chart_frame, chart_xml, ph, picture_shape, rels_xml, slide_xml, text_shape, zip_parts
from legacy_deck import legacy_deck

from velmora import write

pptx = pytest.importorskip("pptx", reason="python-pptx is not installed (pip install velmora[test] installs it)")
from pptx.enum.shapes import MSO_SHAPE_TYPE  # noqa: E402 (python-pptx is optional)
from pptx.opc.constants import RELATIONSHIP_TYPE as RT  # noqa: E402

LAYOUTS = (("title", "Title Slide"), ("titleOnly", "Title Only"))
FIRST_LAYOUT = LAYOUTS[0][1]
SMALLEST_SLIDE_ID, LARGEST_SLIDE_ID = 256, 2147483647
PRESENTATION_NS = "http://schemas.openxmlformats.org/presentationml/2006/main"
CLR_MAP = ('<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3"'
           ' accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>')
THEME = '<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Plain"/>'
# Content types by part name prefix, for the parts a case leaves in the package.
PART_TYPES = {
    "ppt/presentation.xml": "presentationml.presentation.main",
    "ppt/presProps.xml": "presentationml.presProps",
    "ppt/slides/slide": "presentationml.slide",
    "ppt/slideLayouts/slideLayout": "presentationml.slideLayout",
    "ppt/slideMasters/slideMaster": "presentationml.slideMaster",
    "ppt/notesSlides/notesSlide": "presentationml.notesSlide",
    "ppt/notesMasters/notesMaster": "presentationml.notesMaster",
    "ppt/theme/theme": "theme",
    "ppt/charts/chart": "drawingml.chart",
}


# --- the decks ---------------------------------------------------------------------------------------------------


def title_shape(text):
    return text_shape(2, text, placeholder=ph("title"), name="Title")


def with_root_attribute(xml, root, attribute):
    return xml.replace(f"<p:{root} ", f"<p:{root} {attribute} ", 1)


def master_parts():
    layout_ids = "".join(f'<p:sldLayoutId id="{2147483648 + n}" r:id="rId{n}"/>' for n in range(1, len(LAYOUTS) + 1))
    parts = {
        "ppt/slideMasters/slideMaster1.xml": slide_xml(title_shape(""), root="sldMaster").replace(
            "</p:cSld>", f"</p:cSld>{CLR_MAP}<p:sldLayoutIdLst>{layout_ids}</p:sldLayoutIdLst>"),
        "ppt/slideMasters/_rels/slideMaster1.xml.rels": rels_xml(
            *[(f"rId{n}", "slideLayout", f"../slideLayouts/slideLayout{n}.xml") for n in range(1, len(LAYOUTS) + 1)],
            (f"rId{len(LAYOUTS) + 1}", "theme", "../theme/theme1.xml"),
        ),
        "ppt/theme/theme1.xml": THEME,
    }
    for n, (kind, name) in enumerate(LAYOUTS, start=1):
        layout = slide_xml(title_shape(""), root="sldLayout", name=name)
        parts[f"ppt/slideLayouts/slideLayout{n}.xml"] = with_root_attribute(layout, "sldLayout", f'type="{kind}"')
        parts[f"ppt/slideLayouts/_rels/slideLayout{n}.xml.rels"] = rels_xml(
            ("rId1", "slideMaster", "../slideMasters/slideMaster1.xml"))
    return parts


def notes_master_parts():
    return {
        "ppt/notesMasters/notesMaster1.xml": slide_xml("", root="notesMaster").replace(
            "</p:cSld>", "</p:cSld>" + CLR_MAP),
        "ppt/notesMasters/_rels/notesMaster1.xml.rels": rels_xml(("rId1", "theme", "../theme/theme2.xml")),
        "ppt/theme/theme2.xml": THEME,
    }


def slide_parts(number, title, notes):
    """A slide on the second layout, so that falling back to the first shows."""
    parts = {f"ppt/slides/slide{number}.xml": slide_xml(title_shape(title))}
    rels = [("rId1", "slideLayout", "../slideLayouts/slideLayout2.xml")]
    if notes:
        rels.append(("rId2", "notesSlide", f"../notesSlides/notesSlide{number}.xml"))
        parts[f"ppt/notesSlides/notesSlide{number}.xml"] = slide_xml(
            text_shape(2, f"Notes of {title}", placeholder=ph("body", 1)), root="notes")
        parts[f"ppt/notesSlides/_rels/notesSlide{number}.xml.rels"] = rels_xml(
            ("rId1", "notesMaster", "../notesMasters/notesMaster1.xml"),
            ("rId2", "slide", f"../slides/slide{number}.xml"))
    parts[f"ppt/slides/_rels/slide{number}.xml.rels"] = rels_xml(*rels)
    return parts


def deck_parts(titles=("One", "Two"), notes=False):
    """{part name: text} of a small sound deck; package() zips it."""
    rels = [("rId1", "slideMaster", "slideMasters/slideMaster1.xml"), ("rId2", "theme", "theme/theme1.xml"),
            ("rId3", "presProps", "presProps.xml")]
    parts = {"_rels/.rels": rels_xml(("rId1", "officeDocument", "ppt/presentation.xml")),
             "ppt/presProps.xml": f"<p:presentationPr{NS}/>", **master_parts()}
    notes_masters = ""
    if notes:
        rels.append(("rId4", "notesMaster", "notesMasters/notesMaster1.xml"))
        notes_masters = '<p:notesMasterIdLst><p:notesMasterId r:id="rId4"/></p:notesMasterIdLst>'
        parts.update(notes_master_parts())
    slide_ids = ""
    for number, title in enumerate(titles, start=1):
        rel_id = f"rId{len(rels) + 1}"
        rels.append((rel_id, "slide", f"slides/slide{number}.xml"))
        slide_ids += f'<p:sldId id="{SMALLEST_SLIDE_ID + number - 1}" r:id="{rel_id}"/>'
        parts.update(slide_parts(number, title, notes))
    parts["ppt/presentation.xml"] = (
        f'<p:presentation{NS}><p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/></p:sldMasterIdLst>'
        f'{notes_masters}<p:sldIdLst>{slide_ids}</p:sldIdLst><p:sldSz cx="9144000" cy="6858000"/>'
        '<p:notesSz cx="6858000" cy="9144000"/></p:presentation>')
    parts["ppt/_rels/presentation.xml.rels"] = rels_xml(*rels)
    return parts


def content_types(names):
    overrides = ""
    for name in names:
        kind = next((kind for prefix, kind in PART_TYPES.items() if name.startswith(prefix)), None)
        if kind and name.endswith(".xml"):
            overrides += (f'<Override PartName="/{name}" '
                          f'ContentType="application/vnd.openxmlformats-officedocument.{kind}+xml"/>')
    return ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            f'<Default Extension="png" ContentType="image/png"/>{overrides}</Types>')


def package(parts):
    """Zip bytes of the parts, with content types for the parts present
    unless the parts bring their own."""
    return zip_parts({"[Content_Types].xml": content_types(parts), **parts})


def with_picture_and_chart(parts, title):
    """Slide 1 of the deck shows a picture and a chart whose bytes carry `title`."""
    parts["ppt/slides/slide1.xml"] = slide_xml(title_shape(title) + picture_shape(3, "rId3") + chart_frame(4, "rId4"))
    parts["ppt/slides/_rels/slide1.xml.rels"] = rels_xml(
        ("rId1", "slideLayout", "../slideLayouts/slideLayout2.xml"), ("rId3", "image", "../media/image1.png"),
        ("rId4", "chart", "../charts/chart1.xml"))
    parts["ppt/media/image1.png"] = b"\x89PNG" + title.encode()
    parts["ppt/charts/chart1.xml"] = chart_xml(f"Chart {title}")
    return parts


# --- what a sound result is --------------------------------------------------------------------------------------


def error_counts(data):
    return collections.Counter(f.code for f in velmora.check(data=data) if f.severity == "error")


def assert_sound(source, out, slide_count, repeats=1):
    allowed = collections.Counter({code: count * repeats for code, count in error_counts(source).items()})
    grown = error_counts(out) - allowed
    assert not grown, [(f.code, f.part, f.message) for f in velmora.check(data=out) if f.code in grown]
    opened = pptx.Presentation(io.BytesIO(out))
    assert len(opened.slides) == slide_count
    assert all(slide.slide_layout is not None for slide in opened.slides)
    assert len(velmora.Document(data=out).slides()) == slide_count


def assert_unique_names_and_ids(out):
    """Part names unique however cased, slide ids unique and in their range,
    relationship ids unique within each relationships part."""
    with zipfile.ZipFile(io.BytesIO(out)) as archive:
        names = archive.namelist()
        lowered = [name.lower() for name in names]
        assert len(set(lowered)) == len(lowered), sorted(lowered)
        ids = slide_ids(archive.read("ppt/presentation.xml"))
        assert len(set(ids)) == len(ids) and all(SMALLEST_SLIDE_ID <= i <= LARGEST_SLIDE_ID for i in ids), ids
        for name in names:
            if name.endswith(".rels"):
                rel_ids = [rel.get("Id") for rel in ElementTree.fromstring(archive.read(name))]
                assert len(set(rel_ids)) == len(rel_ids), (name, rel_ids)


def slide_ids(presentation_xml):
    found = ElementTree.fromstring(presentation_xml).iter(f"{{{PRESENTATION_NS}}}sldId")
    return [int(entry.get("id")) for entry in found]


def titles_of(out):
    return [slide.shapes.title.text for slide in pptx.Presentation(io.BytesIO(out)).slides]


# --- damaged and odd packages ------------------------------------------------------------------------------------


# name: (action, change in slide count); the damage is on slide 1, which `remove` keeps
EDITS = {
    "save": (lambda deck: deck, 0),
    "duplicate": (lambda deck: deck.duplicate(0), 1),
    "add": (lambda deck: deck.add(write.Slide("Added")), 1),
    "remove": (lambda deck: deck.remove(-1), -1),
}


def damaged_and_edited(damage, edit):
    """The small deck with `damage` done to it, what `edit` of it saves, and how many slides the edit adds."""
    parts = deck_parts()
    damage(parts)
    source = package(parts)
    action, added = EDITS[edit]
    return source, action(write.Presentation.open(data=source)).to_bytes(), added


def set_part(name, data):
    def damage(parts):
        parts[name] = data
    return damage


def relationship_cycle(parts):
    """slide 1 -> a -> b -> a, through relationship types velmora does not know."""
    parts["ppt/slides/_rels/slide1.xml.rels"] = rels_xml(
        ("rId1", "slideLayout", "../slideLayouts/slideLayout2.xml"), ("rId2", "http://example.com/a", "../extra/a.xml"))
    parts["ppt/extra/a.xml"], parts["ppt/extra/b.xml"] = "<a/>", "<b/>"
    parts["ppt/extra/_rels/a.xml.rels"] = rels_xml(("rId1", "http://example.com/b", "b.xml"))
    parts["ppt/extra/_rels/b.xml.rels"] = rels_xml(("rId1", "http://example.com/a", "a.xml"))


def picture_of_missing_part(parts):
    parts["ppt/slides/slide1.xml"] = slide_xml(title_shape("One") + picture_shape(3, "rId2"))
    parts["ppt/slides/_rels/slide1.xml.rels"] = rels_xml(
        ("rId1", "slideLayout", "../slideLayouts/slideLayout2.xml"), ("rId2", "image", "../media/missing.png"))


def repeated_slide_relationship_id(parts):
    parts["ppt/slides/slide1.xml"] = slide_xml(title_shape("One") + picture_shape(3, "rId2"))
    parts["ppt/slides/_rels/slide1.xml.rels"] = rels_xml(
        ("rId1", "slideLayout", "../slideLayouts/slideLayout2.xml"), ("rId2", "image", "../media/a.png"),
        ("rId2", "image", "../media/b.png"))
    parts["ppt/media/a.png"], parts["ppt/media/b.png"] = b"\x89PNGa", b"\x89PNGb"


def repeated_presentation_relationship_id(parts):
    """Slide 2's relationship takes slide 1's id: the second sldId names no relationship."""
    rels = parts["ppt/_rels/presentation.xml.rels"]
    first, second = (re.search(f'Id="(\\w+)"[^>]*Target="slides/slide{n}.xml"', rels)[1] for n in (1, 2))
    parts["ppt/_rels/presentation.xml.rels"] = rels.replace(f'Id="{second}"', f'Id="{first}"')


def slide_id_shared_with_the_handout_master(parts):
    """Slide 1's relationship id is given again, after it, to the handout master: the id names the slide."""
    rels = parts["ppt/_rels/presentation.xml.rels"]
    first = re.search('Id="(\\w+)"[^>]*Target="slides/slide1.xml"', rels)[1]
    handout = (f'<Relationship Id="{first}" Target="handoutMasters/handoutMaster1.xml" '
               'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/handoutMaster"/>')
    parts["ppt/_rels/presentation.xml.rels"] = rels.replace("</Relationships>", handout + "</Relationships>")
    parts["ppt/handoutMasters/handoutMaster1.xml"] = slide_xml("", root="handoutMaster")


def unreadable_content_types(parts):
    parts["[Content_Types].xml"] = "not xml"


CUT_RELS = "<Relationships><Relationship Id="
BROKEN_SLIDE_RELS = "ppt/slides/_rels/slide1.xml.rels"

# id: (damage, refusal allowed, slides the opened deck holds). A refusal is a
# PptxError at open or at the edit; without one the result must be sound.
# Odd but legal packages must edit.
DAMAGED = {
    "relationship cycle": (relationship_cycle, False, 2),
    "slide rels not xml": (set_part(BROKEN_SLIDE_RELS, b"\x00\xff not xml"), True, 2),
    "slide rels cut short": (set_part(BROKEN_SLIDE_RELS, CUT_RELS), True, 2),
    "layout rels cut short": (set_part("ppt/slideLayouts/_rels/slideLayout2.xml.rels", CUT_RELS), True, 2),
    "master rels not xml": (set_part("ppt/slideMasters/_rels/slideMaster1.xml.rels", "not xml"), True, 2),
    "notes slide rels cut short": (set_part("ppt/notesSlides/_rels/notesSlide1.xml.rels", CUT_RELS), True, 2),
    "presentation rels cut short": (set_part("ppt/_rels/presentation.xml.rels", CUT_RELS), True, 2),
    "package rels not xml": (set_part("_rels/.rels", "not xml"), True, 2),
    "content types not xml": (unreadable_content_types, True, 2),
    "relationship to a missing part": (picture_of_missing_part, True, 2),
    "repeated slide relationship id": (repeated_slide_relationship_id, True, 2),
    # the second sldId names no relationship, so its slide is not one of the deck's
    "repeated presentation relationship id": (repeated_presentation_relationship_id, True, 1),
    "slide id shared with the handout master": (slide_id_shared_with_the_handout_master, False, 2),
}
# (case, edit): how often the source's errors may appear. A copy of a slide
# repeats the defects of its original, such as a link to a missing part.
REPEATED_DEFECTS = {("relationship to a missing part", "duplicate"): 2}


@pytest.mark.parametrize("case, edit", [pytest.param(case, edit, id=f"{case}-{edit}")
                                        for case in DAMAGED for edit in EDITS])
def test_editing_a_damaged_deck_gives_a_sound_deck_or_a_clear_error(case, edit):
    damage, refusal_allowed, slide_count = DAMAGED[case]
    parts = deck_parts(notes=True)
    damage(parts)
    source = package(parts)
    action, added = EDITS[edit]
    try:
        deck = write.Presentation.open(data=source)
        assert len(deck) == slide_count
        out = action(deck).to_bytes()
    except velmora.PptxError as error:
        assert refusal_allowed, f"refused: {error}"
        assert str(error)
        return
    assert_sound(source, out, slide_count + added, REPEATED_DEFECTS.get((case, edit), 1))
    if not refusal_allowed:
        # The slides the reader showed are the slides saved, with their text
        # (but the last, which `remove` takes out).
        shown = [slide.text() for slide in velmora.Document(data=source).slides()]
        saved = [slide.text() for slide in velmora.Document(data=out).slides()]
        kept = shown[:-1] if edit == "remove" else shown
        assert all(text in saved for text in kept), (shown, saved)


def point_layout_at_missing_part(parts):
    parts[BROKEN_SLIDE_RELS] = rels_xml(("rId1", "slideLayout", "../slideLayouts/slideLayout9.xml"))


def drop_layout_relationship(parts):
    parts[BROKEN_SLIDE_RELS] = rels_xml()


def drop_relationships_part(parts):
    del parts[BROKEN_SLIDE_RELS]


@pytest.mark.parametrize("edit", EDITS)
@pytest.mark.parametrize("damage", [point_layout_at_missing_part, drop_layout_relationship,
                                    drop_relationships_part])
def test_a_slide_without_its_layout_goes_on_the_first_layout(damage, edit):
    source, out, added = damaged_and_edited(damage, edit)
    assert_sound(source, out, 2 + added)
    slides = pptx.Presentation(io.BytesIO(out)).slides
    layouts = collections.defaultdict(set)
    for slide in slides:
        layouts[slide.shapes.title.text].add(slide.slide_layout.name)
    assert layouts["One"] == {FIRST_LAYOUT}
    assert layouts["Two"] <= {LAYOUTS[1][1]}  # the sound slide keeps its layout (unless removed)


# --- notes slides ------------------------------------------------------------------------------------------------


def share_notes_slide(parts):
    """Slide 2 points at slide 1's notes slide; its own is gone."""
    parts["ppt/slides/_rels/slide2.xml.rels"] = parts["ppt/slides/_rels/slide2.xml.rels"].replace(
        "notesSlide2", "notesSlide1")
    del parts["ppt/notesSlides/notesSlide2.xml"], parts["ppt/notesSlides/_rels/notesSlide2.xml.rels"]


@pytest.mark.parametrize("action, slide_count", [
    pytest.param(lambda deck: deck, 2, id="save"),
    pytest.param(lambda deck: deck.duplicate(0), 3, id="duplicate-first"),
    pytest.param(lambda deck: deck.duplicate(1), 3, id="duplicate-second"),
    pytest.param(lambda deck: deck.move(1, 0), 2, id="move"),
])
def test_slides_sharing_a_notes_slide_get_one_each(action, slide_count):
    parts = deck_parts(notes=True)
    share_notes_slide(parts)
    source = package(parts)
    out = action(write.Presentation.open(data=source)).to_bytes()
    assert_sound(source, out, slide_count)
    slides = pptx.Presentation(io.BytesIO(out)).slides
    assert all(slide.has_notes_slide for slide in slides)
    notes_parts = [slide.notes_slide.part for slide in slides]
    assert len({part.partname for part in notes_parts}) == slide_count
    assert all(notes.part_related_by(RT.SLIDE) is slide.part for notes, slide in zip(notes_parts, slides))
    assert {slide.notes_slide.notes_text_frame.text for slide in slides} == {"Notes of One"}


# --- imports whose part names meet -------------------------------------------------------------------------------


def deck_with_media(title):
    return package(with_picture_and_chart(deck_parts((title, f"{title}2"), notes=True), title))


def import_self_twice_as_bytes(deck, source, other):
    return deck.add_from(source).add_from(source)


def import_self_twice_as_deck(deck, source, other):
    return deck.add_from(deck).add_from(deck, [0, -1])


def import_alike_deck(deck, source, other):
    return deck.add_from(other)


def import_alike_deck_into_new(deck, source, other):
    return write.Presentation().add_from(source).add_from(other)


@pytest.mark.parametrize("action, titles", [
    pytest.param(import_self_twice_as_bytes, ["A", "A2"] * 3, id="itself-twice-as-bytes"),
    pytest.param(import_self_twice_as_deck, ["A", "A2"] * 3, id="itself-twice-as-deck"),
    pytest.param(import_alike_deck, ["A", "A2", "B", "B2"], id="alike-deck"),
    pytest.param(import_alike_deck_into_new, ["A", "A2", "B", "B2"], id="alike-decks-into-new"),
])
def test_imports_whose_part_names_meet_keep_them_apart(action, titles):
    source, other = deck_with_media("A"), deck_with_media("B")
    out = action(write.Presentation.open(data=source), source, other).to_bytes()
    assert_sound(source, out, len(titles))
    assert_unique_names_and_ids(out)
    assert titles_of(out) == titles
    for slide in pptx.Presentation(io.BytesIO(out)).slides:
        title = slide.shapes.title.text
        pictures = [shape.image.blob for shape in slide.shapes if shape.shape_type == MSO_SHAPE_TYPE.PICTURE]
        charts = [shape.chart.chart_title.text_frame.text for shape in slide.shapes if shape.has_chart]
        media = ([b"\x89PNG" + title.encode()], [f"Chart {title}"]) if title in ("A", "B") else ([], [])
        assert (pictures, charts) == media


def test_importing_a_deck_into_itself_uses_its_own_layouts():
    source = package(deck_parts())
    out = write.Presentation.open(data=source).add_from(source).to_bytes()
    assert [name for name in zipfile.ZipFile(io.BytesIO(out)).namelist() if "slideMasters/slideMaster" in name] == [
        "ppt/slideMasters/slideMaster1.xml"]


# --- slide ids ---------------------------------------------------------------------------------------------------


def edit_every_way(deck, source):
    return deck.duplicate(0).add(write.Slide("Added")).add_from(source)


@pytest.mark.parametrize("action, slide_count", [
    pytest.param(lambda deck, source: deck, 2, id="save"),
    pytest.param(edit_every_way, 6, id="duplicate-add-import"),
])
@pytest.mark.parametrize("first, second", [
    pytest.param("256", "256", id="repeated"),
    pytest.param("1", "2", id="below-256"),
    pytest.param("0", "0", id="zero-repeated"),
    pytest.param("255", "300", id="one-below-and-one-in-range"),
    pytest.param("-5", "x", id="not-numbers"),
    pytest.param("256", "99999999999999999999", id="past-64-bits"),
    pytest.param("2147483648", "300", id="one-past-the-largest"),
    pytest.param("256", str(LARGEST_SLIDE_ID), id="largest-in-use"),
])
def test_slide_ids_are_made_unique_and_in_range(first, second, action, slide_count):
    parts = deck_parts()
    parts["ppt/presentation.xml"] = parts["ppt/presentation.xml"].replace('id="256"', f'id="{first}"').replace(
        'id="257"', f'id="{second}"')
    source = package(parts)
    out = action(write.Presentation.open(data=source), source).to_bytes()
    assert_sound(source, out, slide_count)
    assert_unique_names_and_ids(out)


# --- inputs that are not editable decks --------------------------------------------------------------------------


WORD_DOCUMENT = zip_parts({
    "[Content_Types].xml": (
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Override PartName="/word/document.xml" '
        'ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>'),
    "_rels/.rels": rels_xml(("rId1", "officeDocument", "word/document.xml")),
    "word/document.xml": '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>',
})
REFUSED = {
    "legacy deck": (legacy_deck([("Title", "Body")]), "a legacy .ppt deck cannot be edited; save it as .pptx first"),
    "encrypted deck": (encrypted_shell(), "encrypted"),
    "random bytes": (bytes(range(7, 256, 3)) * 40, "not a zip archive"),
    "empty file": (b"", "not a zip archive"),
    "word document": (WORD_DOCUMENT, "not a presentation: the package's main part is /word/document.xml"),
}


def open_data(data, tmp_path):
    return write.Presentation.open(data=data)


def open_path(data, tmp_path):
    path = tmp_path / "input.pptx"
    path.write_bytes(data)
    return write.Presentation.open(path)


def import_into_opened(data, tmp_path):
    return write.Presentation.open(data=package(deck_parts())).add_from(data)


def import_into_new(data, tmp_path):
    return write.Presentation().add_from(data)


@pytest.mark.parametrize("how", [open_data, open_path, import_into_opened, import_into_new])
@pytest.mark.parametrize("case", REFUSED)
def test_inputs_that_are_not_editable_decks_are_refused(case, how, tmp_path):
    data, message = REFUSED[case]
    with pytest.raises(velmora.PptxError, match=re.escape(message)):
        how(data, tmp_path)


# --- indexes and argument types ----------------------------------------------------------------------------------


OUT_OF_RANGE = "slide index out of range"
# id: (call on a two-slide deck and its source bytes, error, message)
REFUSED_CALLS = {
    "remove past the end": (lambda deck, source: deck.remove(2), IndexError, OUT_OF_RANGE),
    "remove before the start": (lambda deck, source: deck.remove(-3), IndexError, OUT_OF_RANGE),
    "remove past any index": (lambda deck, source: deck.remove(2 ** 70), IndexError, "index-sized integer"),
    "move from past the end": (lambda deck, source: deck.move(2, 0), IndexError, OUT_OF_RANGE),
    "move to past the end": (lambda deck, source: deck.move(0, 2), IndexError, OUT_OF_RANGE),
    "move from before the start": (lambda deck, source: deck.move(-3, 0), IndexError, OUT_OF_RANGE),
    "duplicate past the end": (lambda deck, source: deck.duplicate(2), IndexError, OUT_OF_RANGE),
    "duplicate before the start": (lambda deck, source: deck.duplicate(-3), IndexError, OUT_OF_RANGE),
    "insert past the end": (lambda deck, source: deck.insert(3, write.Slide("x")), IndexError, OUT_OF_RANGE),
    "insert before the start": (lambda deck, source: deck.insert(-3, write.Slide("x")), IndexError, OUT_OF_RANGE),
    "import past the end": (lambda deck, source: deck.add_from(source, [2]), IndexError, OUT_OF_RANGE),
    "import before the start": (lambda deck, source: deck.add_from(source, [-3]), IndexError, OUT_OF_RANGE),
    "import one good one bad": (lambda deck, source: deck.add_from(source, [0, 5]), IndexError, OUT_OF_RANGE),
    "remove a str": (lambda deck, source: deck.remove("0"), TypeError, "str"),
    "remove a float": (lambda deck, source: deck.remove(0.0), TypeError, "float"),
    "remove None": (lambda deck, source: deck.remove(None), TypeError, "NoneType"),
    "move to a str": (lambda deck, source: deck.move(0, "1"), TypeError, "str"),
    "duplicate a float": (lambda deck, source: deck.duplicate(1.5), TypeError, "float"),
    "insert at a str": (lambda deck, source: deck.insert("0", write.Slide("x")), TypeError, "str"),
    "insert a str": (lambda deck, source: deck.insert(0, "x"), TypeError, "slide must be a write.Slide, not str"),
    "add None": (lambda deck, source: deck.add(None), TypeError, "slide must be a write.Slide, not NoneType"),
    "import an int as indexes": (lambda deck, source: deck.add_from(source, 0), TypeError, "not iterable"),
    "import a str index": (lambda deck, source: deck.add_from(source, ["0"]), TypeError, "str"),
    "import a None index": (lambda deck, source: deck.add_from(source, [None]), TypeError, "NoneType"),
    "import an int": (lambda deck, source: deck.add_from(123), TypeError, "int"),
    "import None": (lambda deck, source: deck.add_from(None), TypeError, "NoneType"),
    "import with an unknown formatting": (lambda deck, source: deck.add_from(source, formatting="keep"), ValueError,
                                          "unknown formatting \"keep\"; use destination or source"),
    "import with an empty formatting": (lambda deck, source: deck.add_from(source, formatting=""), ValueError,
                                        "use destination or source"),
    "import with a formatting of another case": (lambda deck, source: deck.add_from(source, formatting="Source"),
                                                 ValueError, "use destination or source"),
    "import with a None formatting": (lambda deck, source: deck.add_from(source, formatting=None), TypeError,
                                      "formatting must be a str, not NoneType"),
    "import with a bytes formatting": (lambda deck, source: deck.add_from(source, formatting=b"source"), TypeError,
                                       "formatting must be a str, not bytes"),
    "import with a NUL in the formatting": (lambda deck, source: deck.add_from(source, formatting="source\0"),
                                            ValueError, r'unknown formatting "source\u{0}"; use destination'),
}
@pytest.mark.parametrize("call, error, message", [pytest.param(*case, id=name) for name, case in REFUSED_CALLS.items()])
def test_refused_calls_leave_the_deck_as_it_was(call, error, message):
    source = package(deck_parts())
    deck = write.Presentation.open(data=source)
    before = deck.to_bytes()
    with pytest.raises(error, match=re.escape(message)):
        call(deck, source)
    assert len(deck) == 2 and deck.to_bytes() == before


@pytest.mark.parametrize("place", [
    pytest.param(lambda deck, slide: deck.add(slide), id="add"),
    pytest.param(lambda deck, slide: deck.insert(0, slide), id="insert"),
])
def test_an_unknown_layout_name_is_refused_naming_the_layouts(place):
    deck = write.Presentation.open(data=package(deck_parts()))
    with pytest.raises(ValueError, match='no layout named "Nope"') as raised:
        place(deck, write.Slide("x", layout="Nope"))
    assert all(f'"{name}"' in str(raised.value) for _, name in LAYOUTS)
    assert len(deck) == 2


# ---------------------------------------------------------------------------
# Reading limits, as Document has them


RATIO = "compression ratio above 100:1, a suspected decompression bomb"


def deck_with_a_zeros_part(mebibytes=8):
    """A written deck with one more part: `mebibytes` MiB of zeros, deflated
    about a thousand to one."""
    source = zipfile.ZipFile(io.BytesIO(write.Presentation().add(write.Slide("Zeros")).to_bytes()))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as deck:
        for item in source.infolist():
            deck.writestr(item, source.read(item.filename))
        deck.writestr("ppt/zeros.bin", bytes(mebibytes << 20))
    return out.getvalue()


@pytest.mark.parametrize("limits, refusal", [
    ({}, RATIO),
    ({"max_ratio": 2000}, None),
    ({"max_ratio": None}, None),
    ({"max_ratio": None, "max_part_size": 1 << 20}, "part larger than the limit of 1048576 bytes"),
    ({"max_ratio": None, "max_part_size": None}, None),
])
def test_opening_and_importing_take_the_readers_limits(limits, refusal):
    data = deck_with_a_zeros_part()
    host = write.Presentation.open(data=write.Presentation().add(write.Slide("Host")).to_bytes())
    if refusal:
        with pytest.raises(velmora.PptxError, match=re.escape(refusal)):
            write.Presentation.open(data=data, **limits)
        with pytest.raises(velmora.PptxError, match=re.escape(refusal)):
            host.add_from(data, **limits)
        return
    saved = write.Presentation.open(data=data, **limits).to_bytes()
    assert zipfile.ZipFile(io.BytesIO(saved)).read("ppt/zeros.bin") == bytes(8 << 20)
    assert titles_of(host.add_from(data, **limits).to_bytes()) == ["Host", "Zeros"]


def test_the_part_size_variable_sets_the_editors_default(monkeypatch):
    data = deck_with_a_zeros_part(2)
    monkeypatch.setenv("VELMORA_MAX_PART_SIZE", str(1 << 20))
    with pytest.raises(velmora.PptxError, match="part larger than the limit of 1048576 bytes"):
        write.Presentation.open(data=data)
    assert write.Presentation.open(data=data, max_part_size=None).to_bytes()


# ---------------------------------------------------------------------------
# What is taken for a layout


@pytest.mark.parametrize("target, kind", [
    ("slideMaster1.xml", "slideLayout"),          # a master whose layout links lead to itself
    ("../slides/slide1.xml", "slideLayout"),      # ... or to a slide
    ("../slideLayouts/slideLayout2.xml", "image"),  # a real layout under another relationship type
], ids=["master", "slide", "other-type"])
def test_only_slide_layouts_are_layouts(target, kind):
    parts = deck_parts()
    parts["ppt/slideMasters/_rels/slideMaster1.xml.rels"] = rels_xml(
        ("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), ("rId2", kind, target),
        ("rId3", "theme", "../theme/theme1.xml"))
    deck = write.Presentation.open(data=package(parts))
    assert deck.layouts() == [FIRST_LAYOUT]
    out = deck.add(write.Slide("Added", layout="title")).to_bytes()
    added = pptx.Presentation(io.BytesIO(out)).slides[-1]
    assert added.slide_layout.name == FIRST_LAYOUT and added.shapes.title.text == "Added"


# ---------------------------------------------------------------------------
# A part a damaged deck reaches in two roles is written once


def slide_list_names_the_theme(parts):
    """Slide 2's entry in the slide list names the theme's relationship."""
    parts["ppt/presentation.xml"] = parts["ppt/presentation.xml"].replace(
        '<p:sldId id="257" r:id="rId5"/>', '<p:sldId id="257" r:id="rId2"/>')


def slides_are_each_others_notes(parts):
    for number, other in ((1, 2), (2, 1)):
        parts[f"ppt/slides/_rels/slide{number}.xml.rels"] = rels_xml(
            ("rId1", "slideLayout", "../slideLayouts/slideLayout2.xml"),
            ("rId2", "notesSlide", f"../slides/slide{other}.xml"))


@pytest.mark.parametrize("edit", EDITS)
@pytest.mark.parametrize("damage", [slide_list_names_the_theme, slides_are_each_others_notes,
                                    slide_id_shared_with_the_handout_master])
def test_each_part_is_written_once_and_relationship_ids_stay_unique(damage, edit):
    _, out, _ = damaged_and_edited(damage, edit)
    assert_unique_names_and_ids(out)
    codes = {"ZIP005", "CTY003", "REL002"}
    assert [f.code for f in velmora.check(data=out) if f.code in codes] == []


# ---------------------------------------------------------------------------
# Copies that multiply a deck's size


def test_a_slide_listed_again_is_saved_and_listed_once():
    parts = deck_parts()
    # Slide 1 listed three times (under ids of its own), then slide 2.
    parts["ppt/presentation.xml"] = parts["ppt/presentation.xml"].replace(
        '<p:sldId id="256" r:id="rId4"/>',
        '<p:sldId id="256" r:id="rId4"/><p:sldId id="300" r:id="rId4"/><p:sldId id="301" r:id="rId4"/>')
    source = package(with_picture_and_chart(parts, "One"))
    with pytest.warns(UserWarning, match="^slide /ppt/slides/slide1.xml is listed 3 times in the slide list; "
                                         "it is kept once$"):
        deck = write.Presentation.open(data=source)
    assert len(deck) == 2
    out = deck.to_bytes()
    names = zipfile.ZipFile(io.BytesIO(out)).namelist()
    assert sum(name.startswith("ppt/charts/chart") for name in names) == 1
    assert sum(name.startswith("ppt/slides/slide") for name in names) == 2
    assert titles_of(out) == ["One", "Two"]
    assert_unique_names_and_ids(out)


def test_copies_share_3d_models_as_they_share_pictures():
    parts = deck_parts()
    parts["ppt/slides/_rels/slide1.xml.rels"] = rels_xml(
        ("rId1", "slideLayout", "../slideLayouts/slideLayout2.xml"), ("rId2", "image", "../media/image1.png"),
        ("rId3", "http://schemas.microsoft.com/office/2017/06/relationships/model3d", "../media/model3d1.glb"))
    parts["ppt/media/image1.png"] = b"\x89PNG fallback"
    parts["ppt/media/model3d1.glb"] = b"glTF" + bytes(1000)
    types = content_types(parts).replace("</Types>", '<Default Extension="glb" ContentType="model/gltf-binary"/></Types>')
    deck = write.Presentation.open(data=zip_parts({"[Content_Types].xml": types, **parts}))
    out = deck.duplicate(0).duplicate(0).to_bytes()
    names = zipfile.ZipFile(io.BytesIO(out)).namelist()
    assert [name for name in names if name.endswith(".glb")] == ["ppt/media/model3d1.glb"]
    assert [name for name in names if name.endswith(".png")] == ["ppt/media/image1.png"]
    assert len(titles_of(out)) == 4


def test_an_imported_link_to_a_missing_part_stays_a_link():
    parts = deck_parts()
    picture_of_missing_part(parts)
    damaged = package(parts)
    # The host has a part of the missing one's name: the link must not lead to it.
    host = package({**deck_parts(("Host",)), "ppt/media/missing.png": b"\x89PNG host"})
    out = write.Presentation.open(data=host).add_from(damaged).to_bytes()
    grown = error_counts(out) - error_counts(host) - error_counts(damaged)
    assert not grown, grown
    archive = zipfile.ZipFile(io.BytesIO(out))
    rels = ElementTree.fromstring(archive.read("ppt/slides/_rels/slide2.xml.rels"))
    picture = [rel for rel in rels if rel.get("Id") == "rId2"]
    assert len(picture) == 1
    assert posixpath.normpath(posixpath.join("ppt/slides", picture[0].get("Target"))) not in archive.namelist()
    assert titles_of(out) == ["Host", "One", "Two"]
