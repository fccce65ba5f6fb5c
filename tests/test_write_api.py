"""velmora.write through Python: signatures, docstrings, reprs, argument
conversion and its errors, getters, copies on hand-over, chaining, saving
with the interpreter lock released, re-entrant calls and the stubs."""

import ast
import inspect
import io
import pathlib
import re
import struct
import sys
import threading
import time
import zipfile
import zlib

import pytest

import velmora
from conftest import lock_released_during
from test_check import LIMITS_DOC

from velmora import write

Presentation, Slide, Paragraph, Run = write.Presentation, write.Slide, write.Paragraph, write.Run
Theme, Background, Picture, Table = write.Theme, write.Background, write.Picture, write.Table
Chart = write.Chart

STUBS = pathlib.Path(velmora.__file__).with_name("write.pyi")
CLASSES = (Presentation, Slide, Paragraph, Run, Theme, Background, Picture, Table, Chart)
SLOTS = ("dark1, light1, dark2, light2, accent1, accent2, accent3, accent4, accent5, accent6, "
         "hyperlink, followed_hyperlink")
PRESETS = ["office", "dark", "slate", "forest", "sunset", "midnight", "mocha", "dracula", "nord", "tokyo",
           "clay", "mono"]
POSITION_ERROR = ("give x, y, w and h together for a fixed position, or none of them to let the layout "
                  "engine place it")


def png(width=2, height=1):
    """A small valid RGB PNG."""
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    rows = b"".join(b"\x00" + b"\xff\x80\x00" * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


PNG = png()


def deck_of(*slides, **options):
    deck = Presentation(**options)
    for slide in slides:
        deck.add(slide)
    return deck


def parts_of(data):
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        return {name: archive.read(name) for name in archive.namelist()}


def slide_xml(data, number=1):
    return parts_of(data)[f"ppt/slides/slide{number}.xml"].decode()


def read_back(data):
    return velmora.Document(data=data)


def paragraph_xml(xml, text):
    """The <a:p> element holding a run with exactly this text."""
    for paragraph in re.findall(r"<a:p>.*?</a:p>", xml):
        if f"<a:t>{text}</a:t>" in paragraph:
            return paragraph
    raise AssertionError(f"no paragraph {text!r} in {xml}")


# ---------------------------------------------------------------------------
# Signatures, docstrings, module


SIGNATURES = [
    (lambda: Presentation, "(*, size=Ellipsis, theme=None, font=None, title=None, creator=None, subject=None, "
                           "keywords=None, timestamp=None)"),
    (lambda: Presentation().add, "(slide)"),
    (lambda: Presentation().save, "(path)"),
    (lambda: Presentation().to_bytes, "()"),
    (lambda: Slide, "(title=None, *, subtitle=None, layout=None, notes=None, hidden=False, background=None, "
                    "inverted=False)"),
    (lambda: Slide().bullet, "(text, level=0, *, bold=False, italic=False, size=None, color=None)"),
    (lambda: Slide().paragraph, "(text, *, bold=False, italic=False, size=None, color=None, align='left')"),
    (lambda: Slide().text_box, "(x, y, w, h, lines, *, bullets=False, bold=False, italic=False, size=None, "
                               "color=None)"),
    (lambda: Slide().table, "(rows, *, header=True, x=None, y=None, w=None, h=None)"),
    (lambda: Slide().picture, "(data, *, x=None, y=None, w=None, h=None, description=None)"),
    (lambda: Slide().block, "(block)"),
    (lambda: Presentation.open, "(path=None, *, data=None, max_ratio=100, max_part_size=1073741824)"),
    (lambda: Slide().chart, "(kind, categories, series, *, title=None, x=None, y=None, w=None, h=None, legend=True, "
                            "labels=False, number_format=None, colors=None)"),
    (lambda: Chart, "(kind, categories, series, *, title=None, legend=True, labels=False, number_format=None, "
                    "colors=None)"),
    (lambda: Presentation().layouts, "()"),
    (lambda: Presentation().insert, "(index, slide)"),
    (lambda: Presentation().remove, "(index)"),
    (lambda: Presentation().move, "(from_index, to_index)"),
    (lambda: Presentation().duplicate, "(index)"),
    (lambda: Presentation().add_from, "(other, indexes=None, *, formatting='destination', max_ratio=100, "
                                      "max_part_size=1073741824)"),
    (lambda: Slide().columns, "(*columns)"),
    (lambda: Paragraph, "(text, *, level=0, bullet=False, align='left', bold=False, italic=False, size=None, "
                        "color=None, space_before=None, space_after=None, numbered=None)"),
    (lambda: Run, "(text, *, bold=False, italic=False, underline=False, strike=False, size=None, color=None, "
                  "font=None, link=None, code=False)"),
    (lambda: Table, "(rows, *, header=True, align=None)"),
    (lambda: Picture, "(data, *, description=None)"),
    (lambda: Theme, "(name='velmora', *, colors=None, major_font=None, minor_font=None, font=None, sizes=None, "
                    "inverted=False, background=None, embed_fonts=None, code_font=None)"),
    (lambda: Theme.preset, "(name)"),
    (lambda: Theme.presets, "()"),
    (lambda: Theme().embed_font, "(data)"),
    (lambda: Theme().layout_background, "(layout, background, *, inverted=False)"),
    (lambda: Background.solid, "(color)"),
    (lambda: Background.linear, "(start, end, angle=90)"),
    (lambda: Background.gradient, "(stops, angle=90)"),
    (lambda: Background.picture, "(data)"),
]


@pytest.mark.parametrize("target, expected", SIGNATURES)
def test_signature(target, expected):
    assert str(inspect.signature(target())) == expected


DOCSTRINGS = [
    (Presentation, "A deck under construction."),
    (Presentation.add, "Appends a slide."),
    (Presentation.save, "Writes the deck to `path`."),
    (Presentation.to_bytes, "The `.pptx` bytes."),
    (Presentation.open, "Opens a deck or template (a path, data= or a binary file) for editing;\n"
                        "its parts are carried over unchanged unless an edit changes them.\n" + LIMITS_DOC),
    (Presentation.layouts, "The names of the opened deck's slide layouts, masters in order."),
    (Presentation.insert, "Inserts a slide before `index`."),
    (Presentation.remove, "Removes a slide, with the parts only it used."),
    (Presentation.move, "Moves a slide to `to_index`."),
    (Presentation.duplicate, "Inserts a copy of a slide right after it."),
    (Presentation.add_from, "Appends slides of another deck (a path, data or a Presentation),\n"
                            "all of them or those at `indexes`, with everything they use.\n"
                            "With formatting='destination' each goes on this deck's layout of the\n"
                            "same name and type (or brings its own when there is none); with\n"
                            "formatting='source' each keeps its own layout, master and theme.\n" + LIMITS_DOC),
    (Slide, "One slide under construction. `title`, `subtitle` and `notes` are\n"
            "strings, or runs and paragraphs: a `Run`, a `Paragraph`, or a list\n"
            "of strings and runs (one paragraph) or of strings and paragraphs."),
    (Slide.bullet, "Adds a bullet to the body placeholder; `text` is a string or a list\n"
                   "of strings and runs, `size` is in points."),
    (Slide.paragraph, "Adds a plain paragraph to the body placeholder; `text` is a string\n"
                      "or a list of strings and runs, `size` is in points."),
    (Slide.text_box, "Adds a text box at `(x, y)` inches, `w` by `h` inches; one paragraph\n"
                     "per line. A plain string takes the keyword formatting; a `Paragraph`\nkeeps its own."),
    (Slide.table, "Adds a table of cells, each a string, a `Run`, a `Paragraph` or a list\n"
                  "of them; every row must have the same length.\n"
                  "With `x`, `y`, `w` and `h` in inches it sits at that position;\n"
                  "without them the layout engine places it below the body."),
    (Slide.picture, "Adds a picture (PNG, JPEG, GIF, BMP, TIFF, EMF or WMF bytes). With\n"
                    "`x`, `y`, `w` and `h` in inches it fills that box; without them the\n"
                    "layout engine places it below the body at its own aspect ratio."),
    (Slide.block, "Adds a block below the body for the layout engine to place: a list\n"
                  "of lines (strings become bullets, a `Paragraph` keeps its\n"
                  "formatting), a `Picture`, a `Table`, or a list of those set side by\nside."),
    (Slide.columns, "Adds blocks side by side; two blocks of which one is a picture\n"
                    "split seven to five in the text's favor, otherwise columns are\nequal."),
    (Paragraph, "One paragraph: a string or a list of strings and runs, plus level,\n"
                "bullet, alignment and spacing in points. Keyword formatting applies to\n"
                "plain strings; a `Run` keeps its own. `numbered` numbers it\n"
                "instead of a bullet, counting from that number (1 to 32767)."),
    (Run, "A run of text with one set of character properties; `size` is in\n"
          "points, `color` is `#RRGGBB` or a theme slot name, `link` an absolute URL;\n"
          "`code` sets it in the theme's code font unless `font` names another."),
    (Table, "A table for the layout engine to place; a cell is a string, a `Run`,\na "
            "`Paragraph` or a list of them. Columns take widths by their content\nand rows "
            "the height their cells need; a long table continues\non the next slide with "
            "its header. `align` lists the columns'\nalignments (left, center, right, justify)."),
    (Picture, "A picture (PNG, JPEG, GIF, BMP, TIFF, EMF or WMF bytes) for the\n"
              "layout engine to place; it keeps its aspect ratio."),
    (Theme, "Colors, fonts, type scale, backgrounds and embedded fonts shared by\n"
            "every slide. `colors` maps slot names (dark1, light1, dark2, light2,\n"
            "accent1 to accent6, hyperlink, followed_hyperlink) to `#RRGGBB`;\n"
            "`sizes` maps display, title, subtitle, body, table and minimum to\n"
            "points; `embed_fonts` holds TrueType or OpenType files stored in the\n"
            "deck; `code_font` is the monospace typeface of code (Consolas\nwhen not given)."),
    (Theme.preset, "A preset by name; see `presets()`."),
    (Theme.presets, "The names of the twelve presets, in order."),
    (Theme.embed_font, "Stores a TrueType or OpenType font file in the deck. Files of one\n"
                       "family fill its regular, bold, italic and bold italic slots. Saving\n"
                       "fails for a font whose license forbids embedding."),
    (Theme.layout_background, "A background for one layout; `inverted` swaps light and dark text on it."),
    (Theme.sizes, "Font sizes in points by name."),
    (Theme.embedded_font_count, "The number of embedded font files."),
    (Background, "A background: a solid color, a linear gradient or a picture."),
    (Background.solid, "A solid color."),
    (Background.linear, "A two-stop gradient from `start` to `end`."),
    (Background.gradient, "`stops` are `(percent, color)` pairs; `angle` is in degrees, 90 runs top to bottom."),
    (Background.picture, "Picture bytes (PNG, JPEG, GIF, BMP, TIFF, EMF or WMF) stretched over the slide."),
]


@pytest.mark.parametrize("target, expected", DOCSTRINGS, ids=lambda item: getattr(item, "__qualname__", None))
def test_docstring(target, expected):
    assert target.__doc__ == expected


def test_classes_live_in_the_write_module_in_order():
    assert [cls.__module__ for cls in CLASSES] == ["velmora.write"] * len(CLASSES)
    assert velmora.write is velmora._velmora.write
    public = [name for name in vars(write) if not name.startswith("_")]
    assert public == ["Presentation", "Slide", "Paragraph", "Run", "Theme", "Background", "Picture", "Table",
                      "Chart", "from_markdown"]


def test_background_has_no_constructor():
    with pytest.raises(TypeError):
        Background()


# ---------------------------------------------------------------------------
# Reprs


REPRS = [
    (lambda: Presentation(), "write.Presentation(slides=0)"),
    (lambda: deck_of(Slide(), Slide("b")), "write.Presentation(slides=2)"),
    (lambda: Slide(), "write.Slide(title=None, body=0, blocks=0, shapes=0)"),
    (lambda: Slide("Plan"), 'write.Slide(title=Some("Plan"), body=0, blocks=0, shapes=0)'),
    (lambda: Slide('say "hi" \\ now'), 'write.Slide(title=Some("say \\"hi\\" \\\\ now"), body=0, blocks=0, shapes=0)'),
    (lambda: Slide("a").bullet("x").paragraph("y").block(["z"]).text_box(0, 0, 1, 1, ["t"]),
     'write.Slide(title=Some("a"), body=2, blocks=1, shapes=1)'),
    (lambda: Slide().table([["a"]]).table([["a"]], x=1, y=1, w=2, h=1).picture(PNG).picture(PNG, x=0, y=0, w=1, h=1),
     "write.Slide(title=None, body=0, blocks=2, shapes=2)"),
    (lambda: Slide().columns(["a"], Picture(PNG)), "write.Slide(title=None, body=0, blocks=1, shapes=0)"),
    (lambda: Paragraph('a "b"'), 'write.Paragraph("a \\"b\\"")'),
    (lambda: Paragraph(["x", Run("y")]), 'write.Paragraph("xy")'),
    (lambda: Run('r "q"'), 'write.Run("r \\"q\\"")'),
    (lambda: Table([["a", "b"], ["c", "d"], ["e", "f"]]), "write.Table(3 rows)"),
    (lambda: Picture(b"abc"), "write.Picture(3 bytes)"),
    (lambda: Theme(), 'write.Theme("velmora")'),
    (lambda: Theme('my "t"'), 'write.Theme("my \\"t\\"")'),
    (lambda: Theme.preset("nord"), 'write.Theme("nord")'),
    (lambda: Background.solid("accent1"), 'write.Background.solid(Some("accent1"))'),
    (lambda: Background.solid("#ff8800"), 'write.Background.solid(Some("#FF8800"))'),
    (lambda: Background.linear("#000000", "#FFFFFF"), "write.Background.gradient(stops=2, angle=90)"),
    (lambda: Background.linear("#000000", "#FFFFFF", 450), "write.Background.gradient(stops=2, angle=90)"),
    (lambda: Background.gradient([(0, "accent1"), (50, "#123456"), (100, "dark1")], -90),
     "write.Background.gradient(stops=3, angle=270)"),
    (lambda: Background.linear("#000000", "#FFFFFF", 2**70 + 90),
     f"write.Background.gradient(stops=2, angle={(2**70 + 90) % 360})"),
    (lambda: Background.picture(b"12345"), "write.Background.picture(5 bytes)"),
]


@pytest.mark.parametrize("build, expected", REPRS)
def test_repr(build, expected):
    assert repr(build()) == expected


# ---------------------------------------------------------------------------
# Conversion errors


def nested_blocks(depth):
    """A block whose columns nest `depth` deep: lines wrapped in `depth` lists."""
    block = ["a"]
    for _ in range(depth):
        block = [block]
    return block


VALUE_ERRORS = [
    (lambda: Presentation(size="huge"),
     'unknown size "huge"; use widescreen, standard or (width, height) in inches'),
    (lambda: Presentation(size='a"b'),
     'unknown size "a\\"b"; use widescreen, standard or (width, height) in inches'),
    # A layout name is checked against the deck the slide is added to.
    (lambda: Presentation().add(Slide(layout="grid")),
     'unknown layout "grid"; use title, title_and_content, title_only or blank'),
    (lambda: Theme().layout_background("Title", Background.solid("accent1")),
     'unknown layout "Title"; use title, title_and_content, title_only or blank'),
    (lambda: Theme().layout_background(None, Background.solid("accent1")), "layout is required"),
    (lambda: Paragraph("x", align="middle"), 'unknown align "middle"; use left, center, right or justify'),
    (lambda: Table([["a", "b"]], align=["left", "Center"]),
     'unknown align "Center"; use left, center, right or justify'),
    (lambda: Slide().paragraph("x", align="Left"), 'unknown align "Left"; use left, center, right or justify'),
    (lambda: Run("x", color="red"), f'unknown color "red"; use #RRGGBB or one of {SLOTS}'),
    (lambda: Run("x", color="Accent1"), f'unknown color "Accent1"; use #RRGGBB or one of {SLOTS}'),
    (lambda: Run("x", color="#12345"), f'unknown color "#12345"; use #RRGGBB or one of {SLOTS}'),
    (lambda: Run("x", color="#1234567"), f'unknown color "#1234567"; use #RRGGBB or one of {SLOTS}'),
    (lambda: Slide().bullet("x", color="blue"), f'unknown color "blue"; use #RRGGBB or one of {SLOTS}'),
    (lambda: Paragraph("x", color="#GGGGGG"), f'unknown color "#GGGGGG"; use #RRGGBB or one of {SLOTS}'),
    (lambda: Background.solid("nope"), f'unknown color "nope"; use #RRGGBB or one of {SLOTS}'),
    (lambda: Background.linear("#000000", "white"), f'unknown color "white"; use #RRGGBB or one of {SLOTS}'),
    (lambda: Background.gradient([(0, "#000000"), (100, "x")]), f'unknown color "x"; use #RRGGBB or one of {SLOTS}'),
    (lambda: Theme(colors={"accent7": "#000000"}), f'unknown theme slot "accent7"; use one of {SLOTS}'),
    (lambda: Theme(colors={"accent1": "red"}), 'theme color "red" must be #RRGGBB'),
    (lambda: Theme(colors={"accent1": "accent2"}), 'theme color "accent2" must be #RRGGBB'),
    (lambda: Theme(sizes={"huge": 10}),
     'unknown size "huge"; use one of display, title, subtitle, body, table, minimum'),
    (lambda: Theme(sizes={"body": 0}), 'size "body" must be positive'),
    (lambda: Theme(sizes={"table": -3}), 'size "table" must be positive'),
    (lambda: Theme(sizes={"title": 4001}), 'size "title" must be at most 4000 points'),
    (lambda: Theme(sizes={"title": 2**70}), 'size "title" must be at most 4000 points'),
    (lambda: Theme(sizes={"title": -2**70}), 'size "title" must be positive'),
    # Colours before sizes, each dict in sorted key order.
    (lambda: Theme(colors={"light1": "bad", "accent9": "#000000"}),
     f'unknown theme slot "accent9"; use one of {SLOTS}'),
    (lambda: Theme(colors={"light1": "bad"}, sizes={"huge": 1}), 'theme color "bad" must be #RRGGBB'),
    (lambda: Theme(sizes={"title": 0, "body": 0}), 'size "body" must be positive'),
    (lambda: Theme.preset("Office"), f'unknown theme "Office"; use one of {", ".join(PRESETS)}'),
    (lambda: Slide().table([["a"]], x=1), POSITION_ERROR),
    (lambda: Slide().table([["a"]], x=1, y=1, w=1), POSITION_ERROR),
    (lambda: Slide().picture(PNG, h=2), POSITION_ERROR),
    (lambda: Slide().columns(), "columns needs at least one block"),
    # Sizes of the slide, positions, levels, point sizes and spacing out of range.
    (lambda: Presentation(size=(0.5, 7.5)),
     "slide size (0.5, 7.5) is outside the 1 to 56 inches (914400 to 51206400 EMU) a slide side may have"),
    (lambda: Presentation(size=(float("nan"), 7.5)),
     "slide size (nan, 7.5) is outside the 1 to 56 inches (914400 to 51206400 EMU) a slide side may have"),
    (lambda: Presentation(size=(10, float("inf"))),
     "slide size (10, inf) is outside the 1 to 56 inches (914400 to 51206400 EMU) a slide side may have"),
    (lambda: Presentation(size=[100, 7.5]),
     "slide size [100, 7.5] is outside the 1 to 56 inches (914400 to 51206400 EMU) a slide side may have"),
    (lambda: Presentation(size=(13.333, 56.5)),
     "slide size (13.333, 56.5) is outside the 1 to 56 inches (914400 to 51206400 EMU) a slide side may have"),
    (lambda: Presentation(timestamp="yesterday"),
     'timestamp "yesterday" is not a W3C date-time such as 2000-01-01T00:00:00Z'),
    (lambda: Presentation(timestamp="2026-12-13 10:00:00"),
     'timestamp "2026-12-13 10:00:00" is not a W3C date-time such as 2000-01-01T00:00:00Z'),
    (lambda: Slide().text_box(float("nan"), 0, 1, 1, ["t"]),
     "x must be a finite number of inches within ±29826161, not nan"),
    (lambda: Slide().text_box(0, float("inf"), 1, 1, ["t"]),
     "y must be a finite number of inches within ±29826161, not inf"),
    (lambda: Slide().text_box(float("-inf"), 0, 1, 1, ["t"]),
     "x must be a finite number of inches within ±29826161, not -inf"),
    (lambda: Slide().table([["a"]], x=1e20, y=0, w=1, h=1),
     "x must be a finite number of inches within ±29826161, not 1e+20"),
    (lambda: Slide().picture(PNG, x=0, y=-29826162, w=1, h=1),
     "y must be a finite number of inches within ±29826161, not -29826162"),
    (lambda: Slide().text_box(0, 0, -1.0, 1, ["t"]),
     "w must be a finite number of inches from 0 to 29826161, not -1.0"),
    (lambda: Slide().text_box(0, 0, 1, -1, ["t"]),
     "h must be a finite number of inches from 0 to 29826161, not -1"),
    (lambda: Slide().picture(PNG, x=0, y=0, w=float("nan"), h=1),
     "w must be a finite number of inches from 0 to 29826161, not nan"),
    (lambda: Slide().table([["a"]], x=0, y=0, w=1, h=3e7),
     "h must be a finite number of inches from 0 to 29826161, not 30000000.0"),
    (lambda: Slide().bullet("x", 9), "level must be from 0 to 8, not 9"),
    (lambda: Slide().bullet("x", level=-1), "level must be from 0 to 8, not -1"),
    (lambda: Paragraph("x", level=300), "level must be from 0 to 8, not 300"),
    (lambda: Paragraph("x", level=2**70), f"level must be from 0 to 8, not {2**70}"),
    (lambda: Paragraph("x", numbered=0), "numbered must be from 1 to 32767, not 0"),
    (lambda: Paragraph("x", numbered=32768), "numbered must be from 1 to 32767, not 32768"),
    (lambda: Paragraph("x", numbered=-2**70), f"numbered must be from 1 to 32767, not {-2**70}"),
    (lambda: Run("x", size=0), "size must be from 1 to 4000 points, not 0"),
    (lambda: Run("x", size=4001), "size must be from 1 to 4000 points, not 4001"),
    (lambda: Run("x", size=2**64), f"size must be from 1 to 4000 points, not {2**64}"),
    (lambda: Paragraph("x", size=-1), "size must be from 1 to 4000 points, not -1"),
    (lambda: Slide().bullet("x", size=0), "size must be from 1 to 4000 points, not 0"),
    (lambda: Slide().paragraph("x", size=5000), "size must be from 1 to 4000 points, not 5000"),
    (lambda: Slide().text_box(0, 0, 1, 1, ["t"], size=0), "size must be from 1 to 4000 points, not 0"),
    (lambda: Paragraph("x", space_before=2000), "space_before must be from 0 to 1584 points, not 2000"),
    (lambda: Paragraph("x", space_after=-1), "space_after must be from 0 to 1584 points, not -1"),
    (lambda: Background.gradient([(0, "#000000")]), "a gradient needs at least two stops"),
    (lambda: Background.gradient([]), "a gradient needs at least two stops"),
    (lambda: Background.gradient([(0, "#000000"), (300, "#FFFFFF")]), "stop percent must be from 0 to 255, not 300"),
    (lambda: Background.gradient([(-1, "#000000"), (100, "#FFFFFF")]), "stop percent must be from 0 to 255, not -1"),
    (lambda: Background.gradient([(0, "#000000"), (2**64, "#FFFFFF")]),
     f"stop percent must be from 0 to 255, not {2**64}"),
    (lambda: Slide().block(nested_blocks(5)), "columns nest more than 4 deep"),
    (lambda: Slide().columns(nested_blocks(4)), "columns nest more than 4 deep"),
    (lambda: Slide().columns(["a"], [Picture(PNG), [[[["b"]]]]]), "columns nest more than 4 deep"),
]


@pytest.mark.parametrize("call, message", VALUE_ERRORS)
def test_value_error(call, message):
    with pytest.raises(ValueError) as caught:
        call()
    assert str(caught.value) == message


ACCEPTED_LIMITS = [
    lambda: Presentation(size=(1, 56)),
    lambda: Presentation(timestamp="2026-12-13T10:00:00.5+01:00"),
    lambda: Presentation(timestamp="2026"),
    lambda: Slide().text_box(-29826161, 29826161, 0, 29826161, ["t"]),
    lambda: Slide().bullet("x", 8, size=4000).bullet("y", 0, size=1),
    lambda: Paragraph("x", space_before=1584, space_after=0),
    lambda: Paragraph("x", numbered=1),
    lambda: Paragraph("x", numbered=32767),
    lambda: Background.gradient([(0, "#000000"), (255, "#FFFFFF")]),
    lambda: Theme(sizes={"body": 4000, "minimum": 1}),
    lambda: Slide().block(nested_blocks(4)),
    lambda: Slide().columns(nested_blocks(3), ["b"]),
    lambda: Slide().block(("a", Paragraph("b"))),
    lambda: Background.gradient(((0, "#000000"), [100, "accent1"])),
]


@pytest.mark.parametrize("call", ACCEPTED_LIMITS)
def test_values_at_the_limits_are_accepted(call):
    assert call() is not None


TYPE_ERRORS = {
    "title not a string": lambda: Slide(5),
    "notes not a string": lambda: Slide(notes=5),
    "bullet text not a string": lambda: Slide().bullet(5),
    "bullet without text": lambda: Slide().bullet(),
    "number among runs": lambda: Slide().bullet(["a", 5]),
    "background not a Background": lambda: Slide(background="accent1"),
    "theme background not a Background": lambda: Theme(background="accent1"),
    "x not a number": lambda: Slide().text_box("0", 0, 1, 1, ["t"]),
    "number among lines": lambda: Slide().text_box(0, 0, 1, 1, [5]),
    "number among cells": lambda: Slide().table([["a", 1]]),
    "block not a block": lambda: Slide().block(5),
    "column not a block": lambda: Slide().columns(5),
    "add a string": lambda: Presentation().add("slide"),
    "theme by name": lambda: Presentation(theme="office"),
    "level as a string": lambda: Paragraph("x", level="1"),
    "numbered as a string": lambda: Paragraph("x", numbered="a"),
    "fractional number": lambda: Paragraph("x", numbered=1.5),
    "align as one name": lambda: Table([["a"]], align="left"),
    "number among aligns": lambda: Table([["a"]], align=[3]),
    "code font not a string": lambda: Theme(code_font=5),
    "run without text": lambda: Run(),
    "fractional size": lambda: Run("x", size=12.5),
    "font not a string": lambda: Run("x", font=5),
    "description not a string": lambda: Picture(PNG, description=5),
    "picture from text": lambda: Picture("text"),
    "colors as a list": lambda: Theme(colors=["accent1"]),
    "font file from text": lambda: Theme().embed_font("not bytes"),
    "stop not a pair": lambda: Background.gradient([(0, "#000000"), "x"]),
    "stop of three": lambda: Background.gradient([(0, "#000000"), (100, "#FFFFFF", 1)]),
    "stops as a string": lambda: Background.gradient("ab"),
}


@pytest.mark.parametrize("call", TYPE_ERRORS.values(), ids=list(TYPE_ERRORS))
def test_type_error(call):
    with pytest.raises(TypeError):
        call()


@pytest.mark.parametrize("convert", [bytes, bytearray, memoryview, list, tuple])
def test_picture_data_takes_bytes_like_values_and_sequences_of_ints(convert):
    assert repr(Picture(convert(PNG))) == f"write.Picture({len(PNG)} bytes)"
    assert repr(Background.picture(convert(PNG))) == f"write.Background.picture({len(PNG)} bytes)"
    data = deck_of(Slide().picture(convert(PNG), x=0, y=0, w=1, h=1)).to_bytes()
    assert parts_of(data)["ppt/media/image1.png"] == PNG


# (entry point, the argument it names, a call given the text in that argument)
SURROGATE_TAKERS = [
    ("from_markdown", "markdown", lambda text: write.from_markdown(text)),
    ("deck title", "title", lambda text: Presentation(title=text)),
    ("deck creator", "creator", lambda text: Presentation(creator=text)),
    ("deck keywords", "keywords", lambda text: Presentation(keywords=text)),
    ("deck font", "font", lambda text: Presentation(font=text)),
    ("slide title", "title", lambda text: Slide(text)),
    ("slide subtitle", "subtitle", lambda text: Slide(subtitle=text)),
    ("slide notes", "notes", lambda text: Slide(notes=text)),
    ("bullet", "text", lambda text: Slide().bullet(text)),
    ("paragraph item", "text", lambda text: Slide().paragraph(["plain", Run("run"), text])),
    ("text box line", "text", lambda text: Slide().text_box(0, 0, 1, 1, ["plain", text])),
    ("table cell", "a cell", lambda text: Slide().table([["a", "b"], ["c", text]])),
    ("Table cell", "a cell", lambda text: Table([[text]])),
    ("picture description", "description", lambda text: Slide().picture(PNG, description=text)),
    ("bullet color", "color", lambda text: Slide().bullet("x", color=text)),
    ("Run", "text", lambda text: Run(text)),
    ("Run link", "link", lambda text: Run("x", link=text)),
    ("Paragraph", "text", lambda text: Paragraph(text)),
    ("Theme name", "name", lambda text: Theme(text)),
    ("Theme major font", "major_font", lambda text: Theme(major_font=text)),
    ("Theme code font", "code_font", lambda text: Theme(code_font=text)),
    ("Table align", "align", lambda text: Table([["a"]], align=[text])),
    ("Theme color slot", "a key", lambda text: Theme(colors={text: "#000000"})),
]


@pytest.mark.parametrize("argument, call", [pytest.param(argument, call, id=entry)
                                            for entry, argument, call in SURROGATE_TAKERS])
def test_a_lone_surrogate_is_refused_naming_the_argument(argument, call):
    with pytest.raises(ValueError) as raised:
        call("ab\ud800c")
    assert type(raised.value) is ValueError, "not UnicodeEncodeError, a ValueError too"
    assert str(raised.value) == f"{argument} contains a lone surrogate at position 2"


@pytest.mark.parametrize("text, position", [
    ("\udc00", 0),
    ("\U0001F600\udfff", 1),  # a code point of the str, however many UTF-16 units it takes
    ("ok\ud83d\ude00", 2),  # a pair of surrogates in a str is two lone ones
])
def test_a_lone_surrogate_position_is_its_index_in_the_str(text, position):
    with pytest.raises(ValueError, match=f"^notes contains a lone surrogate at position {position}$"):
        Slide(notes=text)


# ---------------------------------------------------------------------------
# Getters


OFFICE_COLORS = {
    "dark1": "#000000", "light1": "#FFFFFF", "dark2": "#44546A", "light2": "#E7E6E6", "accent1": "#4472C4",
    "accent2": "#ED7D31", "accent3": "#A5A5A5", "accent4": "#FFC000", "accent5": "#5B9BD5", "accent6": "#70AD47",
    "hyperlink": "#0563C1", "followed_hyperlink": "#954F72",
}
DEFAULT_SIZES = {"display": 54, "title": 44, "subtitle": 24, "body": 28, "table": 16, "minimum": 18}
FULL_RUN = dict(bold=True, italic=1, underline=True, strike="yes", size=12, color="#ff8800", font="Georgia",
                link="https://example.com/", code=True)

GETTERS = [
    (lambda: Run("hi", **FULL_RUN),
     dict(text="hi", bold=True, italic=True, underline=True, strike=True, size=12, color="#FF8800",
          font="Georgia", link="https://example.com/", code=True)),
    (lambda: Run("plain"),
     dict(text="plain", bold=False, italic=False, underline=False, strike=False, size=None, color=None, font=None,
          link=None, code=False)),
    (lambda: Run("x", color="accent2"), dict(color="accent2")),
    (lambda: Run("x", color="1e90ff", bold=0), dict(color="#1E90FF", bold=False)),
    (lambda: Paragraph("text"), dict(text="text", level=0, bullet=False, numbered=None, align="left")),
    (lambda: Paragraph("n", numbered=3), dict(bullet=True, numbered=3)),
    (lambda: Paragraph(["a", Run("b", bold=True), "c"], level=2, bullet=True, align="center"),
     dict(text="abc", level=2, bullet=True, align="center")),
    (lambda: Paragraph("j", align="justify"), dict(align="justify")),
    (lambda: Paragraph(("t", "u"), align="right"), dict(text="tu", align="right")),
    (lambda: Table([["a", "b"], ["c", "d"]]), dict(rows=[["a", "b"], ["c", "d"]], header=True, align=[])),
    (lambda: Table([["a", "b", "c"]], align=("right", "justify")), dict(align=["right", "justify"])),
    (lambda: Table((("a",), ("b",)), header=0), dict(rows=[["a"], ["b"]], header=False)),
    (lambda: Picture(PNG, description="logo"), dict(description="logo")),
    (lambda: Picture(PNG), dict(description=None)),
    (lambda: Theme(),
     dict(name="velmora", colors=OFFICE_COLORS, sizes=DEFAULT_SIZES, inverted=False, major_font="Calibri",
          minor_font="Calibri", code_font="Consolas", embedded_font_count=0)),
    (lambda: Theme("t", colors={"accent1": "abcdef", "dark1": "#010203"}, sizes={"body": 30}, inverted=True),
     dict(name="t", colors={**OFFICE_COLORS, "accent1": "#ABCDEF", "dark1": "#010203"},
          sizes={**DEFAULT_SIZES, "body": 30}, inverted=True)),
    (lambda: Theme(font="Georgia", minor_font="Arial"), dict(major_font="Georgia", minor_font="Arial")),
    (lambda: Theme(font="Georgia", code_font="Fira Code"), dict(major_font="Georgia", code_font="Fira Code")),
    (lambda: Theme(font="Georgia", major_font="Impact"), dict(major_font="Impact", minor_font="Georgia")),
    (lambda: Theme(embed_fonts=[b"one", b"two"]).embed_font(b"three"), dict(embedded_font_count=3)),
    (lambda: Theme.preset("slate"), dict(name="slate", major_font="Georgia", minor_font="Calibri", inverted=False)),
    (lambda: Theme.preset("nord"), dict(inverted=True, colors={
        "dark1": "#2E3440", "light1": "#ECEFF4", "dark2": "#3B4252", "light2": "#D8DEE9", "accent1": "#88C0D0",
        "accent2": "#81A1C1", "accent3": "#A3BE8C", "accent4": "#EBCB8B", "accent5": "#D08770",
        "accent6": "#B48EAD", "hyperlink": "#88C0D0", "followed_hyperlink": "#839EBF"})),
    (lambda: Slide("T", notes="N"), dict(title="T", notes="N")),
    (lambda: Slide(), dict(title=None, notes=None)),
    (lambda: Presentation(), dict(slide_count=0)),
    (lambda: deck_of(Slide(), Slide(), Slide()), dict(slide_count=3)),
]


@pytest.mark.parametrize("build, expected", GETTERS)
def test_getters(build, expected):
    value = build()
    assert {name: getattr(value, name) for name in expected} == expected


def test_len_is_the_slide_count():
    deck = deck_of(Slide(), Slide())
    assert len(deck) == deck.slide_count == 2
    assert len(Presentation()) == 0


def test_presets_in_order():
    assert Theme.presets() == PRESETS
    assert [Theme.preset(name).name for name in PRESETS] == PRESETS


def test_runs_of_a_paragraph_are_new_runs_with_their_own_formatting():
    paragraph = Paragraph(["a", Run("b", italic=True, color="accent1")], bold=True, size=20, color="#00ff00")
    first, second = paragraph.runs
    assert (first.text, first.bold, first.italic, first.size, first.color) == ("a", True, False, 20, "#00FF00")
    assert (second.text, second.bold, second.italic, second.size, second.color) == ("b", False, True, None, "accent1")
    assert paragraph.runs[0] is not first


@pytest.mark.parametrize("name", ["text", "level", "bullet", "align", "runs"])
def test_attributes_are_read_only(name):
    with pytest.raises(AttributeError):
        setattr(Paragraph("x"), name, None)


# ---------------------------------------------------------------------------
# Builders return their object; values are copied when handed over


BUILDERS = [
    lambda s: s.bullet("x"),
    lambda s: s.paragraph("x"),
    lambda s: s.text_box(0, 0, 1, 1, ["x"]),
    lambda s: s.table([["x"]]),
    lambda s: s.picture(PNG),
    lambda s: s.block(["x"]),
    lambda s: s.columns(["x"], ["y"]),
]


@pytest.mark.parametrize("build", BUILDERS)
def test_slide_builders_return_the_slide(build):
    slide = Slide()
    assert build(slide) is slide


def test_theme_builders_and_add_return_their_object():
    theme = Theme()
    assert theme.embed_font(b"x") is theme
    assert theme.layout_background("title", Background.solid("accent1")) is theme
    deck = Presentation()
    assert deck.add(Slide()) is deck


def test_a_slide_is_copied_when_added():
    slide = Slide("First").bullet("early")
    deck = Presentation().add(slide)
    slide.bullet("late")
    deck.add(slide)
    first, second = read_back(deck.to_bytes()).slides()
    assert "early" in first.text() and "late" not in first.text()
    assert "early" in second.text() and "late" in second.text()


def test_a_theme_is_copied_when_passed():
    theme = Theme("before")
    deck = Presentation(theme=theme).add(Slide("x"))
    theme.layout_background("title_and_content", Background.solid("#123456"))
    theme.embed_font(b"not a font")  # would fail the save if it reached the deck
    parts = parts_of(deck.to_bytes())
    assert b'name="before"' in parts["ppt/theme/theme1.xml"]
    layouts = [data for name, data in parts.items() if name.startswith("ppt/slideLayouts/slideLayout")]
    assert len(layouts) == 4 and not any(b'"123456"' in data for data in layouts)
    assert not any(name.startswith("ppt/fonts/") for name in parts)


def test_a_paragraph_is_copied_into_lines():
    paragraph = Paragraph("shared", bold=True)
    slide = Slide().text_box(0, 0, 4, 1, [paragraph]).text_box(0, 2, 4, 1, [paragraph]).block([paragraph])
    assert (paragraph.text, paragraph.runs[0].bold) == ("shared", True)
    xml = slide_xml(Presentation().add(slide).to_bytes())
    assert xml.count("<a:t>shared</a:t>") == 3


def test_a_run_keeps_its_formatting_when_written():
    pptx = pytest.importorskip("pptx")
    slide = Slide().text_box(1, 1, 6, 1, [Paragraph([Run("hi", **FULL_RUN)])])
    shape = next(s for s in pptx.Presentation(io.BytesIO(deck_of(slide).to_bytes())).slides[0].shapes
                 if s.has_text_frame)
    run = shape.text_frame.paragraphs[0].runs[0]
    assert (run.text, run.font.bold, run.font.italic, run.font.underline) == ("hi", True, True, True)
    assert (run.font.size.pt, str(run.font.color.rgb), run.font.name) == (12, "FF8800", "Georgia")
    assert run.hyperlink.address == "https://example.com/"


# ---------------------------------------------------------------------------
# Chaining and the listed edge cases


def test_chained_bullets_are_written_at_their_levels():
    pptx = pytest.importorskip("pptx")
    data = Presentation().add(Slide("a").bullet("x").bullet("y", 1)).to_bytes()
    slide = pptx.Presentation(io.BytesIO(data)).slides[0]
    paragraphs = [(p.text, p.level) for shape in slide.shapes if shape.has_text_frame
                  for p in shape.text_frame.paragraphs]
    assert paragraphs == [("a", 0), ("x", 0), ("y", 1)]
    assert slide.shapes.title.text == "a"


def test_a_fixed_table_is_a_shape():
    slide = Slide().table([["h1", "h2"], ["a", "b"]], header=False, x=1, y=1, w=4, h=1)
    assert repr(slide).endswith("blocks=0, shapes=1)")
    written = read_back(deck_of(slide).to_bytes()).slide(0)
    assert written.tables() == [[["h1", "h2"], ["a", "b"]]]


def test_block_of_a_string_and_a_plain_paragraph():
    slide = Slide().block(["a", Paragraph("b")])
    assert repr(slide) == "write.Slide(title=None, body=0, blocks=1, shapes=0)"
    xml = slide_xml(deck_of(slide).to_bytes())
    # Lines placed by the layout take bullets from the list style; a plain paragraph turns them off.
    assert "<a:buNone/>" not in paragraph_xml(xml, "a")
    assert "<a:buNone/>" in paragraph_xml(xml, "b")


def test_bullets_of_a_fixed_text_box():
    slide = Slide().text_box(0, 0, 4, 2, ["dot", Paragraph("plain")], bullets=True)
    xml = slide_xml(deck_of(slide).to_bytes())
    assert "<a:buChar" in paragraph_xml(xml, "dot")
    assert "<a:buChar" not in paragraph_xml(xml, "plain")


BULLET_CHILDREN = ('<a:buClr><a:schemeClr val="accent1"/></a:buClr><a:buFont typeface="Arial" '
                   'panose="020B0604020202020204" pitchFamily="34" charset="0"/><a:buChar char="&#8226;"/>')
PARAGRAPHS_WRITTEN = [
    (lambda s: s.bullet("w", 2, italic=True, color="#00ff00"),
     '<a:p><a:pPr lvl="2"/><a:r><a:rPr lang="en-US" i="1" dirty="0"><a:solidFill><a:srgbClr val="00FF00"/>'
     '</a:solidFill></a:rPr><a:t>w</a:t></a:r></a:p>'),
    (lambda s: s.paragraph("z", align="right", bold=True, size=20, color="accent3"),
     '<a:p><a:pPr marL="0" lvl="0" indent="0" algn="r"><a:buNone/></a:pPr><a:r><a:rPr lang="en-US" sz="2000" '
     'b="1" dirty="0"><a:solidFill><a:schemeClr val="accent3"/></a:solidFill></a:rPr><a:t>z</a:t></a:r></a:p>'),
    (lambda s: s.text_box(0, 0, 4, 2, [Paragraph("x", space_before=12, space_after=6, align="center", level=1,
                                                 bullet=True)]),
     '<a:p><a:pPr marL="685800" lvl="1" indent="-228600" algn="ctr"><a:spcBef><a:spcPts val="1200"/></a:spcBef>'
     f'<a:spcAft><a:spcPts val="600"/></a:spcAft>{BULLET_CHILDREN}</a:pPr><a:r><a:rPr lang="en-US" dirty="0"/>'
     '<a:t>x</a:t></a:r></a:p>'),
    (lambda s: s.text_box(0, 0, 4, 2, [Paragraph("y", align="justify", level=2)]),
     '<a:p><a:pPr lvl="2" algn="just"/><a:r><a:rPr lang="en-US" dirty="0"/><a:t>y</a:t></a:r></a:p>'),
    (lambda s: s.text_box(0, 0, 4, 2, ["v"], bullets=True, size=14, bold=True),
     f'<a:p><a:pPr marL="228600" lvl="0" indent="-228600">{BULLET_CHILDREN}</a:pPr><a:r><a:rPr lang="en-US" '
     'sz="1400" b="1" dirty="0"/><a:t>v</a:t></a:r></a:p>'),
    # Numbers count from 1 unless told otherwise, and hang further left than bullets.
    (lambda s: s.block([Paragraph("n", numbered=1)]),
     '<a:p><a:pPr marL="342900" lvl="0" indent="-342900"><a:buAutoNum type="arabicPeriod"/></a:pPr><a:r><a:rPr '
     'lang="en-US" dirty="0"/><a:t>n</a:t></a:r></a:p>'),
    (lambda s: s.text_box(0, 0, 4, 2, [Paragraph("m", numbered=3, level=2)]),
     '<a:p><a:pPr marL="1257300" lvl="2" indent="-342900"><a:buAutoNum type="arabicPeriod" startAt="3"/></a:pPr>'
     '<a:r><a:rPr lang="en-US" dirty="0"/><a:t>m</a:t></a:r></a:p>'),
]


@pytest.mark.parametrize("build, expected", PARAGRAPHS_WRITTEN)
def test_paragraph_formatting_written(build, expected):
    assert expected in slide_xml(deck_of(build(Slide())).to_bytes())


def run_typefaces(xml):
    """Each run's text and the typefaces its properties name."""
    runs = re.findall(r"<a:r><a:rPr [^>]*?(?:/>|>(.*?)</a:rPr>)<a:t>([^<]*)</a:t></a:r>", xml)
    return {text: re.findall(r'<a:latin typeface="([^"]*)"/>', properties) for properties, text in runs}


@pytest.mark.parametrize(
    "options, typeface",
    [({}, "Consolas"), (dict(theme=Theme(code_font="Fira Code")), "Fira Code"),
     (dict(theme=Theme.preset("mono")), "Consolas"), (dict(font="Georgia"), "Consolas")],
)
def test_code_runs_take_the_theme_code_font(options, typeface):
    slide = Slide("T").paragraph(["plain ", Run("code", code=True), Run("own", code=True, font="Arial"),
                                  Run("set", font="Georgia")])
    assert run_typefaces(slide_xml(deck_of(slide, **options).to_bytes())) == {
        "T": [], "plain ": [], "code": [typeface], "own": ["Arial"], "set": ["Georgia"]}


@pytest.mark.parametrize(
    "align, written",
    [(None, [None] * 4), (["left", "center", "right", "justify"], [None, "ctr", "r", "just"]),
     (["right"], ["r", None, None, None])],
)
def test_table_column_alignment_written(align, written):
    table = Table([["a", "b", "c", "d"], ["1", "2", "3", "4"]], align=align)
    cells = re.findall(r"<a:tc>.*?</a:tc>", slide_xml(deck_of(Slide().block(table)).to_bytes()))
    alignments = [re.search(r'<a:pPr algn="([^"]*)"/>', cell) for cell in cells]
    assert [found and found[1] for found in alignments] == written * 2


def test_linear_angle_is_taken_modulo_360_when_written():
    slide = Slide(background=Background.linear("#000000", "#FFFFFF", 450))
    xml = slide_xml(deck_of(slide).to_bytes())
    assert '<a:lin ang="5400000" scaled="0"/>' in xml
    assert '<a:gs pos="0"><a:srgbClr val="000000"/></a:gs><a:gs pos="100000"><a:srgbClr val="FFFFFF"/></a:gs>' in xml


def test_gradient_percent_above_100_is_written_as_100():
    slide = Slide(background=Background.gradient([(0, "accent1"), (200, "#ABCDEF")], angle=-90))
    xml = slide_xml(deck_of(slide).to_bytes())
    assert '<a:gs pos="100000"><a:srgbClr val="ABCDEF"/></a:gs>' in xml
    assert '<a:lin ang="16200000" scaled="0"/>' in xml


def test_a_new_presentation_is_a_complete_package_without_slides():
    data = Presentation().to_bytes()
    parts = parts_of(data)
    assert {"[Content_Types].xml", "_rels/.rels", "ppt/presentation.xml", "docProps/core.xml"} <= set(parts)
    assert not any(name.startswith("ppt/slides/") for name in parts)
    assert read_back(data).slide_count == 0
    pptx = pytest.importorskip("pptx")
    assert len(pptx.Presentation(io.BytesIO(data)).slides) == 0


SIZES = [
    ("widescreen", (12192000, 6858000)),
    ("16:9", (12192000, 6858000)),
    ("standard", (9144000, 6858000)),
    ("4:3", (9144000, 6858000)),
    ((10, 5.625), (9144000, 5143500)),
    ([13.333, 7.5], (12191695, 6858000)),
    ((1, 56), (914400, 51206400)),
]


@pytest.mark.parametrize("size, emu", SIZES)
def test_slide_size_written(size, emu):
    assert read_back(Presentation(size=size).to_bytes()).slide_size == emu


LAYOUTS = [("title", 1), ("title_and_content", 2), ("content", 2), ("title_only", 3), ("blank", 4)]


@pytest.mark.parametrize("layout, number", LAYOUTS)
def test_layout_written(layout, number):
    slide = read_back(deck_of(Slide("t", layout=layout)).to_bytes()).slide(0)
    assert slide.layout_part() == f"/ppt/slideLayouts/slideLayout{number}.xml"


def test_slide_options_written():
    data = deck_of(Slide("T & <b>", subtitle="sub", layout="title", notes="say this", hidden=True,
                         background=Background.solid("accent2"), inverted=True)).to_bytes()
    slide = read_back(data).slide(0)
    assert (slide.title, slide.notes(), slide.hidden) == ("T & <b>", "say this", True)
    xml = slide_xml(data)
    assert '<a:solidFill><a:schemeClr val="accent2"/></a:solidFill>' in xml
    assert "<a:overrideClrMapping" in xml
    assert "<a:t>sub</a:t>" in xml


def test_metadata_written():
    pptx = pytest.importorskip("pptx")
    data = Presentation(title="Deck", creator="me", subject="S", keywords="k1, k2",
                        timestamp="2021-02-03T04:05:06Z").to_bytes()
    core = pptx.Presentation(io.BytesIO(data)).core_properties
    assert (core.title, core.author, core.subject, core.keywords) == ("Deck", "me", "S", "k1, k2")
    assert core.created.isoformat().startswith("2021-02-03T04:05:06")
    default = pptx.Presentation(io.BytesIO(Presentation().to_bytes())).core_properties
    assert (default.author, default.created.year) == ("velmora", 2000)


@pytest.mark.parametrize("options", [dict(font="Georgia"), dict(theme=Theme(major_font="Impact"), font="Georgia")])
def test_presentation_font_sets_both_typefaces(options):
    theme_xml = parts_of(Presentation(**options).to_bytes())["ppt/theme/theme1.xml"].decode()
    assert '<a:majorFont><a:latin typeface="Georgia"/>' in theme_xml
    assert '<a:minorFont><a:latin typeface="Georgia"/>' in theme_xml


def test_theme_backgrounds_written():
    theme = Theme(background=Background.solid("#112233"))
    theme.layout_background("title", Background.solid("#445566"))
    theme.layout_background("blank", Background.solid("#778899"), inverted=True)
    theme.layout_background("title", Background.solid("#AABBCC"))  # replaces the first one for title
    parts = parts_of(Presentation(theme=theme).to_bytes())
    text = {name: data.decode() for name, data in parts.items() if name.endswith(".xml")}
    assert '<a:srgbClr val="112233"/>' in text["ppt/slideMasters/slideMaster1.xml"]
    title, blank = text["ppt/slideLayouts/slideLayout1.xml"], text["ppt/slideLayouts/slideLayout4.xml"]
    assert '<a:srgbClr val="AABBCC"/>' in title and "445566" not in title and "<a:overrideClrMapping" not in title
    assert '<a:srgbClr val="778899"/>' in blank and "<a:overrideClrMapping" in blank


def test_pictures_written():
    slide = Slide().picture(PNG, description="logo").picture(png(3, 3), x=1, y=1, w=2, h=2, description="box")
    data = deck_of(slide).to_bytes()
    assert len(read_back(data).slide(0).images()) == 2
    descriptions = re.findall(r'descr="([^"]*)"', slide_xml(data))
    assert sorted(descriptions) == ["box", "logo"]
    assert sorted(name for name in parts_of(data) if name.startswith("ppt/media/")) == [
        "ppt/media/image1.png", "ppt/media/image2.png"]


def image_targets(data, number):
    rels = parts_of(data)[f"ppt/slides/_rels/slide{number}.xml.rels"].decode()
    return re.findall(r'Type="[^"]*/image" Target="([^"]*)"', rels)


def test_equal_picture_bytes_are_stored_once():
    logo, other = png(4, 4), png(5, 4)
    deck = Presentation()
    for _ in range(20):  # each slide hands over bytes of its own, equal to the others
        deck.add(Slide().picture(bytes(logo)).picture(bytearray(logo), x=0, y=0, w=1, h=1))
    deck.add(Slide(background=Background.picture(list(logo))).picture(other))
    data = deck.to_bytes()
    media = {name: part for name, part in parts_of(data).items() if name.startswith("ppt/media/")}
    assert media == {"ppt/media/image1.png": logo, "ppt/media/image2.png": other}
    assert image_targets(data, 1) == image_targets(data, 20) == ["../media/image1.png"]
    assert image_targets(data, 21) == ["../media/image1.png", "../media/image2.png"]
    assert [len(slide.images()) for slide in read_back(data).slides()] == [2] * 20 + [1]


def line_break_deck():
    """Line feeds, carriage returns and both together in a title, a subtitle, runs and table cells
    (where a line is a paragraph, as pressing Enter in a cell makes)."""
    return deck_of(Slide("Two\nlines", subtitle="Sub\r\nline", layout="title"),
                   Slide("Body").bullet(["one\rtwo ", Run("three\n\nfour", bold=True)])
                   .table([["a\nb", "c"], ["d", "e\r\nf"]]))


def test_line_ends_are_written_as_line_breaks():
    data = line_break_deck().to_bytes()
    xml = slide_xml(data, 1) + slide_xml(data, 2)
    assert [text for text in re.findall(r"<a:t>([^<]*)</a:t>", xml) if "\n" in text or "\r" in text] == []
    assert xml.count("<a:br>") == 5
    assert xml.count('<a:br><a:rPr lang="en-US" b="1" dirty="0"/></a:br>') == 2  # the bold run's own
    cells = re.findall(r"<a:tc><a:txBody><a:bodyPr/><a:lstStyle/>(.*?)</a:txBody>", xml)
    assert [re.findall(r"<a:p><a:r>.*?<a:t>([^<]*)</a:t></a:r></a:p>", cell) for cell in cells] == [
        ["a", "b"], ["c"], ["d"], ["e", "f"]]
    first, second = read_back(data).slides()
    texts = [shape.text for shape in first.shapes() + second.shapes() if shape.kind == "text"]
    assert texts == ["Two\nlines", "Sub\nline", "Body", "one\ntwo three\n\nfour"]
    assert second.tables() == [[["a\nb", "c"], ["d", "e\nf"]]]


def test_line_breaks_read_back_by_python_pptx():
    pptx = pytest.importorskip("pptx")
    first, second = pptx.Presentation(io.BytesIO(line_break_deck().to_bytes())).slides
    texts = [shape.text_frame.text for slide in (first, second) for shape in slide.shapes if shape.has_text_frame]
    assert texts == ["Two\vlines", "Sub\vline", "Body", "one\vtwo three\v\vfour"]
    table = next(shape.table for shape in second.shapes if shape.has_table)
    assert [[cell.text for cell in row.cells] for row in table.rows] == [["a\nb", "c"], ["d", "e\nf"]]


# ---------------------------------------------------------------------------
# Saving


def test_save_writes_the_bytes_of_to_bytes(tmp_path):
    deck = deck_of(Slide("a").bullet("b"), Slide("c").table([["1", "2"]]))
    deck.save(str(tmp_path / "a.pptx"))
    deck.save(tmp_path / "b.pptx")
    expected = deck.to_bytes()
    assert (tmp_path / "a.pptx").read_bytes() == expected == (tmp_path / "b.pptx").read_bytes()


SAVE_ERRORS = [
    (lambda: Slide().table([["a", "b"], ["c"]], x=1, y=1, w=4, h=2),
     "table row 1 has 1 cells but the table has 2 columns"),
    (lambda: Slide().table([["a", "b"], ["c", "d"], ["e", "f", "g"]]),
     "table row 2 has 3 cells but the table has 2 columns"),
    (lambda: Slide().block(Table([["a"], ["b", "c"]])), "table row 1 has 2 cells but the table has 1 columns"),
    (lambda: Slide().picture(b"not a picture"), "unsupported image format for picture 1"),
    (lambda: Slide().picture(PNG).picture(b"not a picture", x=0, y=0, w=1, h=1),
     "unsupported image format for picture 2"),
    (lambda: Slide().block(Picture(b"not a picture")), "unsupported image format for picture 1"),
    (lambda: Slide(background=Background.picture(b"not a picture")),
     "unsupported image format for background picture"),
]


@pytest.mark.parametrize("build, message", SAVE_ERRORS)
def test_save_error(tmp_path, build, message):
    deck = deck_of(build())
    with pytest.raises(velmora.PptxError) as caught:
        deck.save(tmp_path / "out.pptx")
    assert str(caught.value) == message
    with pytest.raises(velmora.PptxError) as caught:
        deck.to_bytes()
    assert str(caught.value) == message


def test_a_font_that_is_not_a_font_fails_the_save():
    with pytest.raises(velmora.PptxError, match="^unsupported font: "):
        Presentation(theme=Theme(embed_fonts=[b"not a font"])).to_bytes()


def test_saving_into_a_missing_directory(tmp_path):
    with pytest.raises(velmora.PptxError, match="^io: "):
        Presentation().save(tmp_path / "missing" / "out.pptx")
    assert not (tmp_path / "missing").exists()


def big_deck():
    rows = [[f"cell {r} {c}" for c in range(6)] for r in range(12)]
    deck = Presentation()
    for number in range(300):
        deck.add(Slide(f"Slide {number}").bullet("point").table(rows))
    return deck


def test_save_releases_the_interpreter_lock(tmp_path):
    deck = big_deck()
    target = tmp_path / "big.pptx"
    assert lock_released_during(lambda: deck.save(target), tries=5)
    assert lock_released_during(deck.to_bytes, tries=5)


def test_the_deck_is_free_while_it_is_saved(tmp_path):
    """Another thread may add slides while a save runs; the save writes the
    deck as it was when the call began."""
    deck, target = big_deck(), tmp_path / "big.pptx"
    saving, done = threading.Event(), threading.Event()
    added, errors = [], []

    def add_slides():
        while not done.is_set():
            if saving.is_set():
                try:
                    deck.add(Slide("added"))
                    added.append(1)
                except Exception as error:  # checked below
                    errors.append(error)
            time.sleep(0)

    interval = sys.getswitchinterval()
    sys.setswitchinterval(30)  # the adding thread runs only while the saving thread lets the lock go
    worker = threading.Thread(target=add_slides)
    try:
        worker.start()
        for _ in range(5):
            before = deck.slide_count
            saving.set()
            deck.save(target)
            added_during_save = len(added)
            saving.clear()
            if added_during_save:
                break
    finally:
        done.set()
        worker.join()
        sys.setswitchinterval(interval)
    assert errors == []
    assert added_during_save > 0
    assert read_back(target.read_bytes()).slide_count == before


# ---------------------------------------------------------------------------
# Calls back while a call on the same object is converting its arguments


class CallsBack:
    """A number or flag whose conversion runs `inner` and records what it raised."""

    def __init__(self, inner, value=1):
        self.inner, self.value, self.raised = inner, value, []

    def _call(self):
        try:
            self.inner()
        except Exception as error:  # recorded for the test to check
            self.raised.append(error)
        else:
            self.raised.append(None)
        return self.value

    def __index__(self):
        return self._call()

    def __float__(self):
        return float(self._call())

    def __bool__(self):
        return bool(self._call())


REENTRY = {
    "level": (Slide, lambda slide, number: slide.bullet("outer", number), lambda slide: slide.bullet("inner")),
    "size": (Slide, lambda slide, number: slide.bullet("outer", size=number), lambda slide: slide.paragraph("inner")),
    "x": (Slide, lambda slide, number: slide.text_box(number, 0, 1, 1, ["outer"]), lambda slide: slide.bullet("in")),
    "getter": (Slide, lambda slide, number: slide.table([["outer"]], x=number, y=0, w=1, h=1),
               lambda slide: slide.title),
    "repr": (Slide, lambda slide, number: slide.picture(PNG, x=0, y=number, w=1, h=1), repr),
    "flag": (Slide, lambda slide, flag: slide.paragraph("outer", bold=flag), lambda slide: slide.bullet("inner")),
    "passed": (Slide, lambda slide, number: slide.bullet("outer", number), lambda slide: Presentation().add(slide)),
    "theme": (Theme, lambda theme, flag: theme.layout_background("title", Background.solid("accent1"), inverted=flag),
              lambda theme: theme.embed_font(b"x")),
}


@pytest.mark.parametrize("make, outer, inner", REENTRY.values(), ids=list(REENTRY))
def test_a_call_back_into_a_busy_object_is_refused(make, outer, inner):
    target = make()
    argument = CallsBack(lambda: inner(target))
    assert outer(target, argument) is target
    assert argument.raised, "the argument was never converted"
    assert all(isinstance(error, RuntimeError) and str(error) == "Already borrowed" for error in argument.raised)
    assert repr(target) == repr(outer(make(), 1))  # the inner call changed nothing
    outer(target, 1)  # the object is free again


# ---------------------------------------------------------------------------
# Stubs


def stub_tree():
    return ast.parse(STUBS.read_text())


def test_stubs_ship_with_the_package():
    assert STUBS.is_file()


def test_every_public_name_has_a_stub():
    declared = set()
    for node in stub_tree().body:
        if isinstance(node, (ast.ClassDef, ast.FunctionDef)):
            declared.add(node.name)
        elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
            declared.add(node.target.id)
    assert {name for name in dir(write) if not name.startswith("_")} - declared == set()


def test_stub_classes_match_the_members():
    classes = [node for node in stub_tree().body if isinstance(node, ast.ClassDef) and hasattr(write, node.name)]
    assert {node.name for node in classes} >= {cls.__name__ for cls in CLASSES}
    for node in classes:
        declared = {item.name for item in node.body if isinstance(item, ast.FunctionDef)
                    and not item.name.startswith("_")}
        actual = {name for name in vars(getattr(write, node.name)) if not name.startswith("_")}
        assert declared == actual, node.name
