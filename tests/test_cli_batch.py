"""The command line over many decks: output names, one output file, mixed
folders, standard input, narrow encodings, pictures beside Markdown, building
from Markdown, the default command, and long runs: lists of decks, resuming
an interrupted run, whole output files and the closing summary. Nothing is
lost without a word."""

import json
import os
import random
import re
import signal
import subprocess
import sys
import time

import pytest

import velmora
from velmora import write as deck_writer
from compound import encrypted_shell, legacy_shell
from decks import basic_deck, picture_shape, rels_xml, slide_rels, sound_deck, text_shape, zip_parts
from test_cli import PICTURE, run, write
from test_write_api import png


def deck_saying(text):
    return zip_parts(basic_deck([text_shape(2, text)]))


def tree(folder):
    """Every file below `folder`, as POSIX paths relative to it."""
    return sorted(path.relative_to(folder).as_posix() for path in folder.rglob("*") if path.is_file())


def run_with_input(*args, data, env=None, cwd=None):
    return subprocess.run([sys.executable, "-m", "velmora", *map(str, args)], input=data, capture_output=True,
                          env=env, cwd=cwd)


def split_summary(stderr):
    """The lines a run over several decks writes before its closing summary,
    and that summary with its seconds, which vary, as T."""
    *lines, closing = stderr.splitlines() or [""]
    return lines, re.sub(r", \d+\.\d s$", ", T s", closing)


class TestOutputNames:
    def test_twins_in_one_folder_keep_their_extensions(self, tmp_path):
        decks = tmp_path / "decks"
        write(decks / "talk.pptx", deck_saying("From pptx"))
        write(decks / "talk.pptm", deck_saying("From pptm"))
        write(decks / "sub" / "talk.pptx", deck_saying("Nested"))
        out = run("text", "-o", tmp_path / "out", decks)
        assert (out.returncode, split_summary(out.stderr)) == (
            0, ([], "velmora: 3 decks read, 0 failed, 3 slides, T s"))
        assert tree(tmp_path / "out") == ["sub/talk.pptx.txt", "talk.pptm.txt", "talk.pptx.txt"]
        assert (tmp_path / "out" / "talk.pptm.txt").read_text() == "From pptm\n"
        run("markdown", "--json", "-o", tmp_path / "md", decks)
        assert tree(tmp_path / "md") == ["sub/talk.pptx.json", "talk.pptm.json", "talk.pptx.json"]

    def test_decks_named_one_by_one_mirror_their_folders(self, tmp_path):
        first = write(tmp_path / "q1" / "talk.pptx", deck_saying("First"))
        second = write(tmp_path / "q2" / "deep" / "talk.pptx", deck_saying("Second"))
        out = run("text", "-o", tmp_path / "out", first, second)
        assert out.returncode == 0
        assert tree(tmp_path / "out") == ["q1/talk.pptx.txt", "q2/deep/talk.pptx.txt"]
        assert (tmp_path / "out" / "q2" / "deep" / "talk.pptx.txt").read_text() == "Second\n"

    @pytest.mark.parametrize("command, extra", [("text", []), ("markdown", []), ("images", []),
                                                ("markdown", ["--extract-media", "media"])])
    def test_two_decks_for_one_name_write_nothing(self, tmp_path, command, extra):
        write(tmp_path / "a" / "x.pptx", deck_saying("A"))
        write(tmp_path / "b" / "x.pptx", deck_saying("B"))
        output = [] if extra else ["-o", tmp_path / "out"]
        out = run(command, *output, *extra, tmp_path / "a", tmp_path / "b", cwd=tmp_path)
        assert out.returncode == 2
        assert out.stderr.startswith(f"velmora: {tmp_path / 'a' / 'x.pptx'} and {tmp_path / 'b' / 'x.pptx'} would "
                                     "both write ")
        assert out.stderr.endswith("; nothing was written\n")
        assert not (tmp_path / "out").exists() and not (tmp_path / "media").exists()

    def test_one_deck_given_twice_is_no_clash(self, tmp_path):
        deck = write(tmp_path / "decks" / "x.pptx", deck_saying("X"))
        out = run("text", "-o", tmp_path / "out", tmp_path / "decks", deck)
        assert (out.returncode, tree(tmp_path / "out")) == (0, ["x.pptx.txt"])


class TestOneOutputFile:
    def test_several_decks_go_into_one_new_file_behind_banners(self, tmp_path):
        first = write(tmp_path / "a.pptx", deck_saying("Alpha"))
        second = write(tmp_path / "b.pptx", deck_saying("Beta"))
        out = run("text", "-o", tmp_path / "all.txt", first, second)
        assert (out.returncode, out.stdout) == (0, "")
        assert (tmp_path / "all.txt").read_text() == f"==> {first} <==\nAlpha\n==> {second} <==\nBeta\n"

    def test_a_folder_into_one_file_in_a_new_folder(self, tmp_path):
        first = write(tmp_path / "decks" / "a.pptx", deck_saying("Alpha"))
        second = write(tmp_path / "decks" / "b.pptx", deck_saying("Beta"))
        out = run("markdown", "-o", tmp_path / "new" / "all.md", tmp_path / "decks")
        assert out.returncode == 0
        assert (tmp_path / "new" / "all.md").read_text() == (
            f"==> {first} <==\n## Slide 1\n\nAlpha\n==> {second} <==\n## Slide 1\n\nBeta\n")

    def test_an_existing_folder_with_an_extension_stays_a_folder(self, tmp_path):
        (tmp_path / "out.d").mkdir()
        first = write(tmp_path / "a.pptx", deck_saying("Alpha"))
        second = write(tmp_path / "b.pptx", deck_saying("Beta"))
        assert run("text", "-o", tmp_path / "out.d", first, second).returncode == 0
        assert tree(tmp_path / "out.d") == ["a.pptx.txt", "b.pptx.txt"]

    def test_a_failing_deck_keeps_what_earlier_decks_wrote(self, tmp_path):
        good = write(tmp_path / "a.pptx", deck_saying("Alpha"))
        bad = write(tmp_path / "b.pptx", b"not a deck")
        out = run("text", "-o", tmp_path / "all.txt", good, bad)
        assert (out.returncode, split_summary(out.stderr)) == (
            2, ([f"{bad}: not a zip archive"], "velmora: 1 deck read, 1 failed, 1 slide, T s"))
        assert (tmp_path / "all.txt").read_text() == f"==> {good} <==\nAlpha\n"


class TestMixedFolders:
    @pytest.fixture
    def mixed(self, tmp_path):
        folder = tmp_path / "mixed"
        write(folder / "clean.pptx", zip_parts(sound_deck()))
        write(folder / "old.ppt", legacy_shell())
        return folder

    def test_check_skips_legacy_decks_without_changing_the_status(self, mixed):
        out = run("check", mixed)
        assert out.returncode == 0
        assert split_summary(out.stderr) == ([f"{mixed / 'old.ppt'}: legacy binary deck: no ECMA-376 package to check"],
                                             "velmora: 2 decks read, 0 failed, T s")
        assert out.stdout.startswith(f"{mixed / 'clean.pptx'}: clean: ")

    def test_check_of_a_mixed_folder_still_fails_on_an_error(self, mixed):
        parts = sound_deck()
        del parts["[Content_Types].xml"]
        write(mixed / "broken.pptx", zip_parts(parts))
        out = run("check", "--json", mixed)
        assert out.returncode == 1
        records = {record["path"]: record for record in map(json.loads, out.stdout.splitlines())}
        assert records[str(mixed / "old.ppt")] == {"path": str(mixed / "old.ppt"),
                                                   "skipped": "legacy binary deck: no ECMA-376 package to check"}
        assert records[str(mixed / "broken.pptx")]["errors"] >= 1

    def test_an_encrypted_package_is_no_legacy_deck(self, tmp_path):
        deck = write(tmp_path / "secret.pptx", encrypted_shell())
        out = run("check", deck)
        assert out.returncode == 2
        assert out.stderr.startswith(f"{deck}: compound file: ")

    def test_parts_lists_the_streams_of_a_compound_file(self, mixed):
        out = run("parts", mixed / "old.ppt")
        assert out.returncode == 0
        assert out.stdout.splitlines() == [f"{mixed / 'old.ppt'}: 2 streams of a compound file",
                                           "  PowerPoint Document  4096 bytes", "  Current User  4096 bytes"]
        record = json.loads(run("parts", "--json", mixed / "old.ppt").stdout)
        assert record["streams"] == [{"path": "PowerPoint Document", "size": 4096},
                                     {"path": "Current User", "size": 4096}]
        assert run("parts", mixed).returncode == 0

    def test_a_compound_file_has_no_relationships(self, mixed):
        out = run("parts", "--rels", "/", mixed / "old.ppt")
        assert out.returncode == 2
        assert out.stderr == f"{mixed / 'old.ppt'}: a compound file has no relationships to list\n"


class TestStandardInput:
    @pytest.mark.parametrize("command, expected", [
        ("text", b"From stdin\n"),
        ("markdown", b"## Slide 1\n\nFrom stdin\n"),
    ])
    def test_a_deck_read_from_standard_input(self, command, expected):
        out = run_with_input(command, "-", data=deck_saying("From stdin"))
        assert (out.returncode, out.stdout, out.stderr) == (0, expected, b"")

    def test_json_names_standard_input_as_a_dash(self):
        out = run_with_input("info", "--json", "-", data=deck_saying("X"))
        assert json.loads(out.stdout)["path"] == "-"

    def test_check_and_parts_from_standard_input(self):
        checked = run_with_input("check", "-", data=zip_parts(sound_deck()))
        assert checked.returncode == 0 and checked.stdout.startswith(b"-: clean: ")
        listed = run_with_input("parts", "-", data=zip_parts(sound_deck()))
        assert listed.stdout.startswith(b"-: ")

    def test_standard_input_beside_files(self, tmp_path):
        deck = write(tmp_path / "a.pptx", deck_saying("File"))
        out = run_with_input("text", deck, "-", data=deck_saying("Piped"))
        assert out.stdout.decode() == f"==> {deck} <==\nFile\n==> - <==\nPiped\n"
        run_with_input("text", "-o", tmp_path / "out", deck, "-", data=deck_saying("Piped"))
        assert (tmp_path / "out" / "stdin.txt").read_text() == "Piped\n"

    @pytest.mark.parametrize("data, message", [
        (b"", b"-: not a zip archive\n"),
        (b"plain text", b"-: not a zip archive\n"),
    ])
    def test_bad_standard_input(self, data, message):
        out = run_with_input("text", "-", data=data)
        assert (out.returncode, out.stderr) == (2, message)

    def test_standard_input_is_read_once(self):
        out = run_with_input("text", "-", "-", data=b"")
        assert (out.returncode, out.stderr) == (2, b"velmora: standard input (-) can be read only once\n")


class TestEncodings:
    TEXT = "Zoë sees ☃ and 日本"

    def test_a_narrow_stream_gets_replacements_and_the_usual_status(self, tmp_path):
        deck = write(tmp_path / "deck.pptx", deck_saying(self.TEXT))
        env = {**os.environ, "PYTHONIOENCODING": "latin-1"}
        out = subprocess.run([sys.executable, "-m", "velmora", "text", str(deck)], capture_output=True, env=env)
        assert (out.returncode, out.stdout, out.stderr) == (0, "Zoë sees ? and ??\n".encode("latin-1"), b"")
        out = subprocess.run([sys.executable, "-m", "velmora", "info", "--json", str(deck)], capture_output=True,
                             env=env)
        assert out.returncode == 0

    def test_files_are_utf8_whatever_the_locale(self, tmp_path):
        deck = write(tmp_path / "deck.pptx", deck_saying(self.TEXT))
        env = {**os.environ, "PYTHONIOENCODING": "latin-1", "LC_ALL": "C"}
        out = subprocess.run([sys.executable, "-m", "velmora", "text", "-o", str(tmp_path / "t.txt"), str(deck)],
                             capture_output=True, env=env)
        assert out.returncode == 0
        assert (tmp_path / "t.txt").read_text(encoding="utf-8") == self.TEXT + "\n"


class TestExtractMedia:
    @staticmethod
    def picture_deck():
        """Two shapes showing one picture part, and a second picture."""
        parts = basic_deck([picture_shape(4, "rId2", description="Cat") + picture_shape(5, "rId2")
                            + picture_shape(6, "rId3")])
        parts[slide_rels(1)] = rels_xml(("rId2", "image", "../media/a b.png"), ("rId3", "image", "../media/c.png"))
        parts["ppt/media/a b.png"] = PICTURE
        parts["ppt/media/c.png"] = PICTURE + b"2"
        return zip_parts(parts)

    def test_pictures_are_written_once_and_linked_from_the_markdown_file(self, tmp_path):
        deck = write(tmp_path / "talk.pptx", self.picture_deck())
        out = run("markdown", "--extract-media", tmp_path / "media", "-o", tmp_path / "out" / "talk.md", deck)
        assert (out.returncode, out.stderr) == (0, "")
        assert tree(tmp_path / "media") == ["talk.pptx.images/slide1-shape4.png", "talk.pptx.images/slide1-shape6.png"]
        assert (tmp_path / "media" / "talk.pptx.images" / "slide1-shape4.png").read_bytes() == PICTURE
        markdown = (tmp_path / "out" / "talk.md").read_text()
        assert "![Cat](../media/talk.pptx.images/slide1-shape4.png)" in markdown
        assert "![](../media/talk.pptx.images/slide1-shape4.png)" in markdown or markdown.count("shape4.png") == 2
        assert "](../media/talk.pptx.images/slide1-shape6.png)" in markdown
        assert "ppt/media" not in markdown

    def test_links_are_relative_to_the_current_folder_on_standard_output(self, tmp_path):
        write(tmp_path / "talk.pptx", self.picture_deck())
        out = run("markdown", "--extract-media", "media", "talk.pptx", cwd=tmp_path)
        assert "](media/talk.pptx.images/slide1-shape6.png)" in out.stdout

    def test_into_an_output_folder(self, tmp_path):
        write(tmp_path / "decks" / "sub" / "talk.pptx", self.picture_deck())
        run("markdown", "--extract-media", tmp_path / "media", "-o", tmp_path / "md", tmp_path / "decks")
        markdown = (tmp_path / "md" / "sub" / "talk.pptx.md").read_text()
        assert "](../../media/sub/talk.pptx.images/slide1-shape6.png)" in markdown

    def test_without_the_flag_links_name_the_parts(self, tmp_path):
        deck = write(tmp_path / "talk.pptx", self.picture_deck())
        assert "](ppt/media/a%20b.png)" in run("markdown", deck).stdout


class TestBuild:
    MARKDOWN = "# Launch\nQ3 plan\n## Steps\n- build\n  - test\n"

    def test_a_deck_from_a_markdown_file(self, tmp_path):
        source = tmp_path / "talk.md"
        source.write_text(self.MARKDOWN)
        out = run("build", source, "-o", tmp_path / "out.pptx", "--theme", "nord")
        assert (out.returncode, out.stdout, out.stderr) == (0, "", "")
        built = velmora.Document(tmp_path / "out.pptx")
        assert built.titles() == ["Launch", "Steps"]
        assert (tmp_path / "out.pptx").read_bytes() == velmora.write.from_markdown(
            self.MARKDOWN, theme=velmora.write.Theme.preset("nord")).to_bytes()

    def test_the_deck_is_named_after_the_markdown_by_default(self, tmp_path):
        (tmp_path / "talk.md").write_text(self.MARKDOWN)
        assert run("build", "talk.md", cwd=tmp_path).returncode == 0
        assert velmora.Document(tmp_path / "talk.pptx").slide_count == 2

    def test_pictures_beside_the_markdown_are_embedded_and_missing_ones_reported(self, tmp_path):
        (tmp_path / "docs" / "img").mkdir(parents=True)
        (tmp_path / "docs" / "img" / "dot.png").write_bytes(png())
        (tmp_path / "docs" / "talk.md").write_text("## Pictures\n\n![A dot](img/dot.png)\n\n![Gone](img/gone.png)\n")
        out = run("build", "docs/talk.md", "-o", "out.pptx", cwd=tmp_path)
        assert (out.returncode, out.stderr) == (0, "docs/talk.md: picture \"img/gone.png\" left out (no such file); "
                                                   "its alt text is used instead\n")
        built = velmora.Document(tmp_path / "out.pptx")
        assert [len(slide.images()) for slide in built] == [1]
        assert "Gone" in built.text() and "A dot" in built.markdown()

    def test_markdown_from_standard_input(self, tmp_path):
        out = run_with_input("build", "-", "-o", tmp_path / "in.pptx", data=b"\xef\xbb\xbf" + self.MARKDOWN.encode())
        assert out.returncode == 0
        assert velmora.Document(tmp_path / "in.pptx").titles() == ["Launch", "Steps"]

    @pytest.mark.parametrize("args, data, message", [
        (["missing.md"], None, "missing.md: No such file or directory\n"),
        (["latin.md"], b"caf\xe9", "latin.md: not UTF-8 text: byte 0xe9 at offset 3\n"),
        (["-"], None, "-: -o is needed to name the deck when the Markdown comes from standard input\n"),
        (["talk.md", "-o", "talk.md/x.pptx"], b"# T", "talk.md/x.pptx: "),
    ])
    def test_what_cannot_be_built_exits_2(self, tmp_path, args, data, message):
        if data is not None:
            (tmp_path / args[0]).write_bytes(data)
        out = run("build", *args, cwd=tmp_path)
        assert out.returncode == 2
        assert out.stderr.startswith(message)

    def test_an_unknown_theme_is_a_command_line_error(self, tmp_path):
        out = run("build", "talk.md", "--theme", "plaid", cwd=tmp_path)
        assert out.returncode == 2 and "invalid choice: 'plaid'" in out.stderr


class TestCommandLineShortcuts:
    def test_a_deck_first_means_text(self, tmp_path):
        deck = write(tmp_path / "deck.pptx", deck_saying("Hello"))
        assert run(deck).stdout == run("text", deck).stdout == "Hello\n"
        assert run_with_input("-", data=deck_saying("Piped")).stdout == b"Piped\n"

    def test_rels_of_a_missing_part(self, tmp_path):
        deck = write(tmp_path / "deck.pptx", deck_saying("X"))
        out = run("parts", "--rels", "/ppt/nope.xml", deck)
        assert (out.returncode, out.stdout, out.stderr) == (2, "", f"{deck}: no part named /ppt/nope.xml\n")
        assert run("parts", "--rels", "/", deck).returncode == 0

    def test_a_missing_deck_is_named(self, tmp_path):
        out = run("text", "missing.pptx", cwd=tmp_path)
        assert (out.returncode, out.stderr) == (2, "missing.pptx: io: No such file or directory: 'missing.pptx'\n")

    def test_a_renamed_word_processing_document(self, tmp_path):
        deck = write(tmp_path / "letter.pptx", word_document())
        out = run("text", deck)
        assert (out.returncode, out.stderr) == (2, f"{deck}: not a presentation: the package's main part is "
                                                   "/word/document.xml (a word-processing document)\n")


def word_document():
    return zip_parts({
        "[Content_Types].xml": (
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Override PartName="/word/document.xml" ContentType="application/'
            'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>'),
        "_rels/.rels": rels_xml(("rId1", "officeDocument", "word/document.xml")),
        "word/document.xml": '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"/>',
    })


def deck_of(path, *titles):
    """A deck written by velmora.write, one slide per title."""
    path.parent.mkdir(parents=True, exist_ok=True)
    deck = deck_writer.Presentation()
    for title in titles:
        deck.add(deck_writer.Slide(title))
    deck.save(path)
    return path


def broken_decks(folder):
    """A file of random bytes and an empty file, both named as decks."""
    broken = write(folder / "broken.pptx", random.Random(7).randbytes(512))
    empty = write(folder / "empty.pptx", b"")
    return broken, empty


class TestFilesFrom:
    @pytest.fixture
    def spaced(self, tmp_path):
        """Three decks in a folder whose name, like theirs, has spaces."""
        folder = tmp_path / "talks 2024"
        return [deck_of(folder / f"deck {name}.pptx", name) for name in ("one", "two", "three")]

    @pytest.mark.parametrize("via_stdin, bom, newline", [
        (False, "", "\n"),
        (True, "", "\n"),
        (False, "\ufeff", "\r\n"),  # a list saved by a Windows editor
    ])
    def test_listed_paths_join_those_on_the_command_line(self, tmp_path, spaced, via_stdin, bom, newline):
        first, second, third = map(str, spaced)
        listing = (bom + newline.join(["", first, "", "   ", second, ""])).encode()
        source = "-" if via_stdin else write(tmp_path / "decks.txt", listing)
        out = run_with_input("text", "-o", tmp_path / "out", "--files-from", source, third,
                             data=listing if via_stdin else b"")
        assert out.returncode == 0
        assert split_summary(out.stderr.decode()) == ([], "velmora: 3 decks read, 0 failed, 3 slides, T s")
        assert tree(tmp_path / "out") == ["deck one.pptx.txt", "deck three.pptx.txt", "deck two.pptx.txt"]
        assert (tmp_path / "out" / "deck two.pptx.txt").read_text() == "two\n"

    def test_a_list_naming_a_folder_and_one_deck_reads_like_those_paths(self, tmp_path, spaced):
        listing = write(tmp_path / "decks.txt", f"{spaced[0].parent}\n".encode())
        out = run("text", "--files-from", listing)
        assert out.stdout == run("text", spaced[0].parent).stdout != ""
        single = run("text", "--files-from", write(tmp_path / "one.txt", f"{spaced[1]}\n".encode()))
        assert (single.stdout, single.stderr) == ("two\n", "")  # one deck: no summary

    @pytest.mark.parametrize("args, data, message", [
        (["--files-from", "-", "-"], b"", "velmora: standard input (-) can be read only once\n"),
        (["--files-from", "-"], b"-\n", "velmora: standard input (-) can be read only once\n"),
        (["--files-from", "missing.txt"], b"", "missing.txt: No such file or directory\n"),
        (["--files-from", "-"], b"\n  \n", "velmora: standard input lists no paths\n"),
        ([], b"", "velmora: nothing to read: give a PATH or --files-from LIST\n"),
    ])
    def test_what_names_no_decks_to_read_exits_2(self, tmp_path, args, data, message):
        out = run_with_input("text", *args, data=data, cwd=tmp_path)
        assert (out.returncode, out.stdout, out.stderr.decode()) == (2, b"", message)


class TestSkipExisting:
    @pytest.mark.parametrize("command, flags, suffix", [
        ("text", [], ".txt"),
        ("markdown", [], ".md"),
        ("chunks", [], ".jsonl"),
        ("text", ["--json"], ".json"),
    ])
    def test_a_resumed_run_writes_only_what_is_missing(self, tmp_path, command, flags, suffix):
        decks, out = tmp_path / "decks", tmp_path / "out"
        done = deck_of(decks / "done.pptx", "Done", "Twice")
        broken, _ = broken_decks(decks)
        first = run(command, *flags, "--skip-existing", "-o", out, done, broken)
        assert (first.returncode, tree(out)) == (2, [f"done.pptx{suffix}"])  # a failed deck leaves no file
        kept = out / f"done.pptx{suffix}"
        kept.write_text("as the first run left it\n")
        os.utime(kept, ns=(1_000_000_000, 1_000_000_000))
        deck_of(decks / "sub" / "new.pptx", "New")

        second = run(command, *flags, "--skip-existing", "--jobs", "2", "-o", out, decks)
        assert second.returncode == 2
        assert split_summary(second.stderr) == (
            [f"{broken}: not a zip archive", f"{decks / 'empty.pptx'}: not a zip archive"],
            "velmora: 1 deck read, 2 failed, 1 skipped, 1 slide, T s")
        assert tree(out) == [f"done.pptx{suffix}", f"sub/new.pptx{suffix}"]
        assert (kept.read_text(), kept.stat().st_mtime_ns) == ("as the first run left it\n", 1_000_000_000)

    def test_a_run_with_nothing_left_to_do(self, tmp_path):
        deck, folder = deck_of(tmp_path / "talk.pptx", "Talk"), f"{tmp_path / 'out'}/"
        assert run("text", "-o", folder, deck).returncode == 0
        again = run("text", "--skip-existing", "-o", folder, deck)
        assert (again.returncode, again.stdout, again.stderr) == (0, "", "")  # one deck: no summary
        second = deck_of(tmp_path / "other.pptx", "Other")
        run("text", "-o", tmp_path / "out", second)
        both = run("text", "--skip-existing", "-o", tmp_path / "out", deck, second)
        assert split_summary(both.stderr) == ([], "velmora: 0 decks read, 0 failed, 2 skipped, 0 slides, T s")

    @pytest.mark.parametrize("command, output, message", [
        ("text", [], "velmora: --skip-existing needs -o FOLDER, where each deck gets its own output file\n"),
        ("markdown", ["-o", "all.md"],
         "velmora: --skip-existing needs -o FOLDER, where each deck gets its own output file\n"),
        ("info", ["-o", "out/"], "unrecognized arguments: --skip-existing"),
    ])
    def test_without_a_folder_of_files_per_deck_it_is_refused(self, tmp_path, command, output, message):
        first, second = deck_of(tmp_path / "a.pptx", "A"), deck_of(tmp_path / "b.pptx", "B")
        (tmp_path / "all.md").write_text("an earlier run's file\n")
        out = run(command, "--skip-existing", *output, first, second, cwd=tmp_path)
        assert (out.returncode, out.stdout) == (2, "")
        assert message in out.stderr
        assert tree(tmp_path) == ["a.pptx", "all.md", "b.pptx"]
        assert (tmp_path / "all.md").read_text() == "an earlier run's file\n"


class TestSummary:
    @pytest.mark.parametrize("command, counts", [
        ("text", "2 decks read, 2 failed, 3 slides"),
        ("markdown", "2 decks read, 2 failed, 3 slides"),
        ("chunks", "2 decks read, 2 failed, 3 slides"),
        ("info", "2 decks read, 2 failed, 3 slides"),
        ("images", "2 decks read, 2 failed, 3 slides"),
        ("check", "2 decks read, 2 failed"),  # reads the package, not the slides
        ("parts", "2 decks read, 2 failed"),
    ])
    def test_it_counts_decks_read_and_failed_and_slides(self, tmp_path, command, counts):
        decks = tmp_path / "decks"
        deck_of(decks / "a.pptx", "One")
        deck_of(decks / "b.pptx", "Two", "Three")
        broken, empty = broken_decks(decks)
        out = run(command, decks, cwd=tmp_path)
        lines, closing = split_summary(out.stderr)
        assert out.returncode == 2
        assert sorted(line.split(": ")[0] for line in lines) == [str(broken), str(empty)]
        assert closing == f"velmora: {counts}, T s"

    @pytest.mark.parametrize("command", ["text", "info", "check"])
    def test_one_deck_has_no_summary(self, tmp_path, command):
        deck = deck_of(tmp_path / "decks" / "talk.pptx", "Talk")
        for path in (deck, deck.parent):
            assert run(command, path).stderr == ""
        broken, _ = broken_decks(tmp_path)
        assert run(command, broken).stderr == f"{broken}: not a zip archive\n"


class TestWholeOutputFiles:
    def test_a_file_cut_short_is_not_left_in_place(self, tmp_path):
        resource = pytest.importorskip("resource", reason="needs a per-process file size limit (POSIX)")
        decks, out = tmp_path / "decks", tmp_path / "out"
        deck_of(decks / "short.pptx", "Hi")
        long = deck_of(decks / "long.pptx", "x" * 3000)

        def limit_file_size():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # so a write past the limit fails instead of killing
            resource.setrlimit(resource.RLIMIT_FSIZE, (1024, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))

        cut = subprocess.run([sys.executable, "-m", "velmora", "text", "-o", str(out), str(decks)],
                             capture_output=True, text=True, preexec_fn=limit_file_size)
        lines, closing = split_summary(cut.stderr)
        assert cut.returncode == 2
        assert len(lines) == 1 and lines[0].startswith(f"{long}: ") and "File too large" in lines[0]
        assert tree(out) == ["short.pptx.txt"]
        resumed = run("text", "--skip-existing", "-o", out, decks)
        assert split_summary(resumed.stderr) == ([], "velmora: 1 deck read, 0 failed, 1 skipped, 1 slide, T s")
        assert (out / "long.pptx.txt").read_text() == "x" * 3000 + "\n"

    def test_a_file_that_cannot_be_put_in_place_leaves_nothing_behind(self, tmp_path):
        decks, out = tmp_path / "decks", tmp_path / "out"
        deck_of(decks / "a.pptx", "A")
        deck_of(decks / "b.pptx", "B")
        (out / "b.pptx.txt").mkdir(parents=True)  # in the way of b's file
        failed = run("text", "-o", out, decks)
        lines, closing = split_summary(failed.stderr)
        assert failed.returncode == 2
        assert [line.split(": ")[0] for line in lines] == [str(decks / "b.pptx")]
        assert closing == "velmora: 1 deck read, 1 failed, 1 slide, T s"
        assert tree(out) == ["a.pptx.txt"] and list((out / "b.pptx.txt").iterdir()) == []


class TestCtrlC:
    """Ctrl-C stops a run over many decks at once: within a second, with the
    summary of what was done, status 130, no traceback and no temporary file."""

    @pytest.fixture(scope="class")
    def decks(self, tmp_path_factory):
        root = tmp_path_factory.mktemp("many")
        deck = deck_writer.Presentation()
        for number in range(30):
            deck.add(deck_writer.Slide(f"Slide {number}").bullet("point " * 50).table([["a", "b"]] * 20))
        (root / "deck.pptx").write_bytes(deck.to_bytes())
        for number in range(600):
            (root / f"link{number:03}.pptx").symlink_to("deck.pptx")
        return root

    @pytest.mark.parametrize("attempt", range(3))
    def test_ctrl_c_stops_within_a_second(self, decks, tmp_path, attempt):
        out = tmp_path / "out"
        process = subprocess.Popen([sys.executable, "-m", "velmora", "text", "--jobs", "2", "-o", str(out) + "/",
                                    str(decks)], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            deadline = time.monotonic() + 30
            while not any(out.glob("*.txt")) and time.monotonic() < deadline:
                time.sleep(0.01)
            process.send_signal(signal.SIGINT)
            sent = time.monotonic()
            _, stderr = process.communicate(timeout=10)
            stopped = time.monotonic() - sent
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        assert process.returncode == 130 and stopped < 1.0, (process.returncode, stopped, stderr)
        assert "Traceback" not in stderr
        assert re.search(r"^velmora: \d+ decks? read, 0 failed, \d+ slides?, [\d.]+ s, interrupted$", stderr, re.M)
        names = [path.name for path in out.rglob("*")]
        assert names and all(name.endswith(".pptx.txt") for name in names), names
