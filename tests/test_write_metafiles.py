"""EMF and WMF pictures in written decks: stored as metafile media parts that
python-pptx and velmora's reader find again, placed at the proportions their
headers record, and kept byte for byte through Markdown and back."""

import struct

import pytest

import velmora
from test_cli import run

write = velmora.write
pptx = pytest.importorskip("pptx")
from pptx.enum.shapes import MSO_SHAPE_TYPE  # noqa: E402

EMF_SIGNATURE = 0x464D4520
WMF_PLACEABLE_KEY = 0x9AC6CDD7


def emf_record(kind, payload=b""):
    return struct.pack("<II", kind, 8 + len(payload)) + payload


def emf(frame):
    """An EMF of a header record (bounds in the pixels of a 1920 x 1080
    reference device 508 x 286 mm large, `frame` in hundredths of a
    millimetre), a black rectangle and the end record."""
    records = (emf_record(37, struct.pack("<I", 0x80000004))  # select the stock black brush
               + emf_record(43, struct.pack("<4i", 10, 10, 140, 65))  # a rectangle
               + emf_record(14, struct.pack("<3I", 0, 16, 20)))  # the end, without a palette
    size = 88 + len(records)
    header = struct.pack("<II4i4iIIIIHHIII2i2i", 1, 88, 0, 0, 150, 75, *frame, EMF_SIGNATURE, 0x10000, size, 4, 1, 0,
                         0, 0, 0, 1920, 1080, 508, 286)
    return header + records


def wmf_record(function, *parameters):
    return struct.pack(f"<IH{len(parameters)}h", 3 + len(parameters), function, *parameters)


def wmf(box=None):
    """A WMF drawing a rectangle: with a placeable header of `box` (left,
    top, right, bottom, units per inch) or with the standard header alone."""
    records = (wmf_record(0x020B, 0, 0)  # window origin
               + wmf_record(0x020C, 480, 1440)  # window extent, y then x
               + wmf_record(0x041B, 400, 1300, 100, 100)  # a rectangle: bottom, right, top, left
               + wmf_record(0x0000))  # the end
    words = (18 + len(records)) // 2
    out = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, 0, 7, 0) + records
    if box is None:
        return out
    placeable = struct.pack("<IH4hHI", WMF_PLACEABLE_KEY, 0, *box, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    return placeable + struct.pack("<H", checksum) + out


# name: (bytes, extension, content type, the aspect ratio the writer places the picture at)
METAFILES = {
    "EMF frame": (emf((0, 0, 4000, 2000)), "emf", "image/x-emf", 2.0),
    # No frame: the bounds, 150 x 75 pixels of a device 1920 / 508 pixels a millimetre wide and
    # 1080 / 286 high.
    "EMF bounds": (emf((0, 0, 0, 0)), "emf", "image/x-emf", (150 * 508 / 1920) / (75 * 286 / 1080)),
    "placeable WMF": (wmf((0, 0, 1440, 480, 1440)), "wmf", "image/x-wmf", 3.0),
    # The standard header records no size.
    "standard WMF": (wmf(), "wmf", "image/x-wmf", 4 / 3),
}


def saved(tmp_path, data):
    path = tmp_path / "drawing.pptx"
    write.Presentation().add(write.Slide("Drawing").picture(data, description="A drawing")).save(path)
    return path


@pytest.mark.parametrize("name", METAFILES)
def test_a_metafile_is_stored_as_its_own_media_type(tmp_path, name):
    data, extension, content_type, ratio = METAFILES[name]
    path = saved(tmp_path, data)
    assert velmora.check_report(path).is_clean

    slide = pptx.Presentation(str(path)).slides[0]
    [picture] = [shape for shape in slide.shapes if shape.shape_type == MSO_SHAPE_TYPE.PICTURE]
    part = slide.part.related_part(picture._element.blip_rId)
    assert (part.partname.ext, part.content_type, part.blob) == (extension, content_type, data)
    assert picture.width / picture.height == pytest.approx(ratio, rel=1e-3)

    [image] = velmora.Document(path)[0].images()
    assert (image.part, image.content_type) == (f"/ppt/media/image1.{extension}", content_type)


@pytest.mark.parametrize("data", [emf((0, 0, 4000, 2000))[:43], wmf((0, 0, 1440, 480, 1440))[:3]],
                         ids=["EMF cut inside its signature", "WMF key cut short"])
def test_a_metafile_cut_short_is_refused(data):
    with pytest.raises(velmora.PptxError, match="unsupported image format for picture 1"):
        write.Presentation().add(write.Slide("Drawing").picture(data)).to_bytes()


def test_a_metafile_survives_markdown_and_back(tmp_path):
    data = emf((0, 0, 4000, 2000))
    deck = saved(tmp_path, data)
    exported = run("markdown", "--extract-media", tmp_path / "media", "-o", tmp_path / "talk.md", deck)
    assert (exported.returncode, exported.stderr) == (0, "")
    assert "](media/drawing.pptx.images/slide1-shape" in (tmp_path / "talk.md").read_text()

    built = run("build", tmp_path / "talk.md", "-o", tmp_path / "rebuilt.pptx")
    assert (built.returncode, built.stderr) == (0, "")
    document = velmora.Document(tmp_path / "rebuilt.pptx")
    [image] = document[0].images()
    assert image.content_type == "image/x-emf"
    assert document[0].image_bytes(image) == data
