"""Finding the decks, reading them on worker threads and delivering each
deck's outcome, in the order given, to standard output or to files."""

import concurrent.futures
import dataclasses
import json
import os
import pathlib
import sys

from tqdm import tqdm

import velmora

from .commands import Outcome

DECK_SUFFIXES = {".pptx", ".pptm", ".ppsx", ".ppsm", ".potx", ".potm", ".ppt", ".pps", ".pot"}
CANNOT_OPEN = 2


@dataclasses.dataclass(frozen=True)
class Deck:
    path: pathlib.Path
    relative: pathlib.Path  # where its outputs go under an output folder


@dataclasses.dataclass
class Context:
    args: object
    several: bool
    threads: int | None
    images_root: pathlib.Path

    def prefix(self, deck):
        return f"{deck.path}: " if self.several else ""


def find_decks(paths):
    """The decks named or found under folders, and the folders holding none."""
    decks, empty = [], []
    for given in map(pathlib.Path, paths):
        if not given.is_dir():
            decks.append(Deck(given, pathlib.Path(given.name)))
            continue
        found = sorted(path for path in given.rglob("*") if path.suffix.lower() in DECK_SUFFIXES and path.is_file())
        decks += [Deck(path, path.relative_to(given)) for path in found]
        if not found:
            empty.append(given)
    return decks, empty


class Output:
    """Standard output or one file for every deck, or a folder with a file per deck."""

    def __init__(self, stream, folder=None, suffix="", banner=False, as_json=False):
        self.stream, self.folder, self.suffix = stream, folder, suffix
        self.banner, self.as_json = banner, as_json

    def store(self, deck, outcome):
        """Writes the deck's own file; runs on the worker thread."""
        if self.folder is None:
            return
        target = self.folder / deck.relative.with_suffix(".json" if self.as_json else self.suffix)
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(json_line(outcome) if self.as_json else outcome.text, encoding="utf-8")

    def show(self, deck, outcome):
        if self.folder is not None:
            return
        if self.as_json:
            self.stream.write(json_line(outcome))
        elif outcome.opened:
            self.stream.write((f"==> {deck.path} <==\n" if self.banner else "") + outcome.text)
        self.stream.flush()


def json_line(outcome):
    return json.dumps(outcome.record, ensure_ascii=False) + "\n"


def run(work, decks, context, output):
    """Runs `work` over the decks; the worst exit status met."""
    status = 0
    workers = context.args.jobs or os.cpu_count() or 1
    shown = len(decks) > 1 and sys.stderr.isatty()
    progress = tqdm(total=len(decks), unit="deck", file=sys.stderr, disable=not shown)
    with progress, concurrent.futures.ThreadPoolExecutor(workers) as pool:
        outcomes = pool.map(lambda deck: attempt(work, deck, context, output), decks)
        try:
            for deck, outcome in zip(decks, outcomes):
                deliver(deck, outcome, output)
                status = max(status, outcome.status)
                progress.update()
        except BrokenPipeError:
            # The reader went away (`velmora text deck.pptx | head`): stop quietly.
            os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
            pool.shutdown(cancel_futures=True)
    return status


def attempt(work, deck, context, output):
    try:
        outcome = work(deck, context)
        output.store(deck, outcome)
        return outcome
    except (velmora.PptxError, OSError, ValueError) as error:
        record = {"path": str(deck.path), "error": str(error)}
        return Outcome("", record, messages=[str(error)], status=CANNOT_OPEN, opened=False)


def deliver(deck, outcome, output):
    for message in outcome.messages:
        tqdm.write(f"{deck.path}: {message}", file=sys.stderr)
    with tqdm.external_write_mode(file=output.stream):
        output.show(deck, outcome)
