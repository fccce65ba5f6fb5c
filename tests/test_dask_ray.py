"""Corpora of decks on Dask and Ray: the rows of a folder of real, built and
broken decks read on a LocalCluster of two worker processes agree with one
process reading them; a deck that takes too long is reported as timed out
while the others come back; paths that name no deck become rows with errors."""

import io
import os
import re
import zipfile

import pytest

from conftest import CORPUS
from velmora import write
from velmora._deck_rows import COLUMNS, deck_rows

dask = pytest.importorskip("dask", reason="dask is not installed (pip install velmora[dask] installs it)")
distributed = pytest.importorskip("distributed", reason="dask.distributed is not installed")
import velmora.dask  # noqa: E402

SLIDE_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide"
CORPUS_DECKS = ["pypptx/test.pptx", "pypptx/sld-notes.pptx", "poi/45545_Comment.pptx", "poi/WithMaster.ppt",
                "poi/Password_Protected-56-hello.ppt"]


def many_slides(count):
    """A deck of `count` copies of one slide: slow to read only by its size."""
    base = write.Presentation().add(write.Slide("Many").bullet("point " * 20)).to_bytes()
    with zipfile.ZipFile(io.BytesIO(base)) as source:
        parts = {name: source.read(name) for name in source.namelist()}
    slide, rels = parts["ppt/slides/slide1.xml"], parts["ppt/slides/_rels/slide1.xml.rels"]
    ids, targets, overrides = [], [], []
    for n in range(2, count + 1):
        parts[f"ppt/slides/slide{n}.xml"], parts[f"ppt/slides/_rels/slide{n}.xml.rels"] = slide, rels
        ids.append(f'<p:sldId id="{255 + n}" r:id="rIdS{n}"/>')
        targets.append(f'<Relationship Id="rIdS{n}" Type="{SLIDE_TYPE}" Target="slides/slide{n}.xml"/>')
        overrides.append(f'<Override PartName="/ppt/slides/slide{n}.xml" ContentType="application/'
                         'vnd.openxmlformats-officedocument.presentationml.slide+xml"/>')
    for name, end, added in (("ppt/presentation.xml", "</p:sldIdLst>", ids),
                             ("ppt/_rels/presentation.xml.rels", "</Relationships>", targets),
                             ("[Content_Types].xml", "</Types>", overrides)):
        parts[name] = parts[name].replace(end.encode(), "".join(added).encode() + end.encode())
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in parts.items():
            archive.writestr(name, data)
    return out.getvalue()


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    """Built decks, a broken one, an empty one, a folder named like a deck,
    and real decks when the corpus is there."""
    root = tmp_path_factory.mktemp("decks")
    for n in range(4):
        deck = write.Presentation()
        for s in range(n + 1):
            deck.add(write.Slide(f"Deck {n} slide {s}", notes=f"said {s}").bullet(f"point {n}.{s}"))
        deck.save(root / f"built{n}.pptx")
    (root / "broken.pptx").write_bytes(os.urandom(2000))
    (root / "empty.pptx").write_bytes(b"")
    (root / "folder.pptx").mkdir()
    (root / "notes.txt").write_text("not a deck")
    for name in CORPUS_DECKS:
        if (CORPUS / name).is_file():
            (root / name.replace("/", "-")).write_bytes((CORPUS / name).read_bytes())
    return root


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None)
    with distributed.Client(cluster) as connected:
        yield connected
    cluster.close()


def as_rows(frame):
    """The frame's rows as dicts, missing values as None, sorted by path and slide."""
    rows = [{column: (None if value is None or value != value or str(value) == "<NA>" else value)
             for column, value in row.items()} for row in frame.to_dict("records")]
    return sorted(rows, key=lambda row: (row["path"], row["slide"] or 0))


def one_process(paths, per="slide", **options):
    rows = [row for path in paths for row in deck_rows(str(path), str(path), per, options)]
    return sorted(rows, key=lambda row: (row["path"], row["slide"] or 0))


def deck_paths(folder):
    return sorted(str(path) for path in folder.iterdir() if path.suffix == ".pptx" or path.suffix == ".ppt")


@pytest.mark.parametrize("per", ["slide", "deck"])
def test_a_cluster_gives_the_rows_one_process_gives(folder, client, per):
    frame = velmora.dask.read_decks(str(folder), per=per, blocksize=20_000)
    assert frame.npartitions > 1
    assert list(frame.columns) == list(COLUMNS)
    rows = as_rows(frame.compute())
    assert rows == one_process(deck_paths(folder), per)
    errors = {os.path.basename(row["path"]): row["error"] for row in rows if row["error"]}
    assert set(errors) >= {"broken.pptx", "empty.pptx", "folder.pptx"}
    assert "Is a directory" in errors["folder.pptx"]


def test_the_graph_is_built_without_reading(folder):
    frame = velmora.dask.read_decks([str(folder / "built0.pptx"), str(folder / "missing.pptx")])
    assert frame.dtypes.to_dict() == velmora.dask.meta().dtypes.to_dict()
    rows = as_rows(frame.compute(scheduler="synchronous"))
    assert rows[0]["title"] == "Deck 0 slide 0" and rows[0]["notes"] == "said 0"
    assert "No such file" in rows[1]["error"]


def test_a_deck_that_takes_too_long_times_out_while_the_others_come_back(folder, client, tmp_path):
    (tmp_path / "slow.pptx").write_bytes(many_slides(20_000))
    for n in range(3):
        (tmp_path / f"quick{n}.pptx").write_bytes((folder / f"built{n}.pptx").read_bytes())
    rows = as_rows(velmora.dask.read_decks(str(tmp_path), timeout=0.5, blocksize=1).compute())
    slow = [row for row in rows if row["path"].endswith("slow.pptx")]
    assert slow == [{**dict.fromkeys(COLUMNS), "path": slow[0]["path"], "error": "timed out after 0.5 s"}]
    assert [row["title"] for row in rows if "quick" in row["path"]] == [
        "Deck 0 slide 0", "Deck 1 slide 0", "Deck 1 slide 1", "Deck 2 slide 0", "Deck 2 slide 1", "Deck 2 slide 2"]


@pytest.mark.parametrize("arguments, message", [
    (dict(per="page"), 'per must be "slide" or "deck"'),
    (dict(timeout=0), "timeout must be a positive number"),
    (dict(max_memory=0), "max_memory must be a positive number of bytes or None"),
])
def test_refused_arguments(folder, arguments, message):
    with pytest.raises(ValueError, match=re.escape(message)):
        velmora.dask.read_decks(str(folder), **arguments)


def test_ray_gives_the_rows_one_process_gives(folder, tmp_path):
    ray = pytest.importorskip("ray", reason="ray is not installed (pip install velmora[ray] installs it)")
    import velmora.ray

    ray.init(num_cpus=2, include_dashboard=False, log_to_driver=False, configure_logging=False)
    try:
        paths = deck_paths(folder) + [str(folder / "missing.pptx")]
        rows = sorted(velmora.ray.read_decks(paths).take_all(), key=lambda row: (row["path"], row["slide"] or 0))
        assert rows == one_process(paths)
        # A path that would block a reader (a FIFO) is read within the time limit too.
        fifo = tmp_path / "pipe.pptx"
        os.mkfifo(fifo)
        (row,) = velmora.ray.read_decks([str(fifo)], timeout=1).take_all()
        assert row["error"] == "timed out after 1 s"
    finally:
        ray.shutdown()
