"""Finding the decks a command line names, and where each deck's outputs go."""

import codecs
import dataclasses
import os
import pathlib
import sys

from .._deck_files import decks_below

STDIN = "-"


@dataclasses.dataclass(frozen=True)
class Deck:
    label: str  # how messages and banners name it: its path, or "-" for standard input
    relative: pathlib.PurePath  # its outputs' name under an output folder, extension kept
    path: pathlib.Path | None = None
    data: bytes | None = dataclasses.field(default=None, repr=False)

    @property
    def source(self):
        """The keyword arguments that open it: a path, or the bytes read from standard input."""
        return {"path": self.path} if self.path is not None else {"data": self.data}

    def named(self, suffix):
        """Its output's path below an output folder: its own path, extension kept, and `suffix`."""
        return self.relative.with_name(self.relative.name + suffix)

    def same_file(self, other):
        if self.path is None or other.path is None:
            return self is other
        try:
            return self.path.samefile(other.path)
        except OSError:
            return self.path == other.path


def listed_paths(source):
    """The paths a --files-from list names, one a line, blank lines left out;
    `-` reads the list from standard input. Lines are taken as the file
    system's own bytes, so any name a listing tool printed comes back the same."""
    data = sys.stdin.buffer.read() if source == STDIN else pathlib.Path(source).read_bytes()
    return [os.fsdecode(line) for line in data.removeprefix(codecs.BOM_UTF8).splitlines() if line.strip()]


def find_decks(paths):
    """The decks named or found under folders, the folders holding none, and
    whether a folder was given."""
    decks, empty, named = [], [], []
    for given in paths:
        if given == STDIN:
            decks.append(Deck(STDIN, pathlib.PurePath("stdin"), data=sys.stdin.buffer.read()))
            continue
        given = pathlib.Path(given)
        if not given.is_dir():
            named.append(len(decks))
            decks.append(Deck(str(given), pathlib.PurePath(given.name), path=given))
            continue
        found = decks_below(given)
        decks += [Deck(str(path), path.relative_to(given), path=path) for path in found]
        if not found:
            empty.append(given)
    mirror_from_common_folder(decks, named)
    return decks, empty, len(named) < len(paths) - paths.count(STDIN)


def mirror_from_common_folder(decks, named):
    """Decks named one by one keep their paths below the longest folder they share,
    so that `a/talk.pptx` and `b/talk.pptx` write `a/...` and `b/...`."""
    if len(named) < 2:
        return
    folders = [os.path.dirname(os.path.abspath(decks[i].path)) for i in named]
    common = os.path.commonpath(folders)
    for i in named:
        relative = os.path.relpath(os.path.abspath(decks[i].path), common)
        decks[i] = dataclasses.replace(decks[i], relative=pathlib.PurePath(relative))


def clashes(decks, target_of):
    """The first two different decks whose outputs would have one name, with that name."""
    seen = {}
    for deck in decks:
        target = target_of(deck)
        earlier = seen.setdefault(os.path.normcase(str(target)), deck)
        if earlier is not deck and not earlier.same_file(deck):
            return earlier, deck, target
    return None
