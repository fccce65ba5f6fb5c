"""Decks built from Python with velmora.write and read back by other tools.

A small deck per theme (every preset and a few made by hand) and one
gallery deck holding every kind of content: a slide per preset, inverted
slides, each kind of background, an embedded font, long tables continued on
further slides, a picture of each format, links, text boxes, fixed tables,
columns, notes and hidden slides. Every deck must pass velmora's verifier,
unzip cleanly and parse with lxml, and python-pptx must read back what was
put in. LibreOffice, when installed, turns the gallery into a PDF with one
page per shown slide.
"""

import hashlib
import io
import itertools
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import zipfile
from dataclasses import dataclass, field, replace

import pytest

import velmora

etree = pytest.importorskip("lxml.etree")
pptx = pytest.importorskip("pptx")
from pptx.enum.dml import MSO_FILL  # noqa: E402
from pptx.enum.shapes import MSO_SHAPE_TYPE, PP_PLACEHOLDER  # noqa: E402

Image = pytest.importorskip("PIL.Image", reason="Pillow makes the pictures (and python-pptx needs it)")

write = velmora.write
URL = "https://example.com/x"
QUERY_URL = "https://example.com/y?a=1&b=2"
NAMESPACES = {"a": "http://schemas.openxmlformats.org/drawingml/2006/main",
              "p": "http://schemas.openxmlformats.org/presentationml/2006/main",
              "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}
TITLES = {PP_PLACEHOLDER.TITLE, PP_PLACEHOLDER.CENTER_TITLE}
DEJAVU = pathlib.Path("/usr/share/fonts/truetype/dejavu")
FONT_FILES = {"regular": "DejaVuSansMono.ttf", "bold": "DejaVuSansMono-Bold.ttf"}  # small files pack quickly
# format: (colour, pixel size, save options, content type, the aspect ratio the writer assumes: TIFF
# sizes are not read, so those pictures are taken as 4:3).
PICTURE_FORMATS = {
    "PNG": ((200, 30, 30), (48, 32), {}, "image/png", 48 / 32),
    "JPEG": ((30, 160, 60), (40, 50), {"progressive": True, "comment": b"made for velmora"}, "image/jpeg", 40 / 50),
    "GIF": ((40, 60, 220), (30, 45), {}, "image/gif", 30 / 45),
    "BMP": ((230, 180, 20), (64, 16), {}, "image/bmp", 64 / 16),
    "TIFF": ((120, 40, 160), (40, 40), {}, "image/tiff", 4 / 3),
}

# name: (dark1, light1, accent1, major font, inverted); the minor font is Calibri throughout.
PRESETS = {
    "office": ("#000000", "#FFFFFF", "#4472C4", "Calibri", False),
    "dark": ("#1E1E1E", "#F5F5F5", "#4FC3F7", "Calibri", True),
    "slate": ("#1F2933", "#F5F7FA", "#2F80ED", "Georgia", False),
    "forest": ("#1B2B1B", "#F4F8F2", "#2E7D32", "Calibri", False),
    "sunset": ("#2B1B2F", "#FFF8F0", "#FF7043", "Georgia", True),
    "midnight": ("#0A0A0A", "#FAFAFA", "#34D399", "Calibri", True),
    "mocha": ("#1E1E2E", "#CDD6F4", "#CBA6F7", "Calibri", True),
    "dracula": ("#282A36", "#F8F8F2", "#BD93F9", "Calibri", True),
    "nord": ("#2E3440", "#ECEFF4", "#88C0D0", "Calibri", True),
    "tokyo": ("#1A1B26", "#C0CAF5", "#7AA2F7", "Calibri", True),
    "clay": ("#141413", "#FAF9F5", "#D97757", "Georgia", False),
    "mono": ("#0A0A0A", "#FFFFFF", "#0070F3", "Calibri", False),
}


@dataclass
class Expect:
    """What one slide holds, as built or as read back (then merged over the
    slides a long slide continues on)."""
    title: str | None
    subtitle: str | None = None
    paragraphs: list = field(default_factory=list)  # (text, level), body first, then other shapes in order
    links: list = field(default_factory=list)  # (run text, address)
    colours: list = field(default_factory=list)  # (run text, "#RRGGBB" or scheme slot) of coloured runs
    tables: list = field(default_factory=list)  # (header, rows), a continued table whole
    pictures: list = field(default_factory=list)  # (SHA-256 of the bytes, description)
    notes: list = field(default_factory=lambda: [None])  # per slide of the continued run
    hidden: bool = False
    inverted: bool = False
    background: tuple | None = None
    continues: bool = False


# --- inputs made here --------------------------------------------------------------------------------

def sha256(data):
    return hashlib.sha256(data).hexdigest()


def picture_bytes(format, colour, size=(48, 32), **options):
    buffer = io.BytesIO()
    Image.new("RGB", size, colour).save(buffer, format, **options)
    return buffer.getvalue()


def font_files():
    """([(style slot, bytes)], family) of TrueType files of one family to
    embed (a regular file first), or ([], why there is none)."""
    try:
        from fontTools.ttLib import TTFont
    except ImportError as missing:
        return [], f"fontTools is needed to read or make a font to embed ({missing})"
    if (DEJAVU / FONT_FILES["regular"]).is_file():
        files = [(slot, (DEJAVU / name).read_bytes()) for slot, name in FONT_FILES.items() if (DEJAVU / name).is_file()]
    else:
        sys.path.insert(0, str(pathlib.Path(__file__).parent / "fonts"))
        import fixtures

        buffer = io.BytesIO()
        fixtures.outlines().save(buffer)
        files = [("regular", buffer.getvalue())]
    names = TTFont(io.BytesIO(files[0][1]))["name"]
    return files, names.getDebugName(16) or names.getDebugName(1)


# --- decks -------------------------------------------------------------------------------------------

OFFICE = dict(dark1="#000000", light1="#FFFFFF", accent1="#4472C4", major="Calibri", minor="Calibri", inverted=False,
              background=None, sizes=(44, 28), title_layout=None, deck_font=None)


def theme_cases():
    """(theme factory, what its deck should show) for every preset and for themes made by hand.
    `sizes` are the title and level-0 body sizes; `title_layout` the title layout's own background
    and whether it is inverted; `deck_font` a font given to the deck, which replaces both typefaces."""
    for name, (dark1, light1, accent1, major, inverted) in PRESETS.items():
        background = ("gradient", [(0, "#2B1B2F"), (100, "#5D2E46")], 90) if name == "sunset" else None
        yield pytest.param(lambda name=name: write.Theme.preset(name),
                           dict(OFFICE, name=name, dark1=dark1, light1=light1, accent1=accent1, major=major,
                                inverted=inverted, background=background), id=name)
    yield pytest.param(lambda: write.Theme.preset("slate"),
                       dict(OFFICE, name="slate", dark1="#1F2933", light1="#F5F7FA", accent1="#2F80ED",
                            major="Verdana", minor="Verdana", deck_font="Verdana"), id="slate-with-deck-font")
    yield pytest.param(
        lambda: write.Theme("Custom & <co>", colors={"dark1": "101820", "light1": "#fafafa", "accent1": "#112233"},
                            font="Georgia", minor_font="Arial", sizes={"title": 40, "body": 24}, inverted=True,
                            background=write.Background.solid("#202020"))
        .layout_background("title", write.Background.linear("#000000", "#333333", angle=450), inverted=True),
        dict(OFFICE, name="Custom & <co>", dark1="#101820", light1="#FAFAFA", accent1="#112233", major="Georgia",
             minor="Arial", inverted=True, background=("solid", "#202020"), sizes=(40, 24),
             title_layout=(("gradient", [(0, "#000000"), (100, "#333333")], 90), True)),
        id="custom-inverted")
    yield pytest.param(
        lambda: write.Theme("Plain", colors={"accent1": "#00AA55"}, major_font="Georgia",
                            background=write.Background.gradient([(0, "#FFFFFF"), (100, "accent1")], angle=-90)),
        dict(OFFICE, name="Plain", accent1="#00AA55", major="Georgia",
             background=("gradient", [(0, "#FFFFFF"), (100, "accent1")], 270)),
        id="custom-gradient")
    master, layout = picture_bytes("JPEG", (90, 10, 10)), picture_bytes("GIF", (10, 90, 10))
    yield pytest.param(
        lambda: write.Theme("Pictured", background=write.Background.picture(master))
        .layout_background("title", write.Background.picture(layout)),
        dict(OFFICE, name="Pictured", background=("picture", sha256(master)),
             title_layout=(("picture", sha256(layout)), False)),
        id="custom-pictures")


def theme_deck(theme, label, font=None):
    """Three slides that show a theme: a title slide, coloured and linked runs, an inverted slide
    whose background is a theme slot (a slot always names the caller's colour, so on an inverted
    theme, whose part stores dark and light swapped, dark1 is written as lt1)."""
    dark1 = "lt1" if theme.inverted else "dk1"
    colours = write.Slide("Colours", notes=f"Notes for {label}").bullet(
        ["Plain, ", write.Run("dark1", color="dark1"), ", ", write.Run("blue", color="#1e90ff"), ", ",
         write.Run("linked", link=URL)]).bullet("Deeper", level=1)
    slides = [
        (write.Slide(f"Theme {label}", subtitle="One deck per theme", layout="title"),
         Expect(f"Theme {label}", subtitle="One deck per theme")),
        (colours, Expect("Colours", paragraphs=[("Plain, dark1, blue, linked", 0), ("Deeper", 1)],
                         links=[("linked", URL)], notes=[f"Notes for {label}"],
                         colours=[("dark1", dark1), ("blue", "#1E90FF")])),
        (write.Slide("Inverted", inverted=True, background=write.Background.solid("dark1")).bullet("Swapped"),
         Expect("Inverted", paragraphs=[("Swapped", 0)], inverted=True, background=("solid", dark1))),
    ]
    deck = write.Presentation(theme=theme, font=font)
    for slide, _ in slides:
        deck.add(slide)
    return deck, [expect for _, expect in slides]


def gallery_slides(pictures, family):
    """(slide, Expect) pairs for the gallery, every title different."""
    yield from theme_slides()
    yield from background_slides()
    yield from text_slides(family)
    yield from table_slides()
    yield from layout_slides(pictures)
    yield from picture_slides(pictures)


def theme_slides():
    """The title slide, a slide per preset and an inverted slide."""
    yield (write.Slide('Gallery: Q&A <draft> "v1"', subtitle="Built by velmora.write", layout="title",
                       notes="Opening slide\nSecond line & <more>"),
           Expect('Gallery: Q&A <draft> "v1"', subtitle="Built by velmora.write",
                  notes=["Opening slide\nSecond line & <more>"]))
    for name in write.Theme.presets():
        theme = write.Theme.preset(name)
        dark1, _, accent1, _, inverted = PRESETS[name]
        runs = [write.Run(f"accent{i} ", color=theme.colors[f"accent{i}"]) for i in range(1, 7)]
        yield (write.Slide(f"Preset {name}", background=write.Background.linear(theme.colors["dark1"], accent1),
                           inverted=theme.inverted).paragraph(runs),
               Expect(f"Preset {name}", paragraphs=[("".join(run.text for run in runs), 0)],
                      colours=[(run.text, run.color) for run in runs], inverted=inverted,
                      background=("gradient", [(0, dark1), (100, accent1)], 90)))
    yield (write.Slide("Inverted slide", inverted=True, background=write.Background.solid("#101010"))
           .bullet("Light text on a dark background"),
           Expect("Inverted slide", paragraphs=[("Light text on a dark background", 0)], inverted=True,
                  background=("solid", "#101010")))


def background_slides():
    for title, background, expected in [
        ("Solid background", write.Background.solid("#1e90ff"), ("solid", "#1E90FF")),
        ("Slot background", write.Background.solid("accent2"), ("solid", "accent2")),
        ("Linear background", write.Background.linear("#000000", "FFFFFF", angle=45),
         ("gradient", [(0, "#000000"), (100, "#FFFFFF")], 45)),
        # A percent above 100 is written as 100; angles wrap the Python way.
        ("Gradient background", write.Background.gradient([(0, "#FF0000"), (50, "accent1"), (255, "#0000FF")], -90),
         ("gradient", [(0, "#FF0000"), (50, "accent1"), (100, "#0000FF")], 270)),
    ]:
        yield (write.Slide(title, background=background).bullet(title),
               Expect(title, paragraphs=[(title, 0)], background=expected))


def text_slides(family):
    """Links, a text box, long bullets, odd characters, run formatting, an embedded typeface."""
    yield (write.Slide("Links")
           .bullet(["See ", write.Run("the example", link=URL), " page"])
           .bullet([write.Run("Same link again", link=URL, italic=True)], level=1)
           .paragraph([write.Run("Query link", link=QUERY_URL)], align="right"),
           Expect("Links", paragraphs=[("See the example page", 0), ("Same link again", 1), ("Query link", 0)],
                  links=[("the example", URL), ("Same link again", URL), ("Query link", QUERY_URL)]))
    yield (write.Slide("Text box").text_box(0.5, 1.5, 6, 2.5, [
        "Plain line", write.Paragraph("Centred", align="center"),
        write.Paragraph([write.Run("Linked", link=URL)], level=1)], bullets=True),
           Expect("Text box", paragraphs=[("Plain line", 0), ("Centred", 0), ("Linked", 1)], links=[("Linked", URL)]))
    bullets = [f"Point {i}: enough words to take a line of its own on the slide" for i in range(1, 31)]
    long_bullets = write.Slide("Long bullets")
    for bullet in bullets:
        long_bullets.bullet(bullet)
    yield long_bullets, Expect("Long bullets", paragraphs=[(b, 0) for b in bullets], continues=True)
    # Control characters other than tab, line feed and carriage return are dropped;
    # a carriage return before a line feed in notes ends the line.
    yield (write.Slide("Ünïcödé ✓ 🎉 \u05e9\u05dc\u05d5\u05dd", notes="first\r\nsecond\n\nfourth ✓")
           .bullet("tab\there, bell\x07 gone").bullet(["ß ", write.Run("日本語", link=URL)]),
           Expect("Ünïcödé ✓ 🎉 \u05e9\u05dc\u05d5\u05dd", notes=["first\nsecond\n\nfourth ✓"],
                  paragraphs=[("tab\there, bell gone", 0), ("ß 日本語", 0)], links=[("日本語", URL)]))
    # Line ends in titles and runs are written as line breaks, which python-pptx reads as "\v"; a
    # cell's lines are paragraphs of their own.
    yield (write.Slide("Line\nbreaks").bullet(["first\r\nsecond ", write.Run("bold\nthird", bold=True)])
           .table([["Name", "Notes"], ["two\nlines", "one\rtwo\r\nthree"]]),
           Expect("Line\vbreaks", paragraphs=[("first\vsecond bold\vthird", 0)],
                  tables=[(True, [["Name", "Notes"], ["two\nlines", "one\ntwo\nthree"]])]))
    yield (write.Slide("Formatting")
           .paragraph([write.Run("bold", bold=True), write.Run("italic", italic=True), write.Run("under", underline=True),
                       write.Run("strike", strike=True), write.Run("big", size=40), write.Run("serif", font="Georgia")],
                      align="justify")
           .bullet("keywords", bold=True, italic=True, size=20, color="accent3"),
           Expect("Formatting", paragraphs=[("bolditalicunderstrikebigserif", 0), ("keywords", 0)],
                  colours=[("keywords", "accent3")]))
    yield (write.Slide(LONG_TITLE).bullet("Under a long title"),
           Expect(LONG_TITLE, paragraphs=[("Under a long title", 0)]))
    yield (write.Slide("Hidden slide", hidden=True, notes="Only for the speaker").bullet("Not shown"),
           Expect("Hidden slide", paragraphs=[("Not shown", 0)], notes=["Only for the speaker"], hidden=True))
    if family:
        yield (write.Slide("Embedded font").paragraph([write.Run(f"Set in {family}", font=family)]),
               Expect("Embedded font", paragraphs=[(f"Set in {family}", 0)]))


def table_slides():
    """A fixed table and tables long enough to continue, with and without header, one of them hidden."""
    fixed_rows = [["Fruit", "Count"], ["Apples", "3"], ["Pears & plums", "5"], ["", "Ünï <x> ✓"]]
    yield (write.Slide("Fixed table").table(fixed_rows, x=1, y=2, w=6, h=1.5),
           Expect("Fixed table", tables=[(True, fixed_rows)]))
    long_rows = [["Item", "Amount", "Note"]] + [[f"Item {i}", str(i * 7), f"note {i}"] for i in range(1, 41)]
    yield (write.Slide("Long table", notes="Continues with its header").table(long_rows),
           Expect("Long table", tables=[(True, long_rows)], notes=["Continues with its header"], continues=True))
    plain_rows = [[f"Row {i}", f"value {i}"] for i in range(1, 51)]
    yield (write.Slide("Long list").block(write.Table(plain_rows, header=False)),
           Expect("Long list", tables=[(False, plain_rows)], continues=True))
    yield (write.Slide("Hidden long list", hidden=True).table(plain_rows[:30], header=False),
           Expect("Hidden long list", tables=[(False, plain_rows[:30])], hidden=True, continues=True))


def layout_slides(pictures):
    """Slides whose layout the engine chooses or is told, blocks below the body, columns side by side
    and nested, and a slide whose body, long table and picture run on over further slides."""
    yield write.Slide().bullet("No title here"), Expect(None, paragraphs=[("No title here", 0)])
    yield (write.Slide("Subtitled", subtitle="Laid out as a title slide"),
           Expect("Subtitled", subtitle="Laid out as a title slide"))
    yield (write.Slide("Forced blank", layout="blank").bullet("Body on a layout without one"),
           Expect("Forced blank", paragraphs=[("Body on a layout without one", 0)]))
    flow_rows = [["Step", "What"]] + [[str(i), f"do thing {i}"] for i in range(1, 21)]
    yield (write.Slide("Flow", notes="Body, a long table, then a picture").bullet("Before the table").table(flow_rows)
           .block(write.Picture(pictures["BMP"], description="after the table")),
           Expect("Flow", paragraphs=[("Before the table", 0)], tables=[(True, flow_rows)],
                  pictures=[(sha256(pictures["BMP"]), "after the table")], notes=["Body, a long table, then a picture"],
                  continues=True))
    yield (write.Slide("Nested columns").block([["left"], [["top right"], write.Table([["x", "y"]], header=False)]]),
           Expect("Nested columns", paragraphs=[("left", 0), ("top right", 0)], tables=[(False, [["x", "y"]])]))
    yield (write.Slide("Body and lines").bullet("Body bullet").block(["Block bullet", write.Paragraph("Block plain")]),
           Expect("Body and lines", paragraphs=[("Body bullet", 0), ("Block bullet", 0), ("Block plain", 0)]))
    yield (write.Slide("Three columns").block([["one"], ["two"], write.Table([["h"], ["v"]])]),
           Expect("Three columns", paragraphs=[("one", 0), ("two", 0)], tables=[(True, [["h"], ["v"]])]))
    yield write.Slide("Title only"), Expect("Title only")


def picture_slides(pictures):
    """A picture of each format placed by the layout engine, a fixed one, one beside text, picture backgrounds."""
    for format, data in pictures.items():
        yield (write.Slide(f"{format} picture").picture(data, description=f"A {format} picture"),
               Expect(f"{format} picture", pictures=[(sha256(data), f"A {format} picture")]))
    png = pictures["PNG"]
    yield (write.Slide("Fixed picture").picture(png, x=1, y=1.5, w=4, h=3),
           Expect("Fixed picture", pictures=[(sha256(png), None)]))
    yield (write.Slide("Columns with picture").columns(["Left one", "Left two"], write.Picture(png)),
           Expect("Columns with picture", paragraphs=[("Left one", 0), ("Left two", 0)],
                  pictures=[(sha256(png), None)]))
    for format in ("PNG", "TIFF"):
        backdrop = picture_bytes(format, (10, 90, 90), (64, 36))
        yield (write.Slide(f"{format} background", background=write.Background.picture(backdrop)).bullet("Over a picture"),
               Expect(f"{format} background", paragraphs=[("Over a picture", 0)], background=("picture", sha256(backdrop))))


LONG_TITLE = "A title far too long for one line " * 6


# Fixed shapes of the gallery and the boxes they were given, in inches.
FIXED = [("Text box", "text box", (0.5, 1.5, 6, 2.5)), ("Fixed table", "table", (1, 2, 6, 1.5)),
         ("Fixed picture", "picture", (1, 1.5, 4, 3))]


@dataclass
class Gallery:
    data: bytes
    path: pathlib.Path
    expected: list
    theme: object
    fonts: list  # (style slot, bytes)
    family: str  # or why no font is embedded
    pictures: dict


@pytest.fixture(scope="module")
def gallery(tmp_path_factory):
    fonts, family = font_files()
    pictures = {format: picture_bytes(format, colour, size, **options)
                for format, (colour, size, options, _, _) in PICTURE_FORMATS.items()}
    theme = write.Theme("Gallery", font=family if fonts else None, embed_fonts=[data for _, data in fonts[:1]])
    for _, data in fonts[1:]:
        theme.embed_font(data)
    deck = write.Presentation(theme=theme, title="Velmora gallery", creator="Gallery test",
                              subject="Every kind of content", keywords="velmora, gallery",
                              timestamp="2026-01-02T03:04:05Z")
    expected = []
    for slide, expect in gallery_slides(pictures, family if fonts else None):
        deck.add(slide)
        expected.append(expect)
    path = tmp_path_factory.mktemp("gallery") / "gallery.pptx"
    deck.save(path)
    return Gallery(path.read_bytes(), path, expected, theme, fonts, family, pictures)


# --- reading back ------------------------------------------------------------------------------------

def colour_of(element):
    """The colour a fill or gradient stop element holds: "#RRGGBB" or the scheme slot."""
    rgb = element.xpath("./a:srgbClr/@val")
    return f"#{rgb[0]}" if rgb else element.xpath("./a:schemeClr/@val")[0]


def background_of(slide):
    """The own background of a slide, layout or master, or None for the theme's reference."""
    properties = slide._element.xpath("./p:cSld/p:bg/p:bgPr")
    if not properties:
        return None
    properties, fill = properties[0], slide.background.fill
    if fill.type == MSO_FILL.SOLID:
        return "solid", colour_of(properties.xpath("./a:solidFill")[0])
    if fill.type == MSO_FILL.GRADIENT:
        stops = [(int(stop.get("pos")) // 1000, colour_of(stop)) for stop in properties.xpath("./a:gradFill/a:gsLst/a:gs")]
        angle = properties.xpath("./a:gradFill/a:lin/@ang")
        return "gradient", stops, int(angle[0]) // 60000 if angle else None
    if fill.type == MSO_FILL.PICTURE:
        return "picture", sha256(slide.part.related_part(properties.xpath("./a:blipFill/a:blip/@r:embed")[0]).blob)
    return "other", fill.type


def read_slide(slide):
    title = slide.shapes.title
    subtitle = next((s for s in slide.placeholders if s.placeholder_format.type == PP_PLACEHOLDER.SUBTITLE), None)
    read = Expect(title.text_frame.text if title is not None else None,
                  subtitle=subtitle.text_frame.text if subtitle is not None else None,
                  notes=[slide.notes_slide.notes_text_frame.text if slide.has_notes_slide else None],
                  hidden=slide._element.get("show") == "0",
                  inverted=bool(slide._element.xpath("./p:clrMapOvr/a:overrideClrMapping[@bg1='dk1']")),
                  background=background_of(slide))
    for shape in slide.shapes:
        if shape.is_placeholder and shape.placeholder_format.type in TITLES | {PP_PLACEHOLDER.SUBTITLE}:
            continue
        if shape.has_text_frame:
            for paragraph in shape.text_frame.paragraphs:
                read.paragraphs.append((paragraph.text, paragraph.level))
                read.links += [(run.text, run.hyperlink.address) for run in paragraph.runs if run.hyperlink.address]
                read.colours += [(run.text, colour_of(fill)) for run in paragraph.runs
                                 for fill in run._r.xpath("./a:rPr/a:solidFill")]
        if shape.has_table:
            read.tables.append((shape.table.first_row, [[cell.text for cell in row.cells] for row in shape.table.rows]))
        if shape.shape_type == MSO_SHAPE_TYPE.PICTURE:
            description = shape._element.xpath("./p:nvPicPr/p:cNvPr/@descr")
            read.pictures.append((sha256(shape.image.blob), description[0] if description else None))
    return read


def merged(reads):
    """One Expect from the slides a source slide was laid out on: the first
    table of a continuation slide continues the last table so far, without
    its repeated header row."""
    whole = replace(reads[0], tables=list(reads[0].tables), continues=len(reads) > 1)
    for more in reads[1:]:
        whole.paragraphs += more.paragraphs
        whole.links += more.links
        whole.colours += more.colours
        whole.pictures += more.pictures
        whole.notes += more.notes
        whole.hidden = whole.hidden if whole.hidden == more.hidden else "mixed"
        tables = list(more.tables)
        if tables and whole.tables:
            (header, rows), (last_header, last_rows) = tables.pop(0), whole.tables[-1]
            whole.tables[-1] = (last_header if header == last_header else "mixed",
                                last_rows + (rows[1:] if header and rows[:1] == last_rows[:1] else rows))
        whole.tables += tables
    return whole


def read_deck(data):
    """The deck in python-pptx, and its slides merged per title (a long slide
    continues on slides that repeat its title)."""
    deck = pptx.Presentation(io.BytesIO(data))
    reads = [read_slide(slide) for slide in deck.slides]
    return deck, [merged(list(run)) for _, run in itertools.groupby(reads, key=lambda read: read.title)]


def assert_reads_back(data, expected):
    _, reads = read_deck(data)
    assert [r.title for r in reads] == [e.title for e in expected]
    for read, expect in zip(reads, expected):
        if expect.continues:  # notes sit on the first of the slides only
            assert read.notes == expect.notes + [None] * (len(read.notes) - 1), read.title
            assert len(read.notes) > 1, f"{read.title} should continue on a further slide"
            read = replace(read, notes=expect.notes)
        assert read == expect


def assert_sound(data):
    """velmora's verifier finds no error, the archive is intact and every XML part parses."""
    errors = [(f.code, f.part, f.message) for f in velmora.check(data=data) if f.severity == "error"]
    assert errors == []
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        assert archive.testzip() is None
        for name in archive.namelist():
            if name.endswith((".xml", ".rels")):
                etree.fromstring(archive.read(name))  # raises on a part that is not well formed


# --- the decks of each theme -------------------------------------------------------------------------

def test_presets_are_all_covered():
    assert write.Theme.presets() == list(PRESETS)


def theme_part(data):
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        return etree.fromstring(archive.read("ppt/theme/theme1.xml"))


@pytest.mark.parametrize("make_theme, want", theme_cases())
def test_theme_deck(make_theme, want):
    theme = make_theme()
    deck, expected = theme_deck(theme, want["name"], want["deck_font"])
    data = deck.to_bytes()
    assert_sound(data)
    assert_reads_back(data, expected)

    root = theme_part(data)
    a = NAMESPACES
    scheme = {slot.tag.split("}")[1]: "#" + slot.xpath("./a:srgbClr/@val", namespaces=a)[0]
              for slot in root.xpath("//a:clrScheme/*", namespaces=a)}
    dark, light = (want["light1"], want["dark1"]) if want["inverted"] else (want["dark1"], want["light1"])
    assert (root.get("name"), scheme["dk1"], scheme["lt1"], scheme["accent1"]) == (
        want["name"], dark, light, want["accent1"])
    fonts = [root.xpath(f"//a:{kind}/a:latin/@typeface", namespaces=a)[0] for kind in ("majorFont", "minorFont")]
    assert fonts == [want["major"], want["minor"]]

    presentation, _ = read_deck(data)
    master = presentation.slide_master
    assert background_of(master) == want["background"]
    sizes = [master._element.xpath(f"./p:txStyles/p:{style}/a:lvl1pPr/a:defRPr/@sz")
             for style in ("titleStyle", "bodyStyle")]
    assert sizes == [[str(size * 100)] for size in want["sizes"]]
    # Notes stay dark on light whatever the theme.
    assert presentation.notes_master._element.xpath("./p:clrMap/@bg1") == ["dk1" if want["inverted"] else "lt1"]
    title_layout = presentation.slide_layouts[0]
    inverted = bool(title_layout._element.xpath("./p:clrMapOvr/a:overrideClrMapping[@bg1='dk1']"))
    assert (background_of(title_layout), inverted) == (want["title_layout"] or (None, False))


# --- the gallery -------------------------------------------------------------------------------------

def test_gallery_is_sound(gallery):
    assert gallery.data == write_again(gallery), "saving and to_bytes differ"
    assert_sound(gallery.data)


def write_again(gallery):
    """The gallery built a second time, through to_bytes."""
    deck = write.Presentation(theme=gallery.theme, title="Velmora gallery", creator="Gallery test",
                              subject="Every kind of content", keywords="velmora, gallery",
                              timestamp="2026-01-02T03:04:05Z")
    for slide, _ in gallery_slides(gallery.pictures, gallery.family if gallery.fonts else None):
        deck.add(slide)
    return deck.to_bytes()


def test_gallery_reads_back(gallery):
    assert_reads_back(gallery.data, gallery.expected)


def test_gallery_properties(gallery):
    deck, _ = read_deck(gallery.data)
    core = deck.core_properties
    assert (core.title, core.author, core.subject, core.keywords, core.created.isoformat()) == (
        "Velmora gallery", "Gallery test", "Every kind of content", "velmora, gallery", "2026-01-02T03:04:05")
    assert (deck.slide_width, deck.slide_height) == (12192000, 6858000)
    with zipfile.ZipFile(io.BytesIO(gallery.data)) as archive:
        app = etree.fromstring(archive.read("docProps/app.xml"))
    counts = {name: int(app.xpath(f"//*[local-name()='{name}']/text()")[0]) for name in ("Slides", "Notes", "HiddenSlides")}
    assert counts == {"Slides": len(deck.slides), "Notes": sum(s.has_notes_slide for s in deck.slides),
                      "HiddenSlides": sum(s._element.get("show") == "0" for s in deck.slides)}


def slide_titled(deck, title):
    return next(s for s in deck.slides if s.shapes.title is not None and s.shapes.title.text_frame.text == title)


def test_links_share_relationships(gallery):
    deck, _ = read_deck(gallery.data)
    slide = slide_titled(deck, "Links")
    targets = sorted(rel.target_ref for rel in slide.part.rels.values() if rel.reltype.endswith("/hyperlink"))
    assert targets == [URL, QUERY_URL]


@pytest.mark.parametrize("title, kind, box", FIXED, ids=[kind for _, kind, _ in FIXED])
def test_fixed_shapes_keep_their_boxes(gallery, title, kind, box):
    deck, _ = read_deck(gallery.data)
    slide = slide_titled(deck, title)
    shapes = [s for s in slide.shapes if not s.is_placeholder]
    assert [(s.left, s.top, s.width, s.height) for s in shapes] == [tuple(round(v * 914400) for v in box)]


# (text, bold, italic, underline, strike, size in points, typeface) of each run of the formatting slide.
FORMATS = [("bold", True, None, None, False, None, None), ("italic", None, True, None, False, None, None),
           ("under", None, None, True, False, None, None), ("strike", None, None, None, True, None, None),
           ("big", None, None, None, False, 40, None), ("serif", None, None, None, False, None, "Georgia"),
           ("keywords", True, True, None, False, 20, None)]


def test_run_formatting(gallery):
    deck, _ = read_deck(gallery.data)
    body = next(s for s in slide_titled(deck, "Formatting").placeholders if s.placeholder_format.idx == 1)
    runs = [run for paragraph in body.text_frame.paragraphs for run in paragraph.runs]
    assert [(run.text, run.font.bold, run.font.italic, run.font.underline, run._r.xpath("./a:rPr/@strike") == ["sngStrike"],
             run.font.size.pt if run.font.size else None, run.font.name) for run in runs] == FORMATS
    assert [str(p.alignment) for p in body.text_frame.paragraphs] == ["JUSTIFY (4)", "None"]


@pytest.mark.parametrize("title, layout", [
    ('Gallery: Q&A <draft> "v1"', "Title Slide"), ("Links", "Title and Content"), ("Title only", "Title Only"),
    (None, "Blank"), ("Fixed table", "Title Only"), ("Three columns", "Title Only"), ("Subtitled", "Title Slide"),
    ("Forced blank", "Blank"),
])
def test_layout_chosen(gallery, title, layout):
    deck, _ = read_deck(gallery.data)
    slide = next(s for s in deck.slides if (s.shapes.title.text_frame.text if s.shapes.title else None) == title)
    assert slide.slide_layout.name == layout


def overlap(one, other):
    (_, x1, y1, w1, h1), (_, x2, y2, w2, h2) = one, other
    return x1 < x2 + w2 and x2 < x1 + w1 and y1 < y2 + h2 and y2 < y1 + h1


def test_placed_shapes_fit_the_slide(gallery):
    """Every shape has a box inside the slide (placeholders through what they
    inherit); what the layout engine placed is clear of the title and of
    each other (fixed shapes are where the caller put them)."""
    deck, _ = read_deck(gallery.data)
    fixed = {title for title, _, _ in FIXED}
    problems = []
    for number, slide in enumerate(deck.slides, 1):
        title = slide.shapes.title.text_frame.text if slide.shapes.title else None
        # A table is as tall as its rows, whatever its frame says.
        boxes = [(shape.name, shape.left, shape.top, shape.width,
                  sum(row.height for row in shape.table.rows) if shape.has_table else shape.height)
                 for shape in slide.shapes]
        for name, x, y, w, h in boxes:
            if None in (x, y, w, h) or x < 0 or y < 0 or x + w > deck.slide_width or y + h > deck.slide_height:
                problems.append(f"slide {number} ({title}): {name} at {(x, y, w, h)}")
        if title not in fixed:
            problems += [f"slide {number} ({title}): {one[0]} overlaps {other[0]}"
                         for one, other in itertools.combinations(boxes, 2) if overlap(one, other)]
    assert problems == []


def test_long_title_shrinks(gallery):
    deck, _ = read_deck(gallery.data)
    sizes = [run.font.size for run in slide_titled(deck, LONG_TITLE).shapes.title.text_frame.paragraphs[0].runs]
    assert len(sizes) == 1 and sizes[0] is not None and 18 <= sizes[0].pt < 44


@pytest.mark.parametrize("size, emu, kind", [
    ("widescreen", (12192000, 6858000), "screen16x9"),
    ("4:3", (9144000, 6858000), "screen4x3"),
    ((10, 5.625), (9144000, 5143500), None),
    ([7.5, 10], (6858000, 9144000), None),
])
def test_slide_sizes(size, emu, kind):
    rows = [["Key", "Value"]] + [[f"k{i}", f"v{i}"] for i in range(30)]
    data = write.Presentation(size=size).add(write.Slide("Sized").table(rows)).to_bytes()
    assert_sound(data)
    assert_reads_back(data, [Expect("Sized", tables=[(True, rows)], continues=True)])
    deck, _ = read_deck(data)
    assert ((deck.slide_width, deck.slide_height), deck.part._element.xpath("./p:sldSz/@type")) == (
        emu, [kind] if kind else [])


def test_text_box_bullets(gallery):
    """Plain strings of a bulleted text box get a bullet of their own; a
    Paragraph keeps its own (unbulleted) form."""
    deck, _ = read_deck(gallery.data)
    box = next(s for s in slide_titled(deck, "Text box").shapes if not s.is_placeholder)
    assert [bool(p._p.xpath("./a:pPr/a:buChar")) for p in box.text_frame.paragraphs] == [True, False, False]


def test_columns_sit_side_by_side(gallery):
    deck, _ = read_deck(gallery.data)
    slide = slide_titled(deck, "Columns with picture")
    text = next(s for s in slide.shapes if s.has_text_frame and not s.is_placeholder)
    picture = next(s for s in slide.shapes if s.shape_type == MSO_SHAPE_TYPE.PICTURE)
    assert text.left + text.width <= picture.left
    assert text.width > picture.width  # the text takes seven parts of twelve


def test_pictures_of_every_format(gallery):
    deck, _ = read_deck(gallery.data)
    looks = {}
    for format in gallery.pictures:
        picture = next(s for s in slide_titled(deck, f"{format} picture").shapes if s.shape_type == MSO_SHAPE_TYPE.PICTURE)
        looks[format] = (picture.image.content_type, round(picture.width / picture.height, 2))
    assert looks == {format: (kind, round(ratio, 2)) for format, (_, _, _, kind, ratio) in PICTURE_FORMATS.items()}


def test_embedded_fonts(gallery):
    """One entry for the family, a slot per file, each naming its own font part."""
    if not gallery.fonts:
        pytest.skip(gallery.family)
    assert gallery.theme.embedded_font_count == len(gallery.fonts)
    deck, _ = read_deck(gallery.data)
    root = deck.part._element
    assert root.get("embedTrueTypeFonts") == "1"
    entries = root.xpath("./p:embeddedFontLst/p:embeddedFont")
    assert [entry.xpath("./p:font/@typeface", namespaces=NAMESPACES)[0] for entry in entries] == [gallery.family]
    slots = entries[0].xpath("./*[local-name() != 'font']")
    assert [etree.QName(slot).localname for slot in slots] == [slot for slot, _ in gallery.fonts]
    for number, (slot, (_, data)) in enumerate(zip(slots, gallery.fonts), 1):
        part = deck.part.related_part(slot.get(f"{{{NAMESPACES['r']}}}id"))
        assert (part.partname, part.content_type) == (f"/ppt/fonts/font{number}.fntdata", "application/x-fontdata")
        assert_eot_holds(part.blob, data, gallery.family)


def assert_eot_holds(eot, font, family):
    """The Embedded OpenType wrapper describes the font and carries its data."""
    from fontTools.ttLib import TTFont

    size, data_size, version, flags = struct.unpack_from("<4I", eot)
    (weight,) = struct.unpack_from("<I", eot, 28)
    (magic,) = struct.unpack_from("<H", eot, 34)
    (name_size,) = struct.unpack_from("<H", eot, 82)
    os2 = TTFont(io.BytesIO(font)).reader["OS/2"]
    assert (size, version, magic, flags in (0, 4)) == (len(eot), 0x00020002, 0x504C, True)
    assert (eot[16:26], weight) == (os2[32:42], struct.unpack_from(">H", os2, 4)[0])
    assert eot[84:84 + name_size].decode("utf-16-le") == family
    if flags == 0:
        assert eot[-data_size:] == font


def pdf_pages(pdf):
    return len(re.findall(rb"/Type\s*/Page(?!s)", pdf.read_bytes()))


def test_libreoffice_shows_every_shown_slide(gallery, tmp_path):
    """One conversion, of the gallery: a page per slide that is not hidden."""
    soffice = shutil.which("soffice")
    if soffice is None:
        pytest.skip("LibreOffice is not installed: no soffice on PATH")
    deck, _ = read_deck(gallery.data)
    shown = sum(slide._element.get("show") != "0" for slide in deck.slides)
    result = subprocess.run([soffice, f"-env:UserInstallation={(tmp_path / 'profile').as_uri()}", "--headless",
                             "--convert-to", "pdf", "--outdir", str(tmp_path), str(gallery.path)],
                            capture_output=True, text=True, timeout=180)
    pdf = tmp_path / "gallery.pdf"
    assert pdf.exists(), result.stderr
    assert pdf_pages(pdf) == shown
    # The links of the shown slides become link annotations.
    assert set(re.findall(rb"/URI\s*\(([^)]*)\)", pdf.read_bytes())) == {URL.encode(), QUERY_URL.encode()}
