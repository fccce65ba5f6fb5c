"""Hostile archives: decompression bombs are refused or checked in bounded
memory, and part names with many segments cost linear time, with the same
defects as ever. Their time and memory are shown by
bench/hostile_archive_bench.py."""

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import hostile
import velmora

SLIDE = "/" + hostile.SLIDE_NAME
TOO_LONG = "inflate: output exceeds the declared size"


def zip008(data):
    return [(f.message, f.part) for f in velmora.check(data=data) if f.code == "ZIP008"]


class TestBombs:
    def test_lying_bomb_is_refused(self):
        data = hostile.lying_bomb()
        assert len(data) < 5_000_000
        package = velmora.Package(data=data)
        with pytest.raises(velmora.PptxError, match=f"^{TOO_LONG}$"):
            package.read(SLIDE)
        report = velmora.check_report(data=data)
        assert [(f.code, f.message, f.part) for f in report.findings if f.code.startswith("ZIP")] == [
            ("ZIP008", "part could not be read: " + TOO_LONG, SLIDE)]

    def test_honest_bomb_is_checked_whole(self):
        # Every byte of it passes the CRC check; the other rule groups only
        # see a bare package whose one part is not XML.
        report = velmora.check_report(data=hostile.honest_bomb())
        assert [f.code for f in report.findings if f.code.startswith("ZIP")] == []
        assert {f.code for f in report.findings} <= {"PKG001", "REL008", "XML001"}

    def test_wrong_crc_is_reported(self):
        data = hostile.package([(hostile.SLIDE_NAME, hostile.repeated_deflate(100), 100 << 20, 1, 8)])
        assert zip008(data) == [
            (f"decompressed data of {hostile.SLIDE_NAME} does not match the recorded CRC-32", SLIDE)]

    @pytest.mark.parametrize("mebibytes, declared, readable", [
        (64, 1000, True),       # an understatement within the 64 MiB margin still reads whole
        (65, 1000, False),      # past the margin
        (65, 65 << 20, True),   # past the margin, but declared
        (66, 65 << 20, False),  # past both
    ])
    def test_margin(self, mebibytes, declared, readable):
        stream = hostile.repeated_deflate(mebibytes)
        crc = hostile.zeros_crc32(mebibytes << 20)
        data = hostile.package([(hostile.SLIDE_NAME, stream, declared, crc, 8)])
        package = velmora.Package(data=data)
        if readable:
            assert package.read(SLIDE) == bytes(mebibytes << 20)
            assert zip008(data) == []
        else:
            with pytest.raises(velmora.PptxError, match=f"^{TOO_LONG}$"):
                package.read(SLIDE)
            assert zip008(data) == [("part could not be read: " + TOO_LONG, SLIDE)]


def ascii_lower(name):
    return name.translate(str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"))


def derivable_oracle(part_names):
    """The pairs (longer, shorter) where the shorter part name and "/" begin
    the longer, by the longer's lowercased name, then by prefix length."""
    by_lowercase = {ascii_lower(name): name for name in part_names}
    pairs = []
    for longer in sorted(by_lowercase, key=lambda n: n.encode()):
        shorter = [s for s in by_lowercase if longer.startswith(s + "/")]
        pairs += [(by_lowercase[longer], by_lowercase[s]) for s in sorted(shorter, key=len)]
    return pairs


def defects_of(names):
    return velmora.Package(data=hostile.package([(name, b"", 0, 0, 0) for name in names])).defects


DEEP = "ppt/" + "d/" * 32000
DEEP_FOLDER, DEEP_FILE, SHALLOW, SHALLOWEST = "/" + DEEP[:-1], "/" + DEEP + "x.bin", "/PPT/D/D", "/ppt/D"


class TestManySegments:
    @pytest.mark.parametrize("names, derivable, invalid", [
        ([DEEP + f"x{i}.bin" for i in range(50)], [], []),
        (["ppt" + "/" * 64000 + f"x{i}.bin" for i in range(3)], [],
         [("/ppt" + "/" * 64000 + f"x{i}.bin", "empty segment") for i in range(3)]),
        ([n[1:] for n in (DEEP_FOLDER, DEEP_FILE, SHALLOW, SHALLOWEST)],
         [(SHALLOW, SHALLOWEST), (DEEP_FOLDER, SHALLOWEST), (DEEP_FOLDER, SHALLOW),
          (DEEP_FILE, SHALLOWEST), (DEEP_FILE, SHALLOW), (DEEP_FILE, DEEP_FOLDER)], []),
    ], ids=["32000 segments", "64000 empty segments", "deep prefixes"])
    def test_defects(self, names, derivable, invalid):
        defects = defects_of(names)
        assert defects.derivable == derivable
        assert defects.invalid_names == invalid
        assert defects.derivable == derivable_oracle(["/" + n for n in names])

    @settings(max_examples=300, deadline=None)
    @given(st.lists(st.text("aAb/.%", min_size=1, max_size=12), min_size=1, max_size=10,
                    unique_by=ascii_lower))
    def test_derivable_pairs_agree_with_the_plain_search(self, names):
        names = [n for n in names if not n.endswith("/") and ascii_lower(n) != "[content_types].xml"]
        assert defects_of(names).derivable == derivable_oracle(["/" + n for n in names])
