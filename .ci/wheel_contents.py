"""Checks that a wheel holds the whole package: every file of src/velmora (the
modules, the type stubs, py.typed) and the extension module.

    python .ci/wheel_contents.py WHEEL
"""

import pathlib
import sys
import zipfile

SOURCE = pathlib.Path(__file__).resolve().parents[1] / "src"


def main():
    wheel = pathlib.Path(sys.argv[1])
    names = set(zipfile.ZipFile(wheel).namelist())
    expected = {path.relative_to(SOURCE).as_posix() for path in (SOURCE / "velmora").rglob("*")
                if path.is_file() and "__pycache__" not in path.parts}
    missing = sorted(expected - names)
    if not any(name.startswith("velmora/_velmora.") and name.endswith(".so") for name in names):
        missing.append("velmora/_velmora.*.so")
    if missing:
        sys.exit(f"{wheel.name} lacks {', '.join(missing)}")
    print(f"{wheel.name}: {len(names)} files, the package's {len(expected)} and the extension module")


if __name__ == "__main__":
    main()
