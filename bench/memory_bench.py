"""Memory over many rounds: open every deck of the corpus and take its text,
slides, titles, shapes and report, round after round, and print the
process's resident size, the native heap in use (glibc's mallinfo2) and the
Python allocations (tracemalloc) after each tenth of the rounds. A leak
shows as a column that keeps growing.

    python bench/memory_bench.py [corpus-dir] [rounds]
"""

import ctypes
import pathlib
import sys
import tracemalloc

import velmora
from corpus import corpus_root

SUFFIXES = {".pptx", ".pptm", ".ppsx", ".potx", ".ppt"}


class MallInfo2(ctypes.Structure):
    _fields_ = [(name, ctypes.c_size_t) for name in (
        "arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks", "fordblks", "keepcost")]


def native_in_use():
    libc = ctypes.CDLL(None)
    libc.mallinfo2.restype = MallInfo2
    info = libc.mallinfo2()
    return info.uordblks + info.hblkhd


def resident():
    for line in pathlib.Path("/proc/self/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) * 1024
    return 0


def one_round(paths):
    for path in paths:
        try:
            doc = velmora.Document(path)
        except velmora.PptxError:
            continue
        doc.extract(notes=True, comments=True)
        doc.titles()
        slides = iter(doc)
        for _ in range(len(doc)):
            try:
                slide = next(slides)
                slide.shapes()
                slide.images()
            except velmora.PptxError:
                continue
        doc.presentation()


def main():
    root = corpus_root(sys.argv)
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    paths = sorted(p for p in root.rglob("*") if p.suffix.lower() in SUFFIXES)
    tracemalloc.start()
    print(f"{len(paths)} decks, {rounds} rounds")
    print(f"{'round':>6} {'RSS MB':>8} {'native MB':>10} {'Python MB':>10}")
    step = max(rounds // 10, 1)
    for done in range(1, rounds + 1):
        one_round(paths)
        if done % step == 0 or done == 1:
            python, _ = tracemalloc.get_traced_memory()
            print(f"{done:6} {resident() / 1e6:8.1f} {native_in_use() / 1e6:10.1f} {python / 1e6:10.2f}")


if __name__ == "__main__":
    main()
