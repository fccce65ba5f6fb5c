"""Small fonts built with fontTools for the font embedding tests and the
fuzzing seeds: simple glyphs with byte and word pushes, composite glyphs
with and without instructions, a glyph whose stored box is wider than its
points, fonts either side of the rebuilt-glyph-data limit of short offsets,
and a font with CFF outlines.
"""

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables import ttProgram
from fontTools.ttLib.tables._g_l_y_f import GlyphComponent


def _program(code):
    program = ttProgram.Program()
    program.fromBytecode(bytes(code))
    return program


def _square(pen, x, y, size):
    pen.moveTo((x, y))
    pen.lineTo((x + size, y))
    pen.lineTo((x + size, y + size))
    pen.lineTo((x, y + size))
    pen.closePath()


def _round(pen):
    pen.moveTo((250, 0))
    pen.qCurveTo((500, 0), (500, 350))
    pen.qCurveTo((500, 700), (250, 700))
    pen.qCurveTo((0, 700), (0, 350))
    pen.qCurveTo((0, 0), (250, 0))
    pen.closePath()


def _builder(family, glyph_order):
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(glyph_order)
    builder.setupCharacterMap({0x41 + i: name for i, name in enumerate(glyph_order[1:])})
    return builder


def _finish(builder, family, glyphs, style="Regular"):
    builder.setupGlyf(glyphs)
    builder.setupHorizontalMetrics({name: (600, 0) for name in glyphs})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": family, "styleName": style})
    builder.setupOS2(fsType=0)
    builder.setupPost()
    return builder.font


def outlines():
    """Simple glyphs with every kind of leading push, off-curve points and
    long deltas, composites with and without instructions, and the font
    programs. The last glyph is simple: libeot cuts the rebuilt `glyf` short
    when a composite comes last."""
    order = [".notdef", "square", "round", "accented", "scaled", "pushes", "words", "empty_push", "far"]
    glyphs = {}
    for name in [".notdef", "square", "round", "pushes", "words", "empty_push", "far"]:
        pen = TTGlyphPen(None)
        if name == "round":
            _round(pen)
        elif name == "far":
            _square(pen, -3000, -2000, 9000)
        elif name != ".notdef":
            _square(pen, 100, 0, 400)
            _square(pen, 150, 50, 300)
        glyphs[name] = pen.glyph()
    glyphs["pushes"].program = _program([0xB1, 1, 2, 0x01, 0x1F])  # PUSHB[2] 1 2, then code
    glyphs["words"].program = _program([0x41, 3, 0xFF, 0xFF, 0x01, 0x2C, 0x7F, 0xFF, 0x20])  # NPUSHW -1 300 32767
    glyphs["empty_push"].program = _program([0x40, 0, 0x1F])  # NPUSHB with no values
    glyphs["far"].program = _program([0xB8, 0xFC, 0x18, 0x1F])  # PUSHW[1] -1000
    pen = TTGlyphPen(glyphs)
    pen.addComponent("round", (1, 0, 0, 1, 0, 0))
    pen.addComponent("square", (1, 0, 0, 1, 40, 720))
    glyphs["accented"] = pen.glyph()
    glyphs["accented"].program = _program([0xB0, 7, 0x1F])
    pen = TTGlyphPen(glyphs)
    pen.addComponent("round", (0.5, 0, 0, 0.75, 300, -20))
    glyphs["scaled"] = pen.glyph()
    builder = _builder("Velmora Outlines", order)
    font = _finish(builder, "Velmora Outlines", {name: glyphs[name] for name in order})
    font["fpgm"] = _table("fpgm", [0xB0, 0, 0x2C, 0xB0, 1, 0x1F, 0x2D])
    font["prep"] = _table("prep", [0xB0, 1, 0x1F])
    font["cvt "] = _cvt([0, 100, 50, 2000, -3, 32767, -32768])
    return font


def wide_box():
    """A glyph whose stored bounding box is wider than its points."""
    font = _finish(_builder("Velmora Box", [".notdef", "box"]), "Velmora Box",
                   {".notdef": TTGlyphPen(None).glyph(), "box": _squares(1)})
    font.recalcBBoxes = False
    font["glyf"]["box"].xMin = -50
    return font


def _squares(count):
    pen = TTGlyphPen(None)
    for i in range(count):
        _square(pen, (i % 40) * 20, (i // 40) * 20, 10)
    return pen.glyph()


def _comb(points):
    """One contour of points a unit apart: every point has the same flags,
    which TrueType stores once with a repeat count."""
    pen = TTGlyphPen(None)
    pen.moveTo((0, 0))
    for x in range(1, points):
        pen.lineTo((x, 0))
    pen.closePath()
    return pen.glyph()


def many_points(glyph_count, points=1000):
    """Glyphs whose rebuilt data (a flag byte per point) is about twice what
    they store, so that short offsets can hold the font but not its rebuilt
    glyph data when there are enough of them."""
    order = [".notdef"] + [f"g{i}" for i in range(glyph_count)]
    glyphs = {name: _comb(points) for name in order}
    return _finish(_builder(f"Velmora Points {glyph_count}", order), f"Velmora Points {glyph_count}", glyphs)


def cff():
    builder = FontBuilder(1000, isTTF=False)
    builder.setupGlyphOrder([".notdef", "A"])
    builder.setupCharacterMap({0x41: "A"})
    pen = T2CharStringPen(600, None)
    _round(pen)
    charstring = pen.getCharString()
    builder.setupCFF("VelmoraCFF", {"FullName": "Velmora CFF"}, {".notdef": charstring, "A": charstring}, {})
    builder.setupHorizontalMetrics({".notdef": (600, 0), "A": (600, 0)})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({"familyName": "Velmora CFF", "styleName": "Regular"})
    builder.setupOS2(fsType=0)
    builder.setupPost()
    return builder.font


def _table(tag, code):
    from fontTools.ttLib import newTable

    table = newTable(tag)
    table.program = _program(code)
    return table


def _cvt(values):
    from fontTools.ttLib import newTable

    from array import array

    table = newTable("cvt ")
    table.values = array("h", values)
    return table


def all_fonts():
    """(name, TTFont) for every fixture."""
    return [
        ("outlines", outlines()),
        ("wide box", wide_box()),
        ("under the short-offset limit", many_points(60)),
        ("over the short-offset limit", many_points(100)),
        ("cff", cff()),
    ]
