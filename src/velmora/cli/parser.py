"""The command line's arguments: one subcommand per job, each with its flags and an example."""

import argparse

import velmora

EXIT_STATUSES = """exit status:
  0  every deck was read (and, for check, none has an error)
  1  check found an error in a deck
  2  a deck could not be opened, or the command line is wrong"""

BUILD_EXIT_STATUSES = """exit status:
  0  the deck was written
  2  the Markdown could not be read, the deck could not be written, or the command line is wrong"""

# (flag name, default, help): a switch that is on by default is turned off by --no-NAME.
TEXT_SWITCHES = [
    ("notes", False, "add each slide's speaker notes"),
    ("furniture", False, "add headers, footers, dates and slide numbers"),
    ("hidden-shapes", False, "add the text of hidden shapes"),
    ("hidden-slides", True, "leave out hidden slides"),
    ("alt-text", False, "add the alternative text of pictures and other shapes"),
    ("comments", False, "add the slides' comments"),
    ("charts", True, "leave out the words and numbers of charts"),
    ("diagrams", True, "leave out the text of diagrams (SmartArt)"),
]

MARKDOWN_SWITCHES = [
    ("headings", True, "do not start each slide with a heading"),
    ("notes", False, "add speaker notes as block quotes"),
    ("comments", False, "add comments as block quotes"),
    ("hidden-slides", True, "leave out hidden slides"),
    ("hidden-shapes", False, "add the text of hidden shapes"),
    ("furniture", False, "add headers, footers, dates and slide numbers"),
    ("images", True, "leave out the image links"),
]

CHUNK_SWITCHES = [
    ("notes", True, "leave out speaker notes"),
    ("comments", False, "add each slide's comments"),
    ("hidden", True, "leave out hidden slides"),
    ("furniture", False, "add headers, footers, dates and slide numbers"),
    ("markdown", True, "leave out each slide's Markdown"),
]

COMMANDS = {
    "text": ("print the plain text of each deck",
             "velmora text --notes talk.pptx\n  velmora text --jobs 8 --skip-existing -o texts/ decks/"),
    "markdown": ("print each deck as GitHub-flavoured Markdown",
                 "velmora markdown --notes --no-images talk.pptx > talk.md\n  velmora markdown -o md/ decks/"),
    "chunks": ("print one JSON line per slide for retrieval and LLM pipelines: text, Markdown, notes, "
               "and the shapes the text came from",
               "velmora chunks talk.pptx > talk.jsonl\n  velmora chunks --order visual --comments -o chunks/ decks/\n"
               "  find decks -name '*.pptx' | velmora chunks --files-from - -o chunks/"),
    "info": ("print format, slide count and size, titles, properties, sections and defects",
             "velmora info talk.pptx\n  velmora info --json decks/ > info.jsonl"),
    "images": ("write every picture of each deck into a folder, named by slide and shape",
               "velmora images -o pictures/ talk.pptx   # pictures/talk.pptx.images/slide1-shape4.png, ..."),
    "check": ("verify each package against ECMA-376; fails when an error is found",
              "velmora check talk.pptx\n  velmora check --min-severity error --no-crc decks/"),
    "parts": ("list each package's parts with sizes and content types, or a part's relationships",
              "velmora parts talk.pptx\n  velmora parts --rels /ppt/presentation.xml talk.pptx"),
}

BUILD_SUMMARY = "build a deck from Markdown: a slide per heading, bullets from lists, notes from Notes: paragraphs"
BUILD_EXAMPLE = "velmora build talk.md -o talk.pptx --theme nord\n  cat talk.md | velmora build - -o talk.pptx"


def build_parser():
    parser = argparse.ArgumentParser(
        prog="velmora", description="Reads, writes and verifies presentation decks (.pptx and legacy .ppt).",
        epilog="example:\n  velmora text talk.pptx\n  velmora talk.pptx        # the same: text is the command "
               "when a deck comes first\n  velmora COMMAND --help\n\n" + EXIT_STATUSES,
        formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--version", action="version", version=f"velmora {velmora.__version__}")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")
    for name, (summary, example) in COMMANDS.items():
        command = commands.add_parser(
            name, help=summary, description=summary[0].upper() + summary[1:] + ".",
            epilog=f"example:\n  {example}\n\n{EXIT_STATUSES}", formatter_class=argparse.RawDescriptionHelpFormatter)
        add_common_arguments(command, name)
        OWN_ARGUMENTS.get(name, lambda _: None)(command)
    add_build_command(commands)
    return parser


def add_build_command(commands):
    command = commands.add_parser(
        "build", help=BUILD_SUMMARY, description=BUILD_SUMMARY[0].upper() + BUILD_SUMMARY[1:] + ".",
        epilog=f"example:\n  {BUILD_EXAMPLE}\n\n{BUILD_EXIT_STATUSES}",
        formatter_class=argparse.RawDescriptionHelpFormatter)
    command.add_argument("markdown", metavar="MARKDOWN", help="a Markdown file in UTF-8, or - for standard input")
    command.add_argument("-o", "--output", metavar="DECK",
                         help="the deck to write (default: the Markdown file's name with .pptx)")
    command.add_argument("--theme", choices=velmora.write.Theme.presets(), metavar="NAME",
                         help="a theme preset: " + ", ".join(velmora.write.Theme.presets()))
    command.add_argument("--allow-outside-base", action="store_true",
                         help="embed pictures from anywhere the paths lead, not only from below the Markdown's "
                              "folder (for Markdown you trust)")


def add_common_arguments(command, name):
    command.add_argument("paths", nargs="*", metavar="PATH",
                         help="a deck, a folder searched recursively for decks, or - for a deck on standard input")
    command.add_argument("--files-from", metavar="LIST",
                         help="read more paths from the file LIST, one a line (blank lines ignored), "
                              "or from standard input when LIST is -")
    command.add_argument("-j", "--jobs", type=positive, default=None, metavar="N",
                         help="decks read at once, on threads (default: one per core)")
    command.add_argument("--json", action="store_true", help="print one JSON object per deck per line")
    command.add_argument("-o", "--output", metavar="PATH",
                         help=OUTPUT_HELP.get(name, "the file to write instead of standard output"))


OUTPUT_HELP = {
    "text": "a file (several decks go into it one after another, each behind its ==> path <== line), "
            "or a folder receiving one DECK.txt per deck (talk.pptx.txt) that mirrors the input folders",
    "markdown": "a file (several decks go into it one after another, each behind its ==> path <== line), "
                "or a folder receiving one DECK.md per deck (talk.pptx.md) that mirrors the input folders",
    "chunks": "a file (every deck's lines one after another), or a folder receiving one DECK.jsonl per deck "
              "(talk.pptx.jsonl) that mirrors the input folders",
    "images": "the folder receiving a folder of pictures per deck, DECK.images (talk.pptx.images) "
              "mirroring the input folders (default: the current folder)",
}


def add_skip_existing_argument(command):
    command.add_argument("--skip-existing", action="store_true",
                         help="with -o FOLDER: leave out the decks whose file is already in FOLDER, to resume "
                              "an interrupted run (files are renamed into place only once complete)")


def add_switches(command, switches):
    for flag, default, help_text in switches:
        dest = flag.replace("-", "_")
        if default:
            command.add_argument(f"--no-{flag}", dest=dest, action="store_false", help=help_text)
        else:
            command.add_argument(f"--{flag}", dest=dest, action="store_true", help=help_text)


def add_check_arguments(command):
    command.add_argument("--max-findings", type=int, default=1000, metavar="N",
                         help="stop after N findings per deck (default: 1000)")
    command.add_argument("--no-crc", dest="verify_crc", action="store_false",
                         help="skip the CRC-32 check of every ZIP entry")
    command.add_argument("--no-xml-check", dest="xml_well_formed", action="store_false",
                         help="skip the well-formedness check of every XML part")
    command.add_argument("--min-severity", choices=("info", "warning", "error"), default="warning",
                         help="hide findings below this level (default: warning; says how many were hidden)")


def add_parts_arguments(command):
    command.add_argument("--rels", metavar="PART",
                         help="list the relationships of PART instead (/ for the package's own)")


def positive(value):
    number = int(value)
    if number < 1:
        raise argparse.ArgumentTypeError(f"must be at least 1, not {value}")
    return number


def add_order_argument(command):
    command.add_argument("--order", choices=("document", "visual"), default="document",
                         help="the order of each slide's shapes: document (z-order, the default) or visual "
                              "(reading order: the title, then rows top to bottom, left to right)")


def add_text_arguments(command):
    add_switches(command, TEXT_SWITCHES)
    add_order_argument(command)
    add_skip_existing_argument(command)


def add_chunks_arguments(command):
    add_switches(command, CHUNK_SWITCHES)
    add_order_argument(command)
    add_skip_existing_argument(command)


def add_markdown_arguments(command):
    add_switches(command, MARKDOWN_SWITCHES)
    add_order_argument(command)
    add_skip_existing_argument(command)
    command.add_argument("--charts", choices=("table", "fenced"), default="table",
                         help="charts as tables of their data (the default), or as the fenced chart blocks "
                              "`velmora build` makes charts of again (tables where a block cannot say the same)")
    command.add_argument("--extract-media", metavar="DIR",
                         help="write each picture once into DIR/DECK.images/, named as `velmora images` "
                              "names them, and link to it relative to the Markdown")


OWN_ARGUMENTS = {
    "text": add_text_arguments,
    "markdown": add_markdown_arguments,
    "chunks": add_chunks_arguments,
    "check": add_check_arguments,
    "parts": add_parts_arguments,
}
