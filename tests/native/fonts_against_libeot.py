"""Embedded font parts against libeot and fontTools.

    python3 fonts_against_libeot.py path/to/font_part_outline [corpus-dir]

Every font is made into an embedded font part. A packed part (MicroType
Express) is turned back into a font by libeot, and fontTools compares that
font with the source. These must be equal: every glyph's contours, points,
on-curve flags, components and instructions; `cvt `, `fpgm` and `prep`; and
every other table byte for byte, except these:
- `head`: the checksum adjustment, and the offset format, which moves to
  long offsets when the rebuilt glyph data outgrows short ones;
- `glyf` and `loca`: compared glyph by glyph instead;
- `hdmx` and `VDMX`, which packing drops;
- instructions: the leading pushes may come back as other push opcodes with
  the same values.
libeot writes the programs of composite glyphs wrongly (it reads them
right: the programs after them come back whole), so composite programs are
not compared; the native tests check them in the glyph stream. It also
cuts the rebuilt `glyf` short when the last glyph is a composite; the
table is then padded to what `loca` says and that glyph is not compared.
libeot cannot rebuild a font without `glyf` and `loca`. For those (CFF
outlines), the decoded first block must hold the source's tables
unchanged, and the other two blocks must be empty. A part stored as it is
must hold the file's own bytes.

The fonts are the fontTools-made fixtures of tests/fonts/fixtures.py, the
DejaVu fonts when installed (Debian fonts-dejavu-core), and the fonts of the
corpus when present; font.fntdata is itself an embedded font, unpacked by
libeot first. Exits 77 (skipped) without fontTools or libeot.
"""

import ctypes
import pathlib
import struct
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "fonts"))

from corpus_outline import corpus_root, print_mismatches  # noqa: E402

try:
    from fontTools.ttLib import TTFont

    import fixtures

    LIBEOT = ctypes.CDLL("libeot.so.0")
except (ImportError, OSError) as missing:
    print(f"skipped: {missing}")
    sys.exit(77)

DEJAVU = pathlib.Path("/usr/share/fonts/truetype/dejavu")
NOT_COMPARED = {b"glyf", b"loca", b"head"}
# The corpus font whose `loca` lacks its closing entry: packing gives up and
# the file is stored as it is.
STORED = {"mona.ttf"}


def unpack(eot):
    """The font libeot makes of an embedded font part, or raises."""
    metadata = ctypes.create_string_buffer(4096)
    out = ctypes.POINTER(ctypes.c_uint8)()
    size = ctypes.c_uint()
    error = LIBEOT.EOT2ttf_buffer(eot, len(eot), metadata, ctypes.byref(out), ctypes.byref(size))
    if error != 0 and size.value == 0:
        raise ValueError(f"libeot error {error}")
    return bytes(out[: size.value])


def tables_of(font):
    count = struct.unpack_from(">H", font, 4)[0]
    records = [struct.unpack_from(">4sIII", font, 12 + 16 * i) for i in range(count)]
    return {tag: font[offset : offset + length] for tag, _, offset, length in records}


def raw_glyphs(font):
    """Each glyph's bytes, as `loca` cuts `glyf`."""
    tables = tables_of(font)
    loca, glyf = tables[b"loca"], tables[b"glyf"]
    if struct.unpack_from(">h", tables[b"head"], 50)[0]:
        offsets = struct.unpack(f">{len(loca) // 4}I", loca)
    else:
        offsets = [2 * v for v in struct.unpack(f">{len(loca) // 2}H", loca)]
    return [glyf[a:b] for a, b in zip(offsets, offsets[1:])]


def component_records(glyph):
    """A composite glyph's header and component records, without its program."""
    at, flags = 10, 0x20
    while flags & 0x20:
        flags = struct.unpack_from(">H", glyph, at)[0]
        at += 6 + (2 if flags & 0x01 else 0) + (8 if flags & 0x80 else 4 if flags & 0x40 else 2 if flags & 0x08 else 0)
    return glyph[:at]


def mend_short_glyf(font):
    """The font with its `glyf` padded with zeros to the end `loca` gives,
    and whether it had to be."""
    count = struct.unpack_from(">H", font, 4)[0]
    records = [list(struct.unpack_from(">4sIII", font, 12 + 16 * i)) for i in range(count)]
    tables = tables_of(font)
    long_offsets = struct.unpack_from(">h", tables[b"head"], 50)[0]
    loca = tables[b"loca"]
    end = struct.unpack_from(">I", loca, len(loca) - 4)[0] if long_offsets else 2 * struct.unpack_from(">H", loca, len(loca) - 2)[0]
    if len(tables[b"glyf"]) >= end:
        return font, False
    tables[b"glyf"] += bytes(end - len(tables[b"glyf"]))
    out = bytearray(font[:12 + 16 * count])
    for i, record in enumerate(records):
        data = tables[record[0]]
        struct.pack_into(">4sIII", out, 12 + 16 * i, record[0], record[1], len(out), len(data))
        out += data + bytes(-len(data) % 4)
    return bytes(out), True


def pushes_and_code(code):
    """The values of the leading push instructions, and the code after them."""
    values, at = [], 0
    while at < len(code):
        op = code[at]
        if op in (0x40, 0x41) and at + 1 < len(code):
            count, header, words = code[at + 1], 2, op == 0x41
        elif 0xB0 <= op <= 0xB7:
            count, header, words = op - 0xAF, 1, False
        elif 0xB8 <= op <= 0xBF:
            count, header, words = op - 0xB7, 1, True
        else:
            break
        size = header + count * (2 if words else 1)
        if count == 0 or at + size > len(code):
            break
        body = code[at + header : at + size]
        values += list(struct.unpack(f">{count}h", body)) if words else list(body)
        at += size
    return values, bytes(code[at:])


def program_of(glyph):
    return pushes_and_code(glyph.program.getBytecode()) if hasattr(glyph, "program") else ([], b"")


def glyph_problems(source, back, source_bytes, back_bytes, last_cut):
    problems = []
    glyf_a, glyf_b = source["glyf"], back["glyf"]
    order = source.getGlyphOrder()
    raw_a, raw_b = raw_glyphs(source_bytes), raw_glyphs(back_bytes)
    for index, name in enumerate(order[:-1] if last_cut else order):
        if len(raw_a[index]) >= 2 and struct.unpack_from(">h", raw_a[index])[0] < 0:
            # Composites byte for byte up to their programs.
            if component_records(raw_a[index]) != raw_b[index][: len(component_records(raw_a[index]))]:
                problems.append(f"{name}: components differ")
            continue
        a, b = glyf_a[name], glyf_b[name]
        if a.numberOfContours != b.numberOfContours:
            problems.append(f"{name}: {a.numberOfContours} contours, {b.numberOfContours} back")
        elif a.numberOfContours > 0:
            points_a, ends_a, flags_a = a.getCoordinates(glyf_a)
            points_b, ends_b, flags_b = b.getCoordinates(glyf_b)
            if list(points_a) != list(points_b) or ends_a != ends_b:
                problems.append(f"{name}: points differ")
            elif [f & 1 for f in flags_a] != [f & 1 for f in flags_b]:
                problems.append(f"{name}: on-curve flags differ")
        if a.numberOfContours > 0 and program_of(a) != program_of(b):
            problems.append(f"{name}: instructions differ")
    return problems


def table_problems(source_bytes, back_bytes):
    """Tables byte for byte, as the files hold them."""
    problems = []
    source, back = tables_of(source_bytes), tables_of(back_bytes)
    expected = set(source) - {b"hdmx", b"VDMX"}
    if set(back) != expected:
        problems.append(f"tables {sorted(back)}, expected {sorted(expected)}")
    for tag in sorted(expected - NOT_COMPARED):
        if tag in back and source[tag] != back[tag]:
            problems.append(f"table {tag!r} differs")
    head_a, head_b = bytearray(source[b"head"]), bytearray(back[b"head"])
    for at in (8, 9, 10, 11, 50, 51):
        head_a[at] = head_b[at] = 0
    if head_a != head_b:
        problems.append("head differs beyond its checksum adjustment and offset format")
    return problems


def eot_font_data(eot):
    return eot[-struct.unpack_from("<I", eot, 4)[0] :]


def check(name, path, tool, work):
    part, blocks = work / "part.eot", work / "blocks"
    result = subprocess.run([tool, str(path), str(part), str(blocks)], capture_output=True, text=True)
    verdict = result.stdout.strip()
    if result.returncode != 0 or verdict.startswith("refused"):
        return [f"{verdict or 'crashed'} {result.stderr.strip()}"]
    eot, source_bytes = part.read_bytes(), path.read_bytes()
    if path.name in STORED:
        return [] if verdict == "stored" and eot_font_data(eot) == source_bytes else [f"{verdict}, expected stored"]
    if verdict != "packed":
        return [f"{verdict}, expected packed"]
    source = TTFont(path)
    if "glyf" not in source:
        first = tables_of(pathlib.Path(f"{blocks}.1").read_bytes())
        problems = [f"table {tag!r} differs" for tag, data in tables_of(source_bytes).items() if first.get(tag) != data]
        for block in (2, 3):
            if pathlib.Path(f"{blocks}.{block}").read_bytes():
                problems.append(f"block {block} is not empty")
        return problems
    back_path = work / "back.ttf"
    rebuilt, last_cut = mend_short_glyf(unpack(eot))
    if last_cut and not source["glyf"][source.getGlyphOrder()[-1]].isComposite():
        return ["libeot cut the glyf table short, and not at a composite"]
    back_path.write_bytes(rebuilt)
    back = TTFont(back_path)
    return glyph_problems(source, back, source_bytes, rebuilt, last_cut) + table_problems(source_bytes, rebuilt)


def sources(work, argv):
    for name, font in fixtures.all_fonts():
        path = work / f"{name.replace(' ', '_')}.ttf"
        font.save(path)
        yield name, path
    for path in sorted(DEJAVU.glob("*.ttf")):
        yield path.name, path
    root = corpus_root(argv)
    for path in sorted(root.rglob("*.ttf")) if root.is_dir() else []:
        yield path.name, path
    for path in sorted(root.rglob("*.fntdata")) if root.is_dir() else []:
        unpacked = work / f"{path.stem}.ttf"
        unpacked.write_bytes(unpack(path.read_bytes()))
        yield f"{path.name} unpacked", unpacked


def main():
    tool = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        work = pathlib.Path(folder)
        for name, path in sources(work, sys.argv):
            problems = check(name, path, tool, work)
            if problems:
                print_mismatches(name, problems)
            failures += bool(problems)
    print(f"{failures} fonts with problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
