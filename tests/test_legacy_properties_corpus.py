"""Document properties of the corpus's legacy decks against olefile.

Every .ppt of the corpus that opens as a legacy deck has the core and
extended properties olefile's get_metadata() reads from the same
\\x05SummaryInformation and \\x05DocumentSummaryInformation streams.
What may legitimately differ, and is normalised before comparing:
- olefile leaves code-page strings as bytes: they are decoded here with the
  property set's code page as ours are (bytes a page leaves undefined as
  U+FFFD, cut at the first NUL); ours knows the Unicode pages and the usual
  single-byte ones and reads any other page, such as the double-byte pages
  of East Asian decks, as Latin-1, and so does this test;
- ours trims strings of white space and gives None for a blank one;
- olefile turns a FILETIME of 0 into 1601-01-01, ours into None (no date),
  and keeps fractions of a second, which W3C date-times here leave out;
- ours gives None for a negative count.
"""

import datetime
import pathlib

import olefile
import pytest

import velmora
from conftest import CORPUS, CORPUS_ABSENT

POI = CORPUS / "poi"
NO_DATE = datetime.datetime(1601, 1, 1)
CODEC_NAMES = {1200: "utf-16-le", 65001: "utf-8", 10000: "mac_roman", 874: "cp874",
               **{page: f"cp{page}" for page in range(1250, 1259)}}

CORE_FIELDS = {
    "title": "title",
    "subject": "subject",
    "creator": "author",
    "keywords": "keywords",
    "description": "comments",
    "last_modified_by": "last_saved_by",
    "revision": "revision_number",
    "category": "category",
}
CORE_DATES = {"created": "create_time", "modified": "last_saved_time", "last_printed": "last_printed"}
APP_FIELDS = {
    "application": "creating_application",
    "template": "template",
    "presentation_format": "presentation_target",
    "manager": "manager",
    "company": "company",
}
APP_COUNTS = {
    "words": "num_words",
    "paragraphs": "paragraphs",
    "slides": "slides",
    "notes": "notes",
    "hidden_slides": "hidden_slides",
}
SUMMARY_ONLY = {"title", "subject", "author", "keywords", "comments", "last_saved_by", "revision_number", "template",
                "creating_application"}


def legacy_decks():
    return sorted(POI.glob("*.ppt")) if POI.is_dir() else []


def decoded(value, code_page):
    if value is None:
        return None
    if isinstance(value, bytes):
        # olefile reads the CodePage property as a signed 16-bit number.
        value = value.decode(CODEC_NAMES.get(code_page & 0xFFFF, "latin-1"), errors="replace")
    value = value.split("\0", 1)[0].strip()
    return value or None


def w3c(value):
    if not isinstance(value, datetime.datetime) or value == NO_DATE:
        return None
    return value.strftime("%Y-%m-%dT%H:%M:%SZ")


def count(value):
    return value if isinstance(value, int) and not isinstance(value, bool) and value >= 0 else None


def expected_fields(meta):
    """Ours by field name, from olefile's metadata."""
    def page(name):
        return meta.codepage if name in SUMMARY_ONLY else meta.codepage_doc

    core = {ours: decoded(getattr(meta, theirs), page(theirs)) for ours, theirs in CORE_FIELDS.items()}
    core.update({ours: w3c(getattr(meta, theirs)) for ours, theirs in CORE_DATES.items()})
    app = {ours: decoded(getattr(meta, theirs), page(theirs)) for ours, theirs in APP_FIELDS.items()}
    app.update({ours: count(getattr(meta, theirs)) for ours, theirs in APP_COUNTS.items()})
    return core, app


def actual_fields(record, names):
    return {name: getattr(record, name) if record is not None else None for name in names}


@pytest.mark.parametrize("path", legacy_decks(), ids=lambda path: path.name)
def test_properties_match_olefile(path: pathlib.Path):
    try:
        document = velmora.Document(path)
    except velmora.PptxError as error:
        pytest.skip(f"not an open legacy deck: {error}")
    with olefile.OleFileIO(str(path)) as ole:
        meta = ole.get_metadata()
    core, app = expected_fields(meta)
    assert actual_fields(document.core_properties(), core) == core
    assert actual_fields(document.app_properties(), app) == app


def test_corpus_present():
    if not legacy_decks():
        pytest.skip(CORPUS_ABSENT)
    with_properties = [path for path in legacy_decks() if _opens_with_properties(path)]
    assert with_properties, "no legacy deck of the corpus has document properties"


def _opens_with_properties(path):
    try:
        return velmora.Document(path).core_properties() is not None
    except velmora.PptxError:
        return False
