"""The decks a data-frame or dataset job reads: a list of paths, a glob or a
folder, local or any fsspec URL, each with its size for balancing work."""

from __future__ import annotations

import os
from typing import Iterable

from velmora._deck_files import DECK_SUFFIXES

Paths = str | os.PathLike[str] | Iterable[str | os.PathLike[str]]


def is_local(path: str) -> bool:
    return "://" not in path or path.startswith("file://")


def local_path(path: str) -> str:
    return path[len("file://"):] if path.startswith("file://") else path


def is_deck_name(path: str) -> bool:
    return os.path.splitext(path.rstrip("/"))[1].lower() in DECK_SUFFIXES


def deck_files(paths: Paths) -> list[tuple[str, int]]:
    """Every deck `paths` names, with its size in bytes (0 when unknown).
    A path named like a deck is one, even a folder, which then becomes a row
    with its error like any deck that cannot be read; another folder gives
    what is named like a deck below it."""
    import fsspec  # type: ignore[import-untyped, unused-ignore]

    names = [os.fspath(paths)] if isinstance(paths, (str, os.PathLike)) else [os.fspath(p) for p in paths]
    found: list[tuple[str, int]] = []
    for name in names:
        fs, _, expanded = fsspec.core.get_fs_token_paths(name)
        named = (lambda path: path) if is_local(name) else fs.unstrip_protocol
        if not expanded:  # a path that names nothing still gives its row
            found.append((name, 0))
        for path in expanded:
            if is_deck_name(path) or not fs.isdir(path):
                found.append((named(path), _size(fs, path)))
                continue
            for below, info in sorted(fs.find(path, withdirs=True, detail=True).items()):
                if is_deck_name(below) and below != path:
                    found.append((named(below), info.get("size") or 0))
    return found


def _size(fs: object, path: str) -> int:
    try:
        return int(fs.size(path) or 0)  # type: ignore[attr-defined]
    except (OSError, ValueError):
        return 0
