"""Comments of legacy .ppt decks through every reading that shows comments:
Slide.comments(), text and Markdown with comments=True, chunks, and
`velmora text --comments`."""

import json
import subprocess
import sys

import pytest

import velmora
from conftest import CORPUS, CORPUS_ABSENT
from legacy_deck import LegacyComment, legacy_deck

FIRST = LegacyComment("Ann", "AN", "Check the numbers", (2007, 10, 23, 9, 14, 49, 723))
SECOND = LegacyComment("Bob", "B", "Agreed", None)


@pytest.fixture
def deck():
    """Slide 1 with two comments, slide 2 with none."""
    return legacy_deck([("Results", "Up by half"), ("Plans", None)], comments={0: [FIRST, SECOND]})


def test_slide_comments(deck):
    first, second = velmora.Document(data=deck)
    assert [(c.author, c.initials, c.text, c.date, c.reply) for c in first.comments()] == [
        ("Ann", "AN", "Check the numbers", "2007-10-23T09:14:49.723", False),
        ("Bob", "B", "Agreed", None, False),
    ]
    assert second.comments() == []


def test_text_and_markdown_with_comments(deck):
    document = velmora.Document(data=deck)
    assert document.text(comments=True) == (
        "Results\nUp by half\n[comment] Ann: Check the numbers\n[comment] Bob: Agreed\n\nPlans")
    assert document.text() == "Results\nUp by half\n\nPlans"
    assert ("> **Ann (Comment, 2007-10-23T09:14:49.723):** Check the numbers\n\n> **Bob (Comment):** Agreed"
            in document.markdown(comments=True))
    text, report = document.extract(comments=True)
    assert "[comment] Bob: Agreed" in text and report.warnings == []


def test_chunks_with_comments(deck):
    first, second = velmora.Document(data=deck).chunks(comments=True)
    assert first["comments"] == [
        {"author": "Ann", "text": "Check the numbers", "date": "2007-10-23T09:14:49.723"},
        {"author": "Bob", "text": "Agreed", "date": None},
    ]
    assert second["comments"] == []


def run(*args):
    return subprocess.run([sys.executable, "-m", "velmora", *map(str, args)], capture_output=True, text=True,
                          check=False)


def test_command_line(deck, tmp_path):
    path = tmp_path / "review.ppt"
    path.write_bytes(deck)
    shown = run("text", "--comments", path)
    assert (shown.returncode, shown.stderr) == (0, "")
    assert shown.stdout == ("Results\nUp by half\n[comment] Ann: Check the numbers\n[comment] Bob: Agreed\n\n"
                            "Plans\n")
    assert "[comment]" not in run("text", path).stdout
    lines = run("chunks", "--comments", path).stdout.splitlines()
    assert json.loads(lines[0])["comments"][0]["author"] == "Ann"


@pytest.mark.skipif(not CORPUS.is_dir(), reason=CORPUS_ABSENT)
def test_corpus_deck_with_comments():
    path = CORPUS / "poi" / "45543.ppt"
    if not path.is_file():
        pytest.skip(f"not in the corpus: {path}")
    found = [(slide.index, c.author, c.initials, c.text, c.date)
             for slide in velmora.Document(path) for c in slide.comments()]
    assert found == [
        (0, "XPVMWARE01", "X", "testdoc", "2007-10-23T09:14:49.723"),
        (1, "XPVMWARE01", "X", "test phrase", "2007-10-23T09:17:10.968"),
    ]
