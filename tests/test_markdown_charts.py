"""Charts as fenced chart blocks in a deck's Markdown: a chart written with
charts="fenced" builds again from the Markdown as the same chart (kind,
categories or x values, series names and values, read back by velmora and by
python-pptx); charts no block can hold stay tables, so that the Markdown
always builds; tables stay the default; and the command line's --charts."""

import io

import pytest

import velmora
from velmora import write
from conftest import CORPUS, CORPUS_ABSENT
from test_cli import run
from test_write_charts import CATEGORIES, KINDS, X_VALUES, chart_of

pptx = pytest.importorskip("pptx", reason="python-pptx is not installed (pip install velmora[test] installs it)")
from pptx.chart.data import BubbleChartData, CategoryChartData  # noqa: E402
from pptx.enum.chart import XL_CHART_TYPE  # noqa: E402
from pptx.util import Inches  # noqa: E402

# Values that need every digit of their shortest form, a gap, and both ends of a double's range.
SERIES = [("North", [0.1, 1e-7, 12345678.901234567]), ("South", [1 / 3, None, -2.5e300])]


def deck_with(kind):
    categories = X_VALUES if kind == "scatter" else CATEGORIES
    series = SERIES[:1] if kind == "pie" else SERIES
    slide = write.Slide("Sales").chart(kind, categories, series, title="By region")
    return write.Presentation().add(slide).to_bytes()


def charts_read(data):
    """Each chart's plot elements and series (name, categories, values) as velmora reads them."""
    return [(chart.kinds, [(series.name, series.categories, series.values) for series in chart.series])
            for slide in velmora.Document(data=data) for chart in slide.charts()]


def charts_by_python_pptx(data):
    chart = chart_of(data)
    return (chart.chart_type, [list(plot.categories) for plot in chart.plots],
            [(series.name, list(series.values)) for series in chart.series])


@pytest.mark.parametrize("kind", KINDS)
def test_a_fenced_chart_builds_the_same_chart_again(kind):
    original = deck_with(kind)
    markdown = velmora.Document(data=original).markdown(charts="fenced")
    assert f"**Chart: By region**\n\n```chart\n| {kind} | " in markdown
    rebuilt = write.from_markdown(markdown).to_bytes()
    assert charts_read(rebuilt) == charts_read(original)
    assert charts_by_python_pptx(rebuilt) == charts_by_python_pptx(original)


def python_pptx_deck(chart_type, chart_data):
    deck = pptx.Presentation()
    slide = deck.slides.add_slide(deck.slide_layouts[5])
    slide.shapes.title.text = "Made elsewhere"
    slide.shapes.add_chart(chart_type, Inches(1), Inches(1), Inches(6), Inches(4), chart_data)
    out = io.BytesIO()
    deck.save(out)
    return out.getvalue()


def category_data():
    data = CategoryChartData()
    data.categories = ["East", "West"]
    data.add_series("Units", (3, 4.25))
    return data


def bubble_data():
    data = BubbleChartData()
    data.add_series("Bubbles").add_data_point(1, 2, 3)
    return data


# chart type: whether a block can say the same (else the chart stays a table)
MADE_ELSEWHERE = {
    XL_CHART_TYPE.COLUMN_CLUSTERED: True,
    XL_CHART_TYPE.BAR_STACKED_100: True,
    XL_CHART_TYPE.LINE_MARKERS: True,
    XL_CHART_TYPE.LINE_STACKED: False,  # no stacked lines in a block
    XL_CHART_TYPE.RADAR: False,
    XL_CHART_TYPE.BUBBLE: False,
}


@pytest.mark.parametrize("chart_type", MADE_ELSEWHERE, ids=lambda chart_type: chart_type.name)
def test_charts_no_block_can_hold_stay_tables(chart_type):
    data = bubble_data() if chart_type == XL_CHART_TYPE.BUBBLE else category_data()
    original = python_pptx_deck(chart_type, data)
    document = velmora.Document(data=original)
    table, fenced = document.markdown(), document.markdown(charts="fenced")
    rebuilt = write.from_markdown(fenced).to_bytes()
    if MADE_ELSEWHERE[chart_type]:
        assert "```chart\n" in fenced
        assert [series for _, series in charts_read(rebuilt)] == [series for _, series in charts_read(original)]
    else:
        assert fenced == table and "```chart" not in fenced
        assert charts_read(rebuilt) == []


def test_tables_stay_the_default():
    document = velmora.Document(data=deck_with("column"))
    markdown = document.markdown()
    assert markdown == document.markdown(charts="table") and "```chart" not in markdown
    assert "**Chart: By region**\n\n|  | North | South |\n|---|---|---|\n| Q1 | 0.1 | 0.333333333333333 |" in markdown
    assert document[0].markdown() == document[0].markdown(charts="table")
    assert "```chart\n| column | Q1 | Q2 | Q3 |\n" in document[0].markdown(charts="fenced")


def test_an_unknown_chart_form_is_refused():
    document = velmora.Document(data=deck_with("column"))
    with pytest.raises(ValueError, match="markdown\\(\\) argument 'charts' must be 'table' or 'fenced', not 'json'"):
        document.markdown(charts="json")
    with pytest.raises(ValueError, match="'table' or 'fenced'"):
        document[0].markdown(charts="json")


def test_the_command_line_writes_fenced_charts_on_request(tmp_path):
    deck = tmp_path / "sales.pptx"
    deck.write_bytes(deck_with("bar_stacked"))
    fenced = run("markdown", "--charts", "fenced", "-o", tmp_path / "sales.md", deck)
    assert (fenced.returncode, fenced.stderr) == (0, "")
    assert "```chart\n| bar_stacked | Q1 | Q2 | Q3 |\n| North | 0.1 | 1e-07 | 12345678.901234567 |\n" in (
        tmp_path / "sales.md").read_text()
    built = run("build", tmp_path / "sales.md", "-o", tmp_path / "rebuilt.pptx")
    assert (built.returncode, built.stderr) == (0, "")
    assert charts_read((tmp_path / "rebuilt.pptx").read_bytes()) == charts_read(deck.read_bytes())

    assert "```chart" not in run("markdown", deck).stdout
    refused = run("markdown", "--charts", "json", deck)
    assert refused.returncode == 2 and "invalid choice: 'json'" in refused.stderr


def series_of(chart):
    """Names without the white space at their ends, which a block's cells
    trim; values as numbers, None for a gap."""
    return [((series.name or "").strip(), [float(value) if value.strip() else None for value in series.values])
            for series in chart.series]


def test_corpus_charts_come_back_from_their_fenced_markdown():
    """Every corpus slide with fenced charts builds again, and each chart
    built from a block has the series of a chart of that slide."""
    if not CORPUS.is_dir():
        pytest.skip(CORPUS_ABSENT)
    rebuilt_charts = 0
    for path in sorted(p for p in CORPUS.rglob("*") if p.suffix.lower() in {".pptx", ".pptm", ".ppsx", ".potx"}):
        try:
            slides = list(velmora.Document(path))
        except velmora.PptxError:
            continue
        for slide in slides:
            markdown = slide.markdown(charts="fenced", images=False)
            if "```chart\n" not in markdown:
                continue
            original = [series_of(chart) for chart in slide.charts()]
            rebuilt = [series_of(chart) for built in velmora.Document(data=write.from_markdown(markdown).to_bytes())
                       for chart in built.charts()]
            assert len(rebuilt) == markdown.count("```chart\n"), f"{path.name} slide {slide.number}"
            assert all(chart in original for chart in rebuilt), f"{path.name} slide {slide.number}"
            rebuilt_charts += len(rebuilt)
    assert rebuilt_charts > 0
