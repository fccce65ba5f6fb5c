"""Legacy binary decks built in the tests: one edit of a PowerPoint Document
stream whose slides each draw a title and a body placeholder holding their
own text, and may carry comments, inside a compound file.

    data = legacy_deck([("Title", "Body"), ("Second", None)])
    note = LegacyComment("Ann", "AN", "Check", (2007, 10, 23, 9, 14, 49, 723))
    data = legacy_deck([("Title", None)], comments={0: [note]})
"""

import struct
from typing import NamedTuple, Optional

from compound import MINI_CUTOFF, compound_file

DOCUMENT, DOCUMENT_ATOM, SLIDE, SLIDE_PERSIST_ATOM = 0x03E8, 0x03E9, 0x03EE, 0x03F3
TEXT_HEADER_ATOM, TEXT_BYTES_ATOM, SLIDE_LIST_WITH_TEXT = 0x0F9F, 0x0FA8, 0x0FF0
USER_EDIT_ATOM, CURRENT_USER_ATOM, PERSIST_DIRECTORY_ATOM = 0x0FF5, 0x0FF6, 0x1772
DRAWING, PLACEHOLDER_ATOM = 0x040C, 0x0BC3
DG_CONTAINER, SPGR_CONTAINER, SP_CONTAINER, FSP, CLIENT_TEXTBOX, CLIENT_DATA = (
    0xF002, 0xF003, 0xF004, 0xF00A, 0xF00D, 0xF011)
CSTRING, PROG_TAGS, PROG_BINARY_TAG, BINARY_TAG_DATA_BLOB = 0x0FBA, 0x1388, 0x138A, 0x138B
COMMENT10, COMMENT10_ATOM = 0x2EE0, 0x2EE1
PATRIARCH_FLAGS = 0x5  # group and patriarch
# (text type, placeholder placement) of a title and of a body
TITLE, BODY = (0, 0x0D), (1, 0x0E)
PLAIN_TOKEN = 0xE391C05F
FIRST_SLIDE_ID = 256


class Records:
    """A record stream: atoms, and containers whose length `close` sets."""

    def __init__(self):
        self.data = bytearray()
        self.open_at = []

    def header(self, kind, instance, version, length):
        at = len(self.data)
        self.data += struct.pack("<HHI", instance << 4 | version, kind, length)
        return at

    def atom(self, kind, payload, instance=0, version=0):
        at = self.header(kind, instance, version, len(payload))
        self.data += payload
        return at

    def open(self, kind, instance=0, version=0xF):
        at = self.header(kind, instance, version, 0)
        self.open_at.append(at)
        return at

    def close(self):
        at = self.open_at.pop()
        struct.pack_into("<I", self.data, at + 4, len(self.data) - at - 8)


def shape(stream, shape_id, flags=0):
    """Opens a shape container with its FSP; the caller closes it."""
    stream.open(SP_CONTAINER)
    stream.atom(FSP, struct.pack("<2I", shape_id, flags), instance=1, version=2)


def drawing(stream, texts):
    """The slide's drawing: the patriarch, then a placeholder per text."""
    stream.open(DRAWING)
    stream.open(DG_CONTAINER)
    stream.open(SPGR_CONTAINER)
    shape(stream, 1024, PATRIARCH_FLAGS)
    stream.close()
    for number, ((kind, placement), text) in enumerate(zip((TITLE, BODY), texts)):
        if text is None:
            continue
        shape(stream, 1025 + number)
        stream.open(CLIENT_DATA)
        stream.atom(PLACEHOLDER_ATOM, struct.pack("<iB3x", number, placement))
        stream.close()
        stream.open(CLIENT_TEXTBOX)
        stream.atom(TEXT_HEADER_ATOM, struct.pack("<I", kind))
        stream.atom(TEXT_BYTES_ATOM, text.replace("\n", "\r").encode("latin-1"))
        stream.close()
        stream.close()
    for _ in range(3):
        stream.close()


class LegacyComment(NamedTuple):
    author: str
    initials: str
    text: str
    time: Optional[tuple]  # (year, month, day, hour, minute, second, millisecond)


def comment_tags(stream, comments):
    """The slide's programmable tags: the "___PPT10" binary tag whose data
    holds a comment container per comment."""
    stream.open(PROG_TAGS)
    stream.open(PROG_BINARY_TAG)
    stream.atom(CSTRING, "___PPT10".encode("utf-16-le"))
    stream.open(BINARY_TAG_DATA_BLOB, version=0)
    for comment in comments:
        stream.open(COMMENT10)
        for instance, text in enumerate((comment.author, comment.text, comment.initials)):
            stream.atom(CSTRING, text.encode("utf-16-le"), instance=instance)
        if comment.time:
            year, month, day, hour, minute, second, millisecond = comment.time
            # index, then the time (with the day of the week, unused here), then the anchor
            stream.atom(COMMENT10_ATOM, struct.pack("<i8H2i", 1, year, month, 0, day, hour, minute, second,
                                                    millisecond, 0, 0))
        stream.close()
    for _ in range(3):
        stream.close()


def legacy_deck(slides, comments=None):
    """The bytes of a .ppt whose slides have the given (title, body) outline
    texts, either of them None for none, and by slide index the comments of
    `comments`."""
    stream = Records()
    offsets = [0]  # persist id 1 is the document container, the slides follow
    for index, texts in enumerate(slides):
        offsets.append(stream.open(SLIDE))
        drawing(stream, texts)
        if comments and index in comments:
            comment_tags(stream, comments[index])
        stream.close()
    offsets[0] = stream.open(DOCUMENT)
    # slide and notes sizes, zoom, notes and handout master refs, first slide number, size type, flags
    stream.atom(DOCUMENT_ATOM, struct.pack("<8IHHI", 5760, 4320, 4320, 5760, 1, 2, 0, 0, 1, 0, 0))
    for instance in (1, 0, 2):  # the master, slide and notes lists
        stream.open(SLIDE_LIST_WITH_TEXT, instance)
        for number in range(len(slides) if instance == 0 else 0):
            stream.atom(SLIDE_PERSIST_ATOM, struct.pack("<5I", 2 + number, 0, 0, FIRST_SLIDE_ID + number, 0))
        stream.close()
    stream.close()
    directory = stream.atom(PERSIST_DIRECTORY_ATOM,
                            struct.pack(f"<{len(offsets) + 1}I", len(offsets) << 20 | 1, *offsets))
    edit = stream.atom(USER_EDIT_ATOM, struct.pack("<7I", FIRST_SLIDE_ID, 0x03000000, 0, directory, 1, 100, 1))
    user = Records()
    user.atom(CURRENT_USER_ATOM, struct.pack("<3IHHI", 20, PLAIN_TOKEN, edit, 1, 0x03F4, 3) + b"u")
    return compound_file({"PowerPoint Document": bytes(stream.data).ljust(MINI_CUTOFF, b"\0"),
                          "Current User": bytes(user.data).ljust(MINI_CUTOFF, b"\0")})
