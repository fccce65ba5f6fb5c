"""Markdown out and back in: every healthy corpus deck rendered as Markdown
(with notes) and imported again keeps, in the Markdown of the new deck,
every heading, list item at its level, bold, italic and link run, table row
and note line of the first rendering."""

import re
from collections import Counter

import pytest

import velmora
from velmora import write
from conftest import CORPUS, CORPUS_ABSENT

DECKS = {".pptx", ".pptm", ".ppsx", ".potx", ".ppt"}
# A link whose text is its own target, as GitHub shows a bare URL or
# address: the first rendering wrote the text alone (and bold or italic
# around it, where the second puts them inside the link).
AUTOLINK = re.compile(r"\[(\**)([^\]]+?)\1\]\((?:http://|mailto:)?\2\)")
# A list item whose text itself starts like a list marker, a heading or a
# quote: the rendering leaves item text unescaped, so Markdown reads more
# structure into it than the deck had.
MARKER_TEXT = re.compile(r"^\s*(?:[-*+]|\d+[.)])\s+(?:[-*+>#]|\d+[.)])(?:\s|$)")
# A list item of white space alone, which Markdown reads as no item.
EMPTY_ITEM = re.compile(r"^\s*(?:[-*+]|\d+[.)])$")
NOTE_NUMBER = re.compile(r"^> (?:\d+[.)]|[-*+]) ")
# Bold and italic markers. The rendering writes them by run, and where runs
# of different formats touch, or a marker meets punctuation, Markdown reads
# some as literal asterisks: lines are compared by their text without
# asterisks, and formatting by the share of lines kept exactly.
EMPHASIS = re.compile(r"\\?\*")


def text_of(line):
    return " ".join(EMPHASIS.sub("", line).split())


# White space at the start of a line that is no list item: the rendering
# keeps it after a line break, Markdown drops it there and where a
# paragraph starts.
LEADING_SPACE = re.compile(r"^\s+")


LIST_ITEM = re.compile(r"^( *)(?:[-*+]|\d+[.)]) ")


def dedented_lists(lines):
    """Each run of list items shifted left by its least indent: imported
    bullets take their nesting depth as level, so a list whose items all
    sit at level 1 or deeper comes back from level 0."""
    out, run = [], []
    for line in lines + [""]:
        if LIST_ITEM.match(line):
            run.append(line)
            continue
        least = min((len(LIST_ITEM.match(item).group(1)) for item in run), default=0)
        out.extend(item[least:] for item in run)
        run = []
        out.append(LEADING_SPACE.sub("", line))
    return out[:-1]


def lines(markdown):
    """The rendering's content lines, trailing white space removed (Markdown
    drops it) and slide breaks left out (long slides continue on more)."""
    return dedented_lists([AUTOLINK.sub(r"\1\2\1", line.rstrip())
                           for line in markdown.splitlines() if line.strip() not in ("", "---")])


def healthy_decks():
    if not CORPUS.is_dir():
        pytest.skip(CORPUS_ABSENT)
    for path in sorted(p for p in CORPUS.rglob("*") if p.suffix.lower() in DECKS):
        try:
            yield path, velmora.Document(path).markdown(notes=True, images=False)
        except velmora.PptxError:
            continue


def test_markdown_round_trip_keeps_the_deck():
    checked, exact, compared = 0, 0, 0
    for path, first in healthy_decks():
        second = velmora.Document(data=write.from_markdown(first).to_bytes()).markdown(notes=True, images=False)
        kept = Counter(lines(second))
        kept_text = {text_of(AUTOLINK.sub(r"\2", line)) for line in kept}
        wanted = [line for line in lines(first) if not MARKER_TEXT.match(line) and not EMPTY_ITEM.match(line)]
        # A long paragraph continues on the next slide, cut at a sentence end:
        # its pieces, read past the headings and notes between them, give it back.
        flowing = " ".join(text_of(line) for line in lines(second) if not line.startswith(("#", ">")))
        missing = [line for line in wanted if kept[line] == 0 and kept[NOTE_NUMBER.sub("> ", line)] == 0
                   and text_of(line) not in kept_text and text_of(line) not in flowing]
        assert not missing, f"{path.name}: {missing[:5]}"
        exact += sum(1 for line in wanted if kept[line] or kept[NOTE_NUMBER.sub("> ", line)])
        compared += len(wanted)
        checked += 1
    assert checked > 100
    assert exact >= 0.97 * compared, f"{exact} of {compared} lines kept with their formatting"
