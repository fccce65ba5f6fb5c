"""Writes seed decks for fuzz_document: the small packages of the corpus
rewritten with every part stored (so that mutations reach the XML) and
pictures cut to a few bytes, and the small legacy decks as they are.

    python fuzz/document_seeds.py seeds-dir/ [corpus-dir]
"""

import pathlib
import sys
import zipfile

CORPUS = pathlib.Path(__file__).resolve().parents[2] / "shared" / "corpus"
MOST = 200_000  # bytes of a seed, stored


def stored_copy(path):
    """The package with its parts stored, pictures and other binaries cut to 16 bytes."""
    from io import BytesIO

    out = BytesIO()
    with zipfile.ZipFile(path) as source, zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as target:
        for item in source.infolist():
            data = source.read(item)
            if not item.filename.endswith((".xml", ".rels")):
                data = data[:16]
            target.writestr(item.filename, data)
    return out.getvalue()


def main():
    folder = pathlib.Path(sys.argv[1])
    root = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else CORPUS
    folder.mkdir(parents=True, exist_ok=True)
    for path in sorted(root.rglob("*")):
        suffix = path.suffix.lower()
        try:
            if suffix in {".pptx", ".pptm", ".ppsx", ".potx"}:
                data = stored_copy(path)
            elif suffix == ".ppt":
                data = path.read_bytes()
            else:
                continue
        except (zipfile.BadZipFile, OSError, ValueError, EOFError, NotImplementedError):
            continue
        if len(data) <= MOST:
            (folder / path.name).write_bytes(data)


if __name__ == "__main__":
    main()
