"""Arbitrary Python values thrown at every writing call: each call either
works or raises the error a caller can handle (ValueError, lone surrogates
included, or TypeError) with an error set properly, and a deck built from
whatever was accepted writes or fails with PptxError."""

import math

import pytest

hypothesis = pytest.importorskip("hypothesis")
from hypothesis import given, settings, strategies as st  # noqa: E402

import velmora  # noqa: E402
from velmora import write  # noqa: E402

HANDLED = (ValueError, TypeError)
PNG_HEADER = b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x02\x00\x00\x00\x01\x08\x02\x00\x00\x00"

scalars = st.one_of(
    st.none(), st.booleans(), st.integers(min_value=-(2**70), max_value=2**70),
    st.floats(allow_nan=True, allow_infinity=True), st.text(max_size=8), st.binary(max_size=40),
    st.sampled_from(["accent1", "#FF0000", "title", "center", "widescreen", "4:3", "velmora", "", "\ud800", "column",
                     "pie", "scatter", "area_stacked_percent"]),
    st.just(PNG_HEADER), st.just(math.nan),
)


def built_values(draw_from):
    """Objects of the writing classes made from drawn values, or plain values."""
    def make(kind, value):
        makers = {
            "run": lambda: write.Run(value),
            "paragraph": lambda: write.Paragraph(value),
            "table": lambda: write.Table(value),
            "picture": lambda: write.Picture(value),
            "chart": lambda: write.Chart("column", ["a"], [("s", [value])]),
            "solid": lambda: write.Background.solid(value),
        }
        try:
            return makers[kind]()
        except HANDLED:
            return value
    return st.builds(make, st.sampled_from(["run", "paragraph", "table", "picture", "solid", "chart"]), draw_from)


values = st.recursive(scalars, lambda inner: st.one_of(
    st.lists(inner, max_size=4), st.tuples(inner, inner), built_values(inner),
    st.dictionaries(st.sampled_from(["accent1", "body", "dark1", "minimum", "x"]), inner, max_size=3)),
    max_leaves=12)

SLIDE_CALLS = {
    "bullet": ("text", "level", "bold", "size", "color"),
    "paragraph": ("text", "italic", "size", "color", "align"),
    "text_box": ("x", "y", "w", "h", "lines", "bullets", "size"),
    "table": ("rows", "header", "x", "y", "w", "h"),
    "picture": ("data", "x", "y", "w", "h", "description"),
    "chart": ("kind", "categories", "series", "title", "x", "labels", "colors"),
    "block": ("block",),
    "columns": (),
}
POSITIONAL = {"text_box": 5, "bullet": 1, "paragraph": 1, "table": 1, "picture": 1, "block": 1, "chart": 3}


def call(function, *args, **kwargs):
    """The call's result, or None when it raised an error a caller handles."""
    try:
        return function(*args, **kwargs)
    except HANDLED:
        return None


@settings(max_examples=100, deadline=None)
@given(st.lists(st.tuples(st.sampled_from(sorted(SLIDE_CALLS)), st.lists(values, min_size=7, max_size=7)),
                max_size=6),
       st.lists(values, min_size=4, max_size=4))
def test_slide_calls_with_arbitrary_values(calls, slide_values):
    title, layout, background, size = slide_values
    slide = call(write.Slide, title, layout=layout, background=background) or write.Slide("fallback")
    for name, drawn in calls:
        names = SLIDE_CALLS[name]
        if name == "columns":
            call(slide.columns, *drawn[:3])
            continue
        count = POSITIONAL[name]
        args = drawn[:count]
        kwargs = dict(zip(names[count:], drawn[count:]))
        assert call(getattr(slide, name), *args, **kwargs) in (None, slide)
    deck = call(write.Presentation, size=size) or write.Presentation()
    # A layout name is checked against the deck the slide goes into.
    if call(deck.add, slide) is None:
        deck.add(write.Slide("fallback"))
    try:
        data = deck.to_bytes()
    except velmora.PptxError as error:
        assert str(error)
    else:
        assert velmora.Document(data=data).slide_count >= 1


@settings(max_examples=100, deadline=None)
@given(st.lists(values, min_size=9, max_size=9))
def test_theme_and_backgrounds_with_arbitrary_values(drawn):
    name, colors, font, sizes, background, fonts, stops, angle, layout = drawn
    theme = call(write.Theme, name, colors=colors, font=font, sizes=sizes, background=background,
                 embed_fonts=fonts)
    for maker, args in ((write.Background.gradient, (stops, angle)), (write.Background.linear, (stops, name, angle)),
                        (write.Background.picture, (fonts,)), (write.Theme.preset, (name,))):
        result = call(maker, *args)
        assert result is None or repr(result).startswith("write.")
    if theme is not None:
        call(theme.layout_background, layout, background, inverted=font)
        assert repr(theme).startswith("write.Theme(")
        try:
            write.Presentation(theme=theme).add(write.Slide("s")).to_bytes()
        except velmora.PptxError as error:
            assert str(error)
