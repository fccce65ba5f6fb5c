"""Closing: Document and Package release their file on close() or at the end
of a `with` block, for themselves and for every slide and iterator made from
them; afterwards every call but close() raises ValueError."""

import os
import subprocess
import sys
import textwrap

import pytest

import velmora
from legacy_deck import legacy_deck
from velmora import write

DOCUMENT_CLOSED = "the Document is closed"
PACKAGE_CLOSED = "the Package is closed"


def written(tmp_path, name="deck.pptx"):
    deck = write.Presentation()
    deck.add(write.Slide("First").bullet("Point"))
    deck.add(write.Slide("Second"))
    path = tmp_path / name
    deck.save(path)
    return path


def legacy(tmp_path):
    path = tmp_path / "deck.ppt"
    path.write_bytes(legacy_deck([("Title", "Body")]))
    return path


def open_descriptors():
    return len(os.listdir("/proc/self/fd"))


DOCUMENT_CALLS = {
    "text": lambda d: d.text(),
    "markdown": lambda d: d.markdown(),
    "extract": lambda d: d.extract(),
    "chunks": lambda d: list(d.chunks()),
    "slides": lambda d: d.slides(),
    "slide": lambda d: d.slide(0),
    "index": lambda d: d[0],
    "iter": lambda d: iter(d),
    "len": len,
    "titles": lambda d: d.titles(),
    "slide_texts": lambda d: d.slide_texts(),
    "core_properties": lambda d: d.core_properties(),
    "app_properties": lambda d: d.app_properties(),
    "sections": lambda d: d.sections(),
    "package": lambda d: d.package(),
    "presentation": lambda d: d.presentation(),
    "comment_authors": lambda d: d.comment_authors(),
    "slide_count": lambda d: d.slide_count,
    "format": lambda d: d.format,
    "presentation_part": lambda d: d.presentation_part,
    "slide_size": lambda d: d.slide_size,
    "slide_size_type": lambda d: d.slide_size_type,
    "defects": lambda d: d.defects,
    "with": lambda d: d.__enter__(),
}


@pytest.mark.parametrize("call", DOCUMENT_CALLS.values(), ids=DOCUMENT_CALLS.keys())
def test_every_call_on_a_closed_document_raises(call, tmp_path):
    document = velmora.Document(written(tmp_path))
    call(document)
    document.close()
    with pytest.raises(ValueError, match=DOCUMENT_CLOSED):
        call(document)


# A package is read as needed from its file; a legacy deck is read whole on opening.
@pytest.mark.parametrize("opener, held", [(written, 1), (legacy, 0)], ids=["pptx", "ppt"])
def test_closing_releases_the_file_and_keeps_what_needs_no_file(opener, held, tmp_path):
    path = opener(tmp_path)
    before = open_descriptors()
    document = velmora.Document(path)
    assert open_descriptors() == before + held
    assert not document.closed
    document.close()
    document.close()  # a second close does nothing
    assert document.closed
    assert open_descriptors() == before
    assert document.path == str(path) and document.threads == 0
    assert repr(document) == f'Document("{path}", closed)'


def test_slides_and_iterators_close_with_their_document(tmp_path):
    document = velmora.Document(written(tmp_path))
    slide, slides = document[1], iter(document)
    document.close()
    for call in (slide.text, slide.markdown, slide.charts, lambda: next(slides)):
        with pytest.raises(ValueError, match=DOCUMENT_CLOSED):
            call()
    assert (slide.index, slide.number) == (1, 2)


def test_a_with_block_closes_the_document_even_when_it_raises(tmp_path):
    path = written(tmp_path)
    with velmora.Document(path) as document:
        assert document.titles() == ["First", "Second"]
    assert document.closed
    with pytest.raises(KeyError):
        with velmora.Document(data=path.read_bytes()) as document:
            raise KeyError("inside")
    assert document.closed


PACKAGE_CALLS = {
    "parts": lambda p: p.parts(),
    "has": lambda p: p.has("/ppt/presentation.xml"),
    "content_type": lambda p: p.content_type("/ppt/presentation.xml"),
    "read": lambda p: p.read("/ppt/presentation.xml"),
    "rels": lambda p: p.rels(),
    "resolve": lambda p: p.resolve("/ppt/presentation.xml", "rId1"),
    "content_types": lambda p: p.content_types(),
    "defects": lambda p: p.defects,
    "with": lambda p: p.__enter__(),
}


@pytest.mark.parametrize("call", PACKAGE_CALLS.values(), ids=PACKAGE_CALLS.keys())
def test_every_call_on_a_closed_package_raises(call, tmp_path):
    package = velmora.Package(written(tmp_path))
    call(package)
    package.close()
    with pytest.raises(ValueError, match=PACKAGE_CLOSED):
        call(package)


def test_a_package_closes_its_file(tmp_path):
    path = written(tmp_path)
    before = open_descriptors()
    with velmora.Package(path) as package:
        assert open_descriptors() == before + 1
        assert package.has("/ppt/presentation.xml")
    assert package.closed and open_descriptors() == before
    assert repr(package) == f'Package(path="{path}", closed)'


def test_a_program_keeps_more_closed_documents_than_it_may_open_files(tmp_path):
    """With 64 descriptors, 200 documents kept open fail, and 200 kept closed do not."""
    paths = [written(tmp_path, f"deck{number}.pptx") for number in range(3)]
    script = textwrap.dedent(f"""
        import resource, velmora
        resource.setrlimit(resource.RLIMIT_NOFILE, (64, 64))
        paths = {[str(path) for path in paths]!r}
        kept = []
        for number in range(200):
            with velmora.Document(paths[number % 3]) as document:
                document.text()
            kept.append(document)
        print(len(kept), all(document.closed for document in kept))
        try:
            kept = [velmora.Document(paths[number % 3]) for number in range(200)]
        except velmora.PptxError as error:
            print("refused:", error)
    """)
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    assert run.stdout.split("\n")[0] == "200 True"
    assert run.stdout.split("\n")[1].startswith("refused: io: Too many open files")
