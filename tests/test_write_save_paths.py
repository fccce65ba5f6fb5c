"""Saving to every kind of path a user names: a new or existing regular file
is replaced atomically keeping its mode (and owner where the process may set
it), a symbolic link is followed and its target replaced in its own folder,
and a FIFO or a device is written as a stream, never replaced by a file.
Every path is a stand-in in a temporary folder."""

import os
import stat
import subprocess
import sys
import threading

import pytest

import velmora
from velmora.write import Presentation, Slide

ROOT = os.geteuid() == 0
needs_root = pytest.mark.skipif(not ROOT, reason="making device nodes and giving files away needs root")


@pytest.fixture(scope="module")
def deck():
    deck = Presentation()
    deck.add(Slide("Saved").bullet("to every kind of path"))
    return deck


@pytest.fixture(scope="module")
def deck_bytes(deck):
    return deck.to_bytes()


def names(folder):
    return sorted(os.listdir(folder))


def test_a_new_file_gets_the_usual_permissions(tmp_path, deck, deck_bytes):
    umask = os.umask(0o022)
    try:
        deck.save(tmp_path / "new.pptx")
    finally:
        os.umask(umask)
    assert (tmp_path / "new.pptx").read_bytes() == deck_bytes
    assert stat.S_IMODE(os.stat(tmp_path / "new.pptx").st_mode) == 0o644
    assert names(tmp_path) == ["new.pptx"]


@pytest.mark.parametrize("mode", [0o600, 0o640, 0o444, 0o755])
def test_an_existing_file_keeps_its_mode(tmp_path, deck, deck_bytes, mode):
    path = tmp_path / "old.pptx"
    path.write_bytes(b"old")
    os.chmod(path, mode)
    deck.save(path)
    assert path.read_bytes() == deck_bytes
    assert stat.S_IMODE(os.stat(path).st_mode) == mode
    assert names(tmp_path) == ["old.pptx"]


@needs_root
def test_an_existing_file_keeps_its_owner(tmp_path, deck, deck_bytes):
    path = tmp_path / "theirs.pptx"
    path.write_bytes(b"old")
    os.chown(path, 12345, 23456)
    deck.save(path)
    status = os.stat(path)
    assert (status.st_uid, status.st_gid) == (12345, 23456)
    assert path.read_bytes() == deck_bytes


@pytest.mark.parametrize("relative", [False, True])
def test_a_link_is_followed_and_its_target_replaced(tmp_path, deck, deck_bytes, relative):
    (tmp_path / "real").mkdir()
    target = tmp_path / "real" / "deck.pptx"
    target.write_bytes(b"old")
    os.chmod(target, 0o600)
    link = tmp_path / "link.pptx"
    link.symlink_to("real/deck.pptx" if relative else target)
    deck.save(link)
    assert link.is_symlink() and os.readlink(link) == ("real/deck.pptx" if relative else str(target))
    assert target.read_bytes() == deck_bytes
    assert stat.S_IMODE(os.stat(target).st_mode) == 0o600
    assert names(tmp_path / "real") == ["deck.pptx"]
    assert names(tmp_path) == ["link.pptx", "real"]


def test_a_chain_of_links_and_a_dangling_one(tmp_path, deck, deck_bytes):
    (tmp_path / "a").symlink_to("b")
    (tmp_path / "b").symlink_to("c.pptx")
    deck.save(tmp_path / "a")
    assert (tmp_path / "c.pptx").read_bytes() == deck_bytes
    assert (tmp_path / "a").is_symlink() and (tmp_path / "b").is_symlink()


def test_a_link_loop_fails_and_writes_nothing(tmp_path, deck):
    (tmp_path / "a").symlink_to("b")
    (tmp_path / "b").symlink_to("a")
    with pytest.raises(velmora.PptxError, match="^io: "):
        deck.save(tmp_path / "a")
    assert names(tmp_path) == ["a", "b"]


def read_fifo(path, into):
    with open(path, "rb") as fifo:
        into.append(fifo.read())


def test_a_fifo_is_written_as_a_stream(tmp_path, deck, deck_bytes):
    fifo = tmp_path / "pipe"
    os.mkfifo(fifo)
    received = []
    reader = threading.Thread(target=read_fifo, args=(fifo, received))
    reader.start()
    deck.save(fifo)
    reader.join(10)
    assert received == [deck_bytes]
    assert stat.S_ISFIFO(os.lstat(fifo).st_mode)
    assert names(tmp_path) == ["pipe"]


@needs_root
def test_a_device_is_written_and_stays_a_device(tmp_path, deck):
    # A stand-in node for the null device, in the temporary folder.
    node = tmp_path / "null"
    os.mknod(node, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    deck.save(node)
    assert stat.S_ISCHR(os.lstat(node).st_mode)
    assert names(tmp_path) == ["null"]


def test_a_folder_is_refused(tmp_path, deck):
    (tmp_path / "folder").mkdir()
    with pytest.raises(velmora.PptxError, match="^io: Is a directory"):
        deck.save(tmp_path / "folder")
    assert names(tmp_path) == ["folder"] and names(tmp_path / "folder") == []


def test_a_nul_in_the_path_is_a_value_error(tmp_path, deck):
    with pytest.raises(ValueError, match="NUL"):
        deck.save(str(tmp_path / "a\x00b.pptx"))
    assert names(tmp_path) == []


def test_the_command_line_builds_into_a_fifo(tmp_path, deck_bytes):
    (tmp_path / "talk.md").write_text("# Saved\n\n- to every kind of path\n", encoding="utf-8")
    fifo = tmp_path / "out.pptx"
    os.mkfifo(fifo)
    received = []
    reader = threading.Thread(target=read_fifo, args=(fifo, received))
    reader.start()
    done = subprocess.run([sys.executable, "-m", "velmora", "build", str(tmp_path / "talk.md"), "-o", str(fifo)],
                          capture_output=True, timeout=60)
    reader.join(10)
    assert done.returncode == 0, done.stderr
    assert received and received[0][:2] == b"PK"
    assert stat.S_ISFIFO(os.lstat(fifo).st_mode)
