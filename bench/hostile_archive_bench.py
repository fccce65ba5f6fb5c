"""Seconds and peak memory on hostile packages, each case in a process of
its own so that its peak RSS is its own.

    python bench/hostile_archive_bench.py

Decompression bombs (4.7 MB decks whose slide inflates to 4.8 GB): velmora
refusing the one that declares 1,000 bytes, and checking the CRC-32 of the
one that declares its size honestly, beside Python's zipfile testing the
same member (`ZipFile.testzip`, which also streams the CRC-32). Part names
with many segments: `Package.defects` and `check_report` at 8,000, 16,000
and 32,000 segments, whose times should grow linearly.
"""

import io
import pathlib
import resource
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests"))

import hostile  # noqa: E402
import velmora  # noqa: E402

SLIDE = "/" + hostile.SLIDE_NAME


def package_read(data):
    try:
        velmora.Package(data=data).read(SLIDE)
    except velmora.PptxError as error:
        return str(error)
    return "read"


def check(data):
    return ", ".join(f"{f.code} {f.message}" for f in velmora.check_report(data=data).findings) or "no findings"


def defects(data):
    found = velmora.Package(data=data).defects
    return f"{len(found.invalid_names)} invalid, {len(found.derivable)} derivable"


def zipfile_test(data):
    try:
        bad = zipfile.ZipFile(io.BytesIO(data)).testzip()
    except zipfile.BadZipFile as error:
        return f"BadZipFile: {error}"
    return f"bad member {bad}" if bad else "all CRCs match"


BUILDERS = {
    "lying": hostile.lying_bomb,
    "honest": hostile.honest_bomb,
    **{f"segments{n}": (lambda n=n: hostile.deep_names(n)) for n in (8000, 16000, 32000)},
    **{f"empty{n}": (lambda n=n: hostile.deep_names(n, segment="")) for n in (16000, 32000, 64000)},
}
ACTIONS = {"read": package_read, "check": check, "defects": defects, "zipfile": zipfile_test}
CASES = [
    ("lying", "read"), ("lying", "check"), ("lying", "zipfile"),
    ("honest", "check"), ("honest", "zipfile"),
    *((f"segments{n}", action) for n in (8000, 16000, 32000) for action in ("defects", "check")),
    *((f"empty{n}", action) for n in (16000, 32000, 64000) for action in ("defects", "check")),
]


def run_case(builder, action):
    data = BUILDERS[builder]()
    baseline = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    start = time.perf_counter()
    outcome = ACTIONS[action](data)
    seconds = time.perf_counter() - start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(f"{seconds:.3f} {peak / 1024:.0f} {max(peak - baseline, 0) / 1024:.0f} {outcome}")


def main():
    if len(sys.argv) == 3:
        run_case(sys.argv[1], sys.argv[2])
        return
    print(f"{'case':<16}{'action':<9}{'seconds':>9}{'peak MB':>9}{'added MB':>10}  outcome")
    times = {}
    for builder, action in CASES:
        line = subprocess.run([sys.executable, __file__, builder, action], capture_output=True, text=True,
                              check=True).stdout
        seconds, peak, added, outcome = line.strip().split(" ", 3)
        times[builder, action] = float(seconds)
        print(f"{builder:<16}{action:<9}{float(seconds):>9.3f}{peak:>9}{added:>10}  {outcome[:70]}")
    print(f"honest bomb, CRC-32 check: zipfile/velmora time {times['honest', 'zipfile'] / times['honest', 'check']:.2f}")
    for kind, counts in (("segments", (8000, 16000, 32000)), ("empty", (16000, 32000, 64000))):
        steps = [f"{times[f'{kind}{n}', 'defects'] / n * 1e6:.2f}" for n in counts]
        print(f"{kind}: defects microseconds per segment at {', '.join(map(str, counts))}: {', '.join(steps)}")


if __name__ == "__main__":
    main()
