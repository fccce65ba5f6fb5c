"""Whole Markdown documents (tests/markdown_documents: a project README and a
talk outline) turned into decks by velmora.write.from_markdown. The promise
checked: no word of the source outside its Markdown syntax is lost. Which
words those are comes from markdown-it-py, an independent CommonMark parser
with GitHub tables and strikethrough; velmora's reader then finds them in the
slides, the speaker notes or the picture descriptions. LibreOffice, when
installed, renders the decks to PDF to show that the slides' words are on the
page, not cut off it."""

import io
import pathlib
import re
import shutil
import subprocess
import unicodedata
import warnings
import zipfile
from collections import Counter
from dataclasses import dataclass, field

import pytest

import velmora
from velmora import write

DOCUMENTS = pathlib.Path(__file__).parent / "markdown_documents"
NAMES = ["project_readme.md", "talk_outline.md"]
NOTES_MARK = "Notes:"
REMOTE = re.compile(r"^[a-z][a-z0-9+.-]*:", re.IGNORECASE)


def words(text):
    """Runs of letters, digits and underscores, and every other visible
    character on its own: a `*` or a backtick dropped from the deck is a lost
    word, while spacing around tags, breaks and formatting is not."""
    return Counter(re.findall(r"\w+|[^\w\s]", text))


def html_text(html):
    """What a browser would show of an HTML fragment: tags and comments go,
    and each tag parts the words around it."""
    return re.sub(r"<[^>]*>", " ", re.sub(r"<!--.*?-->", " ", html, flags=re.DOTALL))


@dataclass
class Words:
    """Words by where they are in a deck: slide text (tables included),
    speaker notes, picture descriptions; plus paragraph texts (of a source:
    its code lines, each of which must be a paragraph of the deck), the
    absolute URLs of hyperlinks and the bytes of pictures."""

    slides: Counter = field(default_factory=Counter)
    notes: Counter = field(default_factory=Counter)
    pictures: Counter = field(default_factory=Counter)
    paragraphs: Counter = field(default_factory=Counter)
    # By paragraph text, spaces collapsed: in a deck, the number a numbered
    # paragraph starts at; in a source, the first paragraph of an item of an
    # ordered list, with the list's start and the item's index.
    numbered: dict = field(default_factory=dict)
    links: set = field(default_factory=set)
    picture_files: list = field(default_factory=list)


def plain(children):
    """The text of inline tokens, as the alt text of an image is written."""
    return "".join(child.content if child.type in ("text", "code_inline") else plain(child.children or [])
                   for child in children)


def inline_words(children, folder, expected):
    """Adds the words of one paragraph, heading or cell to `expected` and
    returns its text."""
    pieces, links = [], set()
    for child in children:
        if child.type in ("text", "code_inline"):
            pieces.append(child.content)
        elif child.type in ("softbreak", "hardbreak", "html_inline"):
            pieces.append("\n")  # an inline tag is dropped, but still parts the words on either side
        elif child.type == "link_open" and child.attrs["href"].startswith(("http://", "https://")):
            links.add(child.attrs["href"])
        elif child.type == "image":
            source, alt = child.attrs["src"], plain(child.children)
            if not REMOTE.match(source) and (folder / source).is_file():
                expected.pictures.update(words(alt))
                expected.picture_files.append((folder / source).read_bytes())
                pieces.append("\n")
            else:
                pieces.append(alt)
    text = "".join(pieces)
    if text.startswith(NOTES_MARK):
        expected.notes.update(words(text.removeprefix(NOTES_MARK)))
    else:
        expected.slides.update(words(text))
        expected.links |= links
    return text


def expected_words(markdown, folder):
    """The words markdown-it-py reads in `markdown`: inline text and code,
    code blocks, the text of HTML, and the alt text of images, which belongs
    to the picture when the image is a file in `folder` and to the slide
    otherwise. A paragraph opening with `Notes:` is speaker notes."""
    from markdown_it import MarkdownIt

    expected = Words()
    lists, item = [], None  # per open list, its start and item count (None: bullets); the item read next
    for token in MarkdownIt("commonmark").enable(["table", "strikethrough"]).parse(markdown):
        if token.type == "ordered_list_open":
            lists.append({"start": int(token.attrs.get("start", 1)), "items": 0})
        elif token.type == "bullet_list_open":
            lists.append(None)
        elif token.type in ("ordered_list_close", "bullet_list_close"):
            lists.pop()
        elif token.type == "list_item_open" and lists[-1]:
            item = (lists[-1]["start"], lists[-1]["items"])
            lists[-1]["items"] += 1
        elif token.type == "inline":
            text = inline_words(token.children, folder, expected)
            if item:
                expected.numbered[" ".join(text.split())] = item
        elif token.type in ("fence", "code_block"):
            expected.slides.update(words(token.content))
            expected.paragraphs.update(line.rstrip().expandtabs(4) for line in token.content.splitlines()
                                       if line.strip())
        elif token.type == "html_block":
            expected.slides.update(words(html_text(token.content)))
        if token.type not in ("list_item_open", "paragraph_open"):
            item = None
    return expected


def all_shapes(shapes):
    for shape in shapes:
        yield shape
        yield from all_shapes(shape.children)


def deck_words(data):
    """What velmora's reader finds in the deck `data`."""
    found = Words()
    for slide in velmora.Document(data=data):
        found.slides.update(words(slide.text()))
        found.notes.update(words(slide.notes() or ""))
        found.picture_files += [slide.image_bytes(image) for image in slide.images()]
        for shape in all_shapes(slide.shapes()):
            if shape.kind == "picture":
                found.pictures.update(words(shape.description or ""))
            table = shape.table
            cells = [cell for row in table.rows for cell in row.cells] if table else []
            paragraphs = (shape.paragraphs or []) + [p for cell in cells for p in cell.paragraphs]
            found.paragraphs.update(p.text.replace("\xa0", " ").rstrip().expandtabs(4) for p in paragraphs)
            found.numbered |= {" ".join(p.text.split()): p.number_start or 1 for p in paragraphs if p.number_scheme}
            rel_ids = [run.hyperlink for p in paragraphs for run in p.runs] + [shape.hyperlink]
            found.links |= {slide.hyperlink(rel_id) for rel_id in rel_ids if rel_id}
    return found


@dataclass
class Built:
    """One document's deck, the words markdown-it-py expects in it and the
    words velmora's reader finds there."""

    name: str
    data: bytes = field(repr=False)
    expected: Words = field(repr=False)
    found: Words = field(repr=False)


@pytest.fixture(scope="module", params=NAMES)
def built(request):
    """The warnings about images left out are checked on their own below."""
    pytest.importorskip("markdown_it", reason="markdown-it-py is absent: pip install markdown-it-py")
    text = (DOCUMENTS / request.param).read_text(encoding="utf-8")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        deck = write.from_markdown(text, base=DOCUMENTS)
    data = deck.to_bytes()
    return Built(request.param, data, expected_words(text, DOCUMENTS), deck_words(data))


def test_no_word_is_lost(built):
    places = ("slides", "notes", "pictures")
    lost = {place: getattr(built.expected, place) - getattr(built.found, place) for place in places}
    assert lost == {"slides": Counter(), "notes": Counter(), "pictures": Counter()}


def test_code_lines_are_paragraphs_as_written(built):
    assert built.expected.paragraphs - built.found.paragraphs == Counter()


def test_links_and_pictures_are_kept(built):
    assert built.expected.links - built.found.links == set()
    assert sorted(built.found.picture_files) == sorted(built.expected.picture_files)


def test_ordered_lists_are_numbered_from_their_start(built):
    numbers = built.found.numbered
    wrong = {text: (start, numbers.get(text, "not numbered"))
             for text, (start, index) in built.expected.numbered.items()
             if text not in numbers or (index == 0 and numbers[text] != start)}
    assert wrong == {}


def test_an_image_file_that_is_missing_warns_and_keeps_its_alt_text():
    text = (DOCUMENTS / "project_readme.md").read_text(encoding="utf-8")
    with pytest.warns(Warning, match=re.escape("screenshots/grafana-dashboard.png")):
        deck = write.from_markdown(text, base=DOCUMENTS)
    assert "Grafana dashboard for tidewater" in velmora.Document(data=deck.to_bytes()).text()


# -- LibreOffice rendering: slow, a few seconds per deck -----------------------

# Free fonts with the advance widths of typefaces decks name, which
# LibreOffice draws in their place; any other stand-in wraps lines elsewhere.
SAME_WIDTHS = {"Calibri": "Carlito", "Cambria": "Caladea", "Arial": "Liberation Sans",
               "Times New Roman": "Liberation Serif", "Georgia": "Gelasio"}
# Characters without spaces that may be wider than a line of a slide or a table cell.
LONG_RUN = 12


def fonts_drawn_otherwise(data):
    """The deck's theme fonts that this machine has neither installed nor
    stood in for by a font of the same widths."""
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        theme = archive.read("ppt/theme/theme1.xml").decode()
    names = set(re.findall(r'<a:(?:major|minor)Font><a:latin typeface="([^"]+)"', theme))
    drawn = {name: subprocess.run(["fc-match", "-f", "%{family}", name], check=True, timeout=60,
                                  capture_output=True, text=True).stdout.split(",") for name in names}
    return sorted(name for name in names if not {name, SAME_WIDTHS.get(name)} & set(drawn[name]))


def page_words(text):
    """Words of rendered text: letters, digits and underscores, with ligatures
    and other compatibility characters unfolded."""
    return Counter(re.findall(r"\w+", unicodedata.normalize("NFKC", text)))


def rendered_pages(data, folder):
    """The text LibreOffice draws on each page of the deck's PDF, one page a
    slide, as pdftotext reads it: text drawn off the page is not read."""
    deck, pdf = folder / "deck.pptx", folder / "deck.pdf"
    deck.write_bytes(data)
    profile = folder / "profile"
    subprocess.run(["soffice", f"-env:UserInstallation={profile.as_uri()}", "--headless",
                    "--convert-to", "pdf", "--outdir", str(folder), str(deck)],
                   check=True, timeout=180, capture_output=True)
    # -raw: in drawing order, and without joining "prepare-" and "release" on two lines into one word.
    text = subprocess.run(["pdftotext", "-raw", "-enc", "UTF-8", str(pdf), "-"],
                          check=True, timeout=60, capture_output=True, text=True).stdout
    return text.split("\f")


def lost_on_page(text, page):
    """The words of `text` missing from `page`. LibreOffice breaks a run of
    characters without spaces only when it is wider than the line (a URL or
    a long code token, say): a word of such a run still counts as drawn when
    the page's text without line breaks holds it."""
    joined = unicodedata.normalize("NFKC", re.sub(r"\s+", "", page))
    breakable = page_words(" ".join(run for run in text.split() if len(run) >= LONG_RUN))
    needed = page_words(text)
    return {word: count for word, count in (needed - page_words(page)).items()
            if word not in breakable or joined.count(word) < needed[word]}


@pytest.mark.skipif(not all(map(shutil.which, ("soffice", "pdftotext", "fc-match"))),
                    reason="soffice, pdftotext or fc-match is not on PATH: the decks are not rendered")
def test_every_slide_word_is_on_its_page(built, tmp_path):
    if fonts := fonts_drawn_otherwise(built.data):
        stand_ins = ", ".join(SAME_WIDTHS.get(font, font) for font in fonts)
        pytest.skip(f"LibreOffice would draw {', '.join(fonts)} in a font of other widths, so lines would not "
                    f"break where the deck's layout expects: install {stand_ins}")
    slides = velmora.Document(data=built.data).slides()
    pages = rendered_pages(built.data, tmp_path)
    assert len(pages) >= len(slides)
    lost = {slide.number: lost_on_page(slide.text(), page) for slide, page in zip(slides, pages)}
    assert {number: words for number, words in lost.items() if words} == {}
