"""The pictures of the corpus's legacy decks as ordinary image files.

    python3 legacy_pictures_check.py path/to/ppt_pictures [corpus-dir]

For every compound file of the corpus that opens as a legacy deck, ppt_pictures
writes each picture of the picture store (references 1..n) to a scratch folder
with its content type, and must not crash. Then:
- png, jpeg, bmp and tiff pictures must open with Pillow as that format, pass
  its verify() and load completely;
- EMF must start with an EMR_HEADER record (type 1) carrying the " EMF"
  signature at offset 40;
- WMF must start with a placeable header (key 0x9AC6CDD7) followed by a
  standard header, or with a standard header alone: type 1 or 2, header size
  9 (in 16-bit words), version 0x0100 or 0x0300;
- PICT (stored without its 512-byte file header) must be plausible: a frame
  whose top is not below its bottom nor its left right of its right, then
  the version 1 opcode 0x1101 or the version 2 opcodes 0x0011 0x02FF.
A store entry without a picture, and a picture that fails these checks, are
failures unless a named rule below says why the deck's own data is at fault;
the rules are checked here on the stored bytes (with Python's zlib for the
compressed metafiles), not taken on trust. Exits 77 (skipped) without the
corpus or Pillow.
"""

import collections
import pathlib
import struct
import sys
import tempfile
import zlib

from corpus_outline import SKIP, Rule, corpus_or_skip, outline_records, print_rules
from ppts_against_libreoffice import compound_files

try:
    from PIL import Image
except ImportError:
    Image = None

PILLOW_FORMATS = {"image/png": "PNG", "image/jpeg": "JPEG", "image/bmp": "BMP", "image/tiff": "TIFF"}
PLACEABLE_KEY = 0x9AC6CDD7

# The store entry names no picture (an FBSE whose foDelay is 0xFFFFFFFF, or
# a record that is neither an FBSE nor a BLIP): the deck itself holds none.
EMPTY_ENTRY = Rule("empty_entry", "store entry without a picture (no BLIP, foDelay 0xFFFFFFFF)")

# The entry points where its stream has no record header: a broken deck.
NO_RECORD = Rule("no_record", "store entry pointing past the end of its stream")
# A deflated metafile that Python's zlib refuses as well.
CORRUPT_METAFILE = Rule("corrupt_metafile", "metafile whose compressed data zlib also rejects")
# A PNG stored with wrong chunk CRCs; the bytes are the deck's, copied as they stand.
PNG_CRC = Rule("png_crc", "PNG stored in the deck with bad chunk CRCs")

RULES = [EMPTY_ENTRY, NO_RECORD, CORRUPT_METAFILE, PNG_CRC]
METAFILE_TYPES = {0xF01A: 0x3D5, 0xF01B: 0x217, 0xF01C: 0x543}  # record type: instance with two UIDs


def pillow_problem(path, content_type):
    expected = PILLOW_FORMATS[content_type]
    try:
        with Image.open(path) as image:
            if image.format != expected:
                return f"Pillow sees {image.format}, not {expected}"
            image.verify()
        with Image.open(path) as image:
            image.load()
    except Exception as error:  # Pillow raises many kinds for broken images
        return f"Pillow: {type(error).__name__}: {error}"
    return None


def png_crc_broken(data):
    """True when a chunk of the PNG `data` carries a CRC that does not match."""
    at = 8
    while at + 12 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 4:at + 8 + length]
        if at + 12 + length > len(data):
            return False
        if struct.unpack_from(">I", data, at + 8 + length)[0] != zlib.crc32(body):
            return True
        if kind == b"IEND":
            return False
        at += 12 + length
    return False


def zlib_refuses_metafile(record):
    """True when `record` (header and data) is a deflated metafile BLIP whose
    compressed bytes zlib cannot decode either."""
    word, kind = struct.unpack_from("<HH", record)
    if kind not in METAFILE_TYPES:
        return False
    header = 8 + (32 if word >> 4 == METAFILE_TYPES[kind] else 16)
    if len(record) < header + 34 or record[header + 32] != 0:
        return False
    try:
        zlib.decompress(record[header + 34:])
    except zlib.error:
        return True
    return False


def emf_problem(data):
    if len(data) < 44:
        return f"EMF of {len(data)} bytes"
    if struct.unpack_from("<I", data)[0] != 1 or data[40:44] != b" EMF":
        return f"no EMF header: {data[:8].hex()} ... {data[40:44]!r}"
    return None


def wmf_standard_problem(data, at):
    if len(data) < at + 18:
        return f"WMF header cut at {len(data)} bytes"
    kind, size, version = struct.unpack_from("<HHH", data, at)
    if kind not in (1, 2) or size != 9 or version not in (0x0100, 0x0300):
        return f"bad WMF header at {at}: type {kind}, size {size}, version {version:#x}"
    return None


def wmf_problem(data):
    if len(data) >= 4 and struct.unpack_from("<I", data)[0] == PLACEABLE_KEY:
        return wmf_standard_problem(data, 22)
    return wmf_standard_problem(data, 0)


def pict_problem(data):
    if len(data) < 12:
        return f"PICT of {len(data)} bytes"
    top, left, bottom, right = struct.unpack_from(">hhhh", data, 2)
    if top > bottom or left > right:
        return f"PICT frame {top},{left},{bottom},{right}"
    if data[10:12] != b"\x11\x01" and data[10:14] != b"\x00\x11\x02\xff":
        return f"no PICT version opcode: {data[10:14].hex()}"
    return None


METAFILE_CHECKS = {"image/x-emf": emf_problem, "image/x-wmf": wmf_problem, "image/x-pict": pict_problem}


def picture_problem(path, content_type):
    if content_type in PILLOW_FORMATS:
        problem = pillow_problem(path, content_type)
        if problem and content_type == "image/png" and png_crc_broken(pathlib.Path(path).read_bytes()):
            PNG_CRC.hit()
            return None
        return problem
    check = METAFILE_CHECKS.get(content_type)
    if check is None:
        return f"unexpected content type {content_type}"
    return check(pathlib.Path(path).read_bytes())


def check_deck(tool, deck, folder, counts, problems):
    """Checks one deck's pictures; True when it opened as a legacy deck."""
    opened = False
    for record, fields in outline_records(tool, deck, folder):
        if record == "ok":
            opened = True
        elif record == "picture":
            reference, content_type, path = fields
            counts[content_type] += 1
            problem = picture_problem(path, content_type)
            if problem:
                problems.append(f"picture {reference} ({content_type}): {problem}")
        elif record == "absent":
            reference, kind, found, path = fields
            if kind == "none":
                EMPTY_ENTRY.hit()
            elif found == "-":
                NO_RECORD.hit()
            elif zlib_refuses_metafile(pathlib.Path(path).read_bytes()):
                CORRUPT_METAFILE.hit()
            else:
                problems.append(f"picture {reference} absent: {kind} entry, record type {found}")
    return opened


def main():
    tool = sys.argv[1]
    root = corpus_or_skip(sys.argv, None if Image else "no Pillow")
    if root is None:
        return SKIP
    counts, failures, decks = collections.Counter(), [], 0
    for path in compound_files(root):
        name = path.relative_to(root).as_posix()
        problems = []
        with tempfile.TemporaryDirectory() as folder:
            try:
                decks += check_deck(tool, path, folder, counts, problems)
            except RuntimeError as error:  # the tool crashed
                problems.append(str(error))
        failures.extend(f"{name}: {problem}" for problem in problems)
    for failure in failures:
        print(f"FAILURE {failure}")
    print(f"{decks} legacy decks, {sum(counts.values())} pictures checked, {len(failures)} failures")
    for content_type, count in sorted(counts.items()):
        print(f"  {count:6} {content_type}")
    print_rules(RULES)
    return 1 if failures or not decks else 0


if __name__ == "__main__":
    sys.exit(main())
