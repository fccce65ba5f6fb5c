"""A minimal compound file builder: version 3, 512-byte sectors, streams of at
least 4096 bytes each (so that all of them live in regular sectors), no more
than three of them (one directory sector)."""

import struct

SIGNATURE = bytes.fromhex("D0CF11E0A1B11AE1")
FREE, END_OF_CHAIN, FAT_SECTOR, NO_STREAM = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF
SECTOR = 512
MINI_CUTOFF = 4096


def directory_entry(name, kind, child=NO_STREAM, right=NO_STREAM, start=END_OF_CHAIN, size=0):
    encoded = (name + "\0").encode("utf-16-le")
    return struct.pack("<64sHBBIII16sIQQIQ", encoded, len(encoded), kind, 1, NO_STREAM, right, child, b"", 0, 0, 0,
                       start, size)


def compound_file(streams):
    """The bytes of a compound file whose root holds `streams` ({name: bytes})."""
    assert len(streams) <= 3 and all(len(data) >= MINI_CUTOFF for data in streams.values())
    fat = [FAT_SECTOR, END_OF_CHAIN]
    directory = [directory_entry("Root Entry", 5, child=1 if streams else NO_STREAM)]
    body = b""
    for number, (name, data) in enumerate(streams.items(), start=1):
        sectors = -(-len(data) // SECTOR)
        start = len(fat)
        fat += [start + i + 1 for i in range(sectors - 1)] + [END_OF_CHAIN]
        right = number + 1 if number < len(streams) else NO_STREAM
        directory.append(directory_entry(name, 2, right=right, start=start, size=len(data)))
        body += data.ljust(sectors * SECTOR, b"\0")
    directory += [bytes(128)] * (4 - len(directory))
    header = struct.pack("<8s16sHHHHH6sIIIIIIIII", SIGNATURE, b"", 0x3E, 3, 0xFFFE, 9, 6, b"", 0, 1, 1, 0,
                         MINI_CUTOFF, END_OF_CHAIN, 0, END_OF_CHAIN, 0)
    header += struct.pack("<109I", 0, *[FREE] * 108)
    fat_sector = struct.pack(f"<{SECTOR // 4}I", *fat, *[FREE] * (SECTOR // 4 - len(fat)))
    return header + fat_sector + b"".join(directory) + body


def legacy_shell():
    """A compound file with the streams of a legacy deck, whose records are
    not those of a readable deck: enough to be told from an encrypted package."""
    return compound_file({"PowerPoint Document": bytes(MINI_CUTOFF), "Current User": bytes(MINI_CUTOFF)})


def encrypted_shell():
    return compound_file({"EncryptionInfo": bytes(MINI_CUTOFF), "EncryptedPackage": bytes(MINI_CUTOFF)})
