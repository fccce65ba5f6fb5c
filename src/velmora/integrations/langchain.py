"""A LangChain document loader: decks (and folders of decks) as one
`Document` per slide or per deck, with velmora's chunk fields as metadata.

    from velmora.integrations.langchain import VelmoraLoader
    documents = VelmoraLoader("decks/", mode="slide").load()
"""

from collections.abc import Iterable, Iterator
from typing import Any, Union

from langchain_core.document_loaders import BaseLoader
from langchain_core.documents import Document

from ._slides import Source, check_mode, deck_paths, path_pieces


class VelmoraLoader(BaseLoader):
    """Loads `.pptx`, `.ppt` and the other deck files, one `Document` per
    slide (`mode="slide"`) or per deck (`mode="deck"`). `page_content` is
    the Markdown (or, with `markdown=False`, the text); `metadata` holds the
    chunk's other fields: source, slide, title, notes, comments, hidden,
    section, layout, error and warnings. A deck or slide that cannot be read
    is skipped with a warning through `logging`, unless `strict`. Further
    keyword arguments go to `Document.chunks` (comments, hidden, furniture,
    order)."""

    def __init__(self, paths_or_path: Union[Source, Iterable[Source]], *, mode: str = "slide",
                 markdown: bool = True, notes: bool = True, strict: bool = False, **chunk_options: Any) -> None:
        check_mode(mode)
        self.paths = deck_paths(paths_or_path)
        self.options = dict(mode=mode, markdown=markdown, notes=notes, strict=strict, **chunk_options)

    def lazy_load(self) -> Iterator[Document]:
        for path in self.paths:
            for content, metadata in path_pieces(path, **self.options):
                yield Document(page_content=content, metadata=metadata)
