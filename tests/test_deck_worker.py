"""The reading subprocess behind the Dask and Ray readers: a deck that
blocks is abandoned at its time limit, one past the memory limit is an error
row, and a worker dies with the process that started it, even while a read
blocks it. Every process a test starts is ended by id."""

import io
import os
import re
import subprocess
import sys
import time
import zipfile

import pytest

from decks import basic_deck, ph, text_shape, zip_parts
from velmora._deck_rows import deck_rows, error_row
from velmora._deck_worker import DeckWorker


def alive(pid):
    """Whether `pid` runs (a zombie, ended but not yet reaped, does not)."""
    try:
        with open(f"/proc/{pid}/stat") as status:
            return status.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def end(pid):
    if alive(pid):
        os.kill(pid, 9)


@pytest.fixture
def fifo(tmp_path):
    path = tmp_path / "pipe.pptx"
    os.mkfifo(path)
    return path


def test_a_path_that_blocks_times_out(fifo):
    with DeckWorker(1.0) as worker:
        started = time.monotonic()
        (row,) = worker.rows(str(fifo), str(fifo), "slide", {})
        assert row["error"] == "timed out after 1 s" and time.monotonic() - started < 10


def test_a_worker_dies_with_its_parent_while_a_read_blocks(fifo):
    script = ("import sys\n"
              "from velmora._deck_worker import DeckWorker\n"
              "worker = DeckWorker(600)\n"
              "print(worker._start().pid, flush=True)\n"
              "worker.rows(sys.argv[1], sys.argv[1], 'slide', {})\n")
    parent = subprocess.Popen([sys.executable, "-c", script, str(fifo)], stdout=subprocess.PIPE, text=True)
    worker = int(parent.stdout.readline())
    try:
        time.sleep(0.5)  # the worker is now blocked opening the FIFO
        assert alive(worker)
        parent.kill()
        parent.wait()
        deadline = time.monotonic() + 10
        while alive(worker) and time.monotonic() < deadline:
            time.sleep(0.05)
        assert not alive(worker)
    finally:
        parent.stdout.close()
        end(parent.pid)
        end(worker)


def test_a_worker_whose_thread_ended_is_started_anew(tmp_path):
    from velmora import write
    deck = tmp_path / "deck.pptx"
    write.Presentation().add(write.Slide("Kept")).save(deck)
    worker = DeckWorker(30)
    try:
        process = worker._start()
        process.kill()
        process.wait()
        (row,) = worker.rows(str(deck), str(deck), "slide", {})
        assert row["title"] == "Kept" and row["error"] is None
    finally:
        worker.close()


def one_slide_listed(times, words):
    """A small deck whose one slide, of `words` words, is listed `times` times."""
    from velmora import write
    base = write.Presentation().add(write.Slide("Many").bullet("word " * words)).to_bytes()
    with zipfile.ZipFile(io.BytesIO(base)) as source:
        parts = {name: source.read(name) for name in source.namelist()}
    rel_id = re.search(rb'Id="(\w+)"[^>]*slides/slide1.xml', parts["ppt/_rels/presentation.xml.rels"])[1]
    entries = b"".join(b'<p:sldId id="%d" r:id="%s"/>' % (300 + n, rel_id) for n in range(times))
    parts["ppt/presentation.xml"] = parts["ppt/presentation.xml"].replace(b"</p:sldIdLst>", entries + b"</p:sldIdLst>")
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in parts.items():
            archive.writestr(name, data)
    return out.getvalue()


def test_a_deck_past_the_memory_limit_is_an_error_row():
    data = one_slide_listed(10_000, 20_000)
    assert len(data) < 100_000
    with DeckWorker(120, max_memory=512 << 20) as worker:
        assert worker.rows(data, "many.pptx", "slide", {}) == [error_row("many.pptx", "out of memory")]
        # The next deck is read as ever.
        (row,) = worker.rows(one_slide_listed(0, 3), "small.pptx", "slide", {})
        assert row["error"] is None and row["title"] == "Many"


def test_a_decks_row_carries_the_errors_of_its_slides():
    parts = basic_deck([text_shape(2, "Fine", placeholder=ph("title")), text_shape(2, "Broken")])
    parts["ppt/slides/slide2.xml"] = "<p:sld not xml"
    (row,) = deck_rows(zip_parts(parts), "deck.pptx", "deck", {})
    assert row["error"].startswith("slide 2: ") and row["title"] == "Fine"
    (row,) = deck_rows(zip_parts(basic_deck([text_shape(2, "Fine")])), "deck.pptx", "deck", {})
    assert row["error"] is None
