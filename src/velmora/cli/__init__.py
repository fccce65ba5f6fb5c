"""The velmora command line: `velmora COMMAND [options] PATH ...`."""

import os
import pathlib
import sys
import time

from .build import build
from .commands import COMMANDS, COUNTS_SLIDES
from .decks import STDIN, clashes, find_decks, listed_paths
from .files import abandon_writing
from .parser import build_parser
from .runner import CANNOT_OPEN, Context, Output, run
from .tally import Tally

PER_DECK_SUFFIX = {"text": ".txt", "markdown": ".md", "chunks": ".jsonl"}
# Commands whose outputs, several in one stream, each come behind a ==> path <== line.
BANNERED = {"text", "markdown"}


# The exit status of a run stopped by Ctrl-C (SIGINT), as shells give it.
INTERRUPTED = 130


def main(argv=None):
    """The command line; Ctrl-C stops it at once with status 130, after the
    summary line of a run over several decks."""
    try:
        return run_command(argv)
    except KeyboardInterrupt:
        return stop_at_once()


def stop_at_once():
    """Ends the process now: the threads still reading decks are not waited
    for, and the files they were writing are removed."""
    abandon_writing()
    for stream in (sys.stdout, sys.stderr):
        try:
            stream.flush()
        except (OSError, ValueError):
            pass
    os._exit(INTERRUPTED)


def run_command(argv):
    started = time.monotonic()
    tolerate_unencodable_output()
    args = build_parser().parse_args(with_default_command(sys.argv[1:] if argv is None else list(argv)))
    if args.command == "build":
        return build(args)
    try:
        paths = args.paths + (listed_paths(args.files_from) if args.files_from else [])
    except OSError as error:
        print(f"{list_name(args.files_from)}: {error.strerror or error}", file=sys.stderr)
        return CANNOT_OPEN
    if paths.count(STDIN) + (args.files_from == STDIN) > 1:
        return refuse("standard input (-) can be read only once")
    if not paths:
        return refuse(f"{list_name(args.files_from)} lists no paths" if args.files_from
                      else "nothing to read: give a PATH or --files-from LIST")
    return read_decks(args, paths, started)


def read_decks(args, paths, started):
    """Runs the command over the decks the paths name; the exit status."""
    decks, empty_folders, folder_given = find_decks(paths)
    for folder in empty_folders:
        print(f"{folder}: no decks found", file=sys.stderr)
    several = len(decks) > 1
    context = Context(args, several, threads=1 if several else args.jobs,
                      images_root=pathlib.Path(args.output or "."))
    per_deck = per_deck_output(args, several or folder_given)
    skip_existing = getattr(args, "skip_existing", False)
    if skip_existing and per_deck is None:
        return refuse("--skip-existing needs -o FOLDER, where each deck gets its own output file")
    clash = first_clash(args, decks, context, per_deck)
    if clash:
        return refuse(clash)
    try:
        output = per_deck if per_deck is not None else open_output(args, several)
    except OSError as error:
        print(f"{args.output}: {error.strerror or error}", file=sys.stderr)
        return CANNOT_OPEN
    context.output = output
    to_read = [deck for deck in decks if not (skip_existing and output.finished(deck))]
    tally = Tally(skipped=len(decks) - len(to_read), slides=0 if args.command in COUNTS_SLIDES else None)
    try:
        run(COMMANDS[args.command], to_read, context, output, tally)
    except KeyboardInterrupt:
        abandon_writing()
        tally.interrupted = True
        if several:
            print(tally.line(time.monotonic() - started), file=sys.stderr)
        raise
    finally:
        if output.stream not in (sys.stdout, None):
            output.stream.close()
    if several and not tally.stopped:
        print(tally.line(time.monotonic() - started), file=sys.stderr)
    return max(tally.status, CANNOT_OPEN if empty_folders else 0)


def list_name(source):
    return "standard input" if source == STDIN else source


def with_default_command(argv):
    """`velmora deck.pptx` is `velmora text deck.pptx`: a first word that is no
    command and no option names a deck."""
    commands = {"build", *COMMANDS}
    if argv and argv[0] not in commands and (argv[0] == STDIN or not argv[0].startswith("-")):
        return ["text", *argv]
    return argv


def tolerate_unencodable_output():
    """A stream that cannot encode a character (a Latin-1 terminal) shows a
    replacement for it instead of ending the run; files are always UTF-8."""
    for stream in (sys.stdout, sys.stderr):
        if hasattr(stream, "reconfigure"):
            stream.reconfigure(errors="replace")


def refuse(message):
    print(f"velmora: {message}", file=sys.stderr)
    return CANNOT_OPEN


def per_deck_output(args, many):
    """The output into an -o folder receiving a file per deck, or None when the outputs go elsewhere."""
    suffix = PER_DECK_SUFFIX.get(args.command)
    if suffix and args.output and writes_a_folder(args.output, many):
        return Output(None, folder=pathlib.Path(args.output), suffix=suffix, as_json=args.json)
    return None


def open_output(args, several):
    """Standard output or the one file -o names, for every deck's output."""
    # images writes into the -o folder itself; its listing stays on standard output
    to_file = args.output and args.command != "images"
    if to_file:
        pathlib.Path(args.output).parent.mkdir(parents=True, exist_ok=True)
    stream = open(args.output, "w", encoding="utf-8") if to_file else sys.stdout
    return Output(stream, banner=several and args.command in BANNERED, as_json=args.json)


def writes_a_folder(output, many):
    """Whether -o names a folder for per-deck files rather than one file: an
    existing folder, a name ending in a slash, or, for several decks or a
    folder of them, a new name without an extension."""
    path = pathlib.Path(output)
    if path.is_dir() or output.endswith(("/", "\\")):
        return True
    return many and not path.exists() and not path.suffix


def first_clash(args, decks, context, per_deck):
    """Why the outputs cannot be written, when two decks would write one file or folder."""
    targets = []
    if per_deck is not None:
        targets.append(per_deck.target)
    if args.command == "images":
        targets.append(context.pictures_folder)
    if getattr(args, "extract_media", None):
        targets.append(context.media_folder)
    for target_of in targets:
        found = clashes(decks, target_of)
        if found:
            first, second, target = found
            return f"{first.label} and {second.label} would both write {target}; nothing was written"
    return None
