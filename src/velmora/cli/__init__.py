"""The velmora command line: `velmora COMMAND [options] PATH ...`."""

import pathlib
import sys

from .build import build
from .commands import COMMANDS
from .decks import STDIN, clashes, find_decks
from .parser import build_parser
from .runner import CANNOT_OPEN, Context, Output, run

PER_DECK_SUFFIX = {"text": ".txt", "markdown": ".md", "chunks": ".jsonl"}
# Commands whose outputs, several in one stream, each come behind a ==> path <== line.
BANNERED = {"text", "markdown"}


def main(argv=None):
    tolerate_unencodable_output()
    args = build_parser().parse_args(with_default_command(sys.argv[1:] if argv is None else list(argv)))
    if args.command == "build":
        return build(args)
    if args.paths.count(STDIN) > 1:
        return refuse("standard input (-) can be read only once")
    decks, empty_folders, folder_given = find_decks(args.paths)
    for folder in empty_folders:
        print(f"{folder}: no decks found", file=sys.stderr)
    several = len(decks) > 1
    context = Context(args, several, threads=1 if several else args.jobs,
                      images_root=pathlib.Path(args.output or "."))
    clash = first_clash(args, decks, context, several or folder_given)
    if clash:
        return refuse(clash)
    try:
        output = open_output(args, several or folder_given, several)
    except OSError as error:
        print(f"{args.output}: {error.strerror or error}", file=sys.stderr)
        return CANNOT_OPEN
    context.output = output
    try:
        status = run(COMMANDS[args.command], decks, context, output)
    finally:
        if output.stream not in (sys.stdout, None):
            output.stream.close()
    return max(status, CANNOT_OPEN if empty_folders else 0)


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


def open_output(args, many, several):
    suffix = PER_DECK_SUFFIX.get(args.command)
    if suffix and args.output and writes_a_folder(args.output, many):
        return Output(None, folder=pathlib.Path(args.output), suffix=suffix, as_json=args.json)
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


def first_clash(args, decks, context, many):
    """Why the outputs cannot be written, when two decks would write one file or folder."""
    targets = []
    if args.command in PER_DECK_SUFFIX and args.output and writes_a_folder(args.output, many):
        targets.append(Output(None, folder=pathlib.Path(args.output), suffix=PER_DECK_SUFFIX[args.command],
                              as_json=args.json).target)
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
