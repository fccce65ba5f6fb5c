"""A deck as one dict per slide, for retrieval and LLM pipelines: the slide's
text and Markdown with where they came from (deck, its title and author,
slide, section, layout, shapes and their frames). `Document.chunks` calls
`chunks` here."""

from typing import Any, Literal, Optional

from ._velmora import Document, PptxError, Shape, Slide

ORDERS = ("document", "visual")
Order = Literal["document", "visual"]


def chunks(document: Document, *, notes: bool = True, comments: bool = False, hidden: bool = True,
           furniture: bool = False, order: Order = "document", markdown: bool = True) -> list[dict[str, Any]]:
    if order not in ORDERS:
        raise ValueError(f"order must be 'document' or 'visual', not {order!r}")
    sections = section_names(document)
    deck = deck_fields(document)
    found = []
    for index in range(document.slide_count):
        chunk = slide_chunk(document, deck, index, sections.get(index), notes=notes, comments=comments,
                            hidden=hidden, furniture=furniture, order=order, markdown=markdown)
        if chunk is not None:
            found.append(chunk)
    return found


def section_names(document: Document) -> dict[int, str]:
    """Each slide's section name by slide index."""
    return {index: section.name for section in document.sections() for index in section.slides}


def deck_fields(document: Document) -> dict[str, Optional[str]]:
    """What every chunk of the deck carries: the deck's title and author, as its properties give them."""
    properties = read_or_warn(document.core_properties, [])
    return {"deck_title": properties.title if properties else None,
            "author": properties.creator if properties else None}


def slide_chunk(document: Document, deck: dict[str, Optional[str]], index: int, section: Optional[str], *,
                notes: bool, comments: bool, hidden: bool, furniture: bool, order: Order,
                markdown: bool) -> Optional[dict[str, Any]]:
    """The slide's chunk, None for a hidden slide left out, or the chunk of a
    slide that could not be read, holding its error and no text."""
    chunk: dict[str, Any] = {"source": document.path, **deck, "slide": index + 1}
    try:
        slide = document[index]
    except PptxError as error:
        return failed_chunk(chunk, section, str(error), markdown)
    if slide.hidden and not hidden:
        return None
    warnings = list(slide.warnings)
    # The slide's text is its shapes' texts, one per line: one pass gives both.
    shape_texts = slide.shape_texts(furniture=furniture, order=order)
    chunk.update(title=slide.title, text="\n".join(text for _, text in shape_texts))
    if markdown:
        chunk["markdown"] = slide.markdown(furniture=furniture, order=order)
    layout = read_or_warn(slide.layout, warnings)
    inherited = layout.inherited_frames if layout else {}
    chunk.update(notes=read_or_warn(slide.notes, warnings) if notes else None,
                 comments=slide_comments(slide, warnings) if comments else [],
                 hidden=slide.hidden, section=section, layout=layout.name if layout else None,
                 layout_part=layout.part if layout else slide.layout_part(),
                 shapes=[shape_record(shape, text, inherited) for shape, text in shape_texts],
                 error=None, warnings=warnings)
    return chunk


def failed_chunk(chunk: dict[str, Any], section: Optional[str], error: str, markdown: bool) -> dict[str, Any]:
    chunk.update(title=None, text="")
    if markdown:
        chunk["markdown"] = ""
    chunk.update(notes=None, comments=[], hidden=False, section=section, layout=None, layout_part=None, shapes=[],
                 error=error, warnings=[])
    return chunk


def read_or_warn(read: Any, warnings: list[str]) -> Any:
    """What `read()` gives, or None with its error among the warnings."""
    try:
        return read()
    except PptxError as error:
        warnings.append(str(error))
        return None


def slide_comments(slide: Slide, warnings: list[str]) -> list[dict[str, Optional[str]]]:
    found = read_or_warn(slide.comments, warnings) or []
    return [{"author": comment.author, "text": comment.text, "date": comment.date} for comment in found]


def shape_record(shape: Shape, text: str, inherited: dict[int, tuple[int, int, int, int]]) -> dict[str, Any]:
    """A shape that gave text, with its frame as written or, for a
    placeholder that states none, as its layout or master places it."""
    x, y, w, h = shape.frame or inherited.get(shape.id) or (None, None, None, None)
    return {"id": shape.id, "name": shape.name, "kind": shape.kind, "placeholder": shape.placeholder,
            "x": x, "y": y, "w": w, "h": h, "text": text}
