"""`python -m velmora` and the `velmora` script: the command line."""

import sys

from velmora.cli import main

if __name__ == "__main__":
    sys.exit(main())
