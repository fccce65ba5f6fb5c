"""Corpora of decks on Ray: `read_decks` gives a `ray.data.Dataset` with one
row per slide (or per deck) and the columns of `velmora.dask.read_decks`.

    import velmora.ray
    dataset = velmora.ray.read_decks("decks/", timeout=30)
    dataset.write_parquet("slides/")

Needs the `ray` extra (`pip install velmora[ray]`). Decks are read with
`ray.data.read_binary_files` and turned into rows by `flat_map`, each in a
worker subprocess of the Ray worker, so that a deck taking longer than
`timeout` seconds is abandoned ("timed out after 30 s"); a deck that cannot
be read, or a path that names no file, gives one row with its error.
"""

from __future__ import annotations

import functools
import os
from typing import Any

from velmora._deck_paths import Paths, deck_files
from velmora._deck_rows import check_arguments
from velmora._deck_worker import DEFAULT_MAX_MEMORY, shared_worker

__all__ = ["read_decks"]

def _rows(row: dict[str, Any], per: str, timeout: float, max_memory: int | None,
          options: dict[str, Any]) -> list[dict[str, Any]]:
    return shared_worker(timeout, max_memory).rows(bytes(row["bytes"]), row["path"], per, options)


def read_decks(paths: Paths, *, per: str = "slide", timeout: float = 30.0,
               max_memory: int | None = DEFAULT_MAX_MEMORY, **chunk_options: Any) -> Any:
    """A Ray dataset of the decks `paths` names (a list of paths, a glob or
    a folder), one row per slide or, with per="deck", per deck: path, slide,
    title, text, markdown, notes, hidden, section and error. Each deck is
    read within `timeout` seconds and `max_memory` bytes (4 GiB; None lifts
    the limit), a deck past either giving an error row. `chunk_options` go
    to `Document.chunks`."""
    import ray.data

    check_arguments(per, timeout, max_memory)
    files = [path for path, _ in deck_files(paths)]
    readable = [path for path in files if os.path.isfile(path) or "://" in path]
    # Other paths (none there, a FIFO, a device) are read here by a worker
    # subprocess within the same time limit: none of them can block the job.
    worker = shared_worker(timeout, max_memory)
    missing = [row for path in files if path not in readable for row in worker.rows(path, path, per, chunk_options)]
    parts = []
    if readable:
        rows = functools.partial(_rows, per=per, timeout=timeout, max_memory=max_memory, options=chunk_options)
        parts.append(ray.data.read_binary_files(readable, include_paths=True).flat_map(rows))
    if missing or not parts:
        parts.append(ray.data.from_items(missing))
    return parts[0].union(*parts[1:]) if len(parts) > 1 else parts[0]
