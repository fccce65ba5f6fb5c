"""What LibreOffice finds in the corpus's legacy decks, for the tests to compare with.

    python3 tests/legacy/libreoffice_expected.py [--all] [corpus-dir]

Every compound file of the corpus (found by its signature, whatever its name)
is listed in libreoffice_expected.json next to this script, with its size and
SHA-256 so that a changed corpus is noticed. A file holding a PowerPoint
Document stream (at the root or under PP97_DUALSTORAGE) is a legacy deck: it
is converted once to .pptx with `soffice --headless --convert-to pptx`, and the
result read back with python-pptx gives the slide count and, per slide, the
title and every paragraph text in shape order (groups entered, table cells row
by row), as python-pptx gives them.

Entries whose size and hash are unchanged are kept as they are unless --all is
given; a "note" written by hand into an entry (why our reader and LibreOffice
legitimately differ on that deck) survives every regeneration. Needs
LibreOffice, python-pptx and olefile; CI only reads the JSON.
"""

import argparse
import hashlib
import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile

import olefile
import pptx
from pptx.enum.shapes import MSO_SHAPE_TYPE

HERE = pathlib.Path(__file__).resolve().parent
OUTPUT = HERE / "libreoffice_expected.json"
CORPUS = HERE.parents[2] / "shared" / "corpus"
SIGNATURE = bytes.fromhex("d0cf11e0a1b11ae1")
DOCUMENT_STREAMS = (["PowerPoint Document"], ["PP97_DUALSTORAGE", "PowerPoint Document"])
TIMEOUT = 180  # seconds per conversion


def compound_files(root):
    for path in sorted(p for p in root.rglob("*") if p.is_file()):
        with path.open("rb") as file:
            if file.read(8) == SIGNATURE:
                yield path


def digest(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def is_legacy_deck(path):
    try:
        with olefile.OleFileIO(str(path)) as ole:
            return any(ole.get_type(stream) == olefile.STGTY_STREAM for stream in DOCUMENT_STREAMS)
    except Exception:  # olefile refuses broken files in many ways
        return False


def convert(path, work, profile):
    """The .pptx LibreOffice makes of `path`, or the reason there is none."""
    out = work / "out"
    out.mkdir()
    command = ["soffice", f"-env:UserInstallation={profile.as_uri()}", "--headless", "--norestore",
               "--convert-to", "pptx", "--outdir", str(out), str(path)]
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
    try:
        log, _ = process.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        return None, f"conversion timed out after {TIMEOUT} s"
    results = list(out.glob("*.pptx"))
    if not results:
        # soffice's own log, without its warning that Java is missing
        lines = [line for line in log.decode("utf-8", "replace").splitlines() if "javaldx" not in line]
        return None, "no conversion: " + " ".join(lines).strip()[-300:]
    return results[0], None


def shape_paragraphs(shapes):
    for shape in shapes:
        if shape.shape_type == MSO_SHAPE_TYPE.GROUP:
            yield from shape_paragraphs(shape.shapes)
        elif shape.has_text_frame:
            yield from (p.text for p in shape.text_frame.paragraphs)
        elif getattr(shape, "has_table", False) and shape.has_table:
            for row in shape.table.rows:
                for cell in row.cells:
                    yield from (p.text for p in cell.text_frame.paragraphs)


def read_slides(pptx_path):
    slides = []
    for slide in pptx.Presentation(str(pptx_path)).slides:
        title = slide.shapes.title
        slides.append({
            "title": title.text if title is not None and title.has_text_frame else None,
            "paragraphs": list(shape_paragraphs(slide.shapes)),
        })
    return slides


def expected_entry(path, profile):
    with tempfile.TemporaryDirectory(prefix="velmora-lo-") as work:
        converted, failure = convert(path, pathlib.Path(work), profile)
        if failure:
            return {"converted": False, "failure": failure}
        try:
            slides = read_slides(converted)
        except Exception as error:  # python-pptx refusing LibreOffice's output
            return {"converted": False, "failure": f"python-pptx: {type(error).__name__}: {error}"}
    return {"converted": True, "slide_count": len(slides), "slides": slides}


def soffice_version():
    run = subprocess.run(["soffice", "--version"], capture_output=True, text=True, check=False)
    return run.stdout.strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("corpus", nargs="?", default=os.environ.get("VELMORA_CORPUS", CORPUS), type=pathlib.Path)
    parser.add_argument("--all", action="store_true", help="convert unchanged decks again")
    args = parser.parse_args()
    if shutil.which("soffice") is None:
        sys.exit("soffice (LibreOffice) is not installed")
    previous = json.loads(OUTPUT.read_text())["decks"] if OUTPUT.exists() else {}
    decks = {}
    with tempfile.TemporaryDirectory(prefix="velmora-lo-profile-") as profile:
        for path in compound_files(args.corpus):
            name = path.relative_to(args.corpus).as_posix()
            entry = {"size": path.stat().st_size, "sha256": digest(path), "legacy": is_legacy_deck(path)}
            old = previous.get(name, {})
            same = {k: old.get(k) for k in entry} == entry
            if same and not args.all:
                entry = {k: v for k, v in old.items() if k != "note"}
            elif entry["legacy"]:
                print(f"converting {name}", file=sys.stderr, flush=True)
                entry.update(expected_entry(path, pathlib.Path(profile)))
            if "note" in old:
                entry["note"] = old["note"]
            decks[name] = entry
    OUTPUT.write_text(json.dumps({
        "generator": "tests/legacy/libreoffice_expected.py",
        "libreoffice": soffice_version(),
        "python_pptx": pptx.__version__,
        "decks": decks,
    }, indent=1, ensure_ascii=False) + "\n")
    legacy = [d for d in decks.values() if d["legacy"]]
    print(f"{len(decks)} compound files, {len(legacy)} legacy decks, "
          f"{sum(d['converted'] for d in legacy)} converted by LibreOffice")


if __name__ == "__main__":
    main()
