"""What the integrations share: the decks a path names, and a deck's slides
or the whole deck as (content, metadata) pairs made from its chunks."""

import logging
import os
import pathlib
from collections.abc import Iterable, Iterator
from typing import Any, NoReturn, Union

from .._deck_files import decks_below
from .._velmora import Document, PptxError

Source = Union[str, "os.PathLike[str]"]
Piece = tuple[str, dict[str, Any]]

log = logging.getLogger("velmora")
MODES = ("slide", "deck")
# The chunk's fields that are content, not metadata.
CONTENT_FIELDS = ("text", "markdown", "shapes")


def deck_paths(sources: Union[Source, Iterable[Source]]) -> list[pathlib.Path]:
    """The decks named, with folders searched recursively for deck files."""
    given = [sources] if isinstance(sources, (str, os.PathLike)) else list(sources)
    found: list[pathlib.Path] = []
    for source in map(pathlib.Path, given):
        found += decks_below(source) if source.is_dir() else [source]
    return found


def check_mode(mode: str) -> None:
    if mode not in MODES:
        raise ValueError(f"mode must be 'slide' or 'deck', not {mode!r}")


def deck_pieces(document: Document, name: str, *, mode: str, markdown: bool, strict: bool,
                **chunk_options: Any) -> list[Piece]:
    """One (content, metadata) pair per readable slide, or one for the deck
    named `name`. A slide that cannot be read is left out with a warning
    naming it, or raises PptxError when `strict`."""
    chunks = document.chunks(markdown=markdown, **chunk_options)
    field = "markdown" if markdown else "text"
    pieces: list[Piece] = []
    for chunk in chunks:
        if chunk["error"] is not None:
            message = f"{name}: slide {chunk['slide']} skipped: {chunk['error']}"
            if strict:
                raise PptxError(message)
            log.warning(message)
            continue
        metadata = {key: value for key, value in chunk.items() if key not in CONTENT_FIELDS}
        pieces.append((chunk[field], metadata))
    if mode == "slide":
        return pieces
    titles = [metadata["title"] for _, metadata in pieces]
    first = chunks[0] if chunks else {}
    metadata = {"source": document.path, "deck_title": first.get("deck_title"), "author": first.get("author"),
                "format": document.format, "slides": len(pieces),
                "title": next((title for title in titles if title), None), "titles": titles}
    return [("\n\n".join(content for content, _ in pieces if content), metadata)]


def path_pieces(path: pathlib.Path, *, strict: bool, **options: Any) -> Iterator[Piece]:
    """The pieces of the deck at `path`; a deck that cannot be opened gives
    none and a warning naming it, or raises when `strict`."""
    try:
        document = Document(path)
    except (PptxError, OSError) as error:
        if strict:
            raise_named(error, path)
        log.warning("%s: skipped: %s", path, error)
        return
    with document:
        yield from deck_pieces(document, str(path), strict=strict, **options)


def raise_named(error: Exception, name: Union[str, "os.PathLike[str]"]) -> NoReturn:
    """Raises an error opening the deck `name` so that it says which deck:
    an operating system's error names its file already, others are given
    the name."""
    if isinstance(error, OSError):
        raise error
    raise PptxError(f"{name}: {error}") from error
