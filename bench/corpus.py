"""Where the benchmarks find the real decks: the folder given on the command
line, else $VELMORA_CORPUS, else ../shared/corpus beside the repository."""

import os
import pathlib
import sys

DEFAULT = pathlib.Path(__file__).resolve().parents[2] / "shared" / "corpus"


def corpus_root(argv):
    """The corpus folder from argv[1] or the environment; exits with a message
    naming both when the folder is absent."""
    root = pathlib.Path(argv[1] if len(argv) > 1 else os.environ.get("VELMORA_CORPUS") or DEFAULT)
    if not root.is_dir():
        sys.exit(f"no corpus at {root}: pass a folder or set VELMORA_CORPUS (default: {DEFAULT})")
    return root
