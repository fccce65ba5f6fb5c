"""How every entry point that opens a deck takes it and fails: files that cannot
be opened (also the matching built-in OSError), file objects, packages that
are some other kind of document, and the streams of compound files."""

import errno
import io
import os

import pytest

import velmora
from compound import compound_file, legacy_shell
from decks import basic_deck, rels_xml, text_shape, zip_parts

OPENERS = {
    "Document": velmora.Document,
    "Package": velmora.Package,
    "check": velmora.check,
    "check_report": velmora.check_report,
    "compound_streams": velmora.compound_streams,
}
DECK_OPENERS = {name: OPENERS[name] for name in ("Document", "Package", "check", "check_report")}


def deck_bytes():
    return zip_parts(basic_deck([text_shape(2, "Hello")]))


class TestFilesThatCannotBeOpened:
    @pytest.mark.parametrize("opener", OPENERS.values(), ids=OPENERS.keys())
    @pytest.mark.parametrize("make, error_type, builtin, number, description", [
        (lambda folder: folder / "missing.pptx", velmora.PptxFileNotFoundError, FileNotFoundError, errno.ENOENT,
         "No such file or directory"),
        (lambda folder: folder, velmora.PptxIsADirectoryError, IsADirectoryError, errno.EISDIR, "Is a directory"),
    ])
    def test_the_matching_builtin_with_the_path(self, tmp_path, opener, make, error_type, builtin, number,
                                                description):
        path = make(tmp_path)
        with pytest.raises(builtin) as raised:
            opener(path)
        error = raised.value
        assert type(error) is error_type and isinstance(error, velmora.PptxError)
        assert str(error) == f"io: {description}: '{path}'"
        assert (error.errno, error.strerror, error.filename) == (number, description, str(path))

    @pytest.mark.skipif(os.geteuid() == 0, reason="root reads files whatever their permissions")
    def test_a_file_that_may_not_be_read(self, tmp_path):
        path = tmp_path / "locked.pptx"
        path.write_bytes(deck_bytes())
        path.chmod(0)
        with pytest.raises(PermissionError) as raised:
            velmora.Document(path)
        assert isinstance(raised.value, velmora.PptxPermissionError)
        assert str(raised.value) == f"io: Permission denied: '{path}'"

    def test_the_subclasses_belong_to_the_module(self):
        for name, builtin in [("PptxFileNotFoundError", FileNotFoundError), ("PptxPermissionError", PermissionError),
                              ("PptxIsADirectoryError", IsADirectoryError)]:
            error_type = getattr(velmora, name)
            assert (error_type.__module__, error_type.__name__) == ("velmora", name)
            assert issubclass(error_type, velmora.PptxError) and issubclass(error_type, builtin)

    def test_other_failures_stay_plain(self, tmp_path):
        path = tmp_path / "notes.txt"
        path.write_text("not a deck")
        with pytest.raises(velmora.PptxError) as raised:
            velmora.Document(path)
        assert type(raised.value) is velmora.PptxError and str(raised.value) == "not a zip archive"


class TestFileObjects:
    @pytest.mark.parametrize("opener", DECK_OPENERS.values(), ids=DECK_OPENERS.keys())
    def test_a_binary_file_is_read(self, tmp_path, opener):
        path = tmp_path / "deck.pptx"
        path.write_bytes(deck_bytes())
        with open(path, "rb") as file:
            from_file = opener(data=file)
        from_bytes = opener(data=path.read_bytes())
        assert repr(from_file) == repr(from_bytes)

    def test_read_starts_where_the_file_stands(self):
        file = io.BytesIO(b"junk" + deck_bytes())
        file.seek(4)
        assert velmora.Document(data=file).text() == "Hello"
        assert velmora.compound_streams(data=io.BytesIO(legacy_shell()))[0] == ("PowerPoint Document", 4096)

    @pytest.mark.parametrize("data, message", [
        (io.StringIO("text"), r'^data must be a binary file \(opened with "rb"\), not a text file$'),
        (type("Odd", (), {"read": lambda self: 42})(), r"^data.read\(\) must return bytes .*, not int$"),
    ])
    def test_what_a_file_must_give(self, data, message):
        with pytest.raises(TypeError, match=message):
            velmora.Document(data=data)

    def test_a_failing_read_raises_its_own_error(self):
        class Broken:
            def read(self):
                raise OSError(errno.EIO, "device gone")

        with pytest.raises(OSError, match="device gone"):
            velmora.Package(data=Broken())


class TestOtherDocuments:
    @staticmethod
    def package(main, content_type=None):
        override = (f'<Override PartName="/{main}" ContentType="{content_type}"/>' if content_type else "")
        return zip_parts({
            "[Content_Types].xml": ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                                    f"{override}</Types>"),
            "_rels/.rels": rels_xml(("rId1", "officeDocument", main)),
            main: "<root/>",
        })

    @pytest.mark.parametrize("main, content_type, kind", [
        ("word/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
         "a word-processing document"),
        ("word/document.xml", "application/vnd.ms-word.document.macroEnabled.main+xml", "a word-processing document"),
        ("xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
         "a spreadsheet"),
        ("xl/workbook.xml", None, "a spreadsheet"),
        ("visio/document.xml", "application/vnd.ms-visio.drawing.main+xml", "a Visio drawing"),
    ])
    def test_a_renamed_document_is_refused_with_what_it_is(self, main, content_type, kind):
        with pytest.raises(velmora.PptxError) as raised:
            velmora.Document(data=self.package(main, content_type))
        assert str(raised.value) == f"not a presentation: the package's main part is /{main} ({kind})"

    def test_no_main_part_and_no_slides(self):
        data = zip_parts({"[Content_Types].xml": "<Types/>", "docProps/app.xml": "<Properties/>"})
        with pytest.raises(velmora.PptxError, match="^not a presentation package$"):
            velmora.Document(data=data)

    def test_a_presentation_without_its_main_relationship_still_opens(self):
        parts = basic_deck([text_shape(2, "Kept")])
        parts["_rels/.rels"] = rels_xml()
        assert velmora.Document(data=zip_parts(parts)).text() == "Kept"


class TestCompoundStreams:
    def test_streams_in_directory_order(self, tmp_path):
        path = tmp_path / "old.ppt"
        path.write_bytes(compound_file({"A": bytes(4096), "B": bytes(5000)}))
        assert velmora.compound_streams(path) == [("A", 4096), ("B", 5000)]
        assert velmora.compound_streams.__text_signature__ == "(path=None, *, data=None)"

    def test_anything_else_is_refused(self):
        with pytest.raises(velmora.PptxError, match="^compound file: "):
            velmora.compound_streams(data=deck_bytes())
