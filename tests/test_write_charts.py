"""Charts in written decks: every kind read back by velmora and python-pptx,
the embedded workbook by openpyxl, the verifier's verdict, refused
arguments, names and numbers at their limits, and charts from Markdown."""

import io
import math
import shutil
import subprocess
import zipfile

import pytest

import velmora
from velmora import write

pptx = pytest.importorskip("pptx", reason="python-pptx is not installed (pip install velmora[test] installs it)")
openpyxl = pytest.importorskip("openpyxl", reason="openpyxl is not installed (pip install velmora[test] installs it)")
etree = pytest.importorskip("lxml.etree", reason="lxml is not installed (pip install velmora[test] installs it)")

CATEGORIES = ["Q1", "Q2", "Q3"]
SERIES = [("North", [10, 12.5, 14]), ("South", [8, None, 11])]
X_VALUES = [1.5, 2, 4]
# kind: (python-pptx chart type name, plot element velmora reports)
KINDS = {
    "column": ("COLUMN_CLUSTERED", "barChart"),
    "bar": ("BAR_CLUSTERED", "barChart"),
    "line": ("LINE", "lineChart"),
    "area": ("AREA", "areaChart"),
    "pie": ("PIE", "pieChart"),
    "doughnut": ("DOUGHNUT", "doughnutChart"),
    "scatter": ("XY_SCATTER", "scatterChart"),
    "column_stacked": ("COLUMN_STACKED", "barChart"),
    "bar_stacked": ("BAR_STACKED", "barChart"),
    "area_stacked": ("AREA_STACKED", "areaChart"),
    "column_stacked_percent": ("COLUMN_STACKED_100", "barChart"),
    "bar_stacked_percent": ("BAR_STACKED_100", "barChart"),
    "area_stacked_percent": ("AREA_STACKED_100", "areaChart"),
}


def series_for(kind):
    """A pie has one series; a doughnut shows each series as a ring."""
    return SERIES[:1] if kind == "pie" else SERIES


def deck_with(kind, **options):
    categories = X_VALUES if kind == "scatter" else CATEGORIES
    slide = write.Slide(f"A {kind} chart").chart(kind, categories, series_for(kind), **options)
    return write.Presentation().add(slide).to_bytes()


def workbook_of(data):
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        (name,) = [item for item in archive.namelist() if item.startswith("ppt/embeddings/")]
        return openpyxl.load_workbook(io.BytesIO(archive.read(name)))["Sheet1"]


def chart_of(data):
    (shape,) = [shape for shape in pptx.Presentation(io.BytesIO(data)).slides[0].shapes if shape.has_chart]
    return shape.chart


@pytest.mark.parametrize("kind", KINDS)
def test_every_kind_reads_back(kind):
    data = deck_with(kind, title="Units")
    chart_type, plot = KINDS[kind]
    chart = chart_of(data)
    assert chart.chart_type == getattr(pptx.enum.chart.XL_CHART_TYPE, chart_type)
    assert chart.chart_title.text_frame.text == "Units"
    expected = series_for(kind)
    assert [series.name for series in chart.plots[0].series] == [name for name, _ in expected]
    assert [list(series.values) for series in chart.plots[0].series] == [values for _, values in expected]
    if kind != "scatter":
        assert list(chart.plots[0].categories) == CATEGORIES
    (read,) = velmora.Document(data=data)[0].charts()
    assert read.kinds == [plot] and read.title == "Units"
    assert [series.name for series in read.series] == [name for name, _ in expected]
    for series, (_, values) in zip(read.series, expected):
        # velmora's reader gives a gap as an empty string.
        assert [None if value == "" else float(value) for value in series.values] == values
        if kind != "scatter":
            assert series.categories == CATEGORIES


@pytest.mark.parametrize("kind, number_format", [
    ("column_stacked_percent", None), ("bar_stacked_percent", "0.0"), ("area_stacked_percent", None)])
def test_a_100_percent_stacked_value_axis_shows_percents(kind, number_format):
    axis = chart_of(deck_with(kind, number_format=number_format)).value_axis.tick_labels
    assert (axis.number_format, axis.number_format_is_linked) == ("0%", False)


def test_other_value_axes_show_the_values_format():
    axis = chart_of(deck_with("column_stacked", number_format="0.0")).value_axis.tick_labels
    assert (axis.number_format, axis.number_format_is_linked) == ("0.0", True)


@pytest.mark.parametrize("kind", ["column", "scatter", "pie"])
def test_the_workbook_holds_the_data(kind):
    sheet = workbook_of(deck_with(kind))
    first = X_VALUES if kind == "scatter" else CATEGORIES
    expected = [[None] + [name for name, _ in series_for(kind)]]
    expected += [[first[row]] + [values[row] for _, values in series_for(kind)] for row in range(len(first))]
    assert [list(row) for row in sheet.iter_rows(values_only=True)] == expected


@pytest.mark.parametrize("kind", KINDS)
def test_decks_with_charts_are_sound_and_deterministic(kind):
    data = deck_with(kind, labels=True, number_format="0.0", colors=["#123456", "accent3"])
    assert [(f.code, f.message) for f in velmora.check(data=data)] == []
    assert data == deck_with(kind, labels=True, number_format="0.0", colors=["#123456", "accent3"])
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        assert archive.testzip() is None


def test_a_chart_sits_beside_text_in_columns():
    chart = write.Chart("pie", ["A", "B"], [("Share", [3, 1])], title="Split")
    assert (chart.kind, chart.title, repr(chart)) == ("pie", "Split", "write.Chart(pie, 1 series)")
    slide = write.Slide("Side by side").columns(["First point", "Second point"], chart)
    prs = pptx.Presentation(io.BytesIO(write.Presentation().add(slide).to_bytes()))
    (frame,) = [shape for shape in prs.slides[0].shapes if shape.has_chart]
    text = [shape for shape in prs.slides[0].shapes if shape.has_text_frame and "First point" in shape.text_frame.text]
    assert text and frame.left >= text[0].left + text[0].width
    assert "| A | 3 |" in velmora.Document(data=write.Presentation().add(slide).to_bytes()).markdown()


def test_a_chart_is_placed_as_a_block_or_at_its_position():
    slide = write.Slide("Placed").bullet("Beside the chart")
    slide.chart("line", CATEGORIES, SERIES)
    slide.chart("bar", CATEGORIES, SERIES, x=1, y=2, w=4, h=3)
    prs = pptx.Presentation(io.BytesIO(write.Presentation().add(slide).to_bytes()))
    frames = [shape for shape in prs.slides[0].shapes if shape.has_chart]
    assert len(frames) == 2
    fixed = frames[1]
    assert (fixed.left, fixed.top, fixed.width, fixed.height) == (914400, 1828800, 3657600, 2743200)
    placed = frames[0]
    assert placed.width > 0 and placed.height > 0
    assert placed.top + placed.height <= prs.slide_height


REFUSED = [
    (dict(kind="radar"), ValueError, 'unknown chart kind "radar"; use column, bar, line'),
    (dict(series=[]), ValueError, "a chart needs at least one series"),
    (dict(series=[("A", [1, 2])]), ValueError, "series 1 has 2 values for 3 categories"),
    (dict(series=[("A", [1, 2, 3, 4])]), ValueError, "series 1 has 4 values for 3 categories"),
    (dict(series=[("A", [1, math.nan, 3])]), ValueError, "series values must be finite numbers or None, not nan"),
    (dict(series=[("A", [1, math.inf, 3])]), ValueError, "not inf"),
    (dict(series=[("A", [1, 10**400, 3])]), ValueError, "finite numbers"),
    (dict(kind="pie", series=SERIES), ValueError, "a pie chart has one series, not 2"),
    (dict(series=[(str(n), [1, 2, 3]) for n in range(256)]), ValueError, "at most 255 series, not 256"),
    (dict(kind="scatter", categories=["a"]), TypeError, "x values must be numbers"),
    (dict(kind="scatter", categories=[math.inf], series=[("A", [1])]), ValueError, "x values must be finite"),
    (dict(categories="abc"), TypeError, "categories must be a list of strings"),
    (dict(series=[("A",)]), ValueError, "each series must be a (name, values) pair"),
    (dict(series=[("A", ["1", 2, 3])]), TypeError, "series values must be numbers or None"),
    (dict(series=[(1, [1, 2, 3])]), TypeError, "str"),
    (dict(colors=["red"]), ValueError, 'unknown color "red"'),
]


@pytest.mark.parametrize("changes, error, message", REFUSED, ids=[m for _, _, m in REFUSED])
def test_refused_charts(changes, error, message):
    arguments = dict(kind="column", categories=CATEGORIES, series=SERIES) | changes
    slide = write.Slide()
    with pytest.raises(error) as raised:
        slide.chart(arguments.pop("kind"), arguments.pop("categories"), arguments.pop("series"), **arguments)
    assert message in str(raised.value)


def test_too_many_points_are_refused():
    with pytest.raises(ValueError, match="at most 1048575 points a series, not 1048576"):
        write.Slide().chart("line", ["x"] * 1048576, [("A", [1.0] * 1048576)])


def test_names_and_numbers_at_their_limits_round_trip():
    long_name = "é" * 40000
    names = ["", "tab\tand\x01control", "<&>\"'", long_name]
    values = [1e308, 5e-324, -0.0, 123456789.123456789]
    data = write.Presentation().add(write.Slide().chart("column", names, [(long_name, values)])).to_bytes()
    chart = chart_of(data)
    (series,) = chart.plots[0].series
    assert list(series.values) == values
    # Cells hold 32,767 characters at most; XML cannot hold control characters.
    assert series.name == "é" * 32767
    cut = ["", "tab\tandcontrol", "<&>\"'", "é" * 32767]
    (read,) = velmora.Document(data=data)[0].charts()
    assert read.series[0].categories == cut and read.series[0].name == cut[-1]
    # python-pptx shows an empty category as "None".
    assert list(chart.plots[0].categories)[1:] == cut[1:]
    sheet = workbook_of(data)
    assert sheet["B1"].value == "é" * 32767
    # libxlsxwriter writes 16 significant digits, as Excel keeps 15; the
    # chart's own cache holds every digit.
    assert [sheet.cell(row, 2).value for row in range(2, 6)] == pytest.approx(values, rel=1e-15)
    assert [f for f in velmora.check(data=data) if f.severity == "error"] == []


FORBIDDEN = ["non\ufffecharacter", "non\uffffcharacter", "nul\x00and\x1fcontrols", "plain"]


def test_characters_xml_forbids_leave_every_workbook_part_well_formed():
    series = [(name, [1.0, 2.0, 3.0, 4.0]) for name in FORBIDDEN]
    data = write.Presentation().add(write.Slide().chart("column", FORBIDDEN, series)).to_bytes()
    with zipfile.ZipFile(io.BytesIO(data)) as deck:
        (name,) = [item for item in deck.namelist() if item.startswith("ppt/embeddings/")]
        workbook = zipfile.ZipFile(io.BytesIO(deck.read(name)))
    for part in workbook.namelist():
        if part.endswith((".xml", ".rels")):
            etree.fromstring(workbook.read(part))  # raises on a part that is not well-formed
    # The cells hold the names as the chart part does.
    kept = ["noncharacter", "noncharacter", "nulandcontrols", "plain"]
    sheet = workbook_of(data)
    assert [sheet.cell(1, column).value for column in range(2, 6)] == kept
    assert [sheet.cell(row, 1).value for row in range(2, 6)] == kept
    (read,) = velmora.Document(data=data)[0].charts()
    assert [s.name for s in read.series] == kept and read.series[0].categories == kept


def test_markdown_chart_blocks():
    markdown = ("## Sales\n\n```chart\ncolumn | Q1 | Q2 | Q3\nNorth | 10 | 12 | 14\nSouth | 8 | | 11\n```\n\n"
                "## Points\n\n```chart\nscatter, 1, 2.5\nYield, 3, 4\n```\n\n"
                "## Broken\n\n```chart\nradar | a\nA | 1\n```\n")
    with pytest.warns(UserWarning, match='chart block kept as code: "radar" is not a chart kind'):
        deck = write.from_markdown(markdown)
    data = deck.to_bytes()
    document = velmora.Document(data=data)
    (sales,) = document[0].charts()
    assert [series.name for series in sales.series] == ["North", "South"]
    assert sales.series[1].values == ["8", "", "11"]
    (points,) = document[1].charts()
    assert points.kinds == ["scatterChart"]
    assert document[2].charts() == [] and "radar | a" in document[2].text()


@pytest.mark.skipif(shutil.which("soffice") is None or shutil.which("pdfinfo") is None,
                    reason="LibreOffice (soffice) or pdfinfo is not installed")
def test_libreoffice_renders_every_kind(tmp_path):
    deck = write.Presentation()
    for kind in KINDS:
        deck.add(write.Slide(kind).chart(kind, X_VALUES if kind == "scatter" else CATEGORIES, series_for(kind)))
    path = tmp_path / "charts.pptx"
    deck.save(path)
    subprocess.run(["soffice", f"-env:UserInstallation=file://{tmp_path}/profile", "--headless", "--convert-to", "pdf",
                    "--outdir", str(tmp_path), str(path)], check=True, timeout=240, capture_output=True)
    info = subprocess.run(["pdfinfo", str(tmp_path / "charts.pdf")], check=True, capture_output=True, text=True)
    assert f"Pages:           {len(KINDS)}" in info.stdout


def test_charts_on_slides_added_to_an_opened_deck_keep_parts_of_their_own():
    base = write.Presentation().add(write.Slide("Start").chart("line", CATEGORIES, SERIES)).to_bytes()
    deck = write.Presentation.open(data=base)
    deck.add(write.Slide("Added").chart("pie", CATEGORIES, SERIES[:1]))
    deck.duplicate(1)
    data = deck.to_bytes()
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        charts = sorted(name for name in archive.namelist() if name.startswith("ppt/charts/chart"))
        workbooks = sorted(name for name in archive.namelist() if name.startswith("ppt/embeddings/"))
    assert len(charts) == len(workbooks) == 3
    kinds = [[read.kinds for read in slide.charts()] for slide in velmora.Document(data=data).slides()]
    assert kinds == [[["lineChart"]], [["pieChart"]], [["pieChart"]]]
    assert [f for f in velmora.check(data=data) if f.severity == "error"] == []
