"""The compound file reader against olefile over the corpus's compound files.

    python3 compounds_against_olefile.py path/to/compound_outline [corpus-dir]

Every corpus file starting with the compound file signature is read by both:
they must list the same stream paths and give each stream the same bytes
(length and CRC-32). Where they legitimately differ, a named rule below says
why; every other difference is a failure. Exits 77 (skipped) without the
corpus or olefile.
"""

import struct
import sys
import zlib

from corpus_outline import SKIP, Rule, corpus_or_skip, outline_records, print_mismatches, print_rules

try:
    import olefile
except ImportError:
    olefile = None

SIGNATURE = b"\xd0\xcf\x11\xe0"
STANDARD_CUTOFF = 4096
FIRST_SPECIAL = 0xFFFFFFFB

# olefile raises on files it judges broken beyond use; the reader opens
# whatever has a sound header and a directory.
OLEFILE_REFUSES = Rule("olefile_refuses", "file olefile refuses to open, which the reader reads")
# A name's length field is the name's bytes with its terminator. olefile drops
# the last two declared bytes whatever they hold; the reader takes the
# declared bytes (at most 64, rounded down to even) up to the first 0 unit.
NAME_LENGTH = Rule("name_length", "entry whose name length field does not end on its terminator")
# olefile always places streams by the standard cutoff of 4096 bytes; the
# reader by the header's cutoff.
HEADER_CUTOFF = Rule("header_cutoff", "stream between 4096 bytes and a header cutoff other than 4096")
# olefile reads a sector lying past the end of the file as empty and follows
# the chain on; the reader stops there, so it yields a prefix of olefile's.
CHAIN_PAST_END = Rule("chain_past_end", "chain through a sector past the end of the file, cut there")

RULES = [OLEFILE_REFUSES, NAME_LENGTH, HEADER_CUTOFF, CHAIN_PAST_END]


def compound_files(root):
    files = []
    for path in sorted(root.rglob("*")):
        if path.is_file():
            with path.open("rb") as f:
                if f.read(4) == SIGNATURE:
                    files.append(path)
    return files


# -- ours --------------------------------------------------------------------


def our_streams(outline, path):
    """{stream path: (declared size, length, crc)} and the error, if the file did not open."""
    streams, error = {}, None
    for record, fields in outline_records(outline, path):
        if record == "error":
            error = fields[1]
        elif record == "stream":
            streams[fields[0]] = (int(fields[1]), int(fields[2]), int(fields[3], 16))
    return streams, error


# -- olefile -----------------------------------------------------------------


def our_name(entry):
    """The entry's name as the reader decodes it from the raw name bytes."""
    raw = entry.name_raw[: min(entry.namelength, 64) & ~1]
    units = [raw[i : i + 2] for i in range(0, len(raw), 2)]
    if b"\0\0" in units:
        units = units[: units.index(b"\0\0")]
    return b"".join(units).decode("utf-16-le", "replace")


def their_streams(ole, storage=None, names=(), ours=()):
    """Every stream under `storage` as (olefile's names, the path by the reader's names, entry)."""
    for entry in (storage or ole.root).kids:
        mine = our_name(entry)
        if mine != entry.name:
            NAME_LENGTH.hit()
        path = (*names, entry.name), (*ours, mine)
        if entry.entry_type == olefile.STGTY_STREAM:
            yield path[0], "/".join(path[1]), entry
        elif entry.kids:
            yield from their_streams(ole, entry, *path)


def passes_past_end(ole, file_size, start, size):
    """Whether the FAT chain from `start`, within `size` bytes, names a sector past the end of the file."""
    sector, read = start, 0
    for _ in range(len(ole.fat) + 1):
        if sector >= FIRST_SPECIAL or read >= size:
            return False
        if (sector + 1) * ole.sectorsize >= file_size:
            return True
        if sector >= len(ole.fat):
            return False
        sector, read = ole.fat[sector], read + ole.sectorsize
    return False


# -- comparison --------------------------------------------------------------


def header_cutoff(path):
    """The mini stream cutoff the header declares (olefile keeps only 4096)."""
    with path.open("rb") as f:
        header = f.read(60)
    return struct.unpack_from("<I", header, 56)[0] or STANDARD_CUTOFF


def explained(ole, path, entry, mine, data):
    """Whether a difference in a stream's bytes is principled."""
    declared = header_cutoff(path)
    if min(declared, STANDARD_CUTOFF) <= entry.size < max(declared, STANDARD_CUTOFF):
        return HEADER_CUTOFF.hit()
    in_mini_stream = entry.size < STANDARD_CUTOFF
    chain = (ole.root.isectStart, ole.root.size) if in_mini_stream else (entry.isectStart, entry.size)
    _, length, crc = mine
    is_prefix = length < len(data) and zlib.crc32(data[:length]) == crc
    return is_prefix and passes_past_end(ole, path.stat().st_size, *chain) and CHAIN_PAST_END.hit()


def compare_file(outline, path):
    """The problems found in one file, and the number of streams compared."""
    ours, error = our_streams(outline, path)
    try:
        ole = olefile.OleFileIO(str(path))
    except Exception:  # olefile raises many kinds on damaged files
        if error is None:
            OLEFILE_REFUSES.hit()
        return [], 0  # refused by olefile alone, or by both
    if error is not None:
        return [f"ours failed: {error}"], 0
    problems = []
    seen = set()
    for names, key, entry in their_streams(ole):
        seen.add(key)
        if key not in ours:
            problems.append(f"{key!r}: only olefile lists it")
            continue
        data = ole.openstream(list(names)).read()
        mine = ours[key]
        if mine[0] != entry.size:
            problems.append(f"{key!r}: declared size ours {mine[0]}, olefile {entry.size}")
        elif (mine[1], mine[2]) != (len(data), zlib.crc32(data)) and not explained(ole, path, entry, mine, data):
            theirs = f"{len(data)} bytes crc {zlib.crc32(data):08x}"
            problems.append(f"{key!r}: ours {mine[1]} bytes crc {mine[2]:08x}, olefile {theirs}")
    problems.extend(f"{key!r}: only the reader lists it" for key in ours.keys() - seen)
    return problems, len(seen)


def main():
    outline = sys.argv[1]
    root = corpus_or_skip(sys.argv, "olefile is not installed" if olefile is None else None)
    if root is None:
        return SKIP
    files = compound_files(root)
    failures = streams = 0
    for path in files:
        try:
            problems, compared = compare_file(outline, path)
            streams += compared
        except RuntimeError as error:  # the outline crashed
            problems = [str(error)]
        if problems:
            failures += 1
            print_mismatches(path.relative_to(root), problems)
    print(f"{len(files)} compound files compared ({streams} streams), {failures} with mismatches")
    print_rules(RULES)
    return 1 if failures or not files else 0


if __name__ == "__main__":
    sys.exit(main())
