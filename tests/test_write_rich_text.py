"""Titles, subtitles, table cells and notes hold runs: their formatting and
links are written as runs, on new decks, from Markdown and on opened decks,
and read back by python-pptx."""

import io

import pytest

from velmora import write
from velmora.write import Paragraph, Run, Slide, Table

pptx = pytest.importorskip("pptx", reason="python-pptx is not installed (pip install velmora[test] installs it)")

LINK = "https://example.com/"
RUNS = [Run("Bold", bold=True), " and ", Run("link", italic=True, link=LINK)]
RUNS_READ = [("Bold", True, None, None), (" and ", None, None, None), ("link", None, True, LINK)]

# What a title, subtitle, cell or notes may be, and the runs python-pptx reads from it.
FORMS = [
    pytest.param(RUNS, RUNS_READ, id="list of strings and runs"),
    pytest.param(Paragraph(RUNS), RUNS_READ, id="paragraph"),
    pytest.param(Run("x", strike=True, link=LINK), [("x", None, None, LINK)], id="run"),
    pytest.param([Paragraph([Run("one", bold=True)]), "two"], [("one", True, None, None), ("two", None, None, None)],
                 id="list of paragraphs and strings"),
    pytest.param("plain", [("plain", None, None, None)], id="string"),
]


def read(deck):
    return pptx.Presentation(io.BytesIO(deck.to_bytes()))


def runs_of(text_frame):
    return [(run.text, run.font.bold, run.font.italic, run.hyperlink.address)
            for paragraph in text_frame.paragraphs for run in paragraph.runs]


def cell_runs(slide):
    table = next(shape.table for shape in slide.shapes if shape.has_table)
    return [[runs_of(cell.text_frame) for cell in row.cells] for row in table.rows]


@pytest.mark.parametrize("form, expected", FORMS)
def test_title_and_subtitle_hold_runs(form, expected):
    slide = read(write.Presentation().add(Slide(form, subtitle=form, layout="title"))).slides[0]
    title, subtitle = [shape for shape in slide.shapes if shape.has_text_frame]
    assert runs_of(title.text_frame) == expected
    assert runs_of(subtitle.text_frame) == expected


@pytest.mark.parametrize("form, expected", FORMS)
@pytest.mark.parametrize("add", [
    pytest.param(lambda slide, rows: slide.table(rows), id="placed"),
    pytest.param(lambda slide, rows: slide.block(Table(rows)), id="block"),
    pytest.param(lambda slide, rows: slide.table(rows, x=1, y=2, w=8, h=2), id="fixed"),
])
def test_table_cells_hold_runs(form, expected, add):
    slide = Slide("Cells")
    add(slide, [[form, "Head"], ["a", form]])
    cells = cell_runs(read(write.Presentation().add(slide)).slides[0])
    # The header row is bold throughout.
    assert cells[0][0] == [(text, True, italic, link) for text, _, italic, link in expected]
    assert cells[1] == [[("a", None, None, None)], expected]


@pytest.mark.parametrize("form, expected", FORMS)
def test_notes_hold_runs(form, expected):
    slide = read(write.Presentation().add(Slide("Spoken", notes=form))).slides[0]
    assert runs_of(slide.notes_slide.notes_text_frame) == expected


def test_a_string_is_one_run_without_formatting():
    def deck(text):
        return write.Presentation().add(Slide(text, subtitle=text, notes=text).table([[text]])).to_bytes()

    assert deck("Same\nlines") == deck(Run("Same\nlines")) == deck([Run("Same\nlines")])


def test_getters_give_the_text():
    slide = Slide(RUNS, notes=[Paragraph("one"), Paragraph(RUNS)])
    assert slide.title == "Bold and link"
    assert slide.notes == "one\nBold and link"
    assert Table([[RUNS, Run("x")], [Paragraph("p"), "s"]]).rows == [["Bold and link", "x"], ["p", "s"]]


@pytest.mark.parametrize("call, message", [
    (lambda: Slide(3), "title must be a string, a Run, a Paragraph or a list of them, not int"),
    (lambda: Slide(subtitle=b"x"), "subtitle must be a string, a Run, a Paragraph or a list of them, not bytes"),
    (lambda: Slide(notes=[Paragraph("a"), Run("b")]), "lines must be strings or Paragraph objects, not Run"),
    (lambda: Table([[1]]), "a cell must be a string, a Run, a Paragraph or a list of them, not int"),
    (lambda: Slide().table([["a", [Run("b"), 2]]]), "text items must be strings or Run objects, not int"),
])
def test_other_values_are_refused(call, message):
    with pytest.raises(TypeError) as error:
        call()
    assert str(error.value) == message


def test_markdown_titles_subtitles_cells_and_notes_keep_their_formatting():
    markdown = ("# The **deck**\n_Made_ for [you](https://you.example/)\n\n"
                "## A `table`\n\n| Key | Description |\n|---|---|\n| **id** | see [docs](https://docs.example/) |\n\n"
                "Notes: say *this*\n")
    cover, table_slide = read(write.from_markdown(markdown)).slides
    title, subtitle = [shape for shape in cover.shapes if shape.has_text_frame]
    assert runs_of(title.text_frame) == [("The ", None, None, None), ("deck", True, None, None)]
    assert runs_of(subtitle.text_frame) == [("Made", None, True, None), (" for ", None, None, None),
                                            ("you", None, None, "https://you.example/")]
    heading = table_slide.shapes.title.text_frame.paragraphs[0].runs
    assert [(run.text, run.font.name) for run in heading] == [("A ", None), ("table", "Consolas")]
    assert cell_runs(table_slide)[1] == [[("id", True, None, None)],
                                         [("see ", None, None, None), ("docs", None, None, "https://docs.example/")]]
    assert runs_of(table_slide.notes_slide.notes_text_frame) == [("say ", None, None, None), ("this", None, True, None)]


def test_new_slides_on_an_opened_deck_write_runs():
    opened = write.Presentation.open(data=write.Presentation().add(Slide("First")).to_bytes())
    opened.add(Slide(RUNS, notes=RUNS).bullet("point"))
    opened.add(Slide(RUNS, subtitle=RUNS, layout="title"))
    added, cover = list(read(opened).slides)[1:]
    assert runs_of(added.shapes.title.text_frame) == RUNS_READ
    assert runs_of(added.notes_slide.notes_text_frame) == RUNS_READ
    assert [runs_of(shape.text_frame) for shape in cover.shapes if shape.has_text_frame] == [RUNS_READ, RUNS_READ]
