"""What the comparisons over the corpus share: finding the corpus and its
healthy decks, running an outline tool and reading its records back, and the
named rules that count principled differences."""

import os
import pathlib
import re
import subprocess
import zipfile

SKIP = 77
SUFFIXES = {".pptx", ".pptm", ".ppsx", ".potx"}
CORPUS = pathlib.Path(__file__).resolve().parents[3] / "shared" / "corpus"


class Rule:
    """A principled difference: `why` says where it applies, `hits` how often it did."""

    def __init__(self, name, why):
        self.name, self.why, self.hits = name, why, 0

    def hit(self):
        self.hits += 1
        return True


def print_mismatches(name, problems, shown=20):
    """Prints a file's problems, the first `shown` of them."""
    print(f"MISMATCH {name}")
    for problem in problems[:shown]:
        print(f"  {problem}")
    if len(problems) > shown:
        print(f"  ... {len(problems) - shown} more")


def print_rules(rules):
    for rule in rules:
        print(f"  {rule.name:22} {rule.hits:6}  {rule.why}")


ESCAPES = {"\\": "\\", "t": "\t", "n": "\n", "r": "\r", "v": "\v"}


def unescape(text):
    return re.sub(r"\\(x[0-9a-f]{2}|.)", lambda m: ESCAPES.get(m[1]) or chr(int(m[1][1:], 16)), text)


def outline_records(outline, deck, *extra):
    """The (record, fields) lines an outline tool prints for `deck` (and any
    `extra` arguments), fields unescaped."""
    run = subprocess.run([outline, str(deck), *map(str, extra)], capture_output=True, check=False)
    name = pathlib.Path(outline).name
    if run.returncode != 0:
        raise RuntimeError(f"{name} {deck} exited {run.returncode}: {run.stderr[-2000:]!r}")
    for line in run.stdout.decode("utf-8", "surrogateescape").splitlines():
        record, *fields = [unescape(f) for f in line.split("\t")]
        yield record, fields


def healthy(path):
    try:
        with zipfile.ZipFile(path) as archive:
            names = archive.namelist()
            return archive.testzip() is None and len({n.lower() for n in names}) == len(names)
    except (zipfile.BadZipFile, OSError, EOFError, NotImplementedError, ValueError):
        return False


def corpus_root(argv):
    """The corpus folder: the second argument, else $VELMORA_CORPUS, else the shared one."""
    return pathlib.Path(argv[2] if len(argv) > 2 else os.environ.get("VELMORA_CORPUS", CORPUS))


def corpus_or_skip(argv, missing=None):
    """The corpus folder, or None after saying why the comparison is skipped:
    no corpus, or `missing`, the name of an absent oracle."""
    root = corpus_root(argv)
    if not root.is_dir():
        print(f"skipped: corpus absent: {root}")
        return None
    if missing:
        print(f"skipped: {missing}")
        return None
    return root


def corpus_decks(root):
    """The package decks under `root`, and those of them whose archives are sound."""
    candidates = sorted(p for p in root.rglob("*") if p.is_file() and p.suffix.lower() in SUFFIXES)
    return candidates, [p for p in candidates if healthy(p)]
