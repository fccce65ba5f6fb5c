"""The Markdown of every corpus deck: it parses as CommonMark with tables
into exactly our slide headings, tables and breaks, with no text turned
into markup; and it holds every paragraph markitdown's .pptx converter
finds on the same slides."""

import re

import pytest

import velmora
from conftest import CORPUS, CORPUS_ABSENT

markdown_it = pytest.importorskip("markdown_it")
PACKAGES = {".pptx", ".pptm", ".ppsx", ".potx"}
WORD = re.compile(r"\w+")
NUMBER_CELL = re.compile(r"^-?\d+(\.\d+)?(E[-+]?\d+)?$|^None$")


def corpus_decks(suffixes):
    if not CORPUS.is_dir():
        pytest.skip(CORPUS_ABSENT)
    for path in sorted(p for p in CORPUS.rglob("*") if p.suffix.lower() in suffixes):
        try:
            yield path, velmora.Document(path)
        except velmora.PptxError:
            continue


def test_markdown_parses_into_our_structure():
    parser = markdown_it.MarkdownIt("commonmark").enable("table")
    for path, doc in corpus_decks(PACKAGES | {".ppt"}):
        markdown = doc.markdown()
        rendered = doc.slide_count - len(doc.extract()[1].failed_slides)
        tokens = parser.parse(markdown)
        kinds = [t.type for t in tokens]
        headings = [t.tag for t in tokens if t.type == "heading_open"]
        assert headings == ["h2"] * rendered, path
        assert kinds.count("hr") == max(rendered - 1, 0), path
        assert kinds.count("table_open") == len(re.findall(r"^\|(---\|)+$", markdown, re.M)), path
        assert not {"code_block", "fence", "html_block"} & set(kinds), path


def test_escaped_text_stays_text():
    from decks import basic_deck, text_shape, zip_parts

    texts = ["# not a heading", "1. not a list", "- not an item", "> not a quote", "~~~ not a fence", "a_b *c*"]
    doc = velmora.Document(data=zip_parts(basic_deck(["".join(text_shape(i + 2, t) for i, t in enumerate(texts))])))
    tokens = markdown_it.MarkdownIt("commonmark").enable("table").parse(doc.markdown(headings=False))
    assert [t.type for t in tokens if t.type.endswith("_open")] == ["paragraph_open"] * len(texts)
    inline = [t for t in tokens if t.type == "inline"]
    assert ["".join(child.content for child in t.children) for t in inline] == texts


# -- markitdown ------------------------------------------------------------------------

def words(text):
    return " ".join(WORD.findall(text))


def our_words(markdown):
    """Our Markdown reduced to its words: no link or image targets, no
    emphasis markers, no escapes, cell paragraphs joined by spaces."""
    markdown = re.sub(r"\]\([^)]*\)", "]", markdown)
    markdown = markdown.replace("<br>", " ")
    markdown = re.sub(r"(?<!\\)\*", "", markdown)
    return words(re.sub(r"\\(.)", r"\1", markdown))


def their_pieces(slide):
    """What markitdown says on one slide, as pieces whose words must appear
    in ours, with the principled differences taken out:
    - image lines: markitdown names images by file, we by part;
    - chart headings without data and "[unsupported chart]": markitdown
      heads every chart, we only those with a title or series;
    - chart tables: markitdown writes "Category" in the corner and numbers
      as parsed floats ("26.0", "8.2" for a cached "8.1999999999999993",
      "None" for a missing value), so chart rows are compared cell by
      cell, numbers left out; its header of series names is also compared
      cell by cell, as we write scatter series one per row."""
    in_chart = chart_rows = False
    for line in slide.splitlines():
        line = line.strip()
        if line.startswith("### Chart"):
            in_chart, chart_rows = True, False
            title = line[len("### Chart"):].lstrip(":").strip()
            if title:
                yield title
            continue
        if line.startswith("|"):
            chart_rows = in_chart
        elif line and chart_rows:  # the chart's table has ended
            in_chart = chart_rows = False
        if not line or line.startswith("![") or line in ("### Notes:", "[unsupported chart]"):
            continue
        if in_chart:
            cells = [cell.strip() for cell in line.strip("|").split("|")]
            yield from (cell for cell in cells if cell != "Category" and not NUMBER_CELL.match(cell))
        else:
            yield line


def test_markdown_holds_what_markitdown_finds():
    markitdown = pytest.importorskip("markitdown")
    converter = markitdown.MarkItDown()
    compared = 0
    for path, doc in corpus_decks(PACKAGES):
        try:
            theirs = converter.convert(str(path)).text_content
        except Exception:  # markitdown (python-pptx) refuses many damaged decks
            continue
        pieces = re.split(r"<!-- Slide number: (\d+) -->", theirs)
        slides = {int(pieces[i]): pieces[i + 1] for i in range(1, len(pieces), 2)}
        assert len(slides) == len(doc), path
        missing = []
        for number, slide in slides.items():
            ours = our_words(doc[number - 1].markdown(notes=True, furniture=True, hidden_shapes=True))
            missing += [(number, piece) for piece in their_pieces(slide) if words(piece) not in ours]
        assert missing == [], path
        compared += 1
    assert compared > 100
