"""A LlamaIndex reader: a deck as one `Document` per slide (or per deck),
with LlamaIndex's metadata conventions; also a `file_extractor` of
`SimpleDirectoryReader`.

    from llama_index.core import SimpleDirectoryReader
    from velmora.integrations.llama_index import VelmoraReader
    reader = VelmoraReader()
    documents = SimpleDirectoryReader("decks/", file_extractor=reader.extractors()).load_data()
"""

import pathlib
from typing import Any, Optional, Union

from llama_index.core.readers.base import BaseReader
from llama_index.core.schema import Document

from .._deck_files import DECK_SUFFIXES
from .._velmora import Document as Deck
from .._velmora import PptxError
from ._slides import check_mode, deck_pieces, raise_named

# What the embedding model and the LLM see beside the text is the file
# (file_path, file_name), the slide as a page_label, and these labels.
LABELS = ("title", "section")
# What an application may filter on, kept from the models: the slide number,
# whether it is hidden, its speaker notes and layout, the deck's title and
# author, its slide count and titles.
KEPT = ("slide", "hidden", "notes", "layout", "deck_title", "author", "slides", "titles")


# The longest title or section the models see, in characters: a title
# placeholder may hold a whole paragraph, which stays in the text.
LONGEST_LABEL = 120


def label(text: str) -> str:
    """`text` on one line, cut at a word to LONGEST_LABEL characters."""
    line = " ".join(text.split())
    if len(line) <= LONGEST_LABEL:
        return line
    return line[:LONGEST_LABEL - 1].rsplit(" ", 1)[0] + "…"


def llama_metadata(file: Union[str, pathlib.Path], metadata: dict[str, Any]) -> dict[str, Any]:
    """A chunk's (or a deck's) metadata by LlamaIndex's conventions, without
    empty values: the file, the page label, LABELS and KEPT; the rest of a
    chunk is left out."""
    path = pathlib.Path(file)
    out: dict[str, Any] = {"file_path": str(path), "file_name": path.name}
    if "slide" in metadata:
        out["page_label"] = str(metadata["slide"])
    for key in LABELS:
        text = label(metadata.get(key) or "")
        if text:
            out[key] = text
    for key in KEPT:
        if metadata.get(key) not in (None, "", [], False):
            out[key] = metadata[key]
    return out


class VelmoraReader(BaseReader):
    """Reads one deck file into `Document`s: one per slide (`mode="slide"`)
    or one for the deck (`mode="deck"`), the text being the Markdown (or the
    plain text with `markdown=False`). Metadata follow LlamaIndex's
    conventions: `file_path`, `file_name`, `page_label` (the slide number),
    `title` and `section` are what the models see; `slide`, `hidden`,
    `notes`, `layout`, `deck_title`, `author`, `slides` and `titles` are
    kept from them. A slide that cannot
    be read is left out with a warning through `logging`, unless `strict`.
    Further keyword arguments go to velmora's `Document.chunks`."""

    def __init__(self, *, mode: str = "slide", markdown: bool = True, notes: bool = True, strict: bool = False,
                 **chunk_options: Any) -> None:
        super().__init__()
        check_mode(mode)
        self._options = dict(mode=mode, markdown=markdown, notes=notes, strict=strict, **chunk_options)

    def load_data(self, file: Union[str, pathlib.Path], extra_info: Optional[dict[str, Any]] = None,
                  fs: Any = None) -> list[Document]:
        """The deck's documents; `extra_info` joins each one's metadata, and
        `fs` (an fsspec file system, as SimpleDirectoryReader passes) reads
        the file when given."""
        try:
            if fs is not None:
                with fs.open(str(file), "rb") as stream:
                    deck = Deck(data=stream.read())
            else:
                deck = Deck(pathlib.Path(file))
        except (PptxError, OSError) as error:
            raise_named(error, file)
        documents = []
        with deck:
            for content, metadata in deck_pieces(deck, str(file), **self._options):
                own = llama_metadata(file, metadata)
                hidden = [key for key in own if key in KEPT]
                documents.append(Document(text=content, metadata={**(extra_info or {}), **own},
                                          excluded_embed_metadata_keys=hidden, excluded_llm_metadata_keys=hidden))
        return documents

    def extractors(self) -> dict[str, BaseReader]:
        """This reader for every deck extension, as `SimpleDirectoryReader`'s `file_extractor`."""
        return {suffix: self for suffix in sorted(DECK_SUFFIXES)}
