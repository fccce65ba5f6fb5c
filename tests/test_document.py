"""Document: opening, slides by index, whole-deck text, properties, the raw
package, and calls from several threads."""

import inspect
import pathlib
import re
import subprocess

import pytest

import velmora
from conftest import CORPUS, CORPUS_ABSENT, in_threads, lock_released_during
from test_check import LIMITS_DOC
from decks import (
    basic_deck, chart_frame, open_deck, presentation_xml, rels_xml, slide_name, slide_xml, text_shape, unknown_frame, zip_parts,
)

TEXT_OPTIONS = ("notes=False, furniture=False, hidden_shapes=False, hidden_slides=True, alt_text=False, "
                "comments=False, charts=True, diagrams=True, order='document'")
INDEX_DOC = ("picks slides by zero-based index (negatives count from the end) in\nthe written order.")


document = open_deck


def three_slides(edit=None, **options):
    return document([text_shape(2, "A"), text_shape(2, "B"), text_shape(2, "C")], edit, **options)


def broken_second_slide(parts):
    parts[slide_name(2)] = "<p:sld"


class TestClass:
    def test_identity(self):
        assert velmora.Document.__module__ == "velmora"
        assert velmora.Document.__doc__ == "An open presentation.\n" + LIMITS_DOC
        assert str(inspect.signature(velmora.Document)) == (
            "(path=None, *, data=None, threads=None, max_ratio=100, max_part_size=1073741824)")

    @pytest.mark.parametrize(
        "method, signature, doc",
        [
            ("slide", "(index)", "Parses one slide; negative indexes count from the end."),
            ("slides", "()", "Every slide, parsed in parallel across cores."),
            ("text", f"(*, {TEXT_OPTIONS})", "The text of the whole deck: slides separated by a blank line.\n"
                                              "`order='visual'` takes each slide's shapes in reading order instead of"
                                              "\nz-order."),
            ("chunks", "(*, notes=True, comments=False, hidden=True, furniture=False, order='document', "
                       "markdown=True)",
             "One dict per slide for retrieval and LLM pipelines: `source`, `slide`\n(one-based), `title`, `text`, "
             "`markdown` (when asked), `notes`, `comments`,\n`hidden`, `section`, `layout`, `shapes` (each shape "
             "that gave text, with its\nid, name, kind, placeholder, frame in EMU and text), `error` and "
             "`warnings`.\nA slide that cannot be read gives its `error` and no text; hidden\nslides come flagged, "
             "and are left out with hidden=False."),
            ("text_reporting", f"(*, {TEXT_OPTIONS})", "The text plus one warning line per problem the reader skipped."),
            ("extract", f"(*, indexes=None, {TEXT_OPTIONS})",
             f"The text plus a structured report of what was skipped. `indexes`\n{INDEX_DOC}"),
            ("slide_texts", f"(*, indexes=None, {TEXT_OPTIONS})",
             f"One string per slide, in order, extracted in parallel. `indexes`\n{INDEX_DOC}"),
            ("core_properties", "()", "The Core Properties part (`docProps/core.xml`), or None when absent."),
            ("app_properties", "()", "The Extended Properties part (`docProps/app.xml`), or None when absent."),
            ("sections", "()", "The deck's sections with zero-based slide indexes; empty when it has none."),
            ("package", "()",
             "The raw package view: parts, content types and relationships as\nwritten. A legacy `.ppt` deck has none."),
            ("presentation", "()", "The parsed presentation part: slide and master ids, sizes and flags."),
            ("comment_authors", "()", "Every comment author the presentation links to, both formats."),
            ("titles", "()", "The title of every slide (None where a slide has no title placeholder)."),
        ],
    )
    def test_methods(self, method, signature, doc):
        bound = getattr(three_slides(), method)
        assert str(inspect.signature(bound)) == signature
        assert bound.__doc__ == doc

    @pytest.mark.parametrize(
        "name, doc",
        [
            ("slide_count", "Number of slides in presentation order."),
            ("threads", "The worker cap for whole-deck calls; 0 lets the deck choose: one worker\nper 32 kB of "
                        "compressed slide XML, up to every core."),
            ("format", "`pptx` for an ECMA-376 package, `ppt` for a legacy binary presentation."),
            ("path", None),
            ("presentation_part", "The Presentation part name, usually `/ppt/presentation.xml`."),
            ("slide_size", "Slide size in EMU as `(cx, cy)`, if declared."),
            ("slide_size_type", "The declared slide size type such as `screen16x9`, if any."),
            ("defects", "What the document layer worked around to find the slides."),
        ],
    )
    def test_properties(self, name, doc):
        attribute = getattr(velmora.Document, name)
        assert attribute.__doc__ == doc
        with pytest.raises(AttributeError):
            setattr(three_slides(), name, 1)


class TestOpening:
    def test_from_data(self):
        doc = three_slides()
        assert doc.path is None
        assert repr(doc) == "Document(<bytes>, slides=3)"
        assert (len(doc), doc.slide_count, doc.format) == (3, 3, "pptx")
        assert doc.presentation_part == "/ppt/presentation.xml"

    def test_from_path(self, tmp_path):
        path = tmp_path / 'deck "one".pptx'
        path.write_bytes(zip_parts(basic_deck([""])))
        for given in (str(path), path):
            doc = velmora.Document(given)
            assert doc.path == str(path)
            assert repr(doc) == f'Document("{str(path)[:-len(path.name)]}deck \\"one\\".pptx", slides=1)'

    @pytest.mark.parametrize(
        "args, kwargs, error, message",
        [
            ((), {}, ValueError, "^pass a path or data=$"),
            (("x.pptx",), {"data": b"x"}, ValueError, "pass either a path or data=, not both"),
            ((), {"data": b"PK", "threads": -1}, OverflowError, "threads"),
            ((), {"data": b"PK", "threads": 2**64}, OverflowError, "threads"),
            ((), {"data": b"PK", "threads": "2"}, TypeError, "threads"),
            ((), {"data": b"not a zip"}, velmora.PptxError, "^not a zip archive$"),
            ((), {"data": [80, 256]}, ValueError, r"^data must contain ints in range\(0, 256\)$"),
            ((), {"data": [80, 2**70]}, ValueError, r"^data must contain ints in range\(0, 256\)$"),
            (("/nonexistent/deck.pptx",), {}, velmora.PptxError,
             "^io: No such file or directory: '/nonexistent/deck.pptx'$"),
        ],
    )
    def test_bad_arguments(self, args, kwargs, error, message):
        with pytest.raises(error, match=message):
            velmora.Document(*args, **kwargs)

    def test_threads(self, monkeypatch):
        monkeypatch.setenv("VELMORA_THREADS", "3")
        assert three_slides().threads == 0
        assert three_slides(threads=1).threads == 1
        assert three_slides(threads=None).threads == 0

    def test_not_a_presentation(self):
        parts = basic_deck([])
        del parts["ppt/presentation.xml"]
        with pytest.raises(velmora.PptxError, match="^not a presentation package$"):
            velmora.Document(data=zip_parts(parts))

    def test_defects(self):
        def unlisted(parts):
            parts["ppt/_rels/presentation.xml.rels"] = rels_xml(("rId1", "slide", "slides/slide1.xml"),
                                                                ("rId3", "slide", "slides/slide3.xml"))
        doc = three_slides(unlisted)
        defects = doc.defects
        assert (defects.located, defects.unresolved_slides, defects.slides_recovered_from_rels) == (
            "relationship", [(1, "rId2")], False)
        assert repr(defects) == 'DocumentDefects(located="relationship", unresolved_slides=1)'
        assert doc.defects is not defects


class TestSlides:
    def test_by_index(self):
        doc = three_slides()
        assert doc.slide(-1).part == "/ppt/slides/slide3.xml"
        assert doc[0].title is None and doc[1].index == 1
        assert doc.slide(-3).number == 1

    @pytest.mark.parametrize("index", [3, -4, 10**6])
    def test_out_of_range(self, index):
        doc = three_slides()
        for call in (doc.slide, doc.__getitem__):
            with pytest.raises(IndexError, match=f"^slide index {index} out of range for 3 slides$"):
                call(index)

    def test_integer_like_indexes(self):
        class Two:
            def __index__(self):
                return 2

        doc = three_slides()
        assert doc[Two()].number == doc.slide(Two()).number == 3
        assert doc.slide_texts(indexes=[Two(), True]) == ["C", "B"]

    def test_index_types(self):
        with pytest.raises(TypeError):
            three_slides().slide("0")
        with pytest.raises(TypeError):
            three_slides()["0"]

    def test_broken_slide(self):
        doc = three_slides(broken_second_slide)
        with pytest.raises(velmora.PptxError, match="^xml in /ppt/slides/slide2.xml at byte 6: "):
            doc.slide(1)
        with pytest.raises(velmora.PptxError, match="slide2.xml"):
            doc.slides()
        assert doc.titles() == [None, None, None]

    def test_slides_and_titles(self):
        doc = document([text_shape(2, "Hello", placeholder='<p:ph type="title"/>'), text_shape(2, "x")])
        assert [s.part for s in doc.slides()] == ["/ppt/slides/slide1.xml", "/ppt/slides/slide2.xml"]
        assert doc.titles() == ["Hello", None]

    def test_iteration(self):
        doc = three_slides(broken_second_slide)
        slides = iter(doc)
        assert iter(slides) is slides
        assert type(slides).__name__ == "SlideIter" and type(slides).__module__ == "velmora"
        assert next(slides).number == 1
        with pytest.raises(velmora.PptxError):
            next(slides)
        assert next(slides).number == 3
        for _ in range(3):
            with pytest.raises(StopIteration):
                next(slides)
        assert [s.number for s in three_slides()] == [1, 2, 3]


class TestText:
    def test_text_and_reporting(self):
        def chart_missing(parts):
            parts[slide_name(3)] = slide_xml(text_shape(2, "C") + chart_frame(3, "rId9") + unknown_frame(4, "urn:x"))
        doc = three_slides(chart_missing)
        assert doc.text() == "A\n\nB\n\nC"
        text, warnings = doc.text_reporting()
        assert text == "A\n\nB\n\nC"
        assert warnings == ["slide 3: chart or diagram unreadable: missing relationship rId9 in /ppt/slides/slide3.xml",
                            "1 graphic frame(s) of unknown type skipped: urn:x"]

    def test_options_reach_the_extraction(self):
        doc = document([text_shape(2, "Body") + text_shape(3, "Footer", placeholder='<p:ph type="ftr"/>')])
        assert doc.text() == "Body"
        assert doc.text(furniture=True) == "Body\nFooter"
        with pytest.raises(TypeError):
            doc.text(True)
        with pytest.raises(TypeError):
            doc.text(colour=True)

    def test_extract(self):
        doc = three_slides(broken_second_slide)
        text, report = doc.extract()
        assert text == "A\n\nC"
        assert report.failed_slides == [(1, "xml in /ppt/slides/slide2.xml at byte 6: unterminated start tag")]
        assert not report.is_complete
        text, report = doc.extract(indexes=[2, 0])
        assert (text, report.is_complete) == ("C\n\nA", True)
        text, report = doc.extract(indexes=(1, -3))
        assert text == "A" and [i for i, _ in report.failed_slides] == [1]

    def test_slide_texts(self):
        doc = three_slides(broken_second_slide)
        assert doc.slide_texts() == ["A", "", "C"]
        assert doc.slide_texts(indexes=[0, 0]) == ["A", "A"]
        assert doc.slide_texts(indexes=[-1]) == ["C"]
        assert doc.slide_texts(indexes=[]) == []

    @pytest.mark.parametrize(
        "indexes, error, message",
        [
            ([0, 3], IndexError, "^slide index 3 out of range for 3 slides$"),
            ([-4], IndexError, "^slide index -4 out of range for 3 slides$"),
            ("01", TypeError, "indexes"),
            ([0, "1"], TypeError, "indexes"),
            (5, TypeError, "indexes"),
            ([2**70], OverflowError, None),
        ],
    )
    def test_bad_indexes(self, indexes, error, message):
        doc = three_slides()
        for call in (doc.extract, doc.slide_texts):
            with pytest.raises(error, match=message):
                call(indexes=indexes)

    @pytest.mark.parametrize("depth, lost", [(200, False), (300, True)])
    def test_shapes_nested_too_deep_are_reported(self, depth, lost):
        deep = "<p:grpSp>" * depth + text_shape(9, "deep") + "</p:grpSp>" * depth
        doc = document([text_shape(2, "top"), text_shape(2, "shallow") + deep])
        text, report = doc.extract()
        assert text == ("top\n\nshallow" if lost else "top\n\nshallow\ndeep")
        assert report.is_complete is not lost
        assert report.nested_too_deep == ([1] if lost else [])
        assert report.unknown_elements == 0
        line = "content nested deeper than 256 levels skipped"
        assert report.warnings == ([f"slide 2: {line}"] if lost else [])
        assert doc[1].warnings == ([line] if lost else [])

    def test_empty_deck(self):
        doc = document([])
        assert doc.text() == "" and doc.slides() == [] and doc.titles() == []
        assert repr(doc.extract()[1]) == "ExtractReport(complete=true, warnings=0)"


class TestDeckParts:
    def test_presentation_and_sizes(self):
        def sized(parts):
            parts["ppt/presentation.xml"] = presentation_xml(
                ["rId1"], '<p:sldSz cx="9144000" cy="5143500" type="screen16x9"/><p:notesSz cx="1" cy="2"/>')
        doc = document([""], sized)
        assert doc.slide_size == (9144000, 5143500)
        assert doc.slide_size_type == "screen16x9"
        presentation = doc.presentation()
        assert repr(presentation) == "Presentation(slides=1, masters=0)"
        assert (presentation.notes_size, presentation.first_slide_num, presentation.rtl) == ((1, 2), 1, False)
        assert repr(presentation.slides[0]) == 'SlideId(id=Some(256), rel_id="rId1")'
        assert document([""]).slide_size is None

    def test_properties_parts(self):
        def with_properties(parts):
            parts["docProps/core.xml"] = (
                '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties"'
                ' xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>T</dc:title><dc:creator>Ann</dc:creator>'
                "</cp:coreProperties>")
        doc = document([""], with_properties)
        core = doc.core_properties()
        assert (core.title, core.creator, core.subject) == ("T", "Ann", None)
        assert repr(core) == 'CoreProperties(title=Some("T"), creator=Some("Ann"), modified=None)'
        assert doc.app_properties() is None

    def test_package(self):
        doc = three_slides()
        package = doc.package()
        assert isinstance(package, velmora.Package)
        assert package.has("/ppt/slides/slide1.xml")
        assert repr(package) == "Package(parts=6)"

    def test_sections(self):
        def sectioned(parts):
            parts["ppt/presentation.xml"] = presentation_xml(
                ["rId1", "rId2", "rId3"],
                '<p:extLst><p:ext uri="x"><p14:sectionLst xmlns:p14="http://schemas.microsoft.com/office/powerpoint/'
                '2010/main"><p14:section name="Intro" id="{1}"><p14:sldIdLst><p14:sldId id="256"/><p14:sldId id="257"/>'
                "</p14:sldIdLst></p14:section></p14:sectionLst></p:ext></p:extLst>")
        sections = three_slides(sectioned).sections()
        assert [(s.name, s.slides) for s in sections] == [("Intro", [0, 1])]
        assert repr(sections[0]) == 'Section(name="Intro", slides=[0, 1])'
        assert three_slides().sections() == []

    def test_comment_authors(self):
        def authors(parts):
            parts["ppt/_rels/presentation.xml.rels"] = rels_xml(
                ("rId1", "slide", "slides/slide1.xml"), ("rId9", "commentAuthors", "commentAuthors.xml"))
            parts["ppt/commentAuthors.xml"] = (
                '<p:cmAuthorLst xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">'
                '<p:cmAuthor id="1" name="Ann" initials="A"/></p:cmAuthorLst>')
        (author,) = document([""], authors).comment_authors()
        assert (author.id, author.name, author.initials, repr(author)) == ("1", "Ann", "A", 'CommentAuthor("Ann")')


def legacy_deck():
    candidates = sorted(CORPUS.glob("poi/*.ppt")) if CORPUS.is_dir() else []
    for path in candidates:
        try:
            doc = velmora.Document(path)
        except velmora.PptxError:
            continue
        if doc.slide_count and doc.text():
            return doc
    pytest.skip(f"no legacy deck opens in the corpus: {CORPUS}" if CORPUS.is_dir() else CORPUS_ABSENT)


class TestLegacy:
    def test_same_api(self):
        doc = legacy_deck()
        assert doc.format == "ppt"
        assert doc.presentation_part == "PowerPoint Document"
        assert doc.defects.located == "legacy_stream"
        assert doc[0].part == "PowerPoint Document/slide1"
        assert doc.text() == "\n\n".join(t for t in doc.slide_texts() if t)
        with pytest.raises(velmora.PptxError, match="^a legacy binary presentation has no package parts$"):
            doc.package()


class TestThreads:
    def test_many_threads_one_document(self):
        doc = document([text_shape(2, f"Slide {i}") + text_shape(3, "x" * 1000) for i in range(60)], threads=2)
        expected_text = doc.text()
        expected_parts = [slide.part for slide in doc]
        results = []

        def work(_):
            for _ in range(5):
                results.append((doc.text(), [slide.part for slide in doc]))

        assert in_threads(work) == []
        assert results == [(expected_text, expected_parts)] * 20

    def test_one_iterator_shared_by_threads(self):
        doc = document([text_shape(2, str(i)) for i in range(200)])
        slides = iter(doc)
        seen = [[] for _ in range(4)]
        assert in_threads(lambda i: seen[i].extend(slide.index for slide in slides)) == []
        assert sorted(sum(seen, [])) == list(range(200))

    def test_lock_is_released_for_text(self):
        doc = document([text_shape(2, "w " * 200_000)] * 8, threads=1)
        assert lock_released_during(doc.text)


OUTLINE = pathlib.Path(__file__).resolve().parents[1] / "build" / "native" / "tests" / "native" / "deck_text_outline"


def native_deck_text(path):
    """The error text, or the slide texts, the native tests' outline tool prints for a deck."""
    run = subprocess.run([OUTLINE, path], capture_output=True, check=True)
    texts = []
    for line in run.stdout.decode().splitlines():
        record, *fields = line.split("\t")
        fields = [re.sub(r"\\(x[0-9a-f]{2}|.)", unescape, field) for field in fields]
        if record == "error":
            return fields[0]
        if record == "slide":
            texts.append(fields[2])
    return texts


def unescape(match):
    escaped = match[1]
    return {"\\": "\\", "t": "\t", "n": "\n", "r": "\r", "v": "\v"}.get(escaped) or chr(int(escaped[1:], 16))


@pytest.mark.skipif(not CORPUS.is_dir(), reason=CORPUS_ABSENT)
@pytest.mark.skipif(not OUTLINE.is_file(), reason=f"native tests not built: {OUTLINE}")
def test_corpus_text_equals_the_native_deck_text():
    compared = 0
    for path in sorted(p for p in CORPUS.rglob("*") if p.suffix.lower() in {".pptx", ".pptm", ".ppsx", ".potx", ".ppt"}):
        native = native_deck_text(path)
        try:
            doc = velmora.Document(path)
        except velmora.PptxError as error:
            assert str(error) == native, path
            continue
        text = doc.text(furniture=True, hidden_shapes=True)
        assert text == "\n\n".join(t for t in native if t), path
        assert doc.slide_texts(furniture=True, hidden_shapes=True) == native, path
        compared += 1
    assert compared > 100
