"""Checks that the writer's includes run down its stages only: a file of one
stage folder of native/write includes files of its own stage, of the stages
below it, or the loose files at the top (the error type), never of a stage
above it. Prints each include that runs back up and exits 1 if there is one.

    python3 tests/native/write/stages_check.py [native/write]
"""

import pathlib
import re
import sys

# Lowest first: each stage may use those before it.
STAGES = ["model", "markdown", "layout", "xml", "chart", "package", "edit", "save"]
INCLUDE = re.compile(r'^#include "write/([^"]+)"', re.MULTILINE)


def stage_of(relative):
    """The stage of a path below native/write, or None for a loose file."""
    parts = pathlib.PurePosixPath(relative).parts
    return parts[0] if len(parts) > 1 else None


def upward_includes(root):
    found = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".cpp", ".hpp"):
            continue
        relative = path.relative_to(root).as_posix()
        own = stage_of(relative)
        if own is not None and own not in STAGES:
            found.append(f"{relative}: in a folder that is not a stage")
            continue
        for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            other = stage_of(target)
            if other is None:
                continue
            if own is None or other not in STAGES or STAGES.index(other) > STAGES.index(own):
                found.append(f"{relative} includes write/{target}")
    return found


def main():
    default = pathlib.Path(__file__).resolve().parents[3] / "native" / "write"
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else default
    found = upward_includes(root)
    for line in found:
        print(line)
    print(f"{len(found)} includes run back up a stage of {root}")
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
