"""Decks built from Markdown with velmora.write.from_markdown, read back with
velmora's reader (titles, notes, Markdown) and python-pptx (layouts,
subtitles, bullets and their levels)."""

import inspect
import io
import re
import zipfile
from collections import namedtuple

import pptx
import pytest
from pptx.enum.shapes import PP_PLACEHOLDER
from pptx.enum.text import PP_ALIGN
from pptx.oxml.ns import qn

import velmora
from velmora import write

TITLE, CONTENT, TITLE_ONLY, BLANK = "Title Slide", "Title and Content", "Title Only", "Blank"
TITLES = {PP_PLACEHOLDER.TITLE, PP_PLACEHOLDER.CENTER_TITLE}

Slide = namedtuple("Slide", "title layout subtitle body notes")


def B(text, level=0):
    """A bulleted body paragraph."""
    return (text, level, True)


def P(text):
    """A plain body paragraph."""
    return (text, 0, False)


def body(slide):
    """Every paragraph outside the title and subtitle as (text, level, bulleted)."""
    paragraphs = []
    for shape in slide.shapes:
        if not shape.has_text_frame:
            continue
        if shape.is_placeholder and shape.placeholder_format.type in TITLES | {PP_PLACEHOLDER.SUBTITLE}:
            continue
        for paragraph in shape.text_frame.paragraphs:
            properties = paragraph._p.pPr
            bulleted = properties is None or properties.find(qn("a:buNone")) is None
            paragraphs.append((paragraph.text, paragraph.level, bulleted))
    return paragraphs


def subtitle(slide):
    for shape in slide.shapes:
        if shape.is_placeholder and shape.placeholder_format.type == PP_PLACEHOLDER.SUBTITLE:
            return shape.text_frame.text
    return None


def read(markdown, **options):
    """The slides of the deck built from `markdown`: titles and notes as velmora
    reads them, layout names, subtitles and body paragraphs as python-pptx does."""
    data = write.from_markdown(markdown, **options).to_bytes()
    ours = velmora.Document(data=data)
    theirs = pptx.Presentation(io.BytesIO(data))
    return [Slide(mine.title, other.slide_layout.name, subtitle(other), body(other), mine.notes())
            for mine, other in zip(ours, theirs.slides, strict=True)]


def outline(markdown):
    return [slide[:4] for slide in read(markdown)]


def theme_xml(deck):
    with zipfile.ZipFile(io.BytesIO(deck.to_bytes())) as archive:
        return archive.read("ppt/theme/theme1.xml").decode()


def test_signature_and_result():
    signature = inspect.signature(write.from_markdown)
    assert list(signature.parameters) == ["markdown", "size", "theme", "font"]
    assert signature.parameters["markdown"].kind is inspect.Parameter.POSITIONAL_OR_KEYWORD
    assert [p.kind for p in list(signature.parameters.values())[1:]] == [inspect.Parameter.KEYWORD_ONLY] * 3
    assert signature.parameters["size"].default is Ellipsis
    assert write.from_markdown.__doc__ == "Builds a presentation from Markdown text."
    deck = write.from_markdown("# One\n## Two\n---")
    assert isinstance(deck, write.Presentation)
    assert (deck.slide_count, len(deck), repr(deck)) == (3, 3, "write.Presentation(slides=3)")


def test_default_metadata():
    properties = velmora.Document(data=write.from_markdown("# T").to_bytes()).core_properties()
    assert (properties.creator, properties.created, properties.modified) == (
        "velmora", "2000-01-01T00:00:00Z", "2000-01-01T00:00:00Z")


@pytest.mark.parametrize("markdown", ["", "\n\n", "   \n\t\n", "\r\n\r\n"])
def test_nothing_to_import_gives_an_empty_deck(markdown):
    deck = write.from_markdown(markdown)
    assert deck.slide_count == 0
    assert velmora.Document(data=deck.to_bytes()).slide_count == 0


@pytest.mark.parametrize(
    "markdown, slides",
    [
        # Text before the first heading goes to an untitled first slide.
        ("Intro\n## First\n- a", [(None, BLANK, None, [P("Intro")]), ("First", CONTENT, None, [B("a")])]),
        # One hash: a title slide whose first plain line is the subtitle; the next one is body text.
        ("# Deck\nBy me\nMore text", [("Deck", TITLE, "By me", [P("More text")])]),
        ("# Deck\n\nBy me", [("Deck", TITLE, "By me", [])]),
        ("# Deck", [("Deck", TITLE, None, [])]),
        # A bullet or a code line first: no subtitle any more.
        ("# Deck\n- point\nplain", [("Deck", TITLE, None, [B("point"), P("plain")])]),
        ("# Deck\n```\nx\n```\nplain", [("Deck", TITLE, None, [P("x"), P("plain")])]),
        # Two or three hashes: the layout engine chooses the layout; a second line is no subtitle.
        ("## Plain\nline", [("Plain", CONTENT, None, [P("line")])]),
        ("### Third", [("Third", TITLE_ONLY, None, [])]),
        ("## Head\n- one\n  - two", [("Head", CONTENT, None, [B("one"), B("two", 1)])]),
        ("##   **Bold** `title`  ", [("Bold title", TITLE_ONLY, None, [])]),
        # Not headings: four hashes, no space, a lone hash.
        ("## H\n#### four\n#nospace\n#", [("H", CONTENT, None, [P("#### four"), P("#nospace"), P("#")])]),
        # Three dashes or asterisks alone start a blank untitled slide; four dashes are text.
        ("## A\n---\n## B", [("A", TITLE_ONLY, None, []), (None, BLANK, None, []), ("B", TITLE_ONLY, None, [])]),
        ("## A\n  ***  \nafter", [("A", TITLE_ONLY, None, []), (None, BLANK, None, [P("after")])]),
        ("---\ntext", [(None, BLANK, None, [P("text")])]),
        ("## A\n----", [("A", CONTENT, None, [P("----")])]),
        # Speaker notes leave the subtitle slot free.
        ("# T\nNotes: n\n\nplain", [("T", TITLE, "plain", [])]),
    ],
)
def test_slides(markdown, slides):
    assert outline(markdown) == slides


@pytest.mark.parametrize(
    "line, paragraph",
    [
        ("- dash", B("dash")),
        ("* star", B("star")),
        ("+ plus", B("plus")),
        ("- **bold** item", B("bold item")),
        # Numbered items are bullets without their numbers.
        ("1. period", B("period")),
        ("2) parenthesis", B("parenthesis")),
        ("10. two digits", B("two digits")),
        ("  3. nested", B("nested", 1)),
        # Not list items.
        ("-dash", P("-dash")),
        ("-", P("-")),
        ("1.5 apples", P("1.5 apples")),
        ("1.no space", P("1.no space")),
        ("a. letter", P("a. letter")),
        ("**bold** start", P("bold start")),
        ("> quoted _words_", P("> quoted words")),
        # Tables, images, links and HTML are body text with the emphasis markers stripped.
        ("| a | *b* |", P("| a | b |")),
        ("|---|:---:|", P("|---|:---:|")),
        ("![alt_text](img_1.png)", P("![alt_text](img_1.png)")),
        ("![_logo_](logo.png)", P("![logo](logo.png)")),
        ("[**docs**](https://example.com/a_b)", P("[docs](https://example.com/a_b)")),
        ("<b>html</b>", P("<b>html</b>")),
    ],
)
def test_body_lines(line, paragraph):
    assert outline("## S\n" + line) == [("S", CONTENT, None, [paragraph])]


@pytest.mark.parametrize(
    "indent, level",
    [("", 0), (" ", 0), ("  ", 1), ("   ", 1), ("    ", 2), ("\t", 0), ("\t\t", 1), (" " * 14, 7),
     (" " * 16, 8), (" " * 17, 8), (" " * 40, 8),
     # A no-break space is white space too: level 1 whether it counts as one character or two bytes.
     (" \u00a0", 1)],
)
def test_bullet_level_is_half_the_indent(indent, level):
    assert read(f"## L\n{indent}- item")[0].body == [B("item", level)]


@pytest.mark.parametrize(
    "text, stripped",
    [
        ("**bold** and `code`", "bold and code"),
        ("*a* _b_ `c`", "a b c"),
        ("snake_case_name", "snake_case_name"),
        ("_italic_", "italic"),
        ("trailing_", "trailing"),
        ("__init__", "init"),
        ("a__b", "a_b"),
        ("_a_b_", "a_b"),
        ("x_ y", "x y"),
        ("2_3", "2_3"),
        ("café_crème", "café_crème"),
        ("Ω_日本", "Ω_日本"),
        ("`a_b`", "a_b"),
        ("  **padded**", "padded"),
    ],
)
def test_emphasis_stripping(text, stripped):
    slide = read(f"## {text}\n- {text}")[0]
    assert (slide.title, slide.body) == (stripped, [B(stripped)])


@pytest.mark.parametrize(
    "markdown, slides",
    [
        # A Notes: line and the next line are notes until an empty line; then body text again.
        ("## S\nNotes: first\nsecond\n\nafter", [([P("after")], "first\nsecond")]),
        ("## S\nNotes:\n   indented note\n\nbody", [([P("body")], "indented note")]),
        ("## S\nNotes: a\n\nNotes: b", [([], "a\nb")]),
        # Notes are kept as written, markers included.
        ("## S\nNotes: **kept** `as` _is_", [([], "**kept** `as` _is_")]),
        ("## S\n- bullet\nNotes: n", [([B("bullet")], "n")]),
        ("## S\nnotes: lower case", [([P("notes: lower case")], None)]),
        # A heading ends notes mode.
        ("## A\nNotes: n\n## B\nbody", [([], "n"), ([P("body")], None)]),
        ("## A\nNotes: n\n### B\n- x", [([], "n"), ([B("x")], None)]),
        # Notes before any slide open an untitled one.
        ("Notes: early\n\nbody", [([P("body")], "early")]),
    ],
)
def test_notes(markdown, slides):
    assert [(slide.body, slide.notes) for slide in read(markdown)] == slides


@pytest.mark.parametrize(
    "markdown, paragraphs",
    [
        # Lines between fences are kept exactly (trailing white space aside), markers and all.
        ("## C\n```python\n  x = *1*   \n# not a heading\n\n- no bullet\n---\nNotes: not notes\n```\nafter _it_",
         [P("  x = *1*"), P("# not a heading"), P(""), P("- no bullet"), P("---"), P("Notes: not notes"),
          P("after it")]),
        ("## C\n  ```\n    indented\n  ```", [P("    indented")]),
        ("## C\n\u00a0```\n# kept\n\u00a0```", [P("# kept")]),  # a no-break space is white space
        ("## C\n```\n# unclosed\n## still code", [P("# unclosed"), P("## still code")]),
    ],
)
def test_fenced_code(markdown, paragraphs):
    assert outline(markdown) == [("C", CONTENT, None, paragraphs)]


def test_paragraphs_are_one_plain_run():
    markdown = "## **Bold** _title_\n- **bold** item\n*italic* text\n```\n**code**\n```"
    slide = pptx.Presentation(io.BytesIO(write.from_markdown(markdown).to_bytes())).slides[0]
    paragraphs = [p for shape in slide.shapes for p in shape.text_frame.paragraphs]
    runs = [[run.text for run in p.runs] for p in paragraphs]
    assert runs == [["Bold title"], ["bold item"], ["italic text"], ["**code**"]]
    formats = {(run.font.bold, run.font.italic, run.font.size) for p in paragraphs for run in p.runs}
    assert formats == {(None, None, None)}
    assert {p.alignment for p in paragraphs[1:]} <= {None, PP_ALIGN.LEFT}


def test_fenced_code_before_any_heading():
    assert outline("```\ncode\n```") == [(None, BLANK, None, [P("code")])]


def test_crlf_reads_like_lf():
    markdown = "# Deck\nSub\n## A\n- one\n  - two\nNotes: n\nm\n\nbody\n```\n  code  \n```\n---\n"
    crlf = markdown.replace("\n", "\r\n")
    assert write.from_markdown(crlf).to_bytes() == write.from_markdown(markdown).to_bytes()
    assert read(crlf) == [
        Slide("Deck", TITLE, "Sub", [], None),
        Slide("A", CONTENT, None, [B("one"), B("two", 1), P("body"), P("  code")], "n\nm"),
        Slide(None, BLANK, None, [], None),
    ]


@pytest.mark.parametrize(
    "size, emu",
    [
        (..., (12192000, 6858000)),
        ("widescreen", (12192000, 6858000)),
        ("16:9", (12192000, 6858000)),
        ("standard", (9144000, 6858000)),
        ("4:3", (9144000, 6858000)),
        ((10, 5), (9144000, 4572000)),
        ([4.5, 3.0], (4114800, 2743200)),
        ((13.333, 7.5), (12191695, 6858000)),
    ],
)
def test_size(size, emu):
    options = {} if size is ... else {"size": size}
    deck = write.from_markdown("# T", **options)
    assert velmora.Document(data=deck.to_bytes()).slide_size == emu


OUTSIDE = "slide size {} is outside the 1 to 56 inches (914400 to 51206400 EMU) a slide side may have"


@pytest.mark.parametrize(
    "size, message",
    [
        ("letter", 'unknown size "letter"; use widescreen, standard or (width, height) in inches'),
        ((0.5, 7.5), OUTSIDE.format("(0.5, 7.5)")),
        ((float("nan"), 7.5), OUTSIDE.format("(nan, 7.5)")),
        ([100, 7.5], OUTSIDE.format("[100, 7.5]")),
    ],
)
def test_bad_size(size, message):
    with pytest.raises(ValueError) as error:
        write.from_markdown("# T", size=size)
    assert str(error.value) == message


@pytest.mark.parametrize(
    "args, options",
    [((), {}), ((None,), {}), ((3,), {}), (("# T", "standard"), {}), (("# T",), {"theme": "office"}),
     (("# T",), {"font": 3}), (("# T",), {"colour": "red"})],
)
def test_ill_typed_arguments(args, options):
    with pytest.raises(TypeError):
        write.from_markdown(*args, **options)


@pytest.mark.parametrize(
    "make_theme, name",
    [
        (lambda: None, "office"),
        (lambda: write.Theme.preset("dark"), "dark"),
        (lambda: write.Theme.preset("nord"), "nord"),
        (lambda: write.Theme("brand", colors={"accent1": "#112233", "hyperlink": "445566"}), "brand"),
    ],
)
def test_theme(make_theme, name):
    theme = make_theme()
    xml = theme_xml(write.from_markdown("# T", theme=theme))
    assert re.search(r'<a:theme [^>]*name="([^"]*)"', xml)[1] == name
    colors = (theme or write.Theme.preset("office")).colors
    for slot, tag in (("accent1", "accent1"), ("accent6", "accent6"), ("hyperlink", "hlink")):
        assert f'<a:{tag}><a:srgbClr val="{colors[slot][1:]}"/></a:{tag}>' in xml


def test_theme_is_copied():
    theme = write.Theme.preset("dark")
    deck = write.from_markdown("# T\n- a", theme=theme)
    before = deck.to_bytes()
    theme.layout_background("title", write.Background.solid("#123456"))
    assert write.from_markdown("# T\n- a", theme=theme).to_bytes() != before
    assert deck.to_bytes() == before


@pytest.mark.parametrize(
    "theme_fonts, font, major, minor",
    [
        (None, None, "Calibri", "Calibri"),
        (None, "Georgia", "Georgia", "Georgia"),
        ({"major_font": "Arial", "minor_font": "Verdana"}, None, "Arial", "Verdana"),
        ({"major_font": "Arial", "minor_font": "Verdana"}, "Georgia", "Georgia", "Georgia"),
        ({"font": "Arial"}, "Courier New", "Courier New", "Courier New"),
    ],
)
def test_font_applies_to_both_typefaces(theme_fonts, font, major, minor):
    theme = write.Theme("t", **theme_fonts) if theme_fonts else None
    own = theme and (theme.major_font, theme.minor_font)
    xml = theme_xml(write.from_markdown("# T", theme=theme, font=font))
    assert re.search(r'<a:majorFont><a:latin typeface="([^"]*)"/>', xml)[1] == major
    assert re.search(r'<a:minorFont><a:latin typeface="([^"]*)"/>', xml)[1] == minor
    if theme:  # the font goes to the deck's copy, not to the caller's theme
        assert (theme.major_font, theme.minor_font) == own


def test_round_trip_keeps_headings_bullets_and_table_lines():
    markdown = (
        "# Quarterly review\nNumbers and plans\n\n"
        "## Agenda\n- Results\n  - Revenue\n    - By region\n- Plans\n1. Hire\nNotes: Say hello\n\n"
        "## Figures\n| Region | Sales |\n|--------|-------|\n| North | 10 |\n"
    )
    deck = velmora.Document(data=write.from_markdown(markdown).to_bytes())
    assert deck.markdown(notes=True).rstrip("\n") == (
        "## Quarterly review\n\nNumbers and plans\n\n---\n\n"
        "## Agenda\n\n- Results\n  - Revenue\n    - By region\n- Plans\n- Hire\n\n> **Notes:**\n> Say hello\n\n---\n\n"
        "## Figures\n\n| Region | Sales |\n\n|--------|-------|\n\n| North | 10 |"
    )


@pytest.mark.parametrize(
    "line, paragraph",
    [
        (">" * 100_000 + " quoted", P(">" * 100_000 + " quoted")),
        ("#" * 100_000 + " hashes", P("#" * 100_000 + " hashes")),
        ("[" * 100_000 + "x", P("[" * 100_000 + "x")),
        ("*" * 100_000 + " stars", P("stars")),
        ("_" * 100_000 + "x", P("x")),
        (" " * 200_000 + "- deep", B("deep", 8)),
    ],
    ids=["blockquotes", "hashes", "brackets", "stars", "underscores", "indent"],
)
def test_deep_lines(line, paragraph):
    assert [p for slide in read(line) for p in slide.body] == [paragraph]


def test_many_nested_list_lines_keep_order_and_levels():
    markdown = "## Deep\n" + "\n".join(f"{'  ' * (i % 12)}- item {i}" for i in range(100_000))
    deck = velmora.Document(data=write.from_markdown(markdown).to_bytes())
    items = [(paragraph.text, paragraph.level) for slide in deck for shape in slide.shapes() if not shape.is_title
             for paragraph in shape.paragraphs or []]
    assert items == [(f"item {i}", min(i % 12, 8)) for i in range(100_000)]
    assert deck.slide_count > 1 and set(deck.titles()) == {"Deep"}


def test_hundred_thousand_lines():
    section = ["## Section {0}", "- point {0}", "  - detail_{0}", "**bold** text", "Notes: note {0}",
               "second line", "", "```", "  code {0}", "```"]
    markdown = "\n".join(line.format(i) for i in range(10_000) for line in section)
    assert markdown.count("\n") == 99_999
    deck = velmora.Document(data=write.from_markdown(markdown).to_bytes())
    assert deck.titles() == [f"Section {i}" for i in range(10_000)]
    assert [deck[i].notes() for i in (0, 9_999)] == ["note 0\nsecond line", "note 9999\nsecond line"]
    assert deck[9_999].paragraphs() == ["Section 9999", "point 9999", "detail_9999", "bold text", "  code 9999"]
