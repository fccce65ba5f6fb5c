"""Writes seed inputs for fuzz_write and fuzz_plan: decks encoded the way
fuzz/random_deck.hpp reads them, one per theme preset with every layout, and
decks with tables, nested columns, every typeface family, pictures of every
format, notes, text that continues onto further slides, words wider than a
slide, scripts and characters XML cannot hold, extreme sizes and embedded
fonts (the fontTools-made fixtures of tests/fonts/fixtures.py).

    python fuzz/write_seeds.py seeds-dir/

A deck is described with dicts whose keys follow the deck model; a missing
key is the model's default.
"""

import io
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "fonts"))

import fixtures  # noqa: E402

# The harness's lists, in its order.
PIECES = [b"word", b" ", b"\t", b"\n", "\u00a0".encode(), "\u00e9".encode(), "\u4e2d".encode(), "\uac00".encode(),
          b"\xff", b"W", b"iiii", b".", "\u0633\u0644\u0627\u0645".encode(), "\U0001f600".encode(), b"<&>\"'",
          b"\r", b"\x01", b"\xef\xbf\xbe", b"\xed\xa0\x80"]
TYPEFACES = ["Calibri", "Carlito", "Cambria", "Caladea", "Arial", "Georgia", "Gelasio", "Times New Roman",
             "Consolas", "Courier New", "Menlo", "Noto Serif", "Noto Sans"]
PRESETS = ["office", "dark", "slate", "forest", "sunset", "midnight", "mocha", "dracula", "nord", "tokyo", "clay",
           "mono"]
LAYOUTS = ["title", "title_and_content", "title_only", "blank"]
ALIGNS = ["left", "center", "right", "justify"]
PICTURE_FORMATS = ["png", "jpeg", "bmp", "gif", "tiff"]
SCALES = ["display", "title", "subtitle", "body", "table", "minimum"]
SLOTS = ["dark1", "light1", "dark2", "light2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6",
         "hyperlink", "followed_hyperlink"]
LONGEST_LITERAL = 4096
U32 = 2**32 - 1


class Input:
    """FuzzedDataProvider in reverse: each number goes to the end of the
    input, most significant byte outermost, as many bytes as its range needs;
    literals and raw bytes go to the front in the order they are read."""

    def __init__(self):
        self.front = bytearray()
        self.numbers = bytearray()

    def integer(self, value, low, high):
        assert low <= value <= high, (value, low, high)
        width = ((high - low).bit_length() + 7) // 8
        self.numbers += (value - low).to_bytes(width, "big")

    def choice(self, value, options):
        self.integer(options.index(value), 0, len(options) - 1)

    def boolean(self, value):
        self.integer(int(value), 0, 255)

    def literal(self, value):
        # A backslash and any other byte end it; a doubled backslash is one.
        raw = as_bytes(value)
        assert len(raw) < LONGEST_LITERAL
        self.front += raw.replace(b"\\", b"\\\\") + b"\\\x00"

    def raw(self, data, most):
        self.integer(len(data), 0, most)
        self.front += data

    def bytes(self):
        return bytes(self.front) + bytes(reversed(self.numbers))


def as_bytes(value):
    return value.encode() if isinstance(value, str) else value


def optional(inp, value, encode):
    inp.boolean(value is not None)
    if value is not None:
        encode(inp, value)


def text(inp, value):
    """A str or bytes, or a list of them: a piece the harness knows goes by
    its index, anything else as literals of at most 4000 bytes."""
    parts = []
    for part in [value] if isinstance(value, (str, bytes)) else value:
        part = as_bytes(part)
        parts += [part] if part in PIECES else [part[i:i + 4000] for i in range(0, len(part), 4000)]
    inp.integer(len(parts), 0, 24)
    for part in parts:
        known = part in PIECES
        inp.integer(PIECES.index(part) if known else len(PIECES), 0, len(PIECES))
        if not known:
            inp.literal(part)
        inp.boolean(False)  # no run of "m" after it


def typeface(inp, name):
    known = name in TYPEFACES
    inp.integer(TYPEFACES.index(name) if known else len(TYPEFACES), 0, len(TYPEFACES))
    if not known:
        inp.literal(name)


def color(inp, value):
    """A slot name or an (r, g, b) triple."""
    inp.boolean(isinstance(value, str))
    if isinstance(value, str):
        inp.choice(value, SLOTS)
    else:
        for channel in value:
            inp.integer(channel, 0, 255)


def points(inp, value):
    inp.boolean(value <= 120)
    inp.integer(value, 0, 120 if value <= 120 else U32)


def link(inp, target):
    inp.boolean(target == "https://example.com/")
    if target != "https://example.com/":
        text(inp, target)


def run(inp, value):
    value = {"text": value} if isinstance(value, (str, bytes, list)) else value
    text(inp, value.get("text", ""))
    for flag in ("bold", "italic", "underline", "strike"):
        inp.boolean(value.get(flag, False))
    optional(inp, value.get("size"), points)
    optional(inp, value.get("font"), typeface)
    optional(inp, value.get("link"), link)
    optional(inp, value.get("color"), color)


def paragraphs(inp, values, most):
    inp.integer(len(values), 0, most)
    for value in values:
        value = {"runs": [value]} if isinstance(value, (str, bytes, list)) else value
        inp.integer(value.get("level", 0), 0, 255)
        inp.boolean(value.get("bullet", False))
        inp.choice(value.get("align", "left"), ALIGNS)
        optional(inp, value.get("space_before"), points)
        optional(inp, value.get("space_after"), points)
        inp.integer(len(value["runs"]), 0, 3)
        for each in value["runs"]:
            run(inp, each)


def rows(inp, values):
    """Rows of cells; rows as long as the first share its width."""
    inp.integer(len(values), 0, 40)
    columns = len(values[0]) if values else 0
    inp.integer(columns, 0, 6)
    for row in values:
        inp.boolean(len(row) == columns)
        if len(row) != columns:
            inp.integer(len(row), 0, 6)
        for cell in row:
            text(inp, cell)


def picture(inp, value):
    """(format, width, height) with a format of PICTURE_FORMATS, or raw bytes."""
    kind, width, height = value if isinstance(value, tuple) else ("raw", 0, 0)
    inp.integer(width, 0, U32)
    inp.integer(height, 0, U32)
    inp.integer(PICTURE_FORMATS.index(kind) if kind != "raw" else len(PICTURE_FORMATS), 0, len(PICTURE_FORMATS))
    if kind == "raw":
        inp.raw(value, 64)


def background(inp, value):
    """("solid", colour), ("linear", start, end, angle),
    ("gradient", [(percent, colour)], angle) or ("picture", picture)."""
    kind, *fields = value
    inp.choice(kind, ["solid", "linear", "gradient", "picture"])
    if kind == "solid":
        color(inp, fields[0])
    elif kind == "linear":
        color(inp, fields[0])
        color(inp, fields[1])
        inp.integer(fields[2], 0, 65535)
    elif kind == "gradient":
        inp.integer(len(fields[0]), 0, 4)
        for percent, stop in fields[0]:
            inp.integer(percent, 0, 255)
            color(inp, stop)
        inp.integer(fields[1], 0, 65535)
    else:
        picture(inp, fields[0])


def block(inp, value):
    """("lines", paragraphs), ("picture", picture, description),
    ("table", rows, header) or ("columns", blocks)."""
    kind, *fields = value
    inp.choice(kind, ["lines", "picture", "table", "columns"])
    if kind == "lines":
        paragraphs(inp, fields[0], 12)
    elif kind == "picture":
        picture(inp, fields[0])
        optional(inp, fields[1], text)
    elif kind == "table":
        rows(inp, fields[0])
        inp.boolean(fields[1])
    else:
        inp.integer(len(fields[0]), 0, 4)
        for child in fields[0]:
            block(inp, child)


def slide(inp, value):
    optional(inp, value.get("title"), text)
    optional(inp, value.get("subtitle"), text)
    optional(inp, value.get("layout"), lambda inp, name: inp.choice(name, LAYOUTS))
    optional(inp, value.get("notes"), text)
    inp.boolean(value.get("hidden", False))
    inp.boolean(value.get("inverted", False))
    optional(inp, value.get("background"), background)
    paragraphs(inp, value.get("body", []), 40)
    inp.integer(len(value.get("blocks", [])), 0, 4)
    for each in value.get("blocks", []):
        block(inp, each)
    optional(inp, value.get("table_shape"), rows)
    optional(inp, value.get("text_box"), lambda inp, values: paragraphs(inp, values, 4))
    shape = value.get("picture_shape")  # (picture, description)
    inp.boolean(shape is not None)
    if shape is not None:
        picture(inp, shape[0])
        optional(inp, shape[1], text)


def theme(inp, value):
    optional(inp, value.get("preset"), lambda inp, name: inp.choice(name, PRESETS))
    inp.boolean(value.get("flip_inverted", False))
    optional(inp, value.get("background"), background)
    inp.integer(len(value.get("layout_backgrounds", [])), 0, 4)
    for layout, fill, inverted in value.get("layout_backgrounds", []):
        inp.choice(layout, LAYOUTS)
        background(inp, fill)
        inp.boolean(inverted)
    for scale in SCALES:
        optional(inp, value.get(scale), points)
    fonts = value.get("fonts")  # (major, minor)
    inp.boolean(fonts is not None)
    if fonts is not None:
        typeface(inp, fonts[0])
        typeface(inp, fonts[1])
    inp.integer(len(value.get("font_files", [])), 0, 2)
    for file in value.get("font_files", []):
        inp.raw(file, 4096)


def metadata(inp, value):
    for field in ("title", "subject", "keywords", "creator"):
        optional(inp, value.get(field), text)
    optional(inp, value.get("timestamp"), lambda inp, stamp: inp.literal(stamp))


def deck(value):
    inp = Input()
    theme(inp, value.get("theme", {}))
    metadata(inp, value.get("metadata", {}))
    size = value.get("size")  # (cx, cy)
    inp.boolean(size is not None)
    if size is not None:
        inp.integer(size[0], 900000, 52000000)
        inp.integer(size[1], 900000, 52000000)
    inp.integer(len(value.get("slides", [])), 0, 4)
    for each in value.get("slides", []):
        slide(inp, each)
    return inp.bytes()


def font_file(font):
    # The same seed bytes on every run: the builder stamps the current time.
    font["head"].created = font["head"].modified = 0
    font.recalcTimestamp = False
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def every_layout(title, body):
    return [{"title": title, "subtitle": "Sub " + title, "layout": layout, "body": body} for layout in LAYOUTS]


def preset_deck(name):
    body = [{"runs": ["First point"], "bullet": True}, {"runs": ["Second point"], "level": 1, "bullet": True}]
    return {"theme": {"preset": name}, "slides": every_layout(name.title(), body)}


LONG_WORD = "W" * 1000  # wider than the widest slide
PARAGRAPH = "a sentence long enough to wrap across the width of the body at least once at its default size"
SCRIPTS = ["\u4e2d\u6587\u7684\u53e5\u5b50\u6ca1\u6709\u7a7a\u683c" * 20, "\ud55c\uad6d\uc5b4 \ubb38\uc7a5 " * 20,
           "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 " * 20,
           "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd " * 20, "\U0001f600\U0001f680 " * 20]
HOSTILE = ["<p:sld>&amp;</a:t>\"'", b"\xff\xfe\xc0\xaf broken", "\x00\x01\x08\x0b\x0c\x1f", "\ufffe\uffff",
           b"\xed\xa0\x80\xed\xbf\xbf", "back\\slash\\\\", "]]><!--", "\r\n\t\u00a0\u2028\u2029"]
ROWS = [["Name", "Value", "Note"]] + [[f"row {i}", str(i * 1000), "\u4e2d " * (i % 5)] for i in range(39)]
PNG = ("png", 640, 480)
PICTURES = [PNG, ("jpeg", 65535, 1), ("bmp", 1, 4_000_000_000), ("gif", 300, 300), ("tiff", 0, 0),
            ("png", 0, 0), b"BM", b"GIF87a\x10\x00\x10\x00", b"\xff\xd8\xff\xd9"]
BACKGROUNDS = [("solid", "accent1"), ("linear", (255, 0, 0), "dark2", 450),
               ("gradient", [(0, "light1"), (50, (1, 2, 3)), (100, "accent6"), (255, "hyperlink")], 359),
               ("gradient", [], 0), ("picture", PNG), ("picture", ("tiff", 0, 0))]


def column_tree(depth):
    if depth == 0:
        return ("lines", [PARAGRAPH])
    return ("columns", [("lines", ["Left"]), ("picture", PNG, "a picture"), column_tree(depth - 1),
                        ("table", ROWS[:4], True)])


SEEDS = {
    **{f"theme_{name}": preset_deck(name) for name in PRESETS},
    "empty": {},
    "custom_theme": {
        "theme": {"flip_inverted": True, "background": BACKGROUNDS[2],
                  "layout_backgrounds": [(layout, fill, i % 2 == 0) for i, (layout, fill) in
                                         enumerate(zip(LAYOUTS, BACKGROUNDS))],
                  "display": 80, "title": 60, "subtitle": 30, "body": 20, "table": 12, "minimum": 10,
                  "fonts": ("Georgia", "Carlito")},
        "slides": every_layout("Custom", ["Body text"]),
    },
    "sunset_inverted_slides": {
        "theme": {"preset": "sunset"},
        "slides": [dict(s, inverted=True, background=fill) for s, fill in
                   zip(every_layout("Inverted", ["Light text"]), BACKGROUNDS[2:])],
    },
    "tables": {"slides": [
        {"title": "Tables", "blocks": [("table", ROWS, True), ("table", ROWS[:10], False)]},
        {"title": "Fixed", "table_shape": [["x", "y"], ["1", "2"]], "blocks": [("table", [[PARAGRAPH] * 6] * 6, True)]},
    ]},
    "ragged_table": {"slides": [{"title": "Ragged", "blocks": [
        ("table", [["a", "b", "c"], ["only one"], [], ["1", "2", "3", "4", "5", "6"]], True)]}]},
    "empty_table": {"slides": [{"title": "Empty", "blocks": [("table", [[]], True)]}]},
    "columns": {"slides": [
        {"title": "Columns", "body": ["Above the columns"], "blocks": [column_tree(4)]},
        {"title": "Side by side", "blocks": [("columns", [("lines", [PARAGRAPH]), ("table", ROWS[:8], True)]),
                                            ("columns", []), ("lines", [])]},
    ]},
    "too_deep_columns": {"slides": [{"title": "Too deep", "blocks": [column_tree(6)]}]},
    "unknown_picture": {"slides": [{"blocks": [("picture", b"not a picture", None)]}]},
    "fonts": {
        "theme": {"fonts": ("Consolas", "Cambria"), "body": 24},
        "slides": [
            {"title": "Typefaces", "body": [{"runs": [{"text": f"{name} {PARAGRAPH}", "font": name, "bold": i % 2 == 1,
                                                      "italic": i % 3 == 0, "underline": i % 4 == 0,
                                                      "strike": i % 5 == 0, "size": 12 + 2 * i}]}
                                            for i, name in enumerate(TYPEFACES)]},
            {"title": "Names", "body": [{"runs": [{"text": "x", "font": name}]} for name in
                                        ["Garamond", "Palatino", "Baskerville", "Book Antiqua", "Charter",
                                         "DejaVu Sans Mono", "Source Code Pro", "PT Serif", "Fira Sans",
                                         "<Font & \"Co\">", ""]]},
        ],
    },
    "embedded_fonts": {
        "theme": {"fonts": ("Velmora Box", "Velmora Box"),
                  "font_files": [font_file(fixtures.wide_box()), font_file(fixtures.outlines())]},
        "slides": [{"title": "Embedded", "body": [{"runs": [{"text": "box", "font": "Velmora Box"}]}]}],
    },
    "not_a_font": {"theme": {"font_files": [b"\x00\x01\x00\x00 not a font"]}, "slides": [{"title": "x"}]},
    "pictures": {"slides": [
        {"title": "Pictures", "blocks": [("picture", each, "alt text") for each in PICTURES[:4]],
         "picture_shape": (PNG, "fixed")},
        {"blocks": [("columns", [("picture", each, None) for each in PICTURES[4:8]])],
         "background": ("picture", ("gif", 1, 1))},
        {"title": "Headers only", "blocks": [("picture", PICTURES[8], None)]},
        {"layout": "blank", "picture_shape": (b"\x89PNG\r\n\x1a\n", None)},
    ]},
    "notes": {"slides": [
        {"title": "Notes", "notes": ["Speaker notes\nwith lines ", SCRIPTS[0]], "body": ["Body"]},
        {"title": "Hidden", "hidden": True, "notes": HOSTILE},
        {"notes": PARAGRAPH * 10, "body": [PARAGRAPH] * 40},
    ]},
    "long_text": {"slides": [
        {"title": "Continued", "body": [{"runs": [PARAGRAPH], "level": i % 9, "bullet": True,
                                         "space_before": 6, "space_after": 12} for i in range(40)]},
        {"title": LONG_WORD, "subtitle": LONG_WORD, "body": [LONG_WORD, [LONG_WORD, " ", "W" * 100]]},
        {"title": PARAGRAPH * 4, "layout": "title", "subtitle": PARAGRAPH * 4},
        {"title": "Blocks", "body": [PARAGRAPH] * 20, "blocks": [("lines", [PARAGRAPH] * 12)] * 2},
    ]},
    "scripts": {"theme": {"preset": "nord"}, "slides": [
        {"title": script[:40], "body": [{"runs": [script], "align": align}],
         "blocks": [("table", [[script[:30], "x"], ["y", script[:60]]], True)]}
        for script, align in zip(SCRIPTS, ALIGNS)
    ]},
    "hostile_text": {
        "metadata": {"title": HOSTILE[0], "subject": HOSTILE[1], "keywords": HOSTILE[3], "creator": HOSTILE[5],
                     "timestamp": "2024-02-30T25:61:00+99:99"},
        "slides": [{"title": HOSTILE, "subtitle": HOSTILE[2], "notes": HOSTILE[4],
                    "body": [{"runs": [{"text": t, "link": HOSTILE[6]}]} for t in HOSTILE],
                    "text_box": [{"runs": [{"text": PIECES, "link": "https://example.com/", "color": (9, 9, 9)}]}],
                    "blocks": [("table", [HOSTILE[:6]], False)]}],
    },
    "runs": {"slides": [{"title": "Runs", "body": [
        {"runs": [{"text": "bold", "bold": True, "color": slot, "size": 8 * (i + 1)},
                  {"text": "link", "link": "https://example.com/", "underline": True},
                  {"text": "other", "link": "#slide2", "italic": True, "strike": True, "color": (i * 20, 0, 255)}],
         "level": i, "align": ALIGNS[i % 4], "bullet": i % 2 == 0}
        for i, slot in enumerate(SLOTS)
    ]}]},
    "sizes": {
        "theme": {"display": 0, "title": 4_000_000_000, "body": 1, "table": 0, "minimum": 120},
        "size": (914400, 51206400),
        "slides": [{"title": "Tall", "body": [PARAGRAPH] * 5, "blocks": [("table", ROWS, True)]}],
    },
    "wide": {"size": (51206400, 914400),
             "slides": [{"title": "Wide", "body": [PARAGRAPH], "blocks": [column_tree(2)]}]},
    "too_small": {"size": (900000, 6858000), "slides": [{"title": "x"}]},
    "too_large": {"size": (12192000, 52000000), "slides": [{"title": "x"}]},
    "standard": {"size": (9144000, 6858000), "theme": {"preset": "clay"},
                 "slides": every_layout("Four by three", [PARAGRAPH, "More"])},
    "levels": {"slides": [{"title": "Levels", "body": [
        {"runs": [f"level {level}"], "level": level, "bullet": True, "space_before": 200, "space_after": U32}
        for level in [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 255]
    ]}]},
}


def main():
    folder = pathlib.Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for name, value in SEEDS.items():
        (folder / name).write_bytes(deck(value))


if __name__ == "__main__":
    main()
