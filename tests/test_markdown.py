"""Markdown of slides and decks: headings, shapes by kind, notes and
comments, thematic breaks between slides."""

import inspect

import pytest

from decks import (
    chart_frame, chart_xml, diagram_frame, graphic_frame, group_shape, ole_frame, open_deck, picture_shape, rels_xml,
    slide_name, slide_rels, slide_xml, table_frame, text_shape,
)

TITLE = '<p:ph type="title"/>'
BODY = '<p:ph type="body" idx="1"/>'


def deck(*slides, edit=None):
    return open_deck(list(slides), edit)


def slide_markdown(shapes, edit=None, **options):
    return deck(shapes, edit=edit)[0].markdown(**options)


def test_signatures():
    doc = deck("")
    assert str(inspect.signature(doc.markdown)) == (
        "(*, indexes=None, headings=True, notes=False, comments=False, hidden_slides=True, hidden_shapes=False, "
        "furniture=False, images=True, order='document', charts='table')")
    assert doc.markdown.__doc__ == (
        "The deck as Markdown: a heading per slide, bullets, tables, images,\n"
        "chart tables and diagram outlines; notes and comments as block quotes on request.\n"
        "`order='visual'` takes each slide's shapes in reading order instead of\nz-order. "
        "`charts='fenced'` writes each chart as the fenced `chart` block\n`write.from_markdown` builds again, "
        "where one can say the same.")
    assert str(inspect.signature(doc[0].markdown)) == (
        "(*, headings=True, notes=False, comments=False, hidden_shapes=False, furniture=False, images=True, "
        "order='document', charts='table')")
    assert doc[0].markdown.__doc__ == (
        "This slide as Markdown, without a trailing newline; `order='visual'`\ntakes the shapes in reading order, "
        "`charts='fenced'` writes charts as\nfenced `chart` blocks.")


@pytest.mark.parametrize(
    "shapes, options, markdown",
    [
        (text_shape(2, "Quarterly   results", placeholder=TITLE) + text_shape(3, "Body"), {},
         "## Quarterly results\n\nBody"),
        (text_shape(3, "Body"), {}, "## Slide 1\n\nBody"),
        (text_shape(2, "Title", placeholder=TITLE) + text_shape(3, "Body"), {"headings": False}, "Title\n\nBody"),
        # The heading comes from the first title placeholder only; the second keeps its text.
        (text_shape(2, "", placeholder=TITLE) + text_shape(3, "Quarterly results", placeholder=TITLE), {},
         "## Slide 1\n\nQuarterly results"),
        # A shape sharing the title's id is not the title shape.
        (text_shape(2, "Title", placeholder=TITLE) + text_shape(2, "Same id"), {}, "## Title\n\nSame id"),
        (text_shape(2, "   ", placeholder=TITLE) + text_shape(3, "x"), {}, "## Slide 1\n\nx"),
        (text_shape(3, "One\nTwo", placeholder=BODY), {}, "## Slide 1\n\n- One\n- Two"),
        (text_shape(3, "a_b | c"), {}, "## Slide 1\n\na\\_b | c"),
        (text_shape(3, "Footer", placeholder='<p:ph type="ftr"/>') + text_shape(4, "x", hidden=True), {},
         "## Slide 1"),
        (text_shape(3, "Footer", placeholder='<p:ph type="ftr"/>') + text_shape(4, "x", hidden=True),
         {"furniture": True, "hidden_shapes": True}, "## Slide 1\n\nFooter\n\nx"),
        (group_shape(5, text_shape(6, "In a group"), hidden=True), {}, "## Slide 1\n\nIn a group"),
        (table_frame(4, [["a", "<h>", "b|c"], ["d_", "", "e"]]), {},
         "## Slide 1\n\n| a |  | b\\|c |\n|---|---|---|\n| d\\_ |  | e |"),
        (table_frame(4, [["", ""], ["", ""]]), {}, "## Slide 1"),
        (ole_frame(4, "rId9"), {}, "## Slide 1\n\n*Embedded object (Excel.Sheet.12)*"),
        (ole_frame(4, "rId9", prog_id="") + picture_shape(5, "rId8", description=" A  logo "), {"images": False},
         "## Slide 1\n\n*Embedded object ()*\n\n*A logo*"),
    ],
)
def test_slides(shapes, options, markdown):
    assert slide_markdown(shapes, **options) == markdown


def test_picture_targets():
    def rels(parts):
        parts[slide_rels(1)] = rels_xml(("rId1", "image", "../media/my image.png"),
                                        ("rId2", "image", "http://example.com/a b.png", True))
    markdown = slide_markdown(picture_shape(4, "rId1", name="Logo  one") + picture_shape(5, "rId2", description="Ext")
                              + picture_shape(6, "rId7"), rels)
    assert markdown == ("## Slide 1\n\n![Logo one](ppt/media/my%20image.png)\n\n"
                        "![Ext](http://example.com/a%20b.png)\n\n![s6]()")


def test_charts_and_diagrams():
    empty_chart = '<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart/></c:chartSpace>'
    series = (
        '<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart><c:plotArea>'
        "<c:lineChart><c:ser><c:cat><c:strLit><c:pt idx=\"0\"><c:v>North\nAmerica</c:v></c:pt></c:strLit></c:cat>"
        '<c:val><c:numLit><c:pt idx="0"><c:v>3</c:v></c:pt></c:numLit></c:val></c:ser></c:lineChart></c:plotArea>'
        "</c:chart></c:chartSpace>")
    diagram = (
        '<dgm:dataModel xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram"'
        ' xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><dgm:ptLst><dgm:pt modelId="0" type="doc"/>'
        '<dgm:pt modelId="1"><dgm:t><a:bodyPr/><a:p><a:r><a:t>Top_level</a:t></a:r></a:p></dgm:t></dgm:pt>'
        '<dgm:pt modelId="2"><dgm:t><a:bodyPr/><a:p><a:r><a:t>Child</a:t></a:r></a:p></dgm:t></dgm:pt></dgm:ptLst>'
        '<dgm:cxnLst><dgm:cxn modelId="c1" srcId="0" destId="1" srcOrd="0"/>'
        '<dgm:cxn modelId="c2" srcId="1" destId="2" srcOrd="0"/></dgm:cxnLst></dgm:dataModel>')

    def parts_with(parts):
        parts[slide_rels(1)] = rels_xml(("rId1", "chart", "../charts/c1.xml"), ("rId2", "chart", "../charts/c2.xml"),
                                        ("rId3", "chart", "../charts/c3.xml"), ("rId4", "diagramData", "../d/d1.xml"))
        parts["ppt/charts/c1.xml"] = chart_xml("Sales *2024*")
        parts["ppt/charts/c2.xml"] = empty_chart
        parts["ppt/charts/c3.xml"] = series
        parts["ppt/d/d1.xml"] = diagram

    shapes = (chart_frame(2, "rId1") + chart_frame(3, "rId2") + chart_frame(4, "rId3") + diagram_frame(5, "rId4")
              + chart_frame(6, "rId9"))
    doc = deck(shapes, edit=parts_with)
    assert doc[0].markdown() == (
        "## Slide 1\n\n**Chart: Sales \\*2024\\***\n\n**Chart**\n\n|  |  |\n|---|---|\n| North America | 3 |"
        "\n\n- Top\\_level\n  - Child")
    text, report = doc.extract()
    assert report.failed_frames == [(0, "missing relationship rId9 in /ppt/slides/slide1.xml")]


def test_chart_numbers_and_hierarchies():
    """Numbers cached in the General format show as Office shows them, in
    Markdown and in text, while ChartSeries keeps the cached texts; a
    sunburst's categories are paths from its outermost level."""
    c = 'xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"'
    cx = 'xmlns:cx="http://schemas.microsoft.com/office/drawing/2014/chartex"'

    def points(*texts):
        return "".join(f'<c:pt idx="{i}"><c:v>{t}</c:v></c:pt>' for i, t in enumerate(texts) if t)

    def series(name, format_code, *values):
        return (f"<c:ser><c:tx><c:v>{name}</c:v></c:tx><c:cat><c:strLit>{points('A', 'B', 'C')}</c:strLit></c:cat>"
                f"<c:val><c:numRef><c:numCache><c:formatCode>{format_code}</c:formatCode><c:ptCount val=\"3\"/>"
                f"{points(*values)}</c:numCache></c:numRef></c:val></c:ser>")

    def level(*labels):
        return f'<cx:lvl ptCount="{len(labels)}">' + "".join(
            f'<cx:pt idx="{i}">{t}</cx:pt>' for i, t in enumerate(labels) if t) + "</cx:lvl>"

    numbers = (f"<c:chartSpace {c}><c:chart><c:plotArea><c:barChart>"
               + series("Sales", "General", "4.4000000000000004", "0.30000000000000004", "")
               + series("Share", "0.0%", "0.30000000000000004", "0.5", "0.25")
               + "</c:barChart></c:plotArea></c:chart></c:chartSpace>")
    sunburst = (f"<cx:chartSpace {cx}><cx:chartData><cx:data id=\"0\"><cx:strDim type=\"cat\">"
                + level("Leaf 1", "") + level("Stem 1", "Leaf 6") + level("Branch 1", "Branch 1")
                + '</cx:strDim><cx:numDim type="size">' + level("22", "25.100000000000001")
                + '</cx:numDim></cx:data></cx:chartData><cx:chart><cx:plotArea><cx:plotAreaRegion>'
                '<cx:series layoutId="sunburst"><cx:dataId val="0"/></cx:series>'
                "</cx:plotAreaRegion></cx:plotArea></cx:chart></cx:chartSpace>")
    sunburst_frame = graphic_frame(3, "http://schemas.microsoft.com/office/drawing/2014/chartex",
                                   f'<cx:chart {cx} r:id="rId2"/>')

    def parts_with(parts):
        parts[slide_rels(1)] = rels_xml(("rId1", "chart", "../charts/c1.xml"), ("rId2", "chart", "../charts/c2.xml"))
        parts["ppt/charts/c1.xml"] = numbers
        parts["ppt/charts/c2.xml"] = sunburst

    slide = deck(chart_frame(2, "rId1") + sunburst_frame, edit=parts_with)[0]
    assert slide.markdown() == (
        "## Slide 1\n\n**Chart**\n\n|  | Sales | Share |\n|---|---|---|\n| A | 4.4 | 0.30000000000000004 |"
        "\n| B | 0.3 | 0.5 |\n| C |  | 0.25 |"
        "\n\n**Chart**\n\n|  |  |\n|---|---|\n| Branch 1 / Stem 1 / Leaf 1 | 22 |\n| Branch 1 / Leaf 6 | 25.1 |")
    assert slide.text() == (
        "\tSales\tShare\nA\t4.4\t0.30000000000000004\nB\t0.3\t0.5\nC\t\t0.25"
        "\nBranch 1 / Stem 1 / Leaf 1\t22\nBranch 1 / Leaf 6\t25.1")
    sales, share = slide.charts()[0].series
    assert sales.values == ["4.4000000000000004", "0.30000000000000004", ""]
    assert share.values == ["0.30000000000000004", "0.5", "0.25"]


def test_notes_and_comments():
    def parts_with(parts):
        parts[slide_rels(1)] = rels_xml(("rId1", "notesSlide", "../notesSlides/n1.xml"),
                                        ("rId2", "comments", "../comments/c1.xml"))
        parts["ppt/notesSlides/n1.xml"] = slide_xml(text_shape(2, "Say  this\nand_that", placeholder=BODY),
                                                    root="notes")
        parts["ppt/comments/c1.xml"] = (
            '<p:cmLst xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">'
            '<p:cm authorId="9" dt="2024-01-02"><p:text>Looks  good</p:text></p:cm>'
            "<p:cm><p:text>anon</p:text></p:cm></p:cmLst>")
    slide = deck(text_shape(2, "x"), edit=parts_with)[0]
    assert slide.markdown(notes=True, comments=True) == (
        "## Slide 1\n\nx\n\n> **Notes:**\n> Say this\n> and\\_that\n\n> **9 (Comment, 2024-01-02):** Looks good"
        "\n\n> **unknown (Comment):** anon")
    assert slide.markdown() == "## Slide 1\n\nx"


def test_deck():
    def hide_third(parts):
        parts[slide_name(3)] = slide_xml(text_shape(2, "Hidden"), show=False)
    doc = deck(text_shape(2, "One"), "", text_shape(2, "Hidden"), edit=hide_third)
    assert doc.markdown(headings=False) == "One\n\n---\n\nHidden\n"
    assert doc.markdown(headings=False, hidden_slides=False) == "One\n"
    assert doc.markdown(headings=False, indexes=[2, 0, 2]) == "Hidden\n\n---\n\nOne\n\n---\n\nHidden\n"
    assert doc.markdown(indexes=[1]) == "## Slide 2\n"
    assert deck().markdown() == ""
    with pytest.raises(IndexError):
        doc.markdown(indexes=[3])
