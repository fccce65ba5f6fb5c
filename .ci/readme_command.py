"""Prints the README's first command: the first ```sh block of README.md, which
installs velmora on a new Debian 12 machine and runs it on the sample deck.
The fresh-root stage runs exactly this text, so the README and its proof
cannot drift apart.

    python .ci/readme_command.py [README.md]
"""

import pathlib
import sys


def first_shell_block(text):
    lines = text.splitlines()
    start = lines.index("```sh") + 1
    end = lines.index("```", start)
    command = "\n".join(lines[start:end]).strip()
    if not command:
        raise ValueError("the README's first sh block is empty")
    return command


def main():
    readme = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "README.md")
    print(first_shell_block(readme.read_text(encoding="utf-8")))


if __name__ == "__main__":
    main()
