"""The velmora command line: `velmora COMMAND [options] PATH ...`."""

import pathlib
import sys

from .commands import COMMANDS
from .parser import build_parser
from .runner import CANNOT_OPEN, Context, Output, find_decks, run

PER_DECK_SUFFIX = {"text": ".txt", "markdown": ".md"}


def main(argv=None):
    args = build_parser().parse_args(argv)
    decks, empty_folders = find_decks(args.paths)
    for folder in empty_folders:
        print(f"{folder}: no decks found", file=sys.stderr)
    several = len(decks) > 1
    context = Context(args, several, threads=1 if several else args.jobs,
                      images_root=pathlib.Path(args.output or "."))
    try:
        output = open_output(args, several)
    except OSError as error:
        print(f"{args.output}: {error.strerror or error}", file=sys.stderr)
        return CANNOT_OPEN
    try:
        status = run(COMMANDS[args.command], decks, context, output)
    finally:
        if output.stream not in (sys.stdout, None):
            output.stream.close()
    return max(status, CANNOT_OPEN if empty_folders else 0)


def open_output(args, several):
    suffix = PER_DECK_SUFFIX.get(args.command)
    if suffix and args.output and writes_a_folder(args, several):
        return Output(None, folder=pathlib.Path(args.output), suffix=suffix, as_json=args.json)
    # images writes into the -o folder itself; its listing stays on standard output
    to_file = args.output and args.command != "images"
    stream = open(args.output, "w", encoding="utf-8") if to_file else sys.stdout
    return Output(stream, banner=several and suffix is not None, as_json=args.json)


def writes_a_folder(args, several):
    """Whether -o names a folder for per-deck files rather than one file."""
    output = pathlib.Path(args.output)
    given_folder = any(pathlib.Path(path).is_dir() for path in args.paths)
    return several or given_folder or output.is_dir() or args.output.endswith(("/", "\\"))
