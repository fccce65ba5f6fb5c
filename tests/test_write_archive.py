"""The ZIP archive a written deck is stored in: decks of a few parts keep
the bytes they had before the writer knew Zip64, and a deck of more parts
than the classic end record counts ends in Zip64 records that zipfile and
velmora itself and python-pptx read back (python-pptx takes some seconds
over 65,000 parts)."""

import hashlib
import io
import struct
import zipfile

import pytest

import velmora
from test_write_api import png
from velmora import write

TIMESTAMP = "2024-01-02T03:04:05Z"
END = b"PK\x05\x06"
LOCATOR = b"PK\x06\x07"
ZIP64_END = b"PK\x06\x06"
# A deck with notes has 22 parts of its own, and each slide with notes four
# more (slide, notes slide and their relationships): past the 65,535 entries
# the classic end record counts.
SLIDES = 16_400
PARTS = 22 + 4 * SLIDES


def picture_deck():
    deck = write.Presentation(title="Small", creator="velmora", timestamp=TIMESTAMP)
    return deck.add(write.Slide("Stored and deflated").picture(png(3, 2), description="dot").bullet("one"))


# name: (deck, parts, SHA-256 of the bytes written before Zip64 support).
# The deflated parts are zlib's at level 6, so another zlib may legitimately
# give other bytes.
SMALL_DECKS = {
    "no slides": (lambda: write.Presentation(timestamp=TIMESTAMP), 20,
                  "9520298c5c18c9eee788054e75470f8e6051e168d9e49f59af1f0a978c0c354a"),
    "a picture stored, the rest deflated": (picture_deck, 23,
                                            "2203445ec81c02a8815951d47728dffbbf13a55699a572b0376cec0024627925"),
}


@pytest.mark.parametrize("make, parts, digest", SMALL_DECKS.values(), ids=list(SMALL_DECKS))
def test_a_small_deck_keeps_its_classic_bytes(make, parts, digest):
    data = make().to_bytes()
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        assert len(archive.namelist()) == parts
    assert data[-22:-18] == END
    assert data[-42:-38] != LOCATOR
    assert hashlib.sha256(data).hexdigest() == digest


@pytest.fixture(scope="module")
def many_parts():
    deck = write.Presentation(timestamp=TIMESTAMP)
    for number in range(1, SLIDES + 1):
        deck.add(write.Slide(f"Slide {number}", notes=f"Notes {number}"))
    return deck.to_bytes()


def test_many_parts_end_in_zip64_records(many_parts):
    end = len(many_parts) - 22
    assert many_parts[end:end + 4] == END
    assert struct.unpack_from("<HH", many_parts, end + 8) == (0xFFFF, 0xFFFF)
    locator = end - 20
    assert many_parts[locator:locator + 4] == LOCATOR
    (zip64_end,) = struct.unpack_from("<Q", many_parts, locator + 8)
    assert many_parts[zip64_end:zip64_end + 4] == ZIP64_END
    assert struct.unpack_from("<QQ", many_parts, zip64_end + 24) == (PARTS, PARTS)


def test_zipfile_reads_every_part_of_many(many_parts):
    with zipfile.ZipFile(io.BytesIO(many_parts)) as archive:
        names = archive.namelist()
        assert len(names) == len(set(names)) == PARTS
        assert archive.testzip() is None


def test_velmora_reads_every_part_and_slide_of_many(many_parts):
    # The content types stream is no part of the package.
    assert len(velmora.Package(data=many_parts).parts()) == PARTS - 1
    document = velmora.Document(data=many_parts)
    assert document.slide_count == SLIDES
    last = document.slide(SLIDES - 1)
    assert (last.title, last.notes()) == (f"Slide {SLIDES}", f"Notes {SLIDES}")


def test_python_pptx_reads_many(many_parts):
    pptx = pytest.importorskip("pptx")
    presentation = pptx.Presentation(io.BytesIO(many_parts))
    assert len(presentation.slides) == SLIDES
    last = presentation.slides[-1]
    assert (last.shapes.title.text, last.notes_slide.notes_text_frame.text) == (f"Slide {SLIDES}", f"Notes {SLIDES}")
