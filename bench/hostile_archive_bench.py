"""Seconds and peak memory on hostile packages, each case in a process of
its own so that its peak RSS is its own.

    python bench/hostile_archive_bench.py

Decompression bombs (4.7 MB packages whose slide inflates to 4.8 GB): velmora
refusing the one that declares 1,000 bytes and the one that declares its
size honestly, as a part, in the verifier and as the slide of a deck whose
text is asked for; and with the limits lifted, checking the CRC-32 of the
honest one beside Python's zipfile testing the same member
(`ZipFile.testzip`, which also streams the CRC-32). Part names with many
segments: `Package.defects` and `check_report` at 8,000, 16,000 and 32,000
segments, whose times should grow linearly. A slide list naming one slide
of 2,000 runs 1, 100 and 10,000 times: the text of 10,000 entries should
cost about 10,000 times writing out one slide's text, not 10,000 parses.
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


def check(data, **limits):
    findings = velmora.check_report(data=data, **limits).findings
    return ", ".join(f"{f.code} {f.message}" for f in findings) or "no findings"


def check_whole(data):
    return check(data, max_ratio=None, max_part_size=None)


def deck_text(data):
    text, report = velmora.Document(data=data).extract()
    return f"{len(text)} characters; " + ("; ".join(report.warnings) or "complete")


def defects(data):
    found = velmora.Package(data=data).defects
    return f"{len(found.invalid_names)} invalid, {len(found.derivable)} derivable"


def zipfile_test(data):
    try:
        bad = zipfile.ZipFile(io.BytesIO(data)).testzip()
    except zipfile.BadZipFile as error:
        return f"BadZipFile: {error}"
    return f"bad member {bad}" if bad else "all CRCs match"


REPEATS = (1, 100, 10_000)
BUILDERS = {
    "lying": hostile.lying_bomb,
    "honest": hostile.honest_bomb,
    "lying deck": lambda: hostile.bomb_deck(honest=False),
    "honest deck": hostile.bomb_deck,
    **{f"repeated{n}": (lambda n=n: hostile.repeated_slide(n, runs=2000)) for n in REPEATS},
    **{f"segments{n}": (lambda n=n: hostile.deep_names(n)) for n in (8000, 16000, 32000)},
    **{f"empty{n}": (lambda n=n: hostile.deep_names(n, segment="")) for n in (16000, 32000, 64000)},
}
ACTIONS = {"read": package_read, "check": check, "whole": check_whole, "defects": defects, "zipfile": zipfile_test,
           "text": deck_text}
CASES = [
    ("lying", "read"), ("lying", "check"), ("lying", "zipfile"),
    ("honest", "read"), ("honest", "check"), ("honest", "whole"), ("honest", "zipfile"),
    ("lying deck", "text"), ("honest deck", "text"),
    *((f"repeated{n}", "text") for n in REPEATS),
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
    print(f"honest bomb, CRC-32 check: zipfile/velmora time {times['honest', 'zipfile'] / times['honest', 'whole']:.2f}")
    one = times["repeated1", "text"]
    steps = [f"{times[f'repeated{n}', 'text'] / (n * one):.2f}" for n in REPEATS]
    print(f"repeated slide: seconds per entry / seconds of one entry at {', '.join(map(str, REPEATS))}: {', '.join(steps)}")
    for kind, counts in (("segments", (8000, 16000, 32000)), ("empty", (16000, 32000, 64000))):
        steps = [f"{times[f'{kind}{n}', 'defects'] / n * 1e6:.2f}" for n in counts]
        print(f"{kind}: defects microseconds per segment at {', '.join(map(str, counts))}: {', '.join(steps)}")


if __name__ == "__main__":
    main()
