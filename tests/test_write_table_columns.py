"""Table columns take widths by their content, as browsers lay tables out:
read back as gridCol widths by python-pptx."""

import io

import pytest

from velmora import write

pptx = pytest.importorskip("pptx", reason="python-pptx is not installed (pip install velmora[test] installs it)")

BODY_WIDTH = 10515600  # the widescreen body's width in EMU
CELL_MARGINS = 182880
# Code is measured as monospace: each character 0.6 em of the 16 pt table text.
CODE_CHARACTER = 16 * 12700 * 6 // 10


def column_widths(deck):
    tables = [shape.table for slide in pptx.Presentation(io.BytesIO(deck.to_bytes())).slides
              for shape in slide.shapes if shape.has_table]
    return [[column.width for column in table.columns] for table in tables]


def test_a_short_key_column_leaves_the_width_to_the_descriptions():
    markdown = ("## Fields\n\n| Key | Description |\n|---|---|\n"
                "| `created_at` | When the record was first written, in UTC and to the second, by the service "
                "that accepted it |\n"
                "| `id` | The identifier every record carries, unique within its table and never reused |\n")
    [[key, description]] = column_widths(write.from_markdown(markdown))
    assert key + description == BODY_WIDTH
    assert description > 3 * key
    # The key column holds its longest word unbroken.
    assert key >= len("created_at") * CODE_CHARACTER + CELL_MARGINS


@pytest.mark.parametrize("rows, check", [
    # Lines that fit unwrapped: widths in proportion to the widest lines.
    ([["a", "a much longer heading"], ["b", "c"]], lambda widths: widths[1] > 3 * widths[0]),
    # Equal content: equal columns.
    ([["left", "left"], ["same", "same"]], lambda widths: abs(widths[0] - widths[1]) <= 1),
    # An empty column keeps at least its margins.
    ([["", "x " * 200]], lambda widths: widths[0] >= CELL_MARGINS and widths[1] > 10 * widths[0]),
    ([["alone"]], lambda widths: widths == [BODY_WIDTH]),
])
def test_columns_share_the_body_width_by_content(rows, check):
    [widths] = column_widths(write.Presentation().add(write.Slide("T").table(rows)))
    assert sum(widths) == BODY_WIDTH
    assert check(widths), widths


def test_words_wider_than_the_table_share_it_by_their_widths():
    rows = [[write.Run("w" * 60, code=True), write.Run("w" * 180, code=True)]]
    [widths] = column_widths(write.Presentation().add(write.Slide("T").table(rows)))
    assert sum(widths) == BODY_WIDTH
    assert widths[1] == pytest.approx(3 * widths[0], rel=0.05)


def test_a_continued_table_keeps_its_columns():
    rows = [["Key", "Description"]] + [[f"k{i}", f"row {i} of a table too long for one slide"] for i in range(60)]
    widths = column_widths(write.Presentation().add(write.Slide("T").table(rows)))
    assert len(widths) > 1
    assert all(each == widths[0] for each in widths)
    assert widths[0][1] > widths[0][0]
