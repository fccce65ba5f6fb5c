"""Corpora of decks on Dask: `read_decks` gives a `dask.dataframe.DataFrame`
with one row per slide (or per deck) of every deck it finds.

    import velmora.dask
    frame = velmora.dask.read_decks("decks/", per="slide", timeout=30)
    frame.to_parquet("slides.parquet")

Needs the `dask` extra (`pip install velmora[dask]`). Each partition reads
its decks in a worker subprocess, so that a deck taking longer than
`timeout` seconds is abandoned (its row says "timed out after 30 s") and
never stalls the job; a deck that cannot be read gives one row with its
error and never fails the partition.
"""

from __future__ import annotations

from typing import Any

from velmora._deck_paths import Paths, deck_files, is_local, local_path
from velmora._deck_rows import COLUMNS, check_arguments, error_row
from velmora._deck_worker import DEFAULT_MAX_MEMORY, shared_worker

__all__ = ["read_decks", "meta"]

DTYPES = {"path": "string", "slide": "Int64", "title": "string", "text": "string", "markdown": "string",
          "notes": "string", "hidden": "boolean", "section": "string", "error": "string"}


def meta() -> Any:
    """The empty frame that gives the columns and their dtypes."""
    import pandas  # type: ignore[import-untyped, unused-ignore]

    return pandas.DataFrame({column: pandas.Series(dtype=DTYPES[column]) for column in COLUMNS})


def _partitions(files: list[tuple[str, int]], blocksize: int) -> list[list[str]]:
    """Groups of files in order, each up to `blocksize` bytes (a larger file alone)."""
    groups: list[list[str]] = []
    size = blocksize
    for path, bytes_ in files:
        if size + bytes_ > blocksize or not groups:
            groups.append([])
            size = 0
        groups[-1].append(path)
        size += bytes_
    return groups


def _read_partition(paths: list[str], per: str, timeout: float, max_memory: int | None,
                    options: dict[str, Any]) -> Any:
    import fsspec  # type: ignore[import-untyped, unused-ignore]
    import pandas  # type: ignore[import-untyped, unused-ignore]

    rows: list[dict[str, Any]] = []
    worker = shared_worker(timeout, max_memory)
    for path in paths:
        if is_local(path):
            rows.extend(worker.rows(local_path(path), path, per, options))
            continue
        try:
            with fsspec.open(path, "rb") as file:
                data = file.read()
        except OSError as error:
            rows.append(error_row(path, str(error)))
            continue
        rows.extend(worker.rows(data, path, per, options))
    frame = pandas.DataFrame(rows, columns=list(COLUMNS))
    return frame.astype(DTYPES)


def read_decks(paths: Paths, *, per: str = "slide",
               blocksize: int | str = "64MB", timeout: float = 30.0, max_memory: int | None = DEFAULT_MAX_MEMORY,
               **chunk_options: Any) -> Any:
    """A Dask data frame of the decks `paths` names (a list of paths, a glob
    or a folder), one row per slide or, with per="deck", per deck: path,
    slide, title, text, markdown, notes, hidden, section and error.
    Partitions hold groups of files up to `blocksize` bytes; each deck is
    read within `timeout` seconds and `max_memory` bytes (4 GiB; None lifts
    the limit), a deck past either giving an error row. `chunk_options` go
    to `Document.chunks`."""
    import dask.dataframe
    from dask.utils import parse_bytes

    check_arguments(per, timeout, max_memory)
    size = parse_bytes(blocksize) if isinstance(blocksize, str) else int(blocksize)
    groups = _partitions(deck_files(paths), max(size, 1))
    return dask.dataframe.from_map(  # type: ignore[no-untyped-call]
        _read_partition, groups, per=per, timeout=timeout, max_memory=max_memory, options=chunk_options, meta=meta(),
        enforce_metadata=False, label="read-decks")
