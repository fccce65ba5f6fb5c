"""Rows of a deck for data frames and datasets: one per slide or one per
deck, with the same columns whatever happens, and a deck that cannot be
read giving one row with its error."""

from __future__ import annotations

from typing import Any

import velmora

COLUMNS = ("path", "slide", "title", "text", "markdown", "notes", "hidden", "section", "error")


def error_row(path: str, message: str) -> dict[str, Any]:
    """The one row of a deck that could not be read."""
    return {"path": path, "slide": None, "title": None, "text": None, "markdown": None, "notes": None,
            "hidden": None, "section": None, "error": message}


def deck_rows(source: str | bytes, path: str, per: str, options: dict[str, Any]) -> list[dict[str, Any]]:
    """The rows of the deck at `source` (a local path, or its bytes), named
    `path`. A deck's row carries the errors of its slides that could not be
    read; running out of memory is an error row too."""
    try:
        with velmora.Document(source) if isinstance(source, str) else velmora.Document(data=source) as document:
            if per == "deck":
                chunks = list(document.chunks(**{**options, "markdown": False}))
                errors = [f"slide {chunk['slide']}: {chunk['error']}" for chunk in chunks if chunk["error"]]
                return [{"path": path, "slide": None, "title": chunks[0]["title"] if chunks else None,
                         "text": document.text(), "markdown": document.markdown(),
                         "notes": "\n\n".join(chunk["notes"] for chunk in chunks if chunk.get("notes")) or None,
                         "hidden": None, "section": None, "error": "; ".join(errors) or None}]
            return [{"path": path, "slide": chunk["slide"], "title": chunk["title"], "text": chunk["text"],
                     "markdown": chunk.get("markdown"), "notes": chunk.get("notes"), "hidden": chunk["hidden"],
                     "section": chunk["section"], "error": chunk["error"]}
                    for chunk in document.chunks(**{"markdown": True, **options})]
    except (velmora.PptxError, OSError, ValueError) as error:
        return [error_row(path, str(error) or type(error).__name__)]
    except MemoryError:
        return [error_row(path, "out of memory")]


def check_arguments(per: str, timeout: float, max_memory: int | None) -> None:
    """Refuses a `per`, `timeout` or `max_memory` no reading could follow."""
    if per not in ("slide", "deck"):
        raise ValueError(f'per must be "slide" or "deck", not {per!r}')
    if not timeout > 0:
        raise ValueError(f"timeout must be a positive number of seconds, not {timeout!r}")
    if max_memory is not None and (not isinstance(max_memory, int) or max_memory <= 0):
        raise ValueError(f"max_memory must be a positive number of bytes or None, not {max_memory!r}")
