"""A worker process that reads decks one at a time under a time limit.

Native reading cannot be interrupted safely inside a thread, so a deck that
takes too long is abandoned by killing the process that reads it; the next
deck starts a fresh one. Messages are pickled and length-prefixed over the
process's standard input and output. A worker dies with the thread that
started it, even while a read blocks it, and may allocate MAX_MEMORY bytes
at most: past that a deck's read fails with MemoryError, an error row.

    python -m velmora._deck_worker PARENT [MAX_MEMORY]   # serves requests until stdin closes
"""

from __future__ import annotations

import atexit
import ctypes
import os
import pickle
import resource
import select
import signal
import struct
import subprocess
import sys
import threading
from typing import IO, Any

from velmora._deck_rows import deck_rows, error_row

HEADER = struct.Struct("<Q")
READY = "ready"
# prctl's option asking for a signal when the parent ends (Linux).
PR_SET_PDEATHSIG = 1
# What a reading subprocess may allocate unless told otherwise.
DEFAULT_MAX_MEMORY = 4 << 30


def _send(stream: IO[bytes], message: Any) -> None:
    payload = pickle.dumps(message, protocol=pickle.HIGHEST_PROTOCOL)
    stream.write(HEADER.pack(len(payload)) + payload)
    stream.flush()


def _receive(stream: IO[bytes]) -> Any:
    header = stream.read(HEADER.size)
    if len(header) < HEADER.size:
        raise EOFError("the stream ended")
    (size,) = HEADER.unpack(header)
    payload = stream.read(size)
    if len(payload) < size:
        raise EOFError("the stream ended")
    return pickle.loads(payload)


class DeckWorker:
    """Reads decks in a subprocess, each within `timeout` seconds and
    `max_memory` bytes (None: no limit)."""

    def __init__(self, timeout: float, max_memory: int | None = DEFAULT_MAX_MEMORY) -> None:
        self.timeout = timeout
        self.max_memory = max_memory
        self._process: subprocess.Popen[bytes] | None = None

    def rows(self, source: str | bytes, path: str, per: str, options: dict[str, Any]) -> list[dict[str, Any]]:
        if self._process is not None and self._process.poll() is not None:
            self._drop()  # ended with the thread that started it
        try:
            process = self._process or self._start()
            assert process.stdin is not None and process.stdout is not None
            _send(process.stdin, (source, path, per, options))
            ready, _, _ = select.select([process.stdout], [], [], self.timeout)
            if ready:
                return list(_receive(process.stdout))
        except (EOFError, OSError, pickle.UnpicklingError):
            self._kill()
            return [error_row(path, "the reading process ended unexpectedly")]
        self._kill()
        return [error_row(path, f"timed out after {self.timeout:g} s")]

    def _start(self) -> subprocess.Popen[bytes]:
        """A fresh worker, once it has imported velmora: its start does not
        count against a deck's time."""
        command = [sys.executable, "-m", "velmora._deck_worker", str(os.getpid())]
        if self.max_memory is not None:
            command.append(str(self.max_memory))
        process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self._process = process
        assert process.stdout is not None
        if _receive(process.stdout) != READY:
            raise EOFError("the worker did not start")
        return process

    def close(self) -> None:
        """Ends the worker: its requests end, so it returns."""
        if self._process is not None:
            assert self._process.stdin is not None
            self._process.stdin.close()
            try:
                self._process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
            self._drop()

    def _kill(self) -> None:
        if self._process is not None:
            self._process.kill()
            self._process.wait()
            self._drop()

    def _drop(self) -> None:
        assert self._process is not None
        for stream in (self._process.stdin, self._process.stdout):
            if stream is not None:
                stream.close()
        self._process = None

    def __enter__(self) -> DeckWorker:
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()


# The workers of this process, one for each thread and pair of limits, kept
# from task to task: a worker's start costs more than reading most decks.
# Each ends when this process does, as its requests then end.
_shared: dict[tuple[int, float, int | None], DeckWorker] = {}


def shared_worker(timeout: float, max_memory: int | None = DEFAULT_MAX_MEMORY) -> DeckWorker:
    """This thread's worker for `timeout` and `max_memory`."""
    key = (threading.get_ident(), timeout, max_memory)
    return _shared.setdefault(key, DeckWorker(timeout, max_memory))


@atexit.register
def _close_shared() -> None:
    for worker in _shared.values():
        worker.close()


def serve(requests: IO[bytes], replies: IO[bytes]) -> None:
    """Says it is ready, then answers each request with the deck's rows
    until the requests end."""
    _send(replies, READY)
    while True:
        try:
            source, path, per, options = _receive(requests)
        except EOFError:
            return
        _send(replies, deck_rows(source, path, per, options))


def die_with_parent(parent: int) -> None:
    """Has the kernel kill this process when the thread that started it
    ends: a read blocked in native code never sees its requests end, and a
    worker left behind would run on under PID 1."""
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
    except (OSError, AttributeError):
        pass
    if os.getppid() != parent:  # the parent ended before the request was made
        os._exit(1)


def limit_memory(max_memory: int) -> None:
    """Caps what this process may allocate (its data segment and private
    writable mappings), so that a hostile deck ends in MemoryError rather
    than in the machine running out."""
    _, hard = resource.getrlimit(resource.RLIMIT_DATA)
    cap = max_memory if hard == resource.RLIM_INFINITY else min(max_memory, hard)
    resource.setrlimit(resource.RLIMIT_DATA, (cap, hard))


if __name__ == "__main__":
    if len(sys.argv) > 1:
        die_with_parent(int(sys.argv[1]))
    if len(sys.argv) > 2:
        limit_memory(int(sys.argv[2]))
    serve(sys.stdin.buffer, sys.stdout.buffer)
