"""Hostile archives: decompression bombs are refused in bounded memory,
within limits the caller may lift, and part names with many segments cost linear time, with the same
defects as ever. Their time and memory are shown by
bench/hostile_archive_bench.py."""

import os
import re
import subprocess
import sys
import zlib

import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import hostile
import velmora

SLIDE = "/" + hostile.SLIDE_NAME
TOO_LONG = "inflate: output exceeds the declared size"
RATIO = "inflate: compression ratio above 100:1, a suspected decompression bomb"
GIB = 1 << 30


def too_large(limit):
    return f"inflate: part larger than the limit of {limit} bytes"


def zip008(data, **limits):
    return [(f.message, f.part) for f in velmora.check(data=data, **limits) if f.code == "ZIP008"]


def peak_megabytes(statement):
    """Runs `statement` in a fresh interpreter; the peak RSS it added, in MB."""
    script = ("import resource, velmora\n"
              "before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
              f"{statement}\n"
              "print((resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) / 1024)")
    env = {**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)}
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, env=env, check=True)
    return float(done.stdout)


class TestBombs:
    @pytest.mark.parametrize("build, limits, message", [
        (hostile.lying_bomb, {}, RATIO),
        (hostile.lying_bomb, {"max_ratio": None}, TOO_LONG),
        (hostile.honest_bomb, {}, too_large(GIB)),
        (hostile.honest_bomb, {"max_part_size": None}, RATIO),
        (hostile.honest_bomb, {"max_part_size": 100 << 20, "max_ratio": 5000}, too_large(100 << 20)),
    ], ids=["lying", "lying, no ratio limit", "honest", "honest, no size limit", "honest, lower size limit"])
    def test_bombs_are_refused(self, build, limits, message):
        data = build()
        assert len(data) < 5_000_000
        with pytest.raises(velmora.PptxError, match=f"^{message}$"):
            velmora.Package(data=data, **limits).read(SLIDE)
        report = velmora.check_report(data=data, **limits)
        assert [(f.code, f.message, f.part) for f in report.findings if f.code.startswith("ZIP")] == [
            ("ZIP008", "part could not be read: " + message, SLIDE)]

    @pytest.mark.parametrize("honest", [True, False], ids=["honest", "lying"])
    def test_a_bomb_slide_fails_its_slide_alone(self, honest):
        document = velmora.Document(data=hostile.bomb_deck(honest), max_part_size=None)
        text, report = document.extract()
        assert (text, report.is_complete) == ("", False)
        assert report.warnings == [f"slide 1: unreadable: {RATIO}"]

    @pytest.mark.parametrize("limits", ["", "max_part_size=None"])
    @pytest.mark.parametrize("honest", [True, False], ids=["honest", "lying"])
    def test_refused_in_bounded_memory(self, tmp_path, honest, limits):
        deck = tmp_path / "bomb.pptx"
        deck.write_bytes(hostile.bomb_deck(honest))
        assert peak_megabytes(f"velmora.Document({str(deck)!r}, {limits}).text()") < 200

    def test_honest_bomb_is_checked_whole_without_limits(self):
        # Every byte of it passes the CRC check; the other rule groups only
        # see a bare package whose one part is not XML.
        report = velmora.check_report(data=hostile.honest_bomb(), max_ratio=None, max_part_size=None)
        assert [f.code for f in report.findings if f.code.startswith("ZIP")] == []
        assert {f.code for f in report.findings} <= {"PKG001", "REL008", "XML001"}

    def test_wrong_crc_is_reported(self):
        data = hostile.package([(hostile.SLIDE_NAME, hostile.repeated_deflate(100), 100 << 20, 1, 8)])
        assert zip008(data, max_ratio=None) == [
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
        package = velmora.Package(data=data, max_ratio=None)
        if readable:
            assert package.read(SLIDE) == bytes(mebibytes << 20)
            assert zip008(data, max_ratio=None) == []
        else:
            with pytest.raises(velmora.PptxError, match=f"^{TOO_LONG}$"):
                package.read(SLIDE)
            assert zip008(data, max_ratio=None) == [("part could not be read: " + TOO_LONG, SLIDE)]


class TestLimits:
    @pytest.mark.parametrize("mebibytes, limits, message", [
        (4, {}, None),                                   # any ratio within the first 4 MiB
        (8, {}, RATIO),
        (8, {"max_ratio": 2000}, None),
        (8, {"max_ratio": 12.5}, RATIO.replace("100:1", "12.5:1")),
        (8, {"max_ratio": None, "max_part_size": 8 << 20}, None),
        (8, {"max_ratio": None, "max_part_size": (8 << 20) - 1}, too_large((8 << 20) - 1)),
    ])
    def test_deflated_part(self, mebibytes, limits, message):
        size = mebibytes << 20
        data = hostile.package([(hostile.SLIDE_NAME, hostile.repeated_deflate(mebibytes), size,
                                 hostile.zeros_crc32(size), 8)])
        package = velmora.Package(data=data, **limits)
        if message is None:
            assert package.read(SLIDE) == bytes(size)
        else:
            with pytest.raises(velmora.PptxError, match=f"^{re.escape(message)}$"):
                package.read(SLIDE)

    @pytest.mark.parametrize("limit, readable", [(100, True), (99, False), (None, True)])
    def test_stored_part(self, limit, readable):
        body = b"x" * 100
        data = hostile.package([(hostile.SLIDE_NAME, body, len(body), zlib.crc32(body), 0)])
        package = velmora.Package(data=data, max_part_size=limit)
        if readable:
            assert package.read(SLIDE) == body
        else:
            with pytest.raises(velmora.PptxError, match=f"^{too_large(limit)}$"):
                package.read(SLIDE)

    @pytest.mark.parametrize("variable, limit", [
        ("1000", 1000), ("0", 0), (" 5", None), ("none", None), ("NONE", None), ("", GIB)])
    def test_environment_sets_the_default(self, monkeypatch, variable, limit):
        monkeypatch.setenv("VELMORA_MAX_PART_SIZE", variable)
        body = b"x" * 2000
        data = hostile.package([(hostile.SLIDE_NAME, body, len(body), zlib.crc32(body), 0)])
        if variable.strip() != variable:
            with pytest.raises(ValueError, match="^VELMORA_MAX_PART_SIZE must be a number of bytes or none, not ' 5'$"):
                velmora.Package(data=data)
            return
        if limit is not None and limit < len(body):
            with pytest.raises(velmora.PptxError, match=f"^{too_large(limit)}$"):
                velmora.Package(data=data).read(SLIDE)
        else:
            assert velmora.Package(data=data).read(SLIDE) == body
        assert velmora.Package(data=data, max_part_size=None).read(SLIDE) == body  # the argument wins

    @pytest.mark.parametrize("opener", [
        lambda data, **limits: velmora.Document(data=data, **limits),
        lambda data, **limits: velmora.Package(data=data, **limits),
        lambda data, **limits: velmora.check_report(data=data, **limits),
    ], ids=["Document", "Package", "check_report"])
    @pytest.mark.parametrize("limits, error, message", [
        ({"max_ratio": 0}, ValueError, "argument 'max_ratio' must be a positive number or None"),
        ({"max_ratio": -1.5}, ValueError, "argument 'max_ratio' must be a positive number or None"),
        ({"max_ratio": float("nan")}, ValueError, "argument 'max_ratio' must be a positive number or None"),
        ({"max_ratio": float("inf")}, ValueError, "argument 'max_ratio' must be a positive number or None"),
        ({"max_ratio": "100"}, TypeError, "argument 'max_ratio' must be a number or None, not str"),
        ({"max_part_size": -1}, ValueError, "argument 'max_part_size' must be a non-negative number of bytes"),
        ({"max_part_size": 1 << 64}, ValueError, "argument 'max_part_size' must be a non-negative number of bytes"),
        ({"max_part_size": 1.5}, TypeError, "argument 'max_part_size' must be int or None, not float"),
    ])
    def test_invalid_arguments(self, opener, limits, error, message):
        with pytest.raises(error, match=re.escape(message)):
            opener(hostile.package([]), **limits)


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
