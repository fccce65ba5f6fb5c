"""Runs every libFuzzer harness for a fixed time with its seeds, dictionary and
input length, a few at once, and exits 1 if any of them finds anything (a
crash, a sanitizer report, a leak, an input slower than the timeout, memory
past the limit) or does not finish.

    python fuzz/run.py BUILD-DIR [--seconds 25] [--jobs 2] [--only fuzz_xml ...]

BUILD-DIR is a build configured with -DVELMORA_FUZZ=ON and built. Seeds are
made afresh in the work folder by the seed scripts (and the legacy_seeds tool
of the fuzz build); the corpus's small decks join them when the corpus is
there (VELMORA_CORPUS, else ../shared/corpus). Each harness gets at most
SEEDS_PER_HARNESS of its smallest seeds and starts from an empty work corpus,
so a run takes the same time however many seeds or earlier findings there are.
Findings are kept in WORK/NAME/ (crash-*, leak-*, timeout-*, oom-*), with the
harness's output in WORK/NAME.log.
"""

import argparse
import concurrent.futures
import os
import pathlib
import re
import shutil
import subprocess
import sys
import time

FUZZ = pathlib.Path(__file__).resolve().parent
ROOT = FUZZ.parent
SEEDS_PER_HARNESS = 64
SLOWEST_INPUT = 60  # seconds; a slower input is a finding
# Time a harness may take past its budget to read its seeds and stop.
GRACE = 120

# Each harness: its seed folders (made below), dictionary and longest input.
HARNESSES = {
    "fuzz_archive": (["package", "document", "sample"], None, 200_000),
    "fuzz_inflate": ([], None, 200_000),  # long enough to pass the ratio checkpoints
    "fuzz_xml": (["slide", "chart"], None, 65_536),
    "fuzz_package": (["package", "document", "sample"], "fuzz_package.dict", 200_000),
    "fuzz_slide": (["slide"], "slide.dict", 16_384),
    "fuzz_legacy_text": ([], None, 4_096),
    "fuzz_property_set": ([], None, 4_096),
    "fuzz_chart": (["chart"], "chart.dict", 65_536),
    "fuzz_diagram_comments": (["diagram"], "diagram_comments.dict", 65_536),
    "fuzz_compound": (["legacy"], None, 262_144),
    "fuzz_legacy_deck": (["legacy"], None, 200_000),
    "fuzz_legacy_slide": (["legacy"], None, 200_000),
    "fuzz_document": (["document", "legacy", "sample"], None, 200_000),
    "fuzz_plan": (["write"], "write.dict", 32_768),
    "fuzz_write": (["write"], "write.dict", 32_768),
    "fuzz_font": (["font"], None, 65_536),
    "fuzz_lzcomp": (["font"], None, 65_536),
    "fuzz_markdown_import": (["markdown"], None, 65_536),
    "fuzz_edit": (["package", "document", "sample"], "fuzz_package.dict", 200_000),
    "fuzz_conformance": (["slide", "chart"], "conformance.dict", 65_536),
}


def corpus_folder():
    named = os.environ.get("VELMORA_CORPUS")
    return pathlib.Path(named) if named else ROOT.parent / "shared" / "corpus"


def make_seeds(build, seeds):
    """Fills seeds/KIND/ for every kind the harnesses name."""
    python = sys.executable
    scripts = [
        ["package_seeds.py", seeds / "package"],
        ["slide_seeds.py", seeds / "slide"],
        ["chart_diagram_seeds.py", seeds / "chart", seeds / "diagram"],
        ["write_seeds.py", seeds / "write"],
        ["font_seeds.py", seeds / "font"],
    ]
    corpus = corpus_folder()
    if corpus.is_dir():
        scripts.append(["document_seeds.py", seeds / "document", corpus])
    else:
        print(f"fuzz: no corpus at {corpus}; the document harnesses start from the built seeds", flush=True)
        (seeds / "document").mkdir(parents=True)
    for script, *arguments in scripts:
        subprocess.run([python, str(FUZZ / script), *map(str, arguments)], check=True)
    subprocess.run([str(build / "legacy_seeds"), str(seeds / "legacy")], check=True)
    for kind, sources in {"sample": ROOT.glob("samples/*"), "markdown": ROOT.glob("*.md")}.items():
        (seeds / kind).mkdir(parents=True)
        for source in sources:
            shutil.copy(source, seeds / kind / source.name)


def smallest_seeds(folders, into):
    """Copies the SEEDS_PER_HARNESS smallest files of `folders` into `into`."""
    files = sorted((path.stat().st_size, path.name, path) for folder in folders for path in folder.iterdir())
    into.mkdir(parents=True)
    for number, (_, name, path) in enumerate(files[:SEEDS_PER_HARNESS]):
        shutil.copy(path, into / f"{number:03}-{name}")


def run(build, work, name, seconds):
    """Fuzzes one harness; returns (name, passed, runs, seconds taken)."""
    kinds, dictionary, longest = HARNESSES[name]
    findings, seeds, log = work / name, work / f"{name}.seeds", work / f"{name}.log"
    findings.mkdir()
    smallest_seeds([work / "seeds" / kind for kind in kinds], seeds)
    command = [str(build / name), f"-max_total_time={seconds}", f"-timeout={SLOWEST_INPUT}",
               f"-max_len={longest}", f"-artifact_prefix={findings}/", "-print_final_stats=1",
               str(findings / "corpus"), str(seeds)]
    if dictionary:
        command.insert(1, f"-dict={FUZZ / dictionary}")
    (findings / "corpus").mkdir()
    started = time.monotonic()
    with open(log, "wb") as out:
        try:
            passed = subprocess.run(command, stdout=out, stderr=subprocess.STDOUT,
                                    timeout=seconds + GRACE).returncode == 0
        except subprocess.TimeoutExpired:
            out.write(f"\nfuzz: did not finish within {seconds + GRACE} s\n".encode())
            passed = False
    runs = re.findall(rb"stat::number_of_executed_units: (\d+)", log.read_bytes())
    return name, passed, int(runs[-1]) if runs else 0, time.monotonic() - started


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", type=pathlib.Path, help="the fuzz build folder (holding fuzz/)")
    parser.add_argument("--seconds", type=int, default=25, help="time each harness fuzzes")
    parser.add_argument("--jobs", type=int, default=2, help="harnesses run at once")
    parser.add_argument("--only", nargs="+", choices=sorted(HARNESSES), help="these harnesses alone")
    parser.add_argument("--work", type=pathlib.Path, help="work folder (default BUILD/fuzz-run), emptied first")
    options = parser.parse_args()
    build = options.build.resolve() / "fuzz"
    work = (options.work or options.build / "fuzz-run").resolve()
    shutil.rmtree(work, ignore_errors=True)
    make_seeds(build, work / "seeds")
    names = options.only or list(HARNESSES)
    failed = []
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        for name, passed, runs, taken in pool.map(lambda n: run(build, work, n, options.seconds), names):
            print(f"fuzz: {name:<22} {taken:5.0f} s {runs:>10,} runs  {'ok' if passed else 'FAILED'}", flush=True)
            if not passed:
                failed.append(name)
    for name in failed:
        lines = (work / f"{name}.log").read_text(errors="replace").splitlines()
        print(f"\n==> {work / name}.log (last 60 lines) <==", *lines[-60:], sep="\n")
        print(f"findings: {sorted(str(p) for p in (work / name).glob('*-*'))}")
    if failed:
        print(f"fuzz: {len(failed)} of {len(names)} harnesses found something: {' '.join(failed)}")
        return 1
    print(f"fuzz: {len(names)} harnesses, nothing found")
    return 0


if __name__ == "__main__":
    sys.exit(main())
