"""Every corpus file reads exactly as it did when corpus_outputs.json was
made: text, Markdown, reports, the slide model and opening errors. A change
meant to alter an output regenerates the file (python tests/corpus_outputs.py)
and shows the difference in review."""

import json

import pytest

from conftest import CORPUS, CORPUS_ABSENT
from corpus_outputs import STORED, file_digest, outputs


def test_every_corpus_file_reads_as_stored():
    if not CORPUS.is_dir():
        pytest.skip(CORPUS_ABSENT)
    stored = json.loads(STORED.read_text())
    compared, changed = 0, []
    for name, entry in stored.items():
        path = CORPUS / name
        if not path.is_file() or file_digest(path) != entry["file"]:
            continue
        compared += 1
        now = outputs(path)
        changed += [f"{name}: {kind}" for kind in sorted(set(now) | set(entry["outputs"]))
                    if now.get(kind) != entry["outputs"].get(kind)]
    if compared == 0:
        pytest.skip(f"none of the files of {CORPUS} is one the stored outputs were made from")
    assert changed == [], f"{len(changed)} outputs changed"
