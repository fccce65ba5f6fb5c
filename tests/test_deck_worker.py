"""The reading subprocess behind the Dask and Ray readers: a deck that
blocks is abandoned at its time limit, and a worker dies with the process
that started it, even while a read blocks it. Every process a test starts is
ended by id."""

import os
import subprocess
import sys
import time

import pytest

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
