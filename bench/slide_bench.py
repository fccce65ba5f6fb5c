"""Slide parsing throughput over every slide-family part of the corpus:
velmora's parse_slide (timed by the native slide_bench) beside
lxml.etree.fromstring of the same bytes, in the same run, with the ratio.

    python bench/slide_bench.py [corpus-dir] [seconds]

The native part is build/bench/bench/slide_bench, or the file named by
VELMORA_SLIDE_BENCH.
"""

import os
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import time

from lxml import etree

from corpus import corpus_root

REPO = pathlib.Path(__file__).resolve().parents[1]
BENCH = os.environ.get("VELMORA_SLIDE_BENCH", REPO / "build" / "bench" / "bench" / "slide_bench")


def read_parts(path):
    data, parts, at = path.read_bytes(), [], 0
    while at < len(data):
        (size,) = struct.unpack_from("<Q", data, at)
        parts.append(data[at + 8 : at + 8 + size])
        at += 8 + size
    return parts


def lxml_mb_per_second(parts, seconds):
    parsed, start = 0, time.perf_counter()
    while (elapsed := time.perf_counter() - start) < seconds:
        for part in parts:
            etree.fromstring(part)
            parsed += len(part)
    return parsed / elapsed / 1e6


def main():
    root = corpus_root(sys.argv)
    seconds = sys.argv[2] if len(sys.argv) > 2 else "3"
    with tempfile.TemporaryDirectory() as folder:
        parts_file = pathlib.Path(folder) / "parts"
        native = subprocess.run([BENCH, root, seconds, str(parts_file)], capture_output=True, text=True, check=True)
        parts = read_parts(parts_file)
    print(native.stdout, end="")
    ours = float(re.search(r"parse_slide\s+([\d.]+) MB/s", native.stdout)[1])
    theirs = lxml_mb_per_second(parts, float(seconds))
    parts_per_mb = len(parts) / sum(map(len, parts)) * 1e6
    print(f"lxml.etree.fromstring {theirs:8.1f} MB/s  {theirs * parts_per_mb:8.0f} parts/s", end="")
    print(f"   velmora/lxml {ours / theirs:.2f}")


if __name__ == "__main__":
    main()
