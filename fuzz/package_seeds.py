"""Writes seed packages for fuzz_package that reach the hostile paths: a
small lying bomb, an honest one, and part names with many segments.

    python fuzz/package_seeds.py seeds-dir/
"""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests"))

import hostile  # noqa: E402


def main():
    folder = pathlib.Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    slide = hostile.SLIDE_NAME
    seeds = {
        "lying_bomb": hostile.package([(slide, hostile.repeated_deflate(70), 1000, 0, 8)]),
        "honest_bomb": hostile.package([(slide, hostile.repeated_deflate(70), 70 << 20, hostile.zeros_crc32(70 << 20), 8)]),
        "many_segments": hostile.deep_names(2000, entries=3),
        "empty_segments": hostile.deep_names(2000, entries=3, segment=""),
    }
    for name, data in seeds.items():
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
