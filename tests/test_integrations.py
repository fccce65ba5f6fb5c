"""The LangChain loader, the LlamaIndex reader and the markitdown plugin,
each against its real package, over a folder holding a .pptx, a legacy .ppt
and a file that is no deck."""

import importlib.metadata
import logging
import re
import subprocess
import sys

import pytest

import velmora
from velmora import write
from velmora._deck_files import DECK_SUFFIXES
from decks import basic_deck, ph, text_shape, zip_parts
from legacy_deck import legacy_deck

METADATA = {"source", "deck_title", "author", "slide", "title", "notes", "comments", "hidden", "section", "layout",
            "layout_part", "error", "warnings"}


def framework(name):
    return pytest.importorskip(name, reason=f"{name} is not installed (pip install velmora[test] installs it)")


@pytest.fixture(scope="module")
def folder(tmp_path_factory):
    root = tmp_path_factory.mktemp("decks")
    (root / "new.pptx").write_bytes(zip_parts(basic_deck([
        text_shape(2, "New title", placeholder=ph("title")) + text_shape(3, "New body"), text_shape(2, "Second")])))
    (root / "sub").mkdir()
    (root / "sub" / "old.ppt").write_bytes(legacy_deck([("Old title", "Old body")]))
    (root / "broken.pptx").write_bytes(b"not a deck at all")
    (root / "readme.txt").write_text("not a deck either")
    return root


def test_importing_velmora_imports_no_framework():
    code = ("import sys, velmora; print(sorted(m for m in ('langchain_core', 'llama_index', 'markitdown') "
            "if m in sys.modules))")
    assert subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout == "[]\n"


class TestLangChain:
    @pytest.fixture(scope="class")
    def loader(self):
        framework("langchain_core")
        from velmora.integrations.langchain import VelmoraLoader
        return VelmoraLoader

    def test_a_document_per_slide_over_a_folder(self, loader, folder, caplog):
        from langchain_core.document_loaders import BaseLoader
        assert issubclass(loader, BaseLoader)
        with caplog.at_level(logging.WARNING, logger="velmora"):
            documents = list(loader(folder).lazy_load())
        assert [(d.metadata["source"], d.metadata["slide"]) for d in documents] == [
            (str(folder / "new.pptx"), 1), (str(folder / "new.pptx"), 2), (str(folder / "sub" / "old.ppt"), 1)]
        assert documents[0].page_content == velmora.Document(folder / "new.pptx")[0].markdown()
        assert all(set(d.metadata) == METADATA for d in documents)
        assert documents[2].metadata["title"] == "Old title"
        assert [r.getMessage() for r in caplog.records if "broken.pptx" in r.getMessage()]

    def test_a_document_per_deck_in_text(self, loader, folder):
        documents = loader([folder / "new.pptx", folder / "sub" / "old.ppt"], mode="deck", markdown=False).load()
        assert [d.page_content for d in documents] == ["New title\nNew body\n\nSecond", "Old title\nOld body"]
        assert documents[0].metadata == {"source": str(folder / "new.pptx"), "deck_title": None, "author": None,
                                         "format": "pptx", "slides": 2, "title": "New title",
                                         "titles": ["New title", None]}

    def test_strict_raises_for_a_bad_deck_naming_it(self, loader, folder):
        with pytest.raises(velmora.PptxError, match=f"^{re.escape(str(folder / 'broken.pptx'))}: not a zip archive"):
            loader(folder / "broken.pptx", strict=True).load()

    def test_options_reach_the_chunks(self, loader, folder):
        with pytest.raises(ValueError, match="mode must be 'slide' or 'deck'"):
            loader(folder, mode="page")
        (document,) = loader(folder / "new.pptx", order="visual", notes=False).load()[:1]
        assert document.metadata["notes"] is None


@pytest.fixture(scope="module")
def hidden_deck(tmp_path_factory):
    """Three slides, the second hidden."""
    path = tmp_path_factory.mktemp("hidden") / "hidden.pptx"
    deck = write.Presentation()
    for number in range(3):
        deck.add(write.Slide(f"Slide {number + 1}", hidden=number == 1).bullet("point"))
    deck.save(path)
    return path


@pytest.mark.parametrize("options, slides", [({}, [1, 2, 3]), ({"hidden": False}, [1, 3])])
def test_hidden_slides_come_flagged_unless_left_out(hidden_deck, options, slides):
    framework("langchain_core")
    framework("llama_index.core")
    from velmora.integrations.langchain import VelmoraLoader
    from velmora.integrations.llama_index import VelmoraReader
    chains = VelmoraLoader(hidden_deck, **options).load()
    assert [(d.metadata["slide"], d.metadata["hidden"]) for d in chains] == [(n, n == 2) for n in slides]
    llamas = VelmoraReader(**options).load_data(hidden_deck)
    assert [(d.metadata["slide"], d.metadata.get("hidden", False)) for d in llamas] == [(n, n == 2) for n in slides]


class TestLlamaIndex:
    @pytest.fixture(scope="class")
    def reader(self):
        framework("llama_index.core")
        from velmora.integrations.llama_index import VelmoraReader
        return VelmoraReader()

    def test_load_data_with_extra_info(self, reader, folder):
        from llama_index.core.readers.base import BaseReader
        assert isinstance(reader, BaseReader)
        documents = reader.load_data(folder / "new.pptx", extra_info={"team": "sales"})
        assert [d.text for d in documents] == [velmora.Document(folder / "new.pptx")[i].markdown() for i in (0, 1)]
        assert documents[1].metadata["team"] == "sales" and documents[1].metadata["slide"] == 2

    def test_metadata_keep_llama_index_conventions(self, reader, folder):
        from llama_index.core.schema import MetadataMode
        first, second = reader.load_data(folder / "new.pptx")
        path = str(folder / "new.pptx")
        assert first.metadata == {"file_path": path, "file_name": "new.pptx", "page_label": "1",
                                  "title": "New title", "slide": 1}
        # No None or empty values; the slide number is kept from the models.
        assert second.metadata == {"file_path": path, "file_name": "new.pptx", "page_label": "2", "slide": 2}
        assert first.excluded_embed_metadata_keys == first.excluded_llm_metadata_keys == ["slide"]
        seen = first.get_metadata_str(MetadataMode.EMBED)
        assert "page_label: 1" in seen and "title: New title" in seen and "slide:" not in seen

    def test_strict_errors_name_the_file_even_when_read_through_a_file_system(self, tmp_path):
        framework("llama_index.core")
        fsspec = pytest.importorskip("fsspec")
        from velmora.integrations.llama_index import VelmoraReader
        parts = basic_deck([text_shape(2, "Fine"), ""])
        parts["ppt/slides/slide2.xml"] = "this is not XML"
        (tmp_path / "bad-slide.pptx").write_bytes(zip_parts(parts))
        (tmp_path / "broken.pptx").write_bytes(b"not a deck")
        reader, files = VelmoraReader(strict=True), fsspec.filesystem("file")
        for name, error in (("bad-slide.pptx", "slide 2 skipped"), ("broken.pptx", "not a zip archive")):
            path = str(tmp_path / name)
            with pytest.raises(velmora.PptxError, match=f"^{re.escape(path)}: {error}"):
                reader.load_data(path, fs=files)

    def test_a_deck_as_one_document(self, folder):
        framework("llama_index.core")
        from velmora.integrations.llama_index import VelmoraReader
        (document,) = VelmoraReader(mode="deck").load_data(folder / "new.pptx")
        assert document.metadata == {"file_path": str(folder / "new.pptx"), "file_name": "new.pptx",
                                     "title": "New title", "slides": 2, "titles": ["New title", None]}
        assert sorted(document.excluded_embed_metadata_keys) == ["slides", "titles"]

    def test_metadata_leave_room_to_split_a_slide(self, reader, tmp_path):
        from llama_index.core.node_parser import SentenceSplitter
        notes = " ".join(["A long speaker note that the models need not read."] * 40)
        deck = tmp_path / "noted.pptx"
        write.Presentation().add(write.Slide("Short", notes=notes).bullet("point")).save(deck)
        documents = reader.load_data(deck)
        assert documents[0].metadata["notes"] == notes
        assert SentenceSplitter(chunk_size=256).get_nodes_from_documents(documents)

    def test_a_long_title_is_cut_for_the_models(self, reader, tmp_path):
        title = "\n\n" + " ".join(["word"] * 100)
        deck = tmp_path / "long.pptx"
        deck.write_bytes(zip_parts(basic_deck([text_shape(2, title, placeholder=ph("title"))])))
        (document,) = reader.load_data(deck)
        assert document.metadata["title"] == " ".join(["word"] * 23) + "…"
        assert len(document.metadata["title"]) <= 120

    def test_every_corpus_deck_splits(self, reader, corpus):
        from llama_index.core.node_parser import SentenceSplitter
        splitter = SentenceSplitter(chunk_size=256)
        for path in corpus:
            if path.suffix.lower() not in DECK_SUFFIXES:
                continue
            try:
                documents = reader.load_data(path)
            except velmora.PptxError:
                continue
            splitter.get_nodes_from_documents(documents)

    def test_as_the_file_extractor_of_simple_directory_reader(self, reader, folder):
        from llama_index.core import SimpleDirectoryReader
        documents = SimpleDirectoryReader(str(folder), recursive=True, required_exts=[".pptx", ".ppt"],
                                          file_extractor=reader.extractors()).load_data()
        assert sorted((d.metadata["file_name"], d.metadata["slide"], d.text.splitlines()[0]) for d in documents) == [
            ("new.pptx", 1, "## New title"), ("new.pptx", 2, "## Slide 2"), ("old.ppt", 1, "## Old title")]


class TestMarkitdownPlugin:
    @pytest.fixture(scope="class")
    def markitdown(self):
        module = framework("markitdown")
        names = [entry.name for entry in importlib.metadata.entry_points(group="markitdown.plugin")]
        if "velmora" not in names:
            pytest.skip("velmora is not installed as a package here, so markitdown cannot find its plugin")
        return module

    def test_plugins_convert_a_legacy_deck(self, markitdown, folder):
        result = markitdown.MarkItDown(enable_plugins=True).convert(str(folder / "sub" / "old.ppt"))
        assert result.markdown == velmora.Document(folder / "sub" / "old.ppt").markdown(notes=True)
        assert result.title == "Old title"

    def test_the_plugin_wins_over_the_builtin_converter(self, markitdown, folder):
        result = markitdown.MarkItDown(enable_plugins=True).convert(str(folder / "new.pptx"))
        assert result.markdown == velmora.Document(folder / "new.pptx").markdown(notes=True)

    def test_the_command_line_with_plugins(self, markitdown, folder):
        run = subprocess.run([sys.executable, "-m", "markitdown", "--use-plugins", str(folder / "sub" / "old.ppt")],
                             capture_output=True, text=True, check=False)
        assert run.returncode == 0, run.stderr
        assert "Old title" in run.stdout and "Old body" in run.stdout
