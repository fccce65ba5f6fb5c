"""Decks per second over the corpus, three ways in one run: one process
reading every deck's slide rows in turn, the command line's batch mode with
`--jobs 2` (`velmora chunks -o FOLDER`), and `velmora.dask.read_decks` on a
LocalCluster of two worker processes (each deck in a worker subprocess under
its time limit). Each way's overhead per deck is its time per deck less the
one process's.

    python bench/cluster_bench.py [corpus folder]
"""

import subprocess
import sys
import tempfile
import time

from corpus import corpus_root

from velmora._deck_files import decks_below
from velmora._deck_rows import deck_rows


def one_process(decks):
    return sum(len(deck_rows(str(deck), str(deck), "slide", {})) for deck in decks)


def command_line(root):
    with tempfile.TemporaryDirectory() as out:
        subprocess.run([sys.executable, "-m", "velmora", "chunks", "--jobs", "2", "-o", out, str(root)],
                       check=False, capture_output=True)


def cluster(root):
    # Imported before the clock starts: importing Dask's data frames takes a second or more.
    import dask.dataframe  # noqa: F401
    import distributed

    import velmora.dask

    timings = []
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, dashboard_address=None) as local, \
            distributed.Client(local):
        # The first run starts the workers' imports and reading subprocesses;
        # the second finds them running. Blocksizes differ by a byte so that
        # the second graph's keys are new and nothing is taken from the first.
        for blocksize in (4_000_000, 4_000_001):
            started = time.perf_counter()
            rows = len(velmora.dask.read_decks(str(root), blocksize=blocksize).compute())
            timings.append(time.perf_counter() - started)
    return rows, timings


def main():
    root = corpus_root(sys.argv)
    decks = decks_below(root)
    started = time.perf_counter()
    rows = one_process(decks)
    alone = time.perf_counter() - started
    started = time.perf_counter()
    command_line(root)
    jobs = time.perf_counter() - started
    cluster_rows, (first, second) = cluster(root)
    print(f"{len(decks)} decks, {rows} rows (the cluster: {cluster_rows})")
    for name, seconds in (("one process", alone), ("velmora chunks --jobs 2", jobs),
                          ("LocalCluster, first run", first), ("LocalCluster, second run", second)):
        overhead = (seconds - alone) / len(decks) * 1000
        print(f"{name:26} {seconds:7.2f} s {len(decks) / seconds:8.1f} decks/s   overhead {overhead:+7.2f} ms/deck")


if __name__ == "__main__":
    main()
