"""Decks built from Markdown with velmora.write.from_markdown, read back with
velmora's reader (titles, notes, text, Markdown) and python-pptx (layouts,
subtitles, bullets, numbers and their levels, runs, tables, pictures)."""

import inspect
import io
import pathlib
import re
import subprocess
import sys
import warnings
import zipfile
from collections import namedtuple

import pptx
import pytest
from pptx.enum.shapes import MSO_SHAPE_TYPE, PP_PLACEHOLDER
from pptx.enum.text import PP_ALIGN
from pptx.oxml.ns import qn
from test_write_api import png, run_typefaces

import velmora
from velmora import write

TITLE, CONTENT, TITLE_ONLY, BLANK = "Title Slide", "Title and Content", "Title Only", "Blank"
TITLES = {PP_PLACEHOLDER.TITLE, PP_PLACEHOLDER.CENTER_TITLE}

Slide = namedtuple("Slide", "title layout subtitle body notes")


def B(text, level=0):
    """A bulleted body paragraph."""
    return (text, level, "bullet")


def N(text, start=1, level=0):
    """A body paragraph numbered in a list counting from `start`."""
    return (text, level, f"{start}.")


def P(text, level=0):
    """A plain body paragraph."""
    return (text, level, None)


def marker(paragraph):
    """None for no bullet, "N." for numbers counting from N, else "bullet"."""
    properties = paragraph._p.pPr
    if properties is not None:
        if properties.find(qn("a:buNone")) is not None:
            return None
        numbered = properties.find(qn("a:buAutoNum"))
        if numbered is not None:
            return f"{numbered.get('startAt', '1')}."
    return "bullet"


def body(slide):
    """Every paragraph outside the title and subtitle as (text, level, marker)."""
    paragraphs = []
    for shape in slide.shapes:
        if not shape.has_text_frame:
            continue
        if shape.is_placeholder and shape.placeholder_format.type in TITLES | {PP_PLACEHOLDER.SUBTITLE}:
            continue
        for paragraph in shape.text_frame.paragraphs:
            paragraphs.append((paragraph.text, paragraph.level, marker(paragraph)))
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


def part(deck, name):
    with zipfile.ZipFile(io.BytesIO(deck.to_bytes())) as archive:
        return archive.read(name).decode()


def theme_xml(deck):
    return part(deck, "ppt/theme/theme1.xml")


def test_signature_and_result():
    signature = inspect.signature(write.from_markdown)
    assert list(signature.parameters) == ["markdown", "size", "theme", "font", "base", "allow_outside_base"]
    assert signature.parameters["markdown"].kind is inspect.Parameter.POSITIONAL_OR_KEYWORD
    assert [p.kind for p in list(signature.parameters.values())[1:]] == [inspect.Parameter.KEYWORD_ONLY] * 5
    assert signature.parameters["allow_outside_base"].default is False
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
        # One hash: a title slide whose first paragraph is the subtitle; the next one is body text.
        # Lines wrapped without a blank line are one paragraph.
        ("# Deck\nBy me\nand you", [("Deck", TITLE, "By me and you", [])]),
        ("# Deck\nBy me\n\nMore text", [("Deck", TITLE, "By me", [P("More text")])]),
        ("# Deck\n\nBy me", [("Deck", TITLE, "By me", [])]),
        ("# Deck", [("Deck", TITLE, None, [])]),
        # Setext headings: a line of equals signs makes one hash, of dashes two.
        ("Deck\n====\nBy me\n\nPart\n----\ntext",
         [("Deck", TITLE, "By me", []), ("Part", CONTENT, None, [P("text")])]),
        # A bullet or a code line first: no subtitle any more.
        ("# Deck\n- point\n\nplain", [("Deck", TITLE, None, [B("point"), P("plain")])]),
        ("# Deck\n```\nx\n```\nplain", [("Deck", TITLE, None, [P("x"), P("plain")])]),
        # Two or three hashes: the layout engine chooses the layout; a second line is no subtitle.
        ("## Plain\nline", [("Plain", CONTENT, None, [P("line")])]),
        ("### Third", [("Third", TITLE_ONLY, None, [])]),
        ("## Head\n- one\n  - two", [("Head", CONTENT, None, [B("one"), B("two", 1)])]),
        ("##   **Bold** `title`  ", [("Bold title", TITLE_ONLY, None, [])]),
        # Four to six hashes make a bold paragraph; seven, or none followed by a space, are text.
        ("## H\n#### four\n###### six\n#nospace\n####### seven",
         [("H", CONTENT, None, [P("four"), P("six"), P("#nospace ####### seven")])]),
        # A lone hash is an empty heading: an untitled title slide.
        ("## H\n#", [("H", TITLE_ONLY, None, []), (None, TITLE, None, [])]),
        # A thematic break alone starts a blank untitled slide; right before a heading it only separates slides.
        ("## A\n---\n## B", [("A", TITLE_ONLY, None, []), ("B", TITLE_ONLY, None, [])]),
        ("## A\n\n---\n\n---\n\n## B",
         [("A", TITLE_ONLY, None, []), (None, BLANK, None, []), ("B", TITLE_ONLY, None, [])]),
        ("## A\n  ***  \nafter", [("A", TITLE_ONLY, None, []), (None, BLANK, None, [P("after")])]),
        ("---\ntext", [(None, BLANK, None, [P("text")])]),
        ("## A\n----\n\n_ _ _", [("A", TITLE_ONLY, None, []), (None, BLANK, None, []), (None, BLANK, None, [])]),
        # Two dashes are text; dashes under a paragraph make it a heading.
        ("## A\n--", [("A", CONTENT, None, [P("--")])]),
        # Block-level HTML tags end a word: each block its own paragraph.
        ("## H\n<p>one</p><p>two</p>", [("H", CONTENT, None, [P("one"), P("two")])]),
        ("## H\n<ul><li>a</li><li>b</li></ul>", [("H", CONTENT, None, [P("a"), P("b")])]),
        ("## H\n<details><summary>Sum</summary>Body</details>", [("H", CONTENT, None, [P("Sum"), P("Body")])]),
        ("## H\n<table><tr><td>x</td><td>y</td></tr></table>", [("H", CONTENT, None, [P("x"), P("y")])]),
        ("## H\n<div>in <b>one</b> block</div>", [("H", CONTENT, None, [P("in one block")])]),
        ("## A\ntext\n---\nmore", [("A", TITLE_ONLY, None, []), ("text", CONTENT, None, [P("more")])]),
        # An empty list item adds nothing.
        ("## A\n-", [("A", TITLE_ONLY, None, [])]),
        # A no-break space is no indentation: no fence, so the next line is a heading.
        ("## C\n\u00a0```\n# kept", [("C", CONTENT, None, [P("\u00a0```")]), ("kept", TITLE, None, [])]),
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
        # Numbered items count from the list's first number, which a slide keeps from 1 to 32767.
        ("1. period", N("period")),
        ("2) parenthesis", N("parenthesis", 2)),
        ("10. two digits", N("two digits", 10)),
        ("  3. indented", N("indented", 3)),
        ("0. zero", N("zero", 1)),
        ("123456789. nine digits", N("nine digits", 32767)),
        # Not list items.
        ("-dash", P("-dash")),
        ("1.5 apples", P("1.5 apples")),
        ("1.no space", P("1.no space")),
        ("a. letter", P("a. letter")),
        ("1234567890. ten digits", P("1234567890. ten digits")),
        ("**bold** start", P("bold start")),
        # A block quote is text one level in.
        ("> quoted _words_", P("quoted words", 1)),
        # Pipe lines without a delimiter row are text; link, picture and HTML syntax goes, the text stays.
        ("| a | *b* |", P("| a | b |")),
        ("|---|:---:|", P("|---|:---:|")),
        ("[**docs**](https://example.com/a_b)", P("docs")),
        ("![_logo_](https://example.com/logo.png)", P("logo")),
        ("<b>html</b> and <i>more", P("html and more")),
        ("a<br>b", P("a\vb")),
        ("&copy; &#8212; &amp;", P("\u00a9 \u2014 &")),
        ("`a * b` and 2 * 3", P("a * b and 2 * 3")),
        # Spaces and tabs that end a line go, as CommonMark trims them; inside code they stay.
        ("plain\t", P("plain")),
        ("wrapped \t\nline", P("wrapped line")),
        ("`code\t` after\t", P("code\t after")),
    ],
)
def test_body_lines(line, paragraph):
    assert outline("## S\n" + line) == [("S", CONTENT, None, [paragraph])]


@pytest.mark.parametrize(
    "markdown, paragraphs",
    [
        ("- a\n  - b\n    - c\n- d", [B("a"), B("b", 1), B("c", 2), B("d")]),
        # An item nests when it starts at its parent's text, not by indentation alone.
        ("  - a", [B("a")]),
        ("- a\n - b", [B("a"), B("b")]),
        ("- a\n   - b", [B("a"), B("b", 1)]),
        ("- a\n\t- b", [B("a"), B("b", 1)]),
        ("1. a\n   - b", [N("a"), B("b", 1)]),
        ("1. a\n  - b", [N("a"), B("b")]),
        ("3. a\n4. b\n   1. c", [N("a", 3), N("b", 3), N("c", 1, 1)]),
        # Levels stop at 8.
        ("\n".join(f"{'  ' * depth}- {depth}" for depth in range(10)),
         [B(str(depth), min(depth, 8)) for depth in range(10)]),
        # Four columns of indentation make code; a no-break space is no indentation.
        ("    - code", [P("- code")]),
        ("\t- code", [P("- code")]),
        (" \u00a0- item", [P("\u00a0- item")]),
        # Block quotes add their depth; a loose item's later paragraphs sit below its bullet.
        ("> - a\n>   - b", [B("a", 1), B("b", 2)]),
        ("- a\n\n  > quoted", [B("a"), P("quoted", 2)]),
        ("- a\n\n  more\n- b", [B("a"), P("more", 1), B("b")]),
    ],
)
def test_bullet_level_is_the_nesting_depth(markdown, paragraphs):
    assert read("## L\n" + markdown)[0].body == paragraphs


@pytest.mark.parametrize(
    "text, plain",
    [
        # Markdown syntax: the markers go (the runs take the formatting).
        ("**bold** and `code`", "bold and code"),
        ("*a* _b_ `c`", "a b c"),
        ("_italic_", "italic"),
        ("__init__", "init"),
        ("_a_b_", "a_b"),
        ("a*b*c", "abc"),
        ("~~gone~~ ~one~", "gone one"),
        ("`a_b`", "a_b"),
        ("``a`b``", "a`b"),
        ("`SELECT * FROM t`", "SELECT * FROM t"),
        ("  **padded**", "padded"),
        # Literal: markers that open or close nothing stay, as do escaped ones.
        ("snake_case_name", "snake_case_name"),
        ("trailing_", "trailing_"),
        ("a__b", "a__b"),
        ("x_ y", "x_ y"),
        ("2_3", "2_3"),
        ("café_crème", "café_crème"),
        ("Ω_日本", "Ω_日本"),
        ("2 * 3 and a * b", "2 * 3 and a * b"),
        ("**open and *half", "**open and *half"),
        ("\\*escaped\\* \\`tick\\`", "*escaped* `tick`"),
        ("5 < 6 > 4", "5 < 6 > 4"),
    ],
)
def test_inline_markers(text, plain):
    slide = read(f"## {text}\n- {text}")[0]
    assert (slide.title, slide.body) == (plain, [B(plain)])


@pytest.mark.parametrize(
    "markdown, slides",
    [
        # A Notes: paragraph is notes, its wrapped lines kept apart; after an empty line, body text again.
        ("## S\nNotes: first\nsecond\n\nafter", [([P("after")], "first\nsecond")]),
        ("## S\nNotes:\n   indented note\n\nbody", [([P("body")], "indented note")]),
        ("## S\nNotes: a\n\nNotes: b", [([], "a\nb")]),
        # Notes are plain text: Markdown syntax goes, its text stays.
        ("## S\nNotes: **kept** `as` _is_", [([], "kept as is")]),
        ("## S\n- bullet\n\nNotes: n", [([B("bullet")], "n")]),
        # A line that starts with Notes: starts the notes wherever it stands, even run on from an item or a
        # paragraph; the lines after it are notes too.
        ("## S\n- bullet\nNotes: n", [([B("bullet")], "n")]),
        ("## S\n- a\n- bullet\nNotes: n\nm", [([B("a"), B("bullet")], "n\nm")]),
        ("## S\nIntro\nNotes: n", [([P("Intro")], "n")]),
        ("## S\nIntro Notes: not at a line start", [([P("Intro Notes: not at a line start")], None)]),
        ("## S\nnotes: lower case", [([P("notes: lower case")], None)]),
        # Lines right after notes belong to them, list items with their markers.
        ("## S\nNotes: say this\n- and this\n\n- a bullet", [([B("a bullet")], "say this\n- and this")]),
        # The block quote velmora's Markdown output writes notes as.
        ("## S\n\n> **Notes:**\n> first\n> second\n\nbody", [([P("body")], "first\nsecond")]),
        # In a list item, Notes: is body text.
        ("## S\n- item\n\n  Notes: kept in the item", [([B("item"), P("Notes: kept in the item", 1)], None)]),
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
        # Lines between fences are kept exactly, markers and all.
        ("## C\n```python\n  x = *1*   \n# not a heading\n\n- no bullet\n---\nNotes: not notes\n```\nafter _it_",
         [P("  x = *1*   "), P("# not a heading"), P(""), P("- no bullet"), P("---"), P("Notes: not notes"),
          P("after it")]),
        # A fence indented by up to three spaces takes as many off each line.
        ("## C\n  ```\n    indented\n  ```", [P("  indented")]),
        ("## C\n~~~\n```\n# kept\n~~~", [P("```"), P("# kept")]),
        ("## C\n```\n# unclosed\n## still code", [P("# unclosed"), P("## still code")]),
        # Indented code: four spaces or a tab.
        ("## C\n\n    indented\n      more\n\n\tx = 1", [P("indented"), P("  more"), P(""), P("x = 1")]),
    ],
)
def test_fenced_code(markdown, paragraphs):
    assert outline(markdown) == [("C", CONTENT, None, paragraphs)]


def test_inline_formatting_becomes_runs():
    markdown = ("## **Bold** _title_\n- **bold** item\n\n*italic* ~~gone~~ [link](https://example.com/) `a * b`\n\n"
                "> quoted **strong**\n\n```\n**code**\n```")
    slide = pptx.Presentation(io.BytesIO(write.from_markdown(markdown).to_bytes())).slides[0]
    paragraphs = [p for shape in slide.shapes for p in shape.text_frame.paragraphs]
    runs = [[(run.text, run.font.bold, run.font.italic, run.font._rPr.get("strike"), run.font.name,
              run.hyperlink.address) for run in p.runs] for p in paragraphs]
    assert runs == [
        [("Bold", True, None, None, None, None), (" ", None, None, None, None, None),
         ("title", None, True, None, None, None)],  # a title keeps its formatting
        [("bold", True, None, None, None, None), (" item", None, None, None, None, None)],
        [("italic", None, True, None, None, None), (" ", None, None, None, None, None),
         ("gone", None, None, "sngStrike", None, None), (" ", None, None, None, None, None),
         ("link", None, None, None, None, "https://example.com/"), (" ", None, None, None, None, None),
         ("a * b", None, None, None, "Consolas", None)],
        [("quoted ", None, True, None, None, None), ("strong", True, True, None, None, None)],
        [("**code**", None, None, None, "Consolas", None)],
    ]
    assert {run.font.size for p in paragraphs for run in p.runs} == {None}
    assert {p.alignment for p in paragraphs[1:]} <= {None, PP_ALIGN.LEFT}


@pytest.mark.parametrize(
    "theme, typeface",
    [(None, "Consolas"), (write.Theme(code_font="Fira Code"), "Fira Code"), (write.Theme.preset("nord"), "Consolas")],
)
def test_code_takes_the_theme_code_font(theme, typeface):
    xml = part(write.from_markdown("## `t`\n\n`x * y` and z\n\n    block", theme=theme, font="Georgia"),
               "ppt/slides/slide1.xml")
    assert run_typefaces(xml) == {"t": [typeface], "x * y": [typeface], " and z": [], "block": [typeface]}


def test_code_text_reads_back_exactly():
    markdown = "## S\n\n`SELECT * FROM t` and 2 * 3 ``a`b`` `` ` ``\n\n```\n  *x*  \n```"
    slide = velmora.Document(data=write.from_markdown(markdown).to_bytes())[0]
    assert slide.text() == "S\nSELECT * FROM t and 2 * 3 a`b `\n  *x*  "


def test_fenced_code_before_any_heading():
    assert outline("```\ncode\n```") == [(None, BLANK, None, [P("code")])]


def test_crlf_reads_like_lf():
    markdown = ("# Deck\nSub\n## A\n- one\n  - two\n\nNotes: n\nm\n\nbody  \nbroken\n```\n  code  \n```\n"
                "| h |\n|---|\n| c |\n---\n")
    crlf = markdown.replace("\n", "\r\n")
    assert write.from_markdown(crlf).to_bytes() == write.from_markdown(markdown).to_bytes()
    assert read(crlf) == [
        Slide("Deck", TITLE, "Sub", [], None),
        Slide("A", CONTENT, None, [B("one"), B("two", 1), P("body\vbroken"), P("  code  ")], "n\nm"),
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
     (("# T",), {"font": 3}), (("# T",), {"colour": "red"}), (("# T",), {"base": 3}), (("# T",), {"base": b"."})],
)
def test_ill_typed_arguments(args, options):
    with pytest.raises(TypeError) as error:
        write.from_markdown(*args, **options)
    if "base" in options:
        assert str(error.value).startswith("base must be str or os.PathLike")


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


def test_round_trip_keeps_headings_lists_notes_and_tables():
    markdown = (
        "# Quarterly review\nNumbers and plans\n\n"
        "## Agenda\n- Results\n  - Revenue\n    - By region\n- Plans\n\n1. Hire\n2. Train\n\nNotes: Say hello\n\n"
        "## Figures\n| Region | Sales |\n|--------|-------|\n| North | 10 |\n"
    )
    deck = velmora.Document(data=write.from_markdown(markdown).to_bytes())
    assert deck.markdown(notes=True).rstrip("\n") == (
        "## Quarterly review\n\nNumbers and plans\n\n---\n\n"
        "## Agenda\n\n- Results\n  - Revenue\n    - By region\n- Plans\n1. Hire\n1. Train\n\n"
        "> **Notes:**\n> Say hello\n\n---\n\n"
        "## Figures\n\n| Region | Sales |\n|---|---|\n| North | 10 |"
    )


def test_pipe_tables_are_tables_with_their_column_alignment():
    markdown = "## T\n| Name | Qty | Note | Free |\n|:---|---:|:---:|---|\n| a **b** | 2 | x \\| y |\n| short |\n"
    slide = pptx.Presentation(io.BytesIO(write.from_markdown(markdown).to_bytes())).slides[0]
    (table,) = [shape.table for shape in slide.shapes if shape.has_table]
    assert [[cell.text for cell in row.cells] for row in table.rows] == [
        ["Name", "Qty", "Note", "Free"], ["a b", "2", "x | y", ""], ["short", "", "", ""]]
    for row in table.rows:
        assert [cell.text_frame.paragraphs[0].alignment for cell in row.cells] == [
            None, PP_ALIGN.RIGHT, PP_ALIGN.CENTER, None]


def pictures(data):
    """The descriptions of a slide's pictures, as python-pptx reads them, and their bytes."""
    slide = pptx.Presentation(io.BytesIO(data)).slides[0]
    shapes = [shape for shape in slide.shapes if shape.shape_type == MSO_SHAPE_TYPE.PICTURE]
    return [(shape._element.nvPicPr.cNvPr.get("descr"), shape.image.blob) for shape in shapes]


@pytest.fixture
def picture_folder(tmp_path):
    """A folder holding "img dir/dot.png", a PNG of one pixel, and "fake.png", text."""
    (tmp_path / "img dir").mkdir()
    (tmp_path / "img dir" / "dot.png").write_bytes(png(1, 1))
    (tmp_path / "fake.png").write_text("not a picture")
    return tmp_path


@pytest.mark.parametrize("base", [str, pathlib.Path, None], ids=["str", "Path", "working folder"])
def test_local_pictures_are_embedded_from_base(picture_folder, monkeypatch, base):
    if base is None:
        monkeypatch.chdir(picture_folder)
    options = {} if base is None else {"base": base(picture_folder)}
    markdown = "## S\n\n![A *dot*](img%20dir/dot.png)\n\n![](<img dir/dot.png> \"title\")\n\nafter"
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        data = write.from_markdown(markdown, **options).to_bytes()
    assert pictures(data) == [("A dot", png(1, 1)), (None, png(1, 1))]
    assert velmora.Document(data=data)[0].text() == "S\nafter"


@pytest.mark.parametrize(
    "image, warning",
    [
        ("![gone](missing.png)", 'picture "missing.png" left out (no such file); its alt text is used instead'),
        ("![gone](img%20dir/none.png)",
         'picture "img dir/none.png" left out (no such file); its alt text is used instead'),
        ("![gone](fake.png)", 'picture "fake.png" left out (not a PNG, JPEG, GIF, BMP, TIFF, EMF or WMF '
                              "picture); its alt text is used instead"),
        ("![gone](img%20dir)", 'picture "img dir" left out (not a regular file); its alt text is used instead'),
        # Nothing is fetched from a network: the alt text links to the picture. A table cell holds text only.
        ("![gone](https://example.com/dot.png)",
         'picture "https://example.com/dot.png" is not on this machine and left out; its alt text links to it'),
        ("| ![gone](img%20dir/dot.png) |\n|---|", None),
    ],
)
def test_pictures_left_out_leave_their_alt_text(picture_folder, image, warning):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        data = write.from_markdown(f"## S\n\n{image}", base=picture_folder).to_bytes()
    assert [(item.category, str(item.message), item.filename) for item in caught] == (
        [(UserWarning, warning, __file__)] if warning else [])
    assert pictures(data) == []
    assert velmora.Document(data=data)[0].text() == "S\ngone"
    slide = velmora.Document(data=data)[0]
    links = [slide.hyperlink(run.hyperlink) for shape in slide.shapes() for paragraph in shape.paragraphs or []
             for run in paragraph.runs if run.hyperlink]
    assert links == (["https://example.com/dot.png"] if "https" in image else [])


@pytest.fixture
def confined_folder(tmp_path):
    """"deck/" is a Markdown file's folder, with "sub/", "inside.png" and "escape.png", a link out of it; beside it
    "outside.png", a picture the Markdown must not reach unless allowed."""
    (tmp_path / "deck" / "sub").mkdir(parents=True)
    (tmp_path / "deck" / "inside.png").write_bytes(png(1, 1))
    (tmp_path / "outside.png").write_bytes(png(2, 2))
    (tmp_path / "deck" / "escape.png").symlink_to(tmp_path / "outside.png")
    return tmp_path


@pytest.mark.parametrize(
    "path, kept",
    [
        ("inside.png", True),
        ("./sub/../inside.png", True),
        ("sub/../../deck/inside.png", True),
        ("{folder}/deck/inside.png", True),
        ("../outside.png", False),
        ("{folder}/outside.png", False),
        ("escape.png", False),
    ],
)
def test_pictures_are_confined_to_the_base_folder(confined_folder, path, kept):
    path = path.format(folder=confined_folder)
    markdown = f"## S\n\n![pic](<{path}>)"
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        data = write.from_markdown(markdown, base=confined_folder / "deck").to_bytes()
    if kept:
        assert [str(item.message) for item in caught] == [] and len(pictures(data)) == 1
    else:
        assert [str(item.message) for item in caught] == [
            f'picture "{path}" left out (outside the Markdown\'s folder); its alt text is used instead']
        assert pictures(data) == []
    # Allowed explicitly, every picture that exists is embedded.
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        data = write.from_markdown(markdown, base=confined_folder / "deck", allow_outside_base=True).to_bytes()
    assert len(pictures(data)) == 1


def test_the_command_line_confines_pictures_unless_told(confined_folder):
    source = confined_folder / "deck" / "talk.md"
    source.write_text("## S\n\n![pic](../outside.png)\n", encoding="utf-8")
    command = [sys.executable, "-m", "velmora", "build", str(source)]
    confined = subprocess.run(command, capture_output=True, text=True, timeout=60)
    assert confined.returncode == 0 and "outside the Markdown's folder" in confined.stderr
    assert pictures((confined_folder / "deck" / "talk.pptx").read_bytes()) == []
    allowed = subprocess.run(command + ["--allow-outside-base"], capture_output=True, text=True, timeout=60)
    assert allowed.returncode == 0 and allowed.stderr == ""
    assert pictures((confined_folder / "deck" / "talk.pptx").read_bytes()) == [("pic", png(2, 2))]


def test_a_warning_turned_error_is_raised(picture_folder):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(UserWarning, match='^picture "missing.png" left out'):
            write.from_markdown("![gone](missing.png)", base=picture_folder)


@pytest.mark.parametrize(
    "line, paragraph",
    [
        (">" * 100_000 + " quoted", P("quoted", 8)),
        ("#" * 100_000 + " hashes", P("#" * 100_000 + " hashes")),
        ("[" * 100_000 + "x", P("[" * 100_000 + "x")),
        ("*" * 100_000 + " stars", P("*" * 100_000 + " stars")),
        ("_" * 100_000 + "x", P("_" * 100_000 + "x")),
        ("*a " * 50_000 + "b", P("*a " * 50_000 + "b")),
        ("- " * 100_000 + "deep", B("deep", 8)),
        (" " * 200_000 + "- deep", P(" " * 199_996 + "- deep")),  # indented code
    ],
    ids=["blockquotes", "hashes", "brackets", "stars", "underscores", "openers", "lists", "indent"],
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
    section = ["## Section {0}", "**bold** text", "- point {0}", "  - detail_{0}", "", "Notes: note {0}",
               "second line", "```", "  code {0}", "```"]
    markdown = "\n".join(line.format(i) for i in range(10_000) for line in section)
    assert markdown.count("\n") == 99_999
    deck = velmora.Document(data=write.from_markdown(markdown).to_bytes())
    assert deck.titles() == [f"Section {i}" for i in range(10_000)]
    assert [deck[i].notes() for i in (0, 9_999)] == ["note 0\nsecond line", "note 9999\nsecond line"]
    assert deck[9_999].paragraphs() == ["Section 9999", "bold text", "point 9999", "detail_9999", "  code 9999"]
