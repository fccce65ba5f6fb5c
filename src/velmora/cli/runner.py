"""Reading the decks on worker threads and delivering each deck's outcome,
in the order given, to standard output, to one file or to a file per deck."""

import concurrent.futures
import dataclasses
import json
import os
import pathlib
import sys

from tqdm import tqdm

import velmora

from .commands import Outcome
from .files import write_whole

CANNOT_OPEN = 2
PICTURES_SUFFIX = ".images"  # a deck's folder of pictures, beside a deck of the same name


@dataclasses.dataclass
class Context:
    args: object
    several: bool
    threads: int | None
    images_root: pathlib.Path
    output: "Output" = None

    def pictures_folder(self, deck):
        return self.images_root / deck.named(PICTURES_SUFFIX)

    def prefix(self, deck):
        return f"{deck.label}: " if self.several else ""

    def media_folder(self, deck):
        """Where --extract-media writes a deck's pictures: as `velmora images -o` would."""
        return pathlib.Path(self.args.extract_media) / deck.named(PICTURES_SUFFIX)

    def markdown_home(self, deck):
        return self.output.home(deck)


class Output:
    """Standard output or one file for every deck, or a folder with a file per deck."""

    def __init__(self, stream, folder=None, suffix="", banner=False, as_json=False):
        self.stream, self.folder, self.suffix = stream, folder, suffix
        self.banner, self.as_json = banner, as_json

    def target(self, deck):
        """A deck's own file: its path below the folder, extension kept, and the output's suffix."""
        return self.folder / deck.named(".json" if self.as_json else self.suffix)

    def finished(self, deck):
        """Whether the deck's own file is there; files are renamed into place
        only once complete, so one that is there is a finished one."""
        return self.target(deck).is_file()

    def home(self, deck):
        """The folder a deck's output lands in, which links in it are relative to."""
        if self.folder is not None:
            return self.target(deck).parent
        name = getattr(self.stream, "name", None)
        return pathlib.Path(name).parent if isinstance(name, str) and self.stream is not sys.stdout else pathlib.Path()

    def store(self, deck, outcome):
        """Writes the deck's own file; runs on the worker thread."""
        if self.folder is None:
            return
        target = self.target(deck)
        target.parent.mkdir(parents=True, exist_ok=True)
        write_whole(target, json_line(outcome) if self.as_json else outcome.text)

    def show(self, deck, outcome):
        if self.folder is not None:
            return
        if self.as_json:
            self.stream.write(json_line(outcome))
        elif outcome.opened:
            self.stream.write((f"==> {deck.label} <==\n" if self.banner else "") + outcome.text)
        self.stream.flush()


def json_line(outcome):
    return json.dumps(outcome.record, ensure_ascii=False) + "\n"


def run(work, decks, context, output, tally):
    """Runs `work` over the decks, counting in `tally` what became of each."""
    workers = context.args.jobs or os.cpu_count() or 1
    shown = len(decks) > 1 and sys.stderr.isatty()
    progress = tqdm(total=len(decks), unit="deck", file=sys.stderr, disable=not shown)
    # The pool is not a context: on Ctrl-C the run stops without waiting for
    # the decks being read, so its threads are not joined.
    pool = concurrent.futures.ThreadPoolExecutor(workers)
    with progress:
        outcomes = pool.map(lambda deck: attempt(work, deck, context, output), decks)
        try:
            for deck, outcome in zip(decks, outcomes):
                deliver(deck, outcome, output)
                tally.add(outcome)
                progress.update()
        except BrokenPipeError:
            # The reader went away (`velmora text deck.pptx | head`): stop quietly.
            os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
            tally.stopped = True
        except KeyboardInterrupt:
            pool.shutdown(wait=False, cancel_futures=True)
            raise
    pool.shutdown(cancel_futures=True)


def attempt(work, deck, context, output):
    try:
        outcome = work(deck, context)
        output.store(deck, outcome)
        return outcome
    except (velmora.PptxError, OSError, ValueError) as error:
        record = {"path": deck.label, "error": str(error)}
        return Outcome("", record, messages=[str(error)], status=CANNOT_OPEN, opened=False)


def deliver(deck, outcome, output):
    for message in outcome.messages:
        tqdm.write(f"{deck.label}: {message}", file=sys.stderr)
    with tqdm.external_write_mode(file=output.stream):
        output.show(deck, outcome)
