"""Document.chunks: one dict per slide with its text and where it came from,
failing slides as chunks with their error, and the visual reading order of
the text and Markdown methods."""

import json
import subprocess
import sys

import pytest

import velmora
from decks import (basic_deck, chart_frame, chart_xml, ph, presentation_xml, rels_xml, slide_rels, slide_xml,
                   table_frame, text_shape, zip_parts)
from legacy_deck import legacy_deck

FIELDS = {"source", "deck_title", "author", "slide", "title", "text", "markdown", "notes", "comments", "hidden",
          "section", "layout", "layout_part", "shapes", "error", "warnings"}
COMMENTS = ('<p:cmLst xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">'
            '<p:cm authorId="0" dt="2024-01-02"><p:text>Check the numbers</p:text></p:cm></p:cmLst>')
AUTHORS = ('<p:cmAuthorLst xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">'
           '<p:cmAuthor id="0" name="Ann" initials="A"/></p:cmAuthorLst>')
SECTIONS = ('<p:extLst><p:ext uri="x"><p14:sectionLst xmlns:p14="http://schemas.microsoft.com/office/powerpoint/'
            '2010/main"><p14:section name="Intro" id="{1}"><p14:sldIdLst><p14:sldId id="256"/></p14:sldIdLst>'
            '</p14:section><p14:section name="Rest" id="{2}"><p14:sldIdLst><p14:sldId id="257"/><p14:sldId id="258"/>'
            "</p14:sldIdLst></p14:section></p14:sectionLst></p:ext></p:extLst>")


PACKAGE_RELS = "http://schemas.openxmlformats.org/package/2006/relationships/"
CORE_PROPERTIES = ('<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/'
                   'core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>Plans</dc:title>'
                   "<dc:creator>Ann</dc:creator></cp:coreProperties>")


def xfrm(x, y, cx, cy):
    return f'<a:xfrm><a:off x="{x}" y="{y}"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm>'


# Two columns written right first, under a title written last.
COLUMNS = (text_shape(3, "Right column", xfrm=xfrm(5000, 1000, 4000, 1000))
           + text_shape(4, "Left column", xfrm=xfrm(0, 1000, 4000, 1000))
           + text_shape(2, "Quarterly review", placeholder=ph("title"), xfrm=xfrm(0, 0, 9000, 500)))


def rich_deck():
    """Three slides: columns with notes, comments, a chart and a table; a
    hidden slide; a slide whose part is not XML."""
    parts = basic_deck([COLUMNS + chart_frame(5, "rId3") + table_frame(6, [["a", "b"]]),
                        text_shape(2, "Hidden words"), ""])
    parts["ppt/presentation.xml"] = presentation_xml(["rId1", "rId2", "rId3"], extra=SECTIONS)
    parts["ppt/_rels/presentation.xml.rels"] = rels_xml(
        ("rId1", "slide", "slides/slide1.xml"), ("rId2", "slide", "slides/slide2.xml"),
        ("rId3", "slide", "slides/slide3.xml"), ("rId9", "commentAuthors", "commentAuthors.xml"))
    parts["ppt/commentAuthors.xml"] = AUTHORS
    parts[slide_rels(1)] = rels_xml(
        ("rId1", "notesSlide", "../notesSlides/notesSlide1.xml"), ("rId2", "comments", "../comments/comment1.xml"),
        ("rId3", "chart", "../charts/chart1.xml"), ("rId4", "slideLayout", "../slideLayouts/slideLayout1.xml"))
    parts["ppt/notesSlides/notesSlide1.xml"] = slide_xml(text_shape(2, "Say it slowly", placeholder=ph("body")),
                                                         root="notes")
    parts["ppt/comments/comment1.xml"] = COMMENTS
    parts["ppt/charts/chart1.xml"] = chart_xml("Sales")
    parts["ppt/slides/slide2.xml"] = slide_xml(text_shape(2, "Hidden words"), show=False)
    parts["ppt/slides/slide3.xml"] = "this is not XML"
    return parts


def inheriting_deck():
    """A slide whose placeholders take their frames from its layout and master, in a deck with a title and author."""
    slide = (text_shape(2, "Own frame", placeholder=ph("body", 1), xfrm=xfrm(1, 2, 3, 4))
             + text_shape(3, "Layout body", placeholder=ph(idx=2))
             + text_shape(4, "Master title", placeholder=ph("title"))
             + text_shape(5, "Master date", placeholder=ph("dt", 10))
             + text_shape(6, "Typed as the layout", placeholder=ph("pic", 9))
             + text_shape(7, "Not a placeholder"))
    layout = (text_shape(2, "", placeholder=ph("title"))
              + text_shape(3, "", placeholder=ph(idx=2), xfrm=xfrm(10, 20, 30, 40))
              + text_shape(4, "", placeholder=ph("pic", 3), xfrm=xfrm(50, 60, 70, 80)))
    master = (text_shape(2, "", placeholder=ph("title"), xfrm=xfrm(100, 200, 300, 400))
              + text_shape(3, "", placeholder=ph("body", 1), xfrm=xfrm(0, 0, 9, 9))
              + text_shape(4, "", placeholder=ph("dt", 10), xfrm=xfrm(500, 600, 700, 800)))
    parts = basic_deck([slide])
    parts[slide_rels(1)] = rels_xml(("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"))
    parts["ppt/slideLayouts/slideLayout1.xml"] = slide_xml(layout, root="sldLayout", name="Two Parts")
    parts["ppt/slideLayouts/_rels/slideLayout1.xml.rels"] = rels_xml(
        ("rId1", "slideMaster", "../slideMasters/slideMaster1.xml"))
    parts["ppt/slideMasters/slideMaster1.xml"] = slide_xml(master, root="sldMaster")
    parts["_rels/.rels"] = rels_xml(("rId1", "officeDocument", "ppt/presentation.xml"),
                                    ("rId2", PACKAGE_RELS + "metadata/core-properties", "docProps/core.xml"))
    parts["docProps/core.xml"] = CORE_PROPERTIES
    return parts


@pytest.fixture(scope="module")
def deck(tmp_path_factory):
    path = tmp_path_factory.mktemp("chunks") / "review.pptx"
    path.write_bytes(zip_parts(rich_deck()))
    return path


class TestChunks:
    def test_fields_of_a_slide(self, deck):
        first, _, failed = velmora.Document(deck).chunks(comments=True)
        assert set(first) == FIELDS
        assert {key: first[key] for key in ("source", "slide", "title", "notes", "hidden", "section", "layout",
                                            "layout_part")} == {
            "source": str(deck), "slide": 1, "title": "Quarterly review", "notes": "Say it slowly",
            "hidden": False, "section": "Intro", "layout": None, "layout_part": "/ppt/slideLayouts/slideLayout1.xml"}
        assert first["comments"] == [{"author": "Ann", "text": "Check the numbers", "date": "2024-01-02"}]
        assert first["text"] == velmora.Document(deck)[0].text()
        assert first["markdown"] == velmora.Document(deck)[0].markdown()
        assert (first["error"], first["warnings"]) == (None, [])
        assert [(s["id"], s["kind"], s["placeholder"], s["text"]) for s in first["shapes"]] == [
            (3, "text", None, "Right column"), (4, "text", None, "Left column"),
            (2, "text", "title", "Quarterly review"), (5, "chart", None, first["shapes"][3]["text"]),
            (6, "table", None, "a\tb")]
        assert "Sales" in first["shapes"][3]["text"]
        assert {k: first["shapes"][1][k] for k in ("name", "x", "y", "w", "h")} == {
            "name": "s4", "x": 0, "y": 1000, "w": 4000, "h": 1000}
        assert {k: first["shapes"][3][k] for k in ("x", "y", "w", "h")} == dict.fromkeys("xywh")
        assert "\n".join(shape["text"] for shape in first["shapes"]) == first["text"]

    def test_a_slide_that_cannot_be_read_gives_its_error_and_no_text(self, deck):
        failed = velmora.Document(deck).chunks()[-1]
        assert set(failed) == FIELDS
        assert (failed["slide"], failed["section"], failed["text"], failed["markdown"], failed["shapes"]) == (
            3, "Rest", "", "", [])
        assert "slide3.xml" in failed["error"]

    @pytest.mark.parametrize("options, slides", [
        ({}, [1, 2, 3]),
        ({"hidden": False}, [1, 3]),
    ])
    def test_hidden_slides_come_flagged_unless_left_out(self, deck, options, slides):
        chunks = velmora.Document(deck).chunks(**options)
        assert [chunk["slide"] for chunk in chunks] == slides
        assert [chunk["hidden"] for chunk in chunks] == [number == 2 for number in slides]

    def test_switches(self, deck):
        chunk = velmora.Document(deck).chunks(notes=False, markdown=False)[0]
        assert "markdown" not in chunk
        assert (chunk["notes"], chunk["comments"]) == (None, [])

    def test_the_same_deck_gives_the_same_chunks(self, deck):
        runs = [json.dumps(velmora.Document(deck, threads=threads).chunks(comments=True, order="visual"))
                for threads in (1, 2, 1, 2)]
        assert len(set(runs)) == 1

    def test_a_deck_from_bytes_has_no_source(self, deck):
        assert velmora.Document(data=deck.read_bytes()).chunks()[0]["source"] is None

    def test_legacy_deck(self):
        chunks = velmora.Document(data=legacy_deck([("Old title", "Old body"), ("Second", None)])).chunks()
        assert [(c["slide"], c["title"], c["text"], c["layout"]) for c in chunks] == [
            (1, "Old title", "Old title\nOld body", None), (2, "Second", "Second", None)]
        assert [shape["placeholder"] for shape in chunks[0]["shapes"]] == ["title", "body"]

    def test_the_layout_by_name_the_frames_placeholders_inherit_and_the_deck_title_and_author(self):
        slide = velmora.Document(data=zip_parts(inheriting_deck())).chunks(furniture=True)[0]
        assert (slide["layout"], slide["layout_part"]) == ("Two Parts", "/ppt/slideLayouts/slideLayout1.xml")
        assert (slide["deck_title"], slide["author"]) == ("Plans", "Ann")
        frames = {shape["text"]: tuple(shape[k] for k in "xywh") for shape in slide["shapes"]}
        assert frames == {
            "Own frame": (1, 2, 3, 4),                    # as written
            "Layout body": (10, 20, 30, 40),              # its layout placeholder's, by index
            "Master title": (100, 200, 300, 400),         # the layout's title states none: the master's
            "Master date": (500, 600, 700, 800),          # the layout has no date: the master's
            "Typed as the layout": (50, 60, 70, 80),      # no layout placeholder has index 9: the one of its type
            "Not a placeholder": (None, None, None, None),
        }

    def test_an_empty_deck(self):
        assert velmora.Document(data=zip_parts(basic_deck([]))).chunks() == []

    @pytest.mark.parametrize("call, message", [
        (lambda doc: doc.chunks(order="z"), "order must be 'document' or 'visual', not 'z'"),
        (lambda doc: doc.chunks(True), "chunks() takes only keyword arguments"),
        (lambda doc: doc.chunks(colour=True), "unexpected keyword argument 'colour'"),
    ])
    def test_bad_arguments(self, deck, call, message):
        with pytest.raises((ValueError, TypeError), match=message.replace("(", r"\(").replace(")", r"\)")):
            call(velmora.Document(deck))


class TestVisualOrder:
    @pytest.fixture(scope="class")
    def document(self):
        return velmora.Document(data=zip_parts(basic_deck([COLUMNS])))

    def test_text_and_markdown_in_reading_order(self, document):
        assert document.text() == "Right column\nLeft column\nQuarterly review"
        visual = "Quarterly review\nLeft column\nRight column"
        assert document.text(order="visual") == visual
        assert document[0].text(order="visual") == visual
        assert document.slide_texts(order="visual") == [visual]
        assert document.extract(order="visual")[0] == visual
        markdown = document.markdown(order="visual")
        assert markdown.index("Left column") < markdown.index("Right column")
        assert document[0].markdown(order="visual") in markdown

    def test_chunk_shapes_follow_the_order(self, document):
        (chunk,) = document.chunks(order="visual")
        assert [shape["text"] for shape in chunk["shapes"]] == ["Quarterly review", "Left column", "Right column"]

    @pytest.mark.parametrize("call", [
        lambda doc: doc.text(order="reading"),
        lambda doc: doc.markdown(order="reading"),
        lambda doc: doc[0].text(order="reading"),
        lambda doc: doc[0].markdown(order="reading"),
        lambda doc: doc[0].shape_texts(order="reading"),
    ])
    def test_an_unknown_order_is_refused(self, document, call):
        with pytest.raises(ValueError, match="argument 'order' must be 'document' or 'visual', not 'reading'"):
            call(document)


class TestChunksCommand:
    def run(self, *args):
        return subprocess.run([sys.executable, "-m", "velmora", *map(str, args)], capture_output=True, text=True,
                              check=False)

    def test_json_lines_one_per_slide(self, deck):
        run = self.run("chunks", "--order", "visual", "--comments", deck)
        lines = [json.loads(line) for line in run.stdout.splitlines()]
        # The hidden slide comes flagged; --no-hidden leaves it out.
        assert [(line["slide"], line["hidden"]) for line in lines] == [(1, False), (2, True), (3, False)]
        assert {line["source"] for line in lines} == {str(deck)} and "path" not in lines[0]
        assert lines[0]["shapes"][0]["text"] == "Quarterly review"
        assert lines[0]["comments"][0]["author"] == "Ann"
        assert run.stderr.startswith(f"{deck}: slide 3: ") and run.returncode == 0

    def test_several_decks_and_a_folder_of_outputs(self, deck, tmp_path):
        other = tmp_path / "decks" / "old.ppt"
        other.parent.mkdir()
        other.write_bytes(legacy_deck([("Old", None)]))
        assert [json.loads(line)["source"] for line in self.run("chunks", "--no-hidden", deck, other).stdout.splitlines()
                ] == [str(deck), str(deck), str(other)]
        assert self.run("chunks", "--no-markdown", "-o", tmp_path / "out", tmp_path / "decks").returncode == 0
        (line,) = (tmp_path / "out" / "old.ppt.jsonl").read_text().splitlines()
        assert json.loads(line)["text"] == "Old" and "markdown" not in json.loads(line)

    def test_order_on_text_and_markdown(self, tmp_path):
        path = tmp_path / "columns.pptx"
        path.write_bytes(zip_parts(basic_deck([COLUMNS])))
        assert self.run("text", "--order", "visual", path).stdout == "Quarterly review\nLeft column\nRight column\n"
        assert "Left column" in self.run("markdown", "--order", "visual", path).stdout
        assert self.run("text", "--order", "sideways", path).returncode == 2
