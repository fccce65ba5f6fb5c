"""The command line: `python -m velmora COMMAND [options] PATH ...`, run as a subprocess."""

import json
import subprocess
import sys

import pytest

from conftest import CONTENT_TYPES, make_zip
from decks import (basic_deck, picture_shape, rels_xml, slide_rels, slide_xml, sound_deck, text_shape,
                   unknown_frame, zip_parts)

PICTURE = b"\x89PNG picture bytes"
COMMANDS = ["text", "markdown", "info", "images", "check", "parts"]


def run(*args, cwd=None):
    return subprocess.run([sys.executable, "-m", "velmora", *map(str, args)], capture_output=True, text=True,
                          cwd=cwd)


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(data)
    return path


def showcase_deck():
    """Slide 1: a visible and a hidden shape and a described picture; slide 2, hidden: one shape."""
    parts = basic_deck([
        text_shape(2, "Visible") + text_shape(3, "Secret", hidden=True) + picture_shape(4, "rId2", description="A cat"),
        "",
    ])
    parts["ppt/slides/slide2.xml"] = slide_xml(text_shape(2, "Backstage"), show=False)
    parts[slide_rels(1)] = rels_xml(("rId2", "image", "../media/a.png"))
    parts["ppt/media/a.png"] = PICTURE
    return zip_parts(parts)


def damaged_deck():
    """Slide 1 has a graphic frame of unknown kind; slide 2 is not well-formed XML."""
    parts = basic_deck([text_shape(2, "One") + unknown_frame(5, "urn:example:thing"), ""])
    parts["ppt/slides/slide2.xml"] = "<p:sld"
    return zip_parts(parts)


def noted_deck():
    """A deck with no error, two warnings and one info finding (a non-ASCII part name)."""
    parts = sound_deck()
    parts["ppt/media/café.png"] = PICTURE
    return zip_parts(parts)


def not_a_deck(path):
    path.write_text("not a deck")
    return path


def test_version():
    out = run("--version")
    assert (out.returncode, out.stdout) == (0, "velmora 2.2.0\n")


@pytest.mark.parametrize("command", [None, *COMMANDS])
def test_help_gives_an_example_and_the_exit_statuses(command):
    out = run(*([command] if command else []), "--help")
    assert out.returncode == 0
    assert "example:\n  velmora " in out.stdout
    assert "2  a deck could not be opened, or the command line is wrong" in out.stdout


@pytest.mark.parametrize("flags, expected", [
    ([], "Visible\n\nBackstage\n"),
    (["--hidden-shapes"], "Visible\nSecret\n\nBackstage\n"),
    (["--alt-text"], "Visible\nA cat\n\nBackstage\n"),
    (["--no-hidden-slides"], "Visible\n"),
])
def test_text_switches(tmp_path, flags, expected):
    deck = write(tmp_path / "deck.pptx", showcase_deck())
    out = run("text", *flags, deck)
    assert (out.returncode, out.stdout, out.stderr) == (0, expected, "")


@pytest.mark.parametrize("flags, expected", [
    ([], "## Slide 1\n\nVisible\n\n![A cat](ppt/media/a.png)\n\n---\n\n## Slide 2\n\nBackstage\n"),
    (["--no-headings", "--no-images", "--no-hidden-slides"], "Visible\n\n*A cat*\n"),
])
def test_markdown_switches(tmp_path, flags, expected):
    deck = write(tmp_path / "deck.pptx", showcase_deck())
    out = run("markdown", *flags, deck)
    assert (out.returncode, out.stdout) == (0, expected)


def test_text_of_several_decks_is_headed_by_each_path(tmp_path):
    first = write(tmp_path / "a.pptx", showcase_deck())
    second = write(tmp_path / "b.pptx", zip_parts(basic_deck([text_shape(2, "Other")])))
    out = run("text", "--no-hidden-slides", first, second)
    assert out.stdout == f"==> {first} <==\nVisible\n==> {second} <==\nOther\n"


def test_extraction_warnings_go_to_stderr_after_the_path(tmp_path):
    deck = write(tmp_path / "damaged.pptx", damaged_deck())
    out = run("text", deck)
    assert (out.returncode, out.stdout) == (0, "One\n")
    assert out.stderr.splitlines() == [
        f"{deck}: slide 2: unreadable: xml in /ppt/slides/slide2.xml at byte 6: unterminated start tag",
        f"{deck}: 1 graphic frame(s) of unknown type skipped: urn:example:thing",
    ]


def test_info(tmp_path):
    deck = write(tmp_path / "deck.pptx", showcase_deck())
    out = run("info", deck)
    assert out.returncode == 0
    lines = out.stdout.splitlines()
    assert lines[:6] == [str(deck), "  format: pptx", "  slides: 2", "  slide size: not recorded", "  titles:",
                         "    1. (no title)"]
    assert "  core properties: none" in lines
    assert "  sections: none" in lines


def test_info_json(tmp_path):
    deck = write(tmp_path / "deck.pptx", showcase_deck())
    record = json.loads(run("info", "--json", deck).stdout)
    assert record["path"] == str(deck)
    assert (record["format"], record["slide_count"], record["titles"]) == ("pptx", 2, [None, None])
    assert record["core_properties"] is None and record["sections"] == []
    assert record["defects"]["unresolved_slides"] == []


def test_images_are_written_by_slide_and_shape(tmp_path):
    deck = write(tmp_path / "talk.pptx", showcase_deck())
    out = run("images", "-o", tmp_path / "pictures", deck)
    picture = tmp_path / "pictures" / "talk.pptx.images" / "slide1-shape4.png"
    assert (out.returncode, out.stdout) == (0, f"{deck}: 1 picture written to {picture.parent}\n")
    assert picture.read_bytes() == PICTURE
    listed = json.loads(run("images", "--json", deck, cwd=tmp_path).stdout)["images"]
    assert listed == [{"file": "talk.pptx.images/slide1-shape4.png", "slide": 1, "shape_id": 4, "part": "/ppt/media/a.png",
                       "content_type": "image/png"}]


def test_parts_lists_every_part(tmp_path):
    deck = write(tmp_path / "deck.pptx",
                 make_zip([("[Content_Types].xml", CONTENT_TYPES), ("ppt/a.xml", b"<a/>"), ("b.bin", b"1")]))
    out = run("parts", deck)
    assert out.returncode == 0
    assert out.stdout.splitlines() == [
        f"{deck}: 2 parts",
        "  /ppt/a.xml  4 bytes  application/xml",
        "  /b.bin  1 byte  (no content type)",
    ]


def test_parts_lists_the_relationships_of_a_part(tmp_path):
    deck = write(tmp_path / "deck.pptx", showcase_deck())
    out = run("parts", "--rels", "/ppt/slides/slide1.xml", deck)
    assert out.stdout.splitlines() == [f"{deck}: 1 relationship of /ppt/slides/slide1.xml",
                                       "  rId2  image  ../media/a.png"]
    record = json.loads(run("parts", "--json", "--rels", "/", deck).stdout)
    assert record["relationships"] == [{
        "external": False, "id": "rId1", "target": "ppt/presentation.xml",
        "type": "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"}]


def test_check_prints_findings_and_fails_on_errors(tmp_path):
    clean = write(tmp_path / "clean.pptx", zip_parts(sound_deck()))
    parts = sound_deck()
    del parts["[Content_Types].xml"]
    broken = write(tmp_path / "broken.pptx", zip_parts(parts))
    out = run("check", clean, broken)
    assert out.returncode == 1
    lines = out.stdout.splitlines()
    assert lines[0] == f"{clean}: clean: 0 errors, 0 warnings, 37 parts checked (read by the rule passes)"
    assert f"{broken}: error OPC004 [Content_Types].xml is missing [Part 2 7.3.7]" in lines
    assert lines[-1].startswith(f"{broken}: not clean: ")
    assert run("check", clean).returncode == 0


@pytest.mark.parametrize("level, shown, hidden", [
    ("info", ["warning REL008", "warning ZIP010", "info ZIP011"], ""),
    ("warning", ["warning REL008", "warning ZIP010"], "; hidden: 1 info finding"),
    ("error", [], "; hidden: 1 info finding, 2 warnings"),
])
def test_check_min_severity_hides_lower_levels(tmp_path, level, shown, hidden):
    deck = write(tmp_path / "deck.pptx", noted_deck())
    out = run("check", "--min-severity", level, deck)
    *findings, summary = out.stdout.splitlines()
    assert out.returncode == 0
    assert [" ".join(finding.split()[:2]) for finding in findings] == shown
    assert summary.endswith("2 warnings, 37 parts checked (read by the rule passes)" + hidden)


def test_check_default_hides_info(tmp_path):
    deck = write(tmp_path / "deck.pptx", noted_deck())
    assert run("check", deck).stdout == run("check", "--min-severity", "warning", deck).stdout


def test_check_max_findings_and_passes(tmp_path):
    deck = write(tmp_path / "deck.pptx", noted_deck())
    out = run("check", "--max-findings", "1", "--min-severity", "info", "--no-crc", "--no-xml-check", deck)
    assert len(out.stdout.splitlines()) == 2
    assert out.stdout.rstrip().endswith("; stopped after 1 finding (--max-findings)")


def test_json_gives_one_object_per_deck_and_reports_failures(tmp_path):
    good = write(tmp_path / "good.pptx", showcase_deck())
    bad = not_a_deck(tmp_path / "bad.pptx")
    out = run("text", "--json", "--no-hidden-slides", good, bad)
    assert out.returncode == 2
    assert [json.loads(line) for line in out.stdout.splitlines()] == [
        {"path": str(good), "text": "Visible", "warnings": []},
        {"path": str(bad), "error": "not a zip archive"},
    ]


@pytest.mark.parametrize("command", COMMANDS)
def test_a_failing_deck_is_reported_and_the_others_go_on(tmp_path, command):
    bad = not_a_deck(tmp_path / "bad.pptx")
    good = write(tmp_path / "good.pptx", zip_parts(sound_deck()))
    out = run(command, bad, good, cwd=tmp_path)
    assert out.returncode == 2
    failure, summary = out.stderr.splitlines()
    assert failure == f"{bad}: not a zip archive"
    assert summary.startswith("velmora: 1 deck read, 1 failed, ")
    assert str(good) in out.stdout


def test_folders_are_searched_and_mirrored_into_the_output_folder(tmp_path):
    decks = tmp_path / "decks"
    write(decks / "top.pptx", zip_parts(basic_deck([text_shape(2, "Top")])))
    write(decks / "nested" / "inner.PPTX", zip_parts(basic_deck([text_shape(2, "Inner")])))
    write(decks / "notes.txt", b"not a deck, not looked at")
    out = run("text", "--jobs", "2", "-o", tmp_path / "out", decks)
    assert (out.returncode, out.stdout) == (0, "")
    assert out.stderr.startswith("velmora: 2 decks read, 0 failed, 2 slides, ")
    written = sorted(path.relative_to(tmp_path / "out").as_posix() for path in (tmp_path / "out").rglob("*.*"))
    assert written == ["nested/inner.PPTX.txt", "top.pptx.txt"]
    assert (tmp_path / "out" / "nested" / "inner.PPTX.txt").read_text() == "Inner\n"
    run("markdown", "-o", tmp_path / "md", decks)
    assert (tmp_path / "md" / "top.pptx.md").read_text() == "## Slide 1\n\nTop\n"


def test_one_deck_with_an_output_file(tmp_path):
    deck = write(tmp_path / "deck.pptx", showcase_deck())
    out = run("check", "-o", tmp_path / "report.txt", deck)
    assert (out.returncode, out.stdout) == (1, "")
    assert (tmp_path / "report.txt").read_text() == run("check", deck).stdout
    run("text", "-o", tmp_path / "deck.txt", deck)
    assert (tmp_path / "deck.txt").read_text() == "Visible\n\nBackstage\n"


@pytest.mark.parametrize("args", [["text"], ["text", "--jobs", "0", "deck.pptx"], ["bogus", "deck.pptx"]])
def test_a_wrong_command_line_exits_2(args):
    assert run(*args).returncode == 2


def test_a_folder_without_decks_exits_2(tmp_path):
    out = run("info", tmp_path)
    assert (out.returncode, out.stderr) == (2, f"{tmp_path}: no decks found\n")


def test_a_closed_pipe_stops_quietly(tmp_path):
    deck = write(tmp_path / "deck.pptx", make_zip([(f"p{i}.xml", b"") for i in range(20000)]))
    listing = subprocess.Popen([sys.executable, "-m", "velmora", "parts", str(deck)], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    listing.stdout.readline()
    listing.stdout.close()
    assert listing.wait() == 0
    assert listing.stderr.read() == b""
