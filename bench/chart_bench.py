"""Building a deck of charts in memory: the same 200 slides (a title and a
clustered column chart of four series over six categories each) built and
saved to bytes by velmora.write and by python-pptx, in the same run, with
the ratio python-pptx time / velmora time.

    python bench/chart_bench.py [rounds]

Each side runs `rounds` times (default 3); the best time of each is
reported. The chart sits in the same fixed box on both sides, so neither
deck depends on a layout engine. python-pptx writes each chart's workbook
with XlsxWriter (pip install XlsxWriter). The numbers are made before any
timing; both decks are checked once, after it.

libxlsxwriter writes velmora's workbooks through temporary files, so
velmora's time depends on where TMPDIR points: a RAM disk such as /dev/shm
is several times faster than a disk-backed /tmp.
"""

import io
import sys

try:
    import xlsxwriter  # noqa: F401 -- python-pptx's chart data imports it
except ImportError:
    raise SystemExit("python-pptx needs XlsxWriter to write charts: pip install XlsxWriter")

from pptx import Presentation
from pptx.chart.data import CategoryChartData
from pptx.enum.chart import XL_CHART_TYPE
from pptx.util import Inches

from velmora import write
from write_bench import best_seconds

SLIDES = 200
CATEGORIES = ["North", "South", "East", "West", "Central", "Overseas"]
SERIES = ["Q1", "Q2", "Q3", "Q4"]
CHART_BOX = (0.5, 1.5, 9.0, 5.0)  # x, y, w, h in inches


def slide_charts():
    """(title, series) per slide; series is a list of (name, values) pairs."""
    return [(f"Sales by region, part {index + 1}",
             [(name, [((index + 1) * (s + 3) * (c + 5)) % 97 + 0.5 for c in range(len(CATEGORIES))])
              for s, name in enumerate(SERIES)])
            for index in range(SLIDES)]


def with_velmora(charts):
    deck = write.Presentation()
    x, y, w, h = CHART_BOX
    for title, series in charts:
        deck.add(write.Slide(title).chart("column", CATEGORIES, series, x=x, y=y, w=w, h=h))
    return deck.to_bytes()


def with_python_pptx(charts):
    deck = Presentation()
    deck.slide_width, deck.slide_height = Inches(13.333), Inches(7.5)
    layout = deck.slide_layouts[5]  # Title Only
    for title, series in charts:
        slide = deck.slides.add_slide(layout)
        slide.shapes.title.text = title
        data = CategoryChartData()
        data.categories = CATEGORIES
        for name, values in series:
            data.add_series(name, values)
        slide.shapes.add_chart(XL_CHART_TYPE.COLUMN_CLUSTERED, *map(Inches, CHART_BOX), data)
    out = io.BytesIO()
    deck.save(out)
    return out.getvalue()


def charts_in(data):
    return [shape.chart for slide in Presentation(io.BytesIO(data)).slides
            for shape in slide.shapes if shape.has_chart]


def check(label, data, first_series):
    """SLIDES charts, the first holding the numbers it was given."""
    charts = charts_in(data)
    if len(charts) != SLIDES:
        raise SystemExit(f"{label} deck has {len(charts)} charts, not {SLIDES}")
    plot = charts[0].plots[0]
    read = [(series.name, list(series.values)) for series in plot.series]
    if list(plot.categories) != CATEGORIES or read != first_series:
        raise SystemExit(f"{label}'s first chart reads back as {list(plot.categories)}, {read}")


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    charts = slide_charts()
    ours, our_deck = best_seconds(with_velmora, charts, rounds)
    theirs, their_deck = best_seconds(with_python_pptx, charts, rounds)
    for label, data in (("velmora", our_deck), ("python-pptx", their_deck)):
        check(label, data, charts[0][1])
        print(f"{label:12} {SLIDES} charts, {len(data) / 1e6:.2f} MB")
    print(f"velmora.write  {ours * 1e3:9.1f} ms, {SLIDES / ours:9.0f} charts/s")
    print(f"python-pptx    {theirs * 1e3:9.1f} ms, {SLIDES / theirs:9.0f} charts/s")
    print(f"python-pptx/velmora {theirs / ours:.1f}x")


if __name__ == "__main__":
    main()
