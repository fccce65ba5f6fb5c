"""Slide: the snapshot's properties, and the methods that reopen the slide
to follow its relationships."""

import inspect
import random

import pytest

import velmora
from decks import (
    basic_deck, chart_frame, chart_xml, diagram_frame, group_shape, ole_frame, picture_shape, rels_xml, slide_name,
    slide_rels, slide_xml, table_frame, text_shape, unknown_frame, zip_parts,
)

DIAGRAM = (
    '<dgm:dataModel xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram"'
    ' xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><dgm:ptLst><dgm:pt modelId="0" type="doc"/>'
    '<dgm:pt modelId="1"><dgm:t><a:bodyPr/><a:p><a:r><a:t>Node</a:t></a:r></a:p></dgm:t></dgm:pt></dgm:ptLst>'
    '<dgm:cxnLst><dgm:cxn modelId="c1" srcId="0" destId="1" srcOrd="0"/></dgm:cxnLst></dgm:dataModel>'
)
COMMENTS = (
    '<p:cmLst xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">'
    '<p:cm authorId="7" dt="2024-01-02"><p:text>Looks good</p:text></p:cm></p:cmLst>'
)


def rich_slide(path=None):
    """One slide with every kind of thing a slide leads to, and a notes slide."""
    shapes = (
        text_shape(2, "Title", placeholder='<p:ph type="title"/>')
        + text_shape(3, "Body\n  \nMore", hidden=True)
        + picture_shape(4, "rId1", description="Logo")
        + picture_shape(5, "rId2")
        + chart_frame(6, "rId3")
        + diagram_frame(7, "rId4")
        + table_frame(8, [["a", "<h>", "b"], ["c", "", "d"]])
        + group_shape(9, text_shape(10, "Grouped"))
        + ole_frame(11, "rId5", preview="rId1")
        + unknown_frame(12, "urn:ink")
    )
    parts = basic_deck([shapes])
    parts[slide_name(1)] = slide_xml(shapes, name="Intro")
    parts[slide_rels(1)] = rels_xml(
        ("rId1", "image", "../media/image1.png"),
        ("rId2", "image", "http://example.com/x.png", True),
        ("rId3", "chart", "../charts/chart1.xml"),
        ("rId4", "diagramData", "../diagrams/data1.xml"),
        ("rId5", "package", "../embeddings/sheet.xlsx"),
        ("rId6", "notesSlide", "../notesSlides/notesSlide1.xml"),
        ("rId7", "slideLayout", "../slideLayouts/slideLayout1.xml"),
        ("rId8", "comments", "../comments/comment1.xml"),
        ("rId9", "hyperlink", "https://example.com/", True),
    )
    parts["ppt/media/image1.png"] = b"\x89PNG"
    parts["ppt/embeddings/sheet.xlsx"] = b"PK-sheet"
    parts["ppt/charts/chart1.xml"] = chart_xml("Sales")
    parts["ppt/diagrams/data1.xml"] = DIAGRAM
    parts["ppt/comments/comment1.xml"] = COMMENTS
    parts["ppt/notesSlides/notesSlide1.xml"] = slide_xml(
        text_shape(2, "Say it", placeholder='<p:ph type="body"/>'), root="notes")
    if path is not None:
        # Past the archive's tail, which the reader keeps in memory, the
        # slide's parts can only be read from the file.
        parts["ppt/media/padding.bin"] = random.Random(7).randbytes(400_000)
    data = zip_parts(parts)
    if path is None:
        return velmora.Document(data=data)[0]
    path.write_bytes(data)
    return velmora.Document(path)[0]


@pytest.fixture
def slide():
    return rich_slide()


class TestClass:
    def test_identity(self, slide):
        assert type(slide) is velmora.Slide
        assert velmora.Slide.__module__ == "velmora"
        assert velmora.Slide.__doc__ == "One parsed slide."
        with pytest.raises(TypeError):
            velmora.Slide()
        with pytest.raises(TypeError):
            velmora.SlideIter()
        assert velmora.SlideIter.__doc__ == "Iterates a document's slides lazily."

    @pytest.mark.parametrize(
        "method, signature, doc",
        [
            ("text", "(*, furniture=False, hidden_shapes=False, alt_text=False, charts=True, diagrams=True, "
                     "order='document')",
             "The slide's text: shapes in z-order (`order='visual'`: in reading order),\nparagraphs one per line."),
            ("shape_texts", "(*, furniture=False, hidden_shapes=False, alt_text=False, charts=True, diagrams=True, "
                            "order='document')",
             "Each shape that gives the slide's text, with the text it gives, as\n`(shape, text)` pairs in the order "
             "`text()` writes them."),
            ("notes", "()", "The speaker notes as text, or None."),
            ("shapes", "()", "The top-level shapes in z-order; groups carry their children."),
            ("paragraphs", "()", "Every non-empty paragraph on the slide, in order, including table cells."),
            ("tables", "()", "Every table as rows of cell texts; merged-away cells are omitted."),
            ("images", "()", "Pictures on the slide with their image parts."),
            ("image_bytes", "(image)", "The bytes of an image part referenced from this slide."),
            ("embedded_objects", "()", "Embedded objects on the slide with their package parts."),
            ("object_bytes", "(object)", "The bytes of an embedded object's part."),
            ("charts", "()", "Every chart on the slide, in z-order."),
            ("diagrams", "()", "Every diagram (SmartArt) on the slide, in z-order."),
            ("comments", "()", "The slide's comments in order, replies after their parent."),
            ("hyperlink", "(rel_id)", "The target of a hyperlink relationship id: a URL, or an internal part name."),
            ("notes_part", "()", "The Notes Slide part name, or None."),
            ("layout_part", "()", "The Slide Layout part name, or None."),
            ("comments_part", "()", "The comments part name of either format, or None."),
        ],
    )
    def test_methods(self, slide, method, signature, doc):
        bound = getattr(slide, method)
        assert str(inspect.signature(bound)) == signature
        assert bound.__doc__ == doc

    @pytest.mark.parametrize(
        "name, doc",
        [
            ("index", "Zero-based position in the deck."),
            ("number", "One-based position in the deck."),
            ("part", "The Slide part name, such as `/ppt/slides/slide1.xml`."),
            ("hidden", "True for slides marked hidden."),
            ("name", "`cSld/@name`, if set."),
            ("title", "The first title placeholder's text."),
            ("warnings", "One line per problem the parser skipped on this slide."),
        ],
    )
    def test_properties(self, slide, name, doc):
        assert getattr(velmora.Slide, name).__doc__ == doc
        with pytest.raises(AttributeError):
            setattr(slide, name, 1)


def test_snapshot(slide):
    assert (slide.index, slide.number, slide.part, slide.hidden) == (0, 1, "/ppt/slides/slide1.xml", False)
    assert (slide.name, slide.title) == ("Intro", "Title")
    assert slide.warnings == ["graphic frame of unknown type skipped: urn:ink"]
    assert repr(slide) == 'Slide(number=1, part="/ppt/slides/slide1.xml")'
    assert [shape.id for shape in slide.shapes()] == [2, 3, 4, 5, 6, 7, 8, 9, 11, 12]
    assert slide.paragraphs() == ["Title", "Body", "More", "a", "b", "c", "d", "Grouped"]
    assert slide.tables() == [[["a", "b"], ["c", "", "d"]]]


def test_text(slide):
    assert slide.text() == "Title\nSales\nNode\na\tb\nc\t\td\nGrouped"
    assert slide.text(hidden_shapes=True, charts=False) == "Title\nBody\n  \nMore\nNode\na\tb\nc\t\td\nGrouped"
    assert slide.text(alt_text=True, charts=False, diagrams=False) == "Title\nLogo\na\tb\nc\t\td\nGrouped"


def test_a_slide_is_parsed_once_and_kept(tmp_path):
    # What the slide part gave stays with the Slide object; only what its
    # relationships lead to is read from the deck again.
    slide = rich_slide(tmp_path / "deck.pptx")
    (tmp_path / "deck.pptx").write_bytes(b"gone")
    assert slide.text(charts=False, diagrams=False) == "Title\na\tb\nc\t\td\nGrouped"
    assert slide.text() == "Title\na\tb\nc\t\td\nGrouped"  # the chart and diagram are lost with the file
    assert [shape.text for shape in slide.shapes()][:1] == ["Title"]
    with pytest.raises(velmora.PptxError):
        slide.charts()


def test_relationships(slide):
    assert slide.notes() == "Say it"
    assert slide.notes_part() == "/ppt/notesSlides/notesSlide1.xml"
    assert slide.layout_part() == "/ppt/slideLayouts/slideLayout1.xml"
    assert slide.comments_part() == "/ppt/comments/comment1.xml"
    assert slide.hyperlink("rId9") == "https://example.com/"
    assert slide.hyperlink("rId3") == "/ppt/charts/chart1.xml"
    assert slide.hyperlink("nope") is None
    with pytest.raises(TypeError):
        slide.hyperlink(3)
    (comment,) = slide.comments()
    assert (comment.author, comment.date, comment.text, comment.reply) == ("7", "2024-01-02", "Looks good", False)
    (chart,) = slide.charts()
    assert (chart.shape_id, chart.title) == (6, "Sales")
    (diagram,) = slide.diagrams()
    assert (diagram.shape_id, diagram.items) == (7, [(0, "Node")])


def test_images_and_objects(slide):
    images = slide.images()
    assert [(i.shape_id, i.rel_id, i.part, i.content_type, i.external) for i in images] == [
        (4, "rId1", "/ppt/media/image1.png", "image/png", None),
        (5, "rId2", None, None, "http://example.com/x.png"),
        (11, "rId1", "/ppt/media/image1.png", "image/png", None),
    ]
    assert slide.image_bytes(images[0]) == b"\x89PNG"
    assert slide.image_bytes(image=images[2]) == b"\x89PNG"
    with pytest.raises(velmora.PptxError, match="^image rId2 is not stored in the package$"):
        slide.image_bytes(images[1])
    with pytest.raises(TypeError):
        slide.image_bytes("rId1")
    (sheet,) = slide.embedded_objects()
    assert (sheet.prog_id, sheet.part) == ("Excel.Sheet.12", "/ppt/embeddings/sheet.xlsx")
    assert slide.object_bytes(sheet) == b"PK-sheet"
    with pytest.raises(TypeError):
        slide.object_bytes(images[0])


def test_object_without_part():
    parts = basic_deck([ole_frame(2, "rId7")])
    slide = velmora.Document(data=zip_parts(parts))[0]
    (missing,) = slide.embedded_objects()
    assert missing.part is None
    with pytest.raises(velmora.PptxError, match="^object rId7 is not stored in the package$"):
        slide.object_bytes(missing)


def test_deleted_chart_part_changes_nothing_but_the_chart():
    parts = basic_deck([text_shape(2, "x") + chart_frame(3, "rId1")])
    parts[slide_rels(1)] = rels_xml(("rId1", "chart", "../charts/chart1.xml"))
    slide = velmora.Document(data=zip_parts(parts))[0]
    assert slide.text() == "x"
    with pytest.raises(velmora.PptxError, match="^missing relationship rId1 in /ppt/slides/slide1.xml$"):
        slide.charts()


def test_hidden_slide_is_never_skipped_here():
    parts = basic_deck([text_shape(2, "x")])
    parts[slide_name(1)] = slide_xml(text_shape(2, "x"), show=False)
    doc = velmora.Document(data=zip_parts(parts))
    assert doc[0].hidden and doc[0].text() == "x"
    assert doc.text(hidden_slides=False) == ""


def test_snapshot_outlives_its_document(slide):
    import gc

    gc.collect()
    assert slide.notes() == "Say it"
    shapes = slide.shapes()
    del slide
    gc.collect()
    assert shapes[0].paragraphs[0].runs[0].text == "Title"
