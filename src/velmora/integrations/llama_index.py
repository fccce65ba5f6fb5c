"""A LlamaIndex reader: a deck as one `Document` per slide (or per deck),
with velmora's chunk fields as metadata; also a `file_extractor` of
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
from ._slides import check_mode, deck_pieces


class VelmoraReader(BaseReader):
    """Reads one deck file into `Document`s: one per slide (`mode="slide"`)
    or one for the deck (`mode="deck"`), the text being the Markdown (or the
    plain text with `markdown=False`). A slide that cannot be read is left
    out with a warning through `logging`, unless `strict`. Further keyword
    arguments go to velmora's `Document.chunks`."""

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
        if fs is not None:
            with fs.open(str(file), "rb") as stream:
                deck = Deck(data=stream.read())
        else:
            deck = Deck(pathlib.Path(file))
        pieces = deck_pieces(deck, **self._options)
        return [Document(text=content, metadata={**(extra_info or {}), **metadata, "source": str(file)})
                for content, metadata in pieces]

    def extractors(self) -> dict[str, BaseReader]:
        """This reader for every deck extension, as `SimpleDirectoryReader`'s `file_extractor`."""
        return {suffix: self for suffix in sorted(DECK_SUFFIXES)}
