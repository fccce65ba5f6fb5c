"""`velmora build`: a deck from Markdown, as `velmora.write.from_markdown` makes it."""

import pathlib
import sys
import warnings

import velmora
from velmora import write

from .decks import STDIN

CANNOT_BUILD = 2


def build(args):
    source = args.markdown
    if source == STDIN and not args.output:
        return refuse(source, "-o is needed to name the deck when the Markdown comes from standard input")
    target = pathlib.Path(args.output) if args.output else pathlib.Path(source).with_suffix(".pptx")
    try:
        data = sys.stdin.buffer.read() if source == STDIN else pathlib.Path(source).read_bytes()
    except OSError as error:
        return refuse(source, error.strerror or str(error))
    try:
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError as error:
        return refuse(source, f"not UTF-8 text: byte 0x{data[error.start]:02x} at offset {error.start}")
    theme = write.Theme.preset(args.theme) if args.theme else None
    # Pictures are named relative to the Markdown file; those left out are
    # reported as the file's own warnings, the deck is still built.
    base = pathlib.Path.cwd() if source == STDIN else pathlib.Path(source).parent
    try:
        target.parent.mkdir(parents=True, exist_ok=True)
        with warnings.catch_warnings(record=True) as left_out:
            warnings.simplefilter("always")
            deck = write.from_markdown(text, theme=theme, base=base,
                                         allow_outside_base=args.allow_outside_base)
        for warning in left_out:
            print(f"{source}: {warning.message}", file=sys.stderr)
        deck.save(target)
    except OSError as error:
        return refuse(target, error.strerror or str(error))
    except velmora.PptxError as error:
        return refuse(target, str(error))
    return 0


def refuse(name, message):
    print(f"{name}: {message}", file=sys.stderr)
    return CANNOT_BUILD
