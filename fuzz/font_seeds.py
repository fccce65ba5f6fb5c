"""Writes seed fonts for fuzz_font: the small fontTools-made fixtures of
tests/fonts/fixtures.py (simple and composite glyphs, pushes, a CFF font).

    python fuzz/font_seeds.py seeds-dir/
"""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "fonts"))

import fixtures  # noqa: E402

SMALL = 70_000  # bytes: larger fixtures only slow the fuzzer down


def main():
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, font in fixtures.all_fonts():
        path = out / f"{name.replace(' ', '_')}.ttf"
        font.save(path)
        if path.stat().st_size > SMALL:
            path.unlink()


if __name__ == "__main__":
    main()
