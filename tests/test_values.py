"""The value classes of the reading API: identity, attributes, reprs."""

import pytest

import velmora
from decks import (
    basic_deck, graphic_frame, group_shape, open_deck, picture_shape, rels_xml, slide_rels, table_frame, text_shape,
    zip_parts,
)

CLASSES = {
    "Shape": "One node of a slide's shape tree.",
    "Paragraph": "One paragraph with its runs and bullet.",
    "Run": "One run of a paragraph with its formatting as written; None means not set.",
    "Table": "A table with its cell grid, spans and merges.",
    "Row": "One table row.",
    "Cell": "One table cell. A cell merged into another has `h_merge` or `v_merge`\nset and `is_origin` false.",
    "Image": "An image referenced from a slide.",
    "EmbeddedObject": "An embedded object (`p:oleObj`) on a slide.",
    "Chart": "A chart on a slide: its cached words and numbers.",
    "ChartSeries": "One series of a chart.",
    "Diagram": "A diagram (SmartArt) on a slide: `(level, text)` per node, depth-first.",
    "Comment": "A comment on a slide; replies follow their parent with `reply` set.",
    "CommentAuthor": "One comment author of either comments format.",
    "Section": "A section of the slide list.",
    "CoreProperties": "The Core Properties part: Dublin Core and OPC metadata, as strings.",
    "AppProperties": "The Extended Properties part: what the writing application recorded.",
    "Presentation": "The parsed presentation part: slide and master lists, sizes and flags.",
    "SlideId": "One `p:sldId` entry: the slide id and the relationship that names its part.",
    "MasterId": "One `p:sldMasterId` entry.",
    "ExtractReport": "What text extraction skipped or could not read.",
    "DocumentDefects": "What the document layer worked around to find the slides.",
}

ATTRIBUTE_DOCS = {
    ("Shape", "kind"): "One of `text`, `picture`, `table`, `group`, `chart`, `diagram`, `ole`, `connector`, "
    "`content_part`, `unknown`.",
    ("Shape", "frame"): "`(x, y, cx, cy)` in EMU when the shape carries a transform.",
    ("Shape", "table"): "The cell grid with spans and merges, for table shapes.",
    ("Shape", "paragraphs"): "The paragraphs with their runs, for text shapes.",
    ("Shape", "is_title"): "True when the placeholder is a title or centered title.",
    ("Shape", "name"): None,
    ("Paragraph", "bullet"): "One of `inherited`, `none`, `char`, `auto_number`, `picture`.",
    ("Paragraph", "bullet_char"): "The bullet character when `bullet` is `char`.",
    ("Paragraph", "number_scheme"): "The numbering scheme and start when `bullet` is `auto_number`.",
    ("Run", "kind"): "One of `text`, `line_break`, `field`.",
    ("Run", "field"): "The field type when `kind` is `field`.",
    ("Run", "size"): "Font size in hundredths of a point, as written.",
    ("Run", "hyperlink"): "The relationship id of a click hyperlink; `Slide.hyperlink` resolves it.",
    ("Table", "column_widths"): "Column widths in EMU.",
    ("Row", "height"): "Row height in EMU.",
    ("Section", "slides"): "Zero-based slide indexes in section order.",
    ("Presentation", "slide_size"): "`(cx, cy)` in EMU.",
    ("ExtractReport", "failed_slides"): "`(slide index, error)` for slides whose part could not be read.",
    ("ExtractReport", "failed_frames"): "Chart or diagram parts that could not be read.",
    ("ExtractReport", "hidden_slides_skipped"): "Hidden slides left out because the options excluded them.",
    ("ExtractReport", "is_complete"): "True when nothing was dropped for a reason other than the options.",
    ("ExtractReport", "warnings"): "One line per problem, as the CLI prints them.",
    ("ExtractReport", "package_warnings"): "Deck-level lines about the archive; `warnings` lists them first.",
    ("ExtractReport", "failed_notes"): None,
    ("DocumentDefects", "located"): "How the presentation part was found: `relationship`, `content_type`,\n"
    "`conventional_path` or `legacy_stream`.",
    ("DocumentDefects", "unresolved_slides"): "`(position, relationship id)` of slide entries that resolve to nothing.",
}


@pytest.mark.parametrize("name", CLASSES)
def test_identity(name):
    cls = getattr(velmora, name)
    assert (cls.__module__, cls.__name__, cls.__doc__) == ("velmora", name, CLASSES[name])
    with pytest.raises(TypeError):
        cls()


@pytest.mark.parametrize("owner, attribute", ATTRIBUTE_DOCS)
def test_attribute_docs(owner, attribute):
    assert getattr(getattr(velmora, owner), attribute).__doc__ == ATTRIBUTE_DOCS[owner, attribute]


def shapes_of(*shapes, rels=None):
    def with_rels(parts):
        if rels:
            parts[slide_rels(1)] = rels

    return open_deck(["".join(shapes)], with_rels)[0].shapes()


def test_shape_kinds():
    picture, text, empty, group, table = shapes_of(
        picture_shape(2, link="rId1"),
        text_shape(3, "a\nb", placeholder='<p:ph type="ctrTitle" idx="4"/>',
                   xfrm='<a:xfrm rot="60000"><a:off x="1" y="2"/><a:ext cx="3" cy="4"/></a:xfrm>'),
        text_shape(4, "", body="", placeholder="<p:ph/>"),
        group_shape(5, text_shape(6, "child"), description="g"),
        table_frame(7, [["x", "<h>"], ["<v>", "y"]]),
    )
    assert (picture.kind, picture.text, picture.paragraphs, picture.children, picture.image_rel) == (
        "picture", None, None, [], "rId1")
    assert (picture.frame, picture.rotation, picture.placeholder, picture.placeholder_index) == (None, 0, None, None)
    assert (text.text, text.frame, text.rotation, text.placeholder, text.placeholder_index) == (
        "a\nb", (1, 2, 3, 4), 60000, "ctrTitle", 4)
    assert text.is_title and not picture.is_title
    assert [p.text for p in text.paragraphs] == ["a", "b"]
    assert (empty.text, empty.paragraphs, empty.placeholder, empty.placeholder_index, empty.is_title) == (
        "", [], "obj", 0, False)
    assert [c.text for c in group.children] == ["child"] and group.description == "g"
    assert table.rows == [["x"], ["y"]]
    grid = table.table
    assert repr(grid) == "Table(rows=2, columns=2)"
    assert grid.column_widths == [100, 100]
    assert [row.height for row in grid.rows] == [50, 50]
    cells = grid.rows[0].cells + grid.rows[1].cells
    assert [(c.text, c.h_merge, c.v_merge, c.is_origin) for c in cells] == [
        ("x", False, False, True), ("", True, False, False), ("", False, True, False), ("y", False, False, True)]
    assert (repr(grid.rows[0]), repr(cells[0]), cells[0].grid_span, cells[0].row_span) == ("Row(cells=2)", 'Cell("x")', 1, 1)
    assert repr(text) == 'Shape(id=3, kind="text", name="s3")'
    assert picture.children is not picture.children


def test_paragraphs_and_runs():
    body = (
        '<a:p><a:pPr lvl="2"><a:buAutoNum type="arabicPeriod" startAt="3"/></a:pPr>'
        '<a:r><a:rPr b="1" sz="1800" lang="en-US"><a:latin typeface="Arial"/>'
        '<a:hlinkClick r:id="rId5"/></a:rPr><a:t>Bold</a:t></a:r><a:br/>'
        '<a:fld id="{1}" type="slidenum"><a:t>7</a:t></a:fld></a:p>'
        '<a:p><a:pPr><a:buChar char="•"/></a:pPr><a:r><a:t>tab\there</a:t></a:r></a:p>'
    )
    (shape,) = shapes_of(text_shape(2, "", body=body))
    numbered, bulleted = shape.paragraphs
    assert (numbered.level, numbered.bullet, numbered.number_scheme, numbered.number_start, numbered.bullet_char) == (
        2, "auto_number", "arabicPeriod", 3, None)
    assert (bulleted.bullet, bulleted.bullet_char, bulleted.number_scheme, bulleted.number_start) == (
        "char", "•", None, None)
    assert numbered.text == "Bold\n7"
    assert repr(bulleted) == 'Paragraph(level=0, text="tab\\there")'
    bold, line_break, field = numbered.runs
    assert (bold.kind, bold.bold, bold.italic, bold.size, bold.lang, bold.typeface, bold.hyperlink) == (
        "text", True, None, 1800, "en-US", "Arial", "rId5")
    assert (line_break.kind, line_break.text, field.kind, field.field, field.text) == (
        "line_break", "", "field", "slidenum", "7")
    assert bold.field is None
    assert repr(bold) == 'Run("Bold")'


@pytest.mark.parametrize(
    "text, quoted",
    [
        ('say "hi"\\', '"say \\"hi\\"\\\\"'),
        ("a\nb\rc\td\0e", '"a\\nb\\rc\\td\\0e"'),
        ("bell\x07 zero-width\u200b", '"bell\\u{7} zero-width\\u{200b}"'),
        ("é ü 漢", '"é ü 漢"'),
    ],
)
def test_debug_quoting(text, quoted):
    # The lenient reader keeps a character reference to NUL.
    (shape,) = shapes_of(text_shape(2, "", body=f"<a:p><a:r><a:t>{text}</a:t></a:r></a:p>".replace("\0", "&#0;")))
    assert repr(shape.paragraphs[0].runs[0]) == f"Run({quoted})"


def test_reprs_of_other_values():
    doc = velmora.Document(data=zip_parts(basic_deck([""])))
    text, report = doc.extract()
    assert repr(report) == "ExtractReport(complete=true, warnings=0)"
    assert (report.failed_slides, report.unknown_graphic_uris, report.unknown_elements) == ([], [], 0)
    assert repr(doc.presentation().slides[0]) == 'SlideId(id=Some(256), rel_id="rId1")'


def test_comment_reply_without_author():
    parts = basic_deck([""])
    parts[slide_rels(1)] = rels_xml(
        ("rId1", "http://schemas.microsoft.com/office/2018/10/relationships/comments", "../comments/c1.xml"))
    parts["ppt/comments/c1.xml"] = (
        '<p188:cmLst xmlns:p188="http://schemas.microsoft.com/office/powerpoint/2018/8/main"'
        ' xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><p188:cm id="{1}">'
        "<p188:txBody><a:bodyPr/><a:p><a:r><a:t>Q</a:t></a:r></a:p></p188:txBody><p188:replyLst>"
        '<p188:reply id="{2}"><p188:txBody><a:bodyPr/><a:p><a:r><a:t>A</a:t></a:r></a:p></p188:txBody>'
        "</p188:reply></p188:replyLst></p188:cm></p188:cmLst>")
    question, answer = velmora.Document(data=zip_parts(parts))[0].comments()
    assert repr(question) == 'Comment(author=None, text="Q", reply=false)'
    assert repr(answer) == 'Comment(author=None, text="A", reply=true)'


def test_chart_and_diagram_values():
    chart = (
        '<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart><c:plotArea>'
        "<c:barChart><c:ser><c:tx><c:v>North</c:v></c:tx><c:cat><c:strLit><c:pt idx=\"0\"><c:v>Q1</c:v></c:pt>"
        '</c:strLit></c:cat><c:val><c:numLit><c:pt idx="0"><c:v>1.50</c:v></c:pt></c:numLit></c:val></c:ser>'
        "</c:barChart></c:plotArea></c:chart></c:chartSpace>")
    parts = basic_deck([graphic_frame(2, "http://schemas.openxmlformats.org/drawingml/2006/chart",
                                      '<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"'
                                      ' r:id="rId1"/>')])
    parts[slide_rels(1)] = rels_xml(("rId1", "chart", "../charts/chart1.xml"))
    parts["ppt/charts/chart1.xml"] = chart
    (value,) = velmora.Document(data=zip_parts(parts))[0].charts()
    assert repr(value) == 'Chart(title=None, kinds=["barChart"], series=1)'
    (series,) = value.series
    assert (series.name, series.categories, series.values) == ("North", ["Q1"], ["1.50"])
    assert repr(series) == 'ChartSeries(name=Some("North"), points=1)'
    assert (value.category_axis_title, value.value_axis_title) == (None, None)
