"""Which layout a slide added to an opened deck goes on: the layout of the
key's type, else of its usual name, else the layout whose placeholders fit
the slide's content (never a title slide for content), else a refusal that
lists the deck's layouts. Layout parts are read in any encoding the reader
accepts (UTF-8, UTF-16 with or without a byte-order mark)."""

import io
import re
import zipfile

import pytest

from test_write_api import png
import velmora
from velmora import write

pptx = pytest.importorskip("pptx", reason="python-pptx is not installed (pip install velmora[test] installs it)")

LAYOUT_PART = re.compile(r"ppt/slideLayouts/slideLayout\d+\.xml")
# python-pptx's default template: every usual layout, each with its type.
USUAL = ["Title Slide", "Title and Content", "Section Header", "Two Content", "Comparison", "Title Only",
         "Blank", "Content with Caption", "Picture with Caption", "Title and Vertical Text",
         "Vertical Title and Text"]


def template():
    buffer = io.BytesIO()
    pptx.Presentation().save(buffer)
    return buffer.getvalue()


def with_layouts(data, change):
    """The package with `change(index, xml)` applied to each layout part, numbered from 1."""
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as source, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for info in source.infolist():
            content = source.read(info.filename)
            if LAYOUT_PART.fullmatch(info.filename):
                content = change(int(re.search(r"\d+", info.filename).group()), content)
            target.writestr(info.filename, content)
    return out.getvalue()


def untyped(index, xml):
    return re.sub(rb'(<p:sldLayout\b[^>]*?) type="[^"]*"', rb"\1", xml, count=1)


def renamed(index, xml):
    return re.sub(rb'<p:cSld name="[^"]*"', b'<p:cSld name="Layout %d"' % index, untyped(index, xml), count=1)


def utf16(codec, mark):
    def change(index, xml):
        text = xml.decode("utf-8").replace('encoding="UTF-8"', 'encoding="UTF-16"')
        return mark + text.encode(codec)
    return change


def kept_only(*numbers):
    """Layouts outside `numbers` lose their placeholders but the title, so that they fit no content."""
    def change(index, xml):
        if index in numbers:
            return xml
        return re.sub(rb"<p:sp>(?:(?!</p:sp>).)*?<p:ph (?![^>]*type=\"title\")(?:(?!</p:sp>).)*?</p:sp>", b"", xml,
                      flags=re.S)
    return change


def added_on(data, slide):
    """The name of the layout `slide` lands on once added to the deck, as python-pptx reads the saved deck."""
    deck = write.Presentation.open(data=data)
    deck.add(slide)
    saved = pptx.Presentation(io.BytesIO(deck.to_bytes()))
    return saved.slides[-1].slide_layout.name


def bullets(title="Results"):
    return write.Slide(title).bullet("Revenue grew").bullet("Costs fell")


def mixed(layout=None):
    return (write.Slide("Quarter", layout=layout).bullet("Revenue grew").bullet("Costs fell")
            .picture(png(40, 30)).table([["Key", "Value"], ["a", "1"], ["b", "2"]])
            .chart("column", ["Q1", "Q2"], [("Sales", [1, 2])]))


@pytest.mark.parametrize(
    "layouts, slide, expected",
    [
        # By type.
        (None, lambda: write.Slide("Break", layout="section"), "Section Header"),
        (None, lambda: write.Slide("Both", layout="two_content").bullet("x"), "Two Content"),
        (None, lambda: bullets(), "Title and Content"),
        (None, lambda: write.Slide("Hello", subtitle="world"), "Title Slide"),
        # Without types, by the usual names.
        (untyped, lambda: write.Slide("Break", layout="section"), "Section Header"),
        (untyped, lambda: write.Slide("Both", layout="comparison"), "Comparison"),
        (untyped, lambda: write.Slide("Agenda", layout="title_and_content").bullet("x"), "Title and Content"),
        (untyped, lambda: write.Slide("Only", layout="title_only"), "Title Only"),
        # Neither types nor usual names: the layout whose placeholders fit with fewest left empty.
        (renamed, lambda: write.Slide("Agenda", layout="title_and_content").bullet("x"), "Layout 2"),
        (renamed, lambda: write.Slide("Break", layout="section"), "Layout 6"),
        (renamed, lambda: write.Slide(layout="blank"), "Layout 7"),
        (renamed, lambda: mixed(), "Layout 2"),
        # Content never goes on a title slide, even when that is the only layout with a body.
        (lambda i, x: kept_only(1, 6)(i, renamed(i, x)), lambda: bullets(), None),
    ],
)
def test_one_rule_chooses_the_layout_for_every_key(layouts, slide, expected):
    data = template() if layouts is None else with_layouts(template(), layouts)
    if expected is not None:
        assert added_on(data, slide()) == expected
        return
    with pytest.raises(ValueError) as refused:
        added_on(data, slide())
    message = str(refused.value)
    assert 'no layout for "title_and_content"' in message
    assert '"Layout 1" (a title slide, title, subtitle)' in message
    assert '"Layout 6" (title)' in message
    named = write.Slide("Results", layout="Layout 6").bullet("Revenue grew")
    assert added_on(data, named) == "Layout 6", "a layout named is taken as it is"


def test_a_small_mixed_slide_on_a_template_without_layout_types_stays_one_or_two_slides():
    deck = write.Presentation.open(data=with_layouts(template(), renamed))
    deck.add(mixed("title_and_content"))
    assert deck.written_slide_counts()[-1] <= 2


@pytest.mark.parametrize(
    "codec, mark",
    [("utf-16-le", b"\xff\xfe"), ("utf-16-be", b"\xfe\xff"), ("utf-16-le", b""), ("utf-16-be", b"")],
    ids=["le-marked", "be-marked", "le-unmarked", "be-unmarked"],
)
def test_utf16_layout_parts_are_read_and_kept_as_stored(codec, mark):
    original = template()
    data = with_layouts(original, utf16(codec, mark))
    deck = write.Presentation.open(data=data)
    assert deck.layouts() == write.Presentation.open(data=original).layouts() == USUAL
    deck.add(bullets())
    deck.add(write.Slide("Break", layout="section"))
    deck.add(write.Slide("Hello", subtitle="world", layout="title"))
    saved = deck.to_bytes()
    with zipfile.ZipFile(io.BytesIO(data)) as before, zipfile.ZipFile(io.BytesIO(saved)) as after:
        for name in before.namelist():
            if LAYOUT_PART.fullmatch(name):
                assert after.read(name) == before.read(name), f"{name} changed"
    slides = pptx.Presentation(io.BytesIO(saved)).slides
    assert [slide.slide_layout.name for slide in slides] == ["Title and Content", "Section Header", "Title Slide"]
    assert [slide.shapes.title.text for slide in slides] == ["Results", "Break", "Hello"]


def with_light_text_colour(data):
    """The template with its colour map making tx1 light, while its body style shows dark text (bg1 is dk1)."""
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as source, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as target:
        for info in source.infolist():
            content = source.read(info.filename)
            if info.filename == "ppt/slideMasters/slideMaster1.xml":
                content = re.sub(rb'<p:clrMap [^>]*/>', b'<p:clrMap bg1="dk1" tx1="lt1" bg2="dk2" tx2="lt2" '
                                 b'accent1="accent1" accent2="accent2" accent3="accent3" accent4="accent4" '
                                 b'accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>', content)
                head, body_style, tail = content.partition(b"<p:bodyStyle>")
                body_style += tail.replace(b'<a:schemeClr val="tx1"/>', b'<a:schemeClr val="bg1"/>', 1)
                content = head + body_style
            target.writestr(info.filename, content)
    return out.getvalue()


@pytest.mark.parametrize("template_of, expected", [(with_light_text_colour, "dk1"), (lambda data: data, None)],
                         ids=["placeholders-darker-than-tx1", "placeholders-in-tx1"])
def test_tables_and_charts_on_a_layout_take_the_colour_its_placeholders_show(template_of, expected):
    deck = write.Presentation.open(data=template_of(template()))
    deck.add(write.Slide("Sales", layout="title_and_content").table([["Key", "Value"], ["a", "1"]])
             .chart("column", ["Q1", "Q2"], [("Sales", [1, 2])]))
    with zipfile.ZipFile(io.BytesIO(deck.to_bytes())) as package:
        chart = next(name for name in package.namelist() if name.startswith("ppt/charts/chart"))
        text_style = package.read(chart).decode().rpartition("<c:txPr>")[2]
        slide = package.read("ppt/slides/slide1.xml").decode()
    fill = f'<a:solidFill><a:schemeClr val="{expected or "tx1"}"/></a:solidFill>'
    assert fill in text_style
    cells = re.findall(r"<a:tc>.*?</a:tc>", slide)
    assert len(cells) == 4
    for cell in cells:
        run_properties = re.search(r"<a:rPr[^>]*?(?:/>|>.*?</a:rPr>)", cell).group()
        assert (fill in run_properties) == (expected is not None), run_properties


# --- Every corpus deck as a template --------------------------------------------------------------

KINDS = {
    "title": lambda: write.Slide("Welcome", subtitle="A subtitle", layout="title"),
    "section": lambda: write.Slide("Part two", layout="section"),
    "mixed": lambda: mixed("title_and_content"),
    "engine": lambda: bullets("Chosen by the engine"),
}


def template_decks():
    from conftest import CORPUS, CORPUS_ABSENT
    if not CORPUS.is_dir():
        return [pytest.param(None, marks=pytest.mark.skip(reason=CORPUS_ABSENT))]
    return [pytest.param(path, id=path.relative_to(CORPUS).as_posix())
            for path in sorted(CORPUS.rglob("*")) if path.suffix.lower() in {".pptx", ".potx", ".pptm", ".ppsx"}]


@pytest.mark.parametrize("path", template_decks())
def test_every_kind_of_slide_lands_on_a_fitting_layout_or_is_refused_with_the_layouts(path):
    try:
        deck = write.Presentation.open(path)
    except (velmora.PptxError, ValueError):
        pytest.skip("not a deck the editor opens")
    before = len(deck)
    titles = []
    for kind, slide in KINDS.items():
        try:
            deck.add(slide())
            titles.append(kind)
        except ValueError as refused:
            assert "its layouts are" in str(refused) or "has no slide layouts" in str(refused), refused
    counts = deck.written_slide_counts()
    saved = deck.to_bytes()
    slides = pptx.Presentation(io.BytesIO(saved)).slides
    assert len(slides) == sum(counts) >= before + len(titles)
    for slide in list(slides)[sum(counts[:before]):]:
        assert slide.slide_layout.name in deck.layouts()
