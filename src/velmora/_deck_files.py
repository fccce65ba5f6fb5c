"""Which files are decks: the extensions the command line and the
integrations look for when they search a folder."""

import pathlib

DECK_SUFFIXES = {".pptx", ".pptm", ".ppsx", ".ppsm", ".potx", ".potm", ".ppt", ".pps", ".pot"}


def decks_below(folder: pathlib.Path) -> list[pathlib.Path]:
    """The deck files anywhere below `folder`, sorted by path."""
    return sorted(path for path in folder.rglob("*") if path.suffix.lower() in DECK_SUFFIXES and path.is_file())
