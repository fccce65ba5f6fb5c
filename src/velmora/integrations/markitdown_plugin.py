"""A markitdown plugin: `markitdown --use-plugins deck.ppt` (or
`MarkItDown(enable_plugins=True)`) converts `.pptx`, `.ppt` and the other
deck formats with velmora, ahead of markitdown's own converter, which reads
no legacy `.ppt` at all."""

from typing import Any, BinaryIO

from markitdown import (PRIORITY_SPECIFIC_FILE_FORMAT, DocumentConverter, DocumentConverterResult, MarkItDown,
                        StreamInfo)

from .._deck_files import DECK_SUFFIXES
from .._velmora import Document

__plugin_interface_version__ = 1

MIME_TYPE_PREFIXES = (
    "application/vnd.openxmlformats-officedocument.presentationml",
    "application/vnd.ms-powerpoint",
    "application/mspowerpoint",
)


class VelmoraConverter(DocumentConverter):
    """Converts a deck to velmora's Markdown: a heading per slide, bullets,
    tables, chart tables, diagram outlines, image links and the speaker
    notes as block quotes."""

    def accepts(self, file_stream: BinaryIO, stream_info: StreamInfo, **kwargs: Any) -> bool:
        extension = (stream_info.extension or "").lower()
        mimetype = (stream_info.mimetype or "").lower()
        return extension in DECK_SUFFIXES or mimetype.startswith(MIME_TYPE_PREFIXES)

    def convert(self, file_stream: BinaryIO, stream_info: StreamInfo, **kwargs: Any) -> DocumentConverterResult:
        with Document(data=file_stream.read()) as deck:
            titles = [title for title in deck.titles() if title]
            return DocumentConverterResult(markdown=deck.markdown(notes=True), title=titles[0] if titles else None)


def register_converters(markitdown: MarkItDown, **kwargs: Any) -> None:
    # Lower runs first: ahead of the built-in converters for the same files.
    markitdown.register_converter(VelmoraConverter(), priority=PRIORITY_SPECIFIC_FILE_FORMAT - 1)
