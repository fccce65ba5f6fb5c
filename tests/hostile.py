"""Hostile packages built small: decompression bombs (built once a process),
part names with very many segments and slide lists repeating a slide. Shared by the tests and the archive benchmark."""

import functools
import struct
import zlib

from conftest import CONTENT_TYPES

SLIDE_NAME = "ppt/slides/slide1.xml"
SLIDE_TYPE = "application/vnd.openxmlformats-officedocument.presentationml.slide+xml"
MIB = 1 << 20
BOMB_CHUNKS = 4578  # MiB of zeros: 4.8 GB
FINAL_EMPTY_BLOCK = b"\x03\x00"  # a final fixed-code block holding only its end code


def repeated_deflate(chunks, chunk_size=MIB):
    """A raw DEFLATE stream of `chunks` × `chunk_size` zero bytes, made by
    compressing one chunk and repeating its bytes: a full flush leaves no
    reference to earlier output, so the copies decode one after the other."""
    compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
    chunk = compressor.compress(bytes(chunk_size)) + compressor.flush(zlib.Z_FULL_FLUSH)
    return chunk * chunks + FINAL_EMPTY_BLOCK


def zeros_crc32(length, chunk_size=MIB):
    crc, zeros = 0, bytes(chunk_size)
    for _ in range(length // chunk_size):
        crc = zlib.crc32(zeros, crc)
    return zlib.crc32(bytes(length % chunk_size), crc)


def _entry(name, data, size, crc, method):
    """Local header, data and central record of one entry; sizes that do not
    fit 32 bits go to Zip64 extra blocks."""
    name = name.encode()
    zip64 = size >= 0xFFFFFFFF or len(data) >= 0xFFFFFFFF
    extra = struct.pack("<HHQQ", 1, 16, size, len(data)) if zip64 else b""
    csize32, usize32 = (0xFFFFFFFF, 0xFFFFFFFF) if zip64 else (len(data), size)
    version = 45 if zip64 else 20
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, version, 0, method, 0, 0, crc, csize32, usize32,
                        len(name), len(extra)) + name + extra
    def central(offset):
        return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, version, version, 0, method, 0, 0, crc, csize32,
                           usize32, len(name), len(extra), 0, 0, 0, 0, offset) + name + extra
    return local + data, central


def package(entries):
    """Zip bytes of a deck-like package: a content types stream naming the
    slide, then `entries`, each (name, stored bytes, declared size, crc, method)."""
    types = CONTENT_TYPES.replace(
        b"</Types>", f'<Override PartName="/{SLIDE_NAME}" ContentType="{SLIDE_TYPE}"/></Types>'.encode())
    items = [("[Content_Types].xml", types, len(types), zlib.crc32(types), 0), *entries]
    body, directory = bytearray(), bytearray()
    for name, data, size, crc, method in items:
        local, central = _entry(name, data, size, crc, method)
        directory += central(len(body))
        body += local
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(items), len(items), len(directory), len(body), 0)
    return bytes(body + directory + end)


@functools.cache
def lying_bomb():
    """A 4.7 MB deck whose slide inflates to 4.8 GB but declares 1,000 bytes."""
    return package([(SLIDE_NAME, repeated_deflate(BOMB_CHUNKS), 1000, 0, 8)])


@functools.cache
def honest_bomb():
    """The same slide declaring its true size and CRC-32, with Zip64."""
    size = BOMB_CHUNKS * MIB
    return package([(SLIDE_NAME, repeated_deflate(BOMB_CHUNKS), size, zeros_crc32(size), 8)])


def deep_names(segments, entries=50, segment="d"):
    """`entries` parts named ppt/ + `segment`/ × `segments` + a distinct file."""
    folder = "ppt/" + (segment + "/") * segments
    return package([(f"{folder}x{i}.bin", b"", 0, 0, 0) for i in range(entries)])


def repeated_slide(entries, runs=20_000):
    """A deck whose slide list names one slide of `runs` runs `entries` times."""
    from decks import basic_deck, paragraphs, presentation_xml, text_shape, zip_parts

    parts = basic_deck([text_shape(2, "", body=paragraphs("\n".join(f"run {i}" for i in range(runs))))])
    parts["ppt/presentation.xml"] = presentation_xml(["rId1"] * entries)
    return zip_parts(parts)


@functools.cache
def bomb_deck(honest=True):
    """A deck whose one slide is the bomb, declaring its size or 1,000 bytes."""
    from decks import basic_deck

    parts = {name: text.encode() for name, text in basic_deck([""]).items()
             if name not in ("[Content_Types].xml", SLIDE_NAME)}
    size = BOMB_CHUNKS * MIB
    entries = [(name, data, len(data), zlib.crc32(data), 0) for name, data in parts.items()]
    slide = repeated_deflate(BOMB_CHUNKS)
    entries.append((SLIDE_NAME, slide, size, zeros_crc32(size), 8) if honest else (SLIDE_NAME, slide, 1000, 0, 8))
    return package(entries)
