# Builders of new decks.
import os
from collections.abc import Iterable, Sequence
from typing import BinaryIO, Literal, TypeAlias

from typing_extensions import Self

_Size: TypeAlias = Literal["widescreen", "16:9", "standard", "4:3"] | tuple[float, float] | list[float]
_Layout: TypeAlias = Literal["title", "title_and_content", "content", "title_only", "blank"]
_ChartKind: TypeAlias = Literal[
    "column", "bar", "line", "area", "pie", "doughnut", "scatter", "column_stacked", "bar_stacked", "area_stacked",
    "column_stacked_percent", "bar_stacked_percent", "area_stacked_percent",
]
_Align: TypeAlias = Literal["left", "center", "right", "justify"]
_Data: TypeAlias = bytes | bytearray | memoryview
_Text: TypeAlias = str | Sequence[str | Run]
_Lines: TypeAlias = Sequence[str | Paragraph]
# A title, subtitle, table cell or notes: a string, a run, a paragraph, the
# runs of one paragraph or a list of paragraphs.
_RichText: TypeAlias = str | Run | Paragraph | Sequence[str | Run] | Sequence[str | Paragraph]
_Block: TypeAlias = Picture | Table | Chart | Sequence[str | Paragraph] | Sequence[_Block]

class Presentation:
    """A deck under construction."""

    def __init__(
        self,
        *,
        size: _Size = ...,
        theme: Theme | None = None,
        font: str | None = None,
        title: str | None = None,
        creator: str | None = None,
        subject: str | None = None,
        keywords: str | None = None,
        timestamp: str | None = None,
    ) -> None: ...
    def add(self, slide: Slide) -> Self:
        """Appends a slide."""
    @classmethod
    def open(
        cls,
        path: str | os.PathLike[str] | BinaryIO | None = None,
        *,
        data: _Data | BinaryIO | None = None,
        max_ratio: float | None = 100,
        max_part_size: int | None = 1073741824,
    ) -> Presentation:
        """Opens a deck or template (a path, data= or a binary file) for editing;
        its parts are carried over unchanged unless an edit changes them.
        Reading a part refuses a suspected decompression bomb (more than
        `max_ratio` bytes per compressed byte) and more than `max_part_size`
        bytes (default 1 GiB, or VELMORA_MAX_PART_SIZE); None lifts a limit."""
    def layouts(self) -> list[str]:
        """The names of the opened deck's slide layouts, masters in order."""
    def insert(self, index: int, slide: Slide) -> Self:
        """Inserts a slide before `index`."""
    def remove(self, index: int) -> Self:
        """Removes a slide, with the parts only it used."""
    def move(self, from_index: int, to_index: int) -> Self:
        """Moves a slide to `to_index`."""
    def duplicate(self, index: int) -> Self:
        """Inserts a copy of a slide right after it."""
    def add_from(
        self,
        other: Presentation | str | os.PathLike[str] | _Data | BinaryIO,
        indexes: Iterable[int] | None = None,
        *,
        formatting: Literal["destination", "source"] = "destination",
        max_ratio: float | None = 100,
        max_part_size: int | None = 1073741824,
    ) -> Self:
        """Appends slides of another deck (a path, data or a Presentation),
        all of them or those at `indexes`, with everything they use.
        With formatting='destination' each goes on this deck's layout of the
        same name and type (or brings its own when there is none); with
        formatting='source' each keeps its own layout, master and theme.
        Reading a part refuses a suspected decompression bomb (more than
        `max_ratio` bytes per compressed byte) and more than `max_part_size`
        bytes (default 1 GiB, or VELMORA_MAX_PART_SIZE); None lifts a limit."""
    def save(self, path: str | os.PathLike[str]) -> None:
        """Writes the deck to `path`."""
    def to_bytes(self) -> bytes:
        """The `.pptx` bytes."""
    def written_slide_counts(self) -> list[int]:
        """How many slides saving writes for each slide, in order: more than one
        where a slide's content does not fit and continues on further slides.
        `len()` and indexes count each slide once; the sum is the saved deck's
        slide count. Costs about as much as saving."""
    @property
    def slide_count(self) -> int: ...
    def __len__(self) -> int: ...

class Slide:
    """One slide under construction. `title`, `subtitle` and `notes` are
    strings, or runs and paragraphs: a `Run`, a `Paragraph`, or a list
    of strings and runs (one paragraph) or of strings and paragraphs."""

    def __init__(
        self,
        title: _RichText | None = None,
        *,
        subtitle: _RichText | None = None,
        layout: _Layout | str | None = None,
        notes: _RichText | None = None,
        hidden: bool = False,
        background: Background | None = None,
        inverted: bool = False,
    ) -> None: ...
    def bullet(
        self,
        text: _Text,
        level: int = 0,
        *,
        bold: bool = False,
        italic: bool = False,
        size: int | None = None,
        color: str | None = None,
    ) -> Self: ...
    def paragraph(
        self,
        text: _Text,
        *,
        bold: bool = False,
        italic: bool = False,
        size: int | None = None,
        color: str | None = None,
        align: _Align = "left",
    ) -> Self: ...
    def text_box(
        self,
        x: float,
        y: float,
        w: float,
        h: float,
        lines: _Lines,
        *,
        bullets: bool = False,
        bold: bool = False,
        italic: bool = False,
        size: int | None = None,
        color: str | None = None,
    ) -> Self: ...
    def table(
        self,
        rows: Sequence[Sequence[_RichText]],
        *,
        header: bool = True,
        x: float | None = None,
        y: float | None = None,
        w: float | None = None,
        h: float | None = None,
    ) -> Self: ...
    def picture(
        self,
        data: _Data,
        *,
        x: float | None = None,
        y: float | None = None,
        w: float | None = None,
        h: float | None = None,
        description: str | None = None,
    ) -> Self: ...
    def chart(
        self,
        kind: _ChartKind,
        categories: Sequence[str] | Sequence[float],
        series: Sequence[tuple[str, Sequence[float | None]]],
        *,
        title: str | None = None,
        x: float | None = None,
        y: float | None = None,
        w: float | None = None,
        h: float | None = None,
        legend: bool = True,
        labels: bool = False,
        number_format: str | None = None,
        colors: Sequence[str] | None = None,
    ) -> Self: ...
    def block(self, block: _Block) -> Self: ...
    def columns(self, *columns: _Block) -> Self: ...
    @property
    def title(self) -> str | None: ...
    @property
    def notes(self) -> str | None: ...

class Paragraph:
    """One paragraph: a string or a list of strings and runs, plus level,
    bullet, alignment and spacing in points. Keyword formatting applies to
    plain strings; a `Run` keeps its own."""

    def __init__(
        self,
        text: _Text,
        *,
        level: int = 0,
        bullet: bool = False,
        align: _Align = "left",
        bold: bool = False,
        italic: bool = False,
        size: int | None = None,
        color: str | None = None,
        space_before: int | None = None,
        space_after: int | None = None,
        numbered: int | None = None,
    ) -> None: ...
    @property
    def text(self) -> str: ...
    @property
    def runs(self) -> list[Run]: ...
    @property
    def level(self) -> int: ...
    @property
    def bullet(self) -> bool: ...
    @property
    def numbered(self) -> int | None: ...
    @property
    def align(self) -> _Align: ...

class Run:
    """A run of text with one set of character properties; `size` is in
    points, `color` is `#RRGGBB` or a theme slot name, `link` an absolute URL."""

    def __init__(
        self,
        text: str,
        *,
        bold: bool = False,
        italic: bool = False,
        underline: bool = False,
        strike: bool = False,
        size: int | None = None,
        color: str | None = None,
        font: str | None = None,
        link: str | None = None,
        code: bool = False,
    ) -> None: ...
    @property
    def text(self) -> str: ...
    @property
    def bold(self) -> bool: ...
    @property
    def italic(self) -> bool: ...
    @property
    def underline(self) -> bool: ...
    @property
    def strike(self) -> bool: ...
    @property
    def size(self) -> int | None: ...
    @property
    def color(self) -> str | None: ...
    @property
    def font(self) -> str | None: ...
    @property
    def link(self) -> str | None: ...
    @property
    def code(self) -> bool: ...

class Theme:
    """Colors, fonts, type scale, backgrounds and embedded fonts shared by
    every slide."""

    def __init__(
        self,
        name: str = "velmora",
        *,
        colors: dict[str, str] | None = None,
        major_font: str | None = None,
        minor_font: str | None = None,
        font: str | None = None,
        sizes: dict[str, int] | None = None,
        inverted: bool = False,
        background: Background | None = None,
        embed_fonts: Sequence[_Data] | None = None,
        code_font: str | None = None,
    ) -> None: ...
    @staticmethod
    def preset(name: str) -> Theme:
        """A preset by name; see `presets()`."""
    @staticmethod
    def presets() -> list[str]:
        """The names of the twelve presets, in order."""
    def embed_font(self, data: _Data) -> Self:
        """Stores a TrueType or OpenType font file in the deck."""
    def layout_background(self, layout: _Layout, background: Background, *, inverted: bool = False) -> Self:
        """A background for one layout; `inverted` swaps light and dark text on it."""
    @property
    def name(self) -> str: ...
    @property
    def colors(self) -> dict[str, str]: ...
    @property
    def sizes(self) -> dict[str, int]:
        """Font sizes in points by name."""
    @property
    def inverted(self) -> bool: ...
    @property
    def major_font(self) -> str: ...
    @property
    def minor_font(self) -> str: ...
    @property
    def code_font(self) -> str: ...
    @property
    def embedded_font_count(self) -> int:
        """The number of embedded font files."""

class Background:
    """A background: a solid color, a linear gradient or a picture."""

    @staticmethod
    def solid(color: str) -> Background: ...
    @staticmethod
    def linear(start: str, end: str, angle: int = 90) -> Background:
        """A two-stop gradient from `start` to `end`."""
    @staticmethod
    def gradient(stops: Sequence[tuple[int, str]], angle: int = 90) -> Background: ...
    @staticmethod
    def picture(data: _Data) -> Background: ...

class Picture:
    """A picture (PNG, JPEG, GIF, BMP, TIFF, EMF or WMF bytes) for the
    layout engine to place; it keeps its aspect ratio."""

    def __init__(self, data: _Data, *, description: str | None = None) -> None: ...
    @property
    def description(self) -> str | None: ...

class Chart:
    """A chart for the layout engine to place, as `Slide.chart` makes one."""

    def __init__(
        self,
        kind: _ChartKind,
        categories: Sequence[str] | Sequence[float],
        series: Sequence[tuple[str, Sequence[float | None]]],
        *,
        title: str | None = None,
        legend: bool = True,
        labels: bool = False,
        number_format: str | None = None,
        colors: Sequence[str] | None = None,
    ) -> None: ...
    @property
    def kind(self) -> _ChartKind: ...
    @property
    def title(self) -> str | None: ...

class Table:
    """A table for the layout engine to place; a cell is a string, a `Run`,
    a `Paragraph` or a list of them. Columns take widths by their content."""

    def __init__(
        self, rows: Sequence[Sequence[_RichText]], *, header: bool = True, align: Sequence[_Align] | None = None
    ) -> None: ...
    @property
    def rows(self) -> list[list[str]]: ...
    @property
    def header(self) -> bool: ...
    @property
    def align(self) -> list[_Align]: ...

def from_markdown(
    markdown: str,
    *,
    size: _Size = ...,
    theme: Theme | None = None,
    font: str | None = None,
    base: str | os.PathLike[str] | None = None,
    allow_outside_base: bool = False,
) -> Presentation:
    """Builds a presentation from Markdown text."""
