"""The chart and diagram parsers against python-pptx and lxml over the real
decks of the corpus.

    python3 charts_against_python_pptx.py path/to/chart_outline [corpus-dir]

For every healthy package the chart_outline executable prints what the
parsers make of each chart part and each SmartArt data-model part.

Charts: python-pptx reaches chart parts through the graphic frames of slides,
layouts, masters, notes slides and notes masters (groups recursed). The
chart's title must match, and plot by plot, its series must have the names,
categories (the x values of XY series) and values the parser gives.
python-pptx reads values as numbers: where it gives a number, our cached
string is converted with float() and compared with it; where it gives None
(a blank point), ours must be the empty string.

Diagrams: lxml reads each data-model part on its own. The outline must be
non-empty when the data model has content text, and its texts must be, as a
multiset, exactly the texts of the model's node and assistant points.

Where the two legitimately differ, a named rule below says why; every other
difference is a failure. Decks python-pptx cannot read are left out of the
chart comparison and listed. Exits 77 (skipped) without the corpus or
python-pptx.
"""

import collections
import math
import sys
import zipfile
from dataclasses import dataclass, field

from corpus_outline import SKIP, Rule, corpus_decks, corpus_or_skip, outline_records, print_mismatches, print_rules

try:
    from lxml import etree
    from pptx.chart.plot import _BasePlot
    from pptx.chart.series import XySeries, _BaseCategorySeries
    from pptx.oxml.chart.plot import BaseChartElement
    from pptx.package import Package
    from pptx.parts.slide import NotesMasterPart, NotesSlidePart, SlideLayoutPart, SlideMasterPart, SlidePart
    from pptx.shapes.group import GroupShape
except ImportError:
    Package = None

EXTENDED_CHART_TYPE = "application/vnd.ms-office.chartex+xml"
DIAGRAM_DATA_TYPE = "application/vnd.openxmlformats-officedocument.drawingml.diagramdata+xml"
CONTENT_TYPES_NS = "http://schemas.openxmlformats.org/package/2006/content-types"
DIAGRAM_NS = {
    "http://schemas.openxmlformats.org/drawingml/2006/diagram",
    "http://purl.oclc.org/ooxml/drawingml/diagram",
}
DRAWINGML_NS = {
    "http://schemas.openxmlformats.org/drawingml/2006/main",
    "http://purl.oclc.org/ooxml/drawingml/main",
}
C = {"c": "http://schemas.openxmlformats.org/drawingml/2006/chart"}
XML_SPACE = " \t\r\n"


# python-pptx reads charts only through the frames of the slides it loads;
# the outline takes every part whose content type is a chart.
UNREACHABLE_CHART = Rule("unreachable_chart", "chart part no slide's graphic frame shows to python-pptx")
# python-pptx has no reader for the 2014 extended charts.
EXTENDED_CHART = Rule("extended_chart", "extended (chartex) chart, not read by python-pptx")
# python-pptx's series factory lacks some plot kinds its element classes
# know (area3DChart); such plots are read with its base plot and category
# series classes, which hold the same category, name and value reading.
BASE_PLOT_CLASSES = Rule("base_plot_classes", "plot of a kind python-pptx's factories lack, read with its base classes")
# python-pptx has no element class at all for other plot kinds (bar3DChart,
# pie3DChart, line3DChart, ofPieChart, stockChart, surface charts): it cannot
# read their series, which are left uncompared.
UNKNOWN_PLOT = Rule("unknown_plot", "series of a plot kind python-pptx has no class for, not compared")
# python-pptx lists a plot's series in c:order sequence, the parser in
# document order; python-pptx's series are put back in document order.
SERIES_ORDER = Rule("series_order", "plot whose c:order sequence differs from document order")
# python-pptx gives one category list per plot, the first series'; a later
# series whose c:cat differs from the first one's has no categories there to
# compare with.
OWN_CATEGORIES = Rule("own_categories", "later series with a c:cat of its own, not compared")
# python-pptx stops at c:ptCount (reads nothing without one); the parser
# reads every point.
PT_COUNT_LIMIT = Rule("pt_count_limit", "points beyond c:ptCount, or without one, dropped by python-pptx")
# python-pptx reads x values only as numbers; x values written as text are
# compared with the c:v texts of its point elements instead.
TEXT_X_VALUES = Rule("text_x_values", "XY series whose x values are text, compared as python-pptx's point texts")

# A title without text: python-pptx gives its empty text frame's "", the
# parser no title.
BLANK_TITLE = Rule("blank_title", "title whose text is empty or white space, absent from ours")
# python-pptx reads a title's text only from c:rich, not from a c:strRef.
REFERENCE_TITLE = Rule("reference_title", "title given by a cell reference, not read by python-pptx")

COMPARED = collections.Counter()  # what was compared, by kind

RULES = [
    UNREACHABLE_CHART,
    EXTENDED_CHART,
    BLANK_TITLE,
    REFERENCE_TITLE,
    BASE_PLOT_CLASSES,
    UNKNOWN_PLOT,
    SERIES_ORDER,
    OWN_CATEGORIES,
    PT_COUNT_LIMIT,
    TEXT_X_VALUES,
]


@dataclass
class Series:
    name: str | None
    categories: list = field(default_factory=list)
    values: list = field(default_factory=list)


@dataclass
class Chart:
    name: str
    content_type: str
    title: str | None = None
    kinds: list = field(default_factory=list)
    series: list = field(default_factory=list)


@dataclass
class Ours:
    charts: dict = field(default_factory=dict)
    diagrams: dict = field(default_factory=dict)  # part name -> [(level, text)]
    errors: dict = field(default_factory=dict)  # part name -> message


@dataclass
class TheirSeries:
    element: object  # the c:ser
    name: str
    values: list  # floats, None for blanks
    x_values: list | None = None  # XY series: floats, or the point texts when x_as_text
    x_as_text: bool = False


@dataclass
class TheirChart:
    title: str | None  # None without a text frame
    title_by_reference: bool
    plots: list


@dataclass
class TheirPlot:
    element: object  # the plot element (c:barChart, ...)
    categories: list
    series: list  # in python-pptx's order
    base_classes: bool = False
    unknown: bool = False  # a plot element python-pptx has no class for


# -- ours --------------------------------------------------------------------


def our_parts(outline, deck):
    ours, chart = Ours(), None
    for record, fields in outline_records(outline, deck):
        if record == "error":
            ours.errors[fields[0]] = fields[1]
        elif record == "chart":
            chart = ours.charts[fields[0]] = Chart(*fields)
        elif record == "title":
            chart.title = fields[0]
        elif record == "kind":
            chart.kinds.append(fields[0])
        elif record == "series":
            chart.series.append(Series(fields[0] if fields else None))
        elif record == "cat":
            chart.series[-1].categories = fields
        elif record == "val":
            chart.series[-1].values = fields
        elif record == "diagram":
            items = ours.diagrams[fields[0]] = []
        elif record == "item":
            items.append((int(fields[0]), fields[1]))
    return ours


# -- python-pptx -------------------------------------------------------------


def shape_trees(deck):
    """The shape trees of every slide, notes slide, layout and master python-pptx loads."""
    readers = {
        SlidePart: lambda p: p.slide,
        SlideLayoutPart: lambda p: p.slide_layout,
        SlideMasterPart: lambda p: p.slide_master,
        NotesSlidePart: lambda p: p.notes_slide,
        NotesMasterPart: lambda p: p.notes_master,
    }
    for part in Package.open(str(deck)).iter_parts():
        if reader := readers.get(type(part)):
            yield reader(part).shapes


def frames(shapes):
    for shape in shapes:
        if isinstance(shape, GroupShape):
            yield from frames(shape.shapes)
        elif shape.has_chart:
            yield shape


def their_x_values(ser):
    """python-pptx's x values of an XY series, as numbers, else as the texts of its points."""
    x_val = ser.xVal
    if x_val is None:
        return [], False
    count = range(x_val.ptCount_val)
    try:
        return [x_val.pt_v(i) for i in count], False
    except ValueError:
        points = (x_val.xpath(f".//c:pt[@idx={i}]") for i in count)
        return [found[0].v.text if found else None for found in points], True


def their_series(series):
    record = TheirSeries(series._element, series.name, list(series.values))
    if isinstance(series, XySeries):
        record.x_values, record.x_as_text = their_x_values(series._element)
    return record


def their_plot(chart, index, element):
    if not isinstance(element, BaseChartElement):
        return TheirPlot(element, [], [], unknown=True)
    try:
        plot = chart.plots[index]
        series, base_classes = list(plot.series), False
    except (ValueError, NotImplementedError):
        plot = _BasePlot(element, chart)
        series, base_classes = [_BaseCategorySeries(ser) for ser in element.iter_sers()], True
    return TheirPlot(element, list(plot.categories), [their_series(s) for s in series], base_classes)


def line_breaks(text):
    # python-pptx gives a line break as "\v", the parser as "\n".
    return text.replace("\v", "\n")


def their_chart(chart):
    title = None
    if chart.has_title and chart.chart_title.has_text_frame:
        title = line_breaks(chart.chart_title.text_frame.text)
    by_reference = bool(chart._element.xpath("c:chart/c:title/c:tx/c:strRef"))
    elements = chart._element.plotArea.iter_xCharts()
    return TheirChart(title, by_reference, [their_plot(chart, i, element) for i, element in enumerate(elements)])


def their_charts(deck):
    """Every chart python-pptx reaches, by part name: its plots, read whole here,
    so that whatever python-pptx fails on fails here."""
    charts = {}
    for shapes in shape_trees(deck):
        for frame in frames(shapes):
            name = str(frame.chart_part.partname)
            if name not in charts:
                charts[name] = their_chart(frame.chart)
    return charts


# -- lxml --------------------------------------------------------------------


def local(element):
    return etree.QName(element).localname


def is_one_of(element, namespaces, names):
    return isinstance(element.tag, str) and etree.QName(element).namespace in namespaces and local(element) in names


def children(element, namespaces, *names):
    """The child elements in one of `namespaces` with one of the local `names`."""
    return [c for c in element if is_one_of(c, namespaces, names)]


def parts_of_type(archive, content_type):
    """The names of the parts the content types stream gives `content_type` (compared ignoring case)."""
    types = etree.fromstring(archive.read("[Content_Types].xml"))

    def declared(kind, key):
        return {e.get(key, "").lower(): e.get("ContentType", "") for e in children(types, {CONTENT_TYPES_NS}, kind)}

    overrides, defaults = declared("Override", "PartName"), declared("Default", "Extension")
    names = []
    for item in archive.namelist():
        name = "/" + item
        declared = overrides.get(name.lower(), defaults.get(name.rpartition(".")[2].lower(), ""))
        if declared.lower() == content_type:
            names.append(name)
    return names


def body_text(body):
    """A text body's paragraphs joined by newlines: runs and fields by their a:t
    texts, line breaks as newlines."""
    def piece(child):
        if local(child) == "br":
            return "\n"
        return "".join("".join(t.itertext()) for t in children(child, DRAWINGML_NS, "t"))

    paragraphs = children(body, DRAWINGML_NS, "p")
    return "\n".join("".join(map(piece, children(p, DRAWINGML_NS, "r", "br", "fld"))) for p in paragraphs)


def model_texts(data):
    """The texts the outline of a data model must hold: each node or assistant
    point (type missing, "node" or "asst") with text, once. Document points
    root the walk and never show their own text; other point types carry
    none of the outline's."""
    texts = []
    for points in children(etree.fromstring(data), DIAGRAM_NS, "ptLst"):
        for point in children(points, DIAGRAM_NS, "pt"):
            bodies = children(point, DIAGRAM_NS, "t")
            if point.get("type", "node") not in {"node", "asst"} or not bodies:
                continue
            if text := body_text(bodies[-1]).strip(XML_SPACE):
                texts.append(text)
    return texts


# -- comparison --------------------------------------------------------------


def number_equal(mine, theirs):
    # python-pptx gives floats, None for a blank point; the parser keeps the
    # cached string, so ours goes through float() to be compared.
    if theirs is None:
        return mine == ""
    try:
        value = float(mine)
    except ValueError:
        return False
    return value == theirs or (math.isnan(value) and math.isnan(theirs))


def text_equal(mine, theirs):
    return mine == (theirs or "")


def same_points(mine, theirs, equal):
    return len(mine) == len(theirs) and all(map(equal, mine, theirs))


def points_agree(mine, theirs, equal):
    if same_points(mine, theirs, equal):
        return True
    # Both list blanks up to c:ptCount; python-pptx reads no point beyond it.
    n = len(mine)
    if len(theirs) < n and same_points(mine[: len(theirs)], theirs, equal):
        return PT_COUNT_LIMIT.hit()
    return False


def canonical(element):
    return None if element is None else etree.tostring(element, method="c14n")


def compare_series(mine, theirs, categories, problems):
    """`categories`: python-pptx's categories for this series, or None when it has none to compare."""
    if (mine.name or "") != theirs.name:
        problems.append(f"name: ours {mine.name!r}, python-pptx {theirs.name!r}")
    if not points_agree(mine.values, theirs.values, number_equal):
        problems.append(f"values: ours {mine.values!r}, python-pptx {theirs.values!r}")
    if theirs.x_values is not None:
        equal = text_equal if theirs.x_as_text and TEXT_X_VALUES.hit() else number_equal
        if not points_agree(mine.categories, theirs.x_values, equal):
            problems.append(f"x values: ours {mine.categories!r}, python-pptx {theirs.x_values!r}")
    elif categories is not None and not points_agree(mine.categories, categories, text_equal):
        problems.append(f"categories: ours {mine.categories!r}, python-pptx {categories!r}")


def compare_plot(ours, plot, problems):
    if plot.base_classes:
        BASE_PLOT_CLASSES.hit()
    in_document = plot.element.xpath("./c:ser")  # python-pptx binds the prefixes
    series = sorted(plot.series, key=lambda s: in_document.index(s.element))
    if [s.element for s in series] != [s.element for s in plot.series]:
        SERIES_ORDER.hit()
    first_categories = canonical(in_document[0].find("c:cat", C)) if in_document else None
    for i, (mine, theirs) in enumerate(zip(ours, series)):
        categories = plot.categories
        if i > 0 and canonical(theirs.element.find("c:cat", C)) != first_categories:
            OWN_CATEGORIES.hit()
            categories = None
        series_problems = []
        COMPARED["series"] += 1
        compare_series(mine, theirs, categories, series_problems)
        problems.extend(f"series {i} of {local(plot.element)}: {p}" for p in series_problems)


def compare_title(mine, theirs, problems):
    if mine.title == theirs.title:
        return
    if mine.title is None and not (theirs.title or "").strip(XML_SPACE):
        BLANK_TITLE.hit()
    elif theirs.title is None and theirs.title_by_reference:
        REFERENCE_TITLE.hit()
    else:
        problems.append(f"title: ours {mine.title!r}, python-pptx {theirs.title!r}")


def compare_chart(mine, theirs, problems):
    compare_title(mine, theirs, problems)
    plots = theirs.plots
    kinds = [local(plot.element) for plot in plots]
    if mine.kinds != kinds:
        problems.append(f"kinds: ours {mine.kinds}, python-pptx {kinds}")
        return
    start = 0
    for plot in plots:
        count = len(plot.element.findall("c:ser", C))
        if plot.unknown:
            UNKNOWN_PLOT.hits += count
        else:
            compare_plot(mine.series[start : start + count], plot, problems)
        start += count
    if start != len(mine.series):
        problems.append(f"series: ours {len(mine.series)}, python-pptx {start}")


def compare_charts(ours, theirs, problems):
    for name, chart in ours.charts.items():
        if name in theirs:
            COMPARED["charts"] += 1
            chart_problems = []
            compare_chart(chart, theirs[name], chart_problems)
            problems.extend(f"{name}: {p}" for p in chart_problems)
        elif chart.content_type.lower() == EXTENDED_CHART_TYPE:
            EXTENDED_CHART.hit()
        else:
            UNREACHABLE_CHART.hit()
    for name in theirs.keys() - ours.charts.keys():
        failed = ours.errors.get(name)
        problems.append(f"{name}: ours failed: {failed}" if failed else f"{name}: not in our outline")


def compare_diagrams(ours, deck, problems):
    with zipfile.ZipFile(deck) as archive:
        models = {name: archive.read(name[1:]) for name in parts_of_type(archive, DIAGRAM_DATA_TYPE)}
    for name, data in models.items():
        if name in ours.errors:
            problems.append(f"{name}: ours failed: {ours.errors[name]}")
            continue
        if name not in ours.diagrams:
            problems.append(f"{name}: not in our outline")
            continue
        texts = model_texts(data)
        items = [text for _, text in ours.diagrams[name]]
        COMPARED["diagrams"] += 1
        COMPARED["diagram items"] += len(items)
        if texts and not items:
            problems.append(f"{name}: empty outline of a model with {len(texts)} texts")
        elif collections.Counter(items) != collections.Counter(texts):
            missing = list((collections.Counter(texts) - collections.Counter(items)).elements())
            extra = list((collections.Counter(items) - collections.Counter(texts)).elements())
            problems.append(f"{name}: texts missing from ours {missing!r}, only in ours {extra!r}")
    problems.extend(f"{name}: not a diagram data part" for name in ours.diagrams.keys() - models.keys())


# -- the run -----------------------------------------------------------------


def main():
    outline = sys.argv[1]
    root = corpus_or_skip(sys.argv, "python-pptx is not installed" if Package is None else None)
    if root is None:
        return SKIP
    candidates, decks = corpus_decks(root)
    failures = 0
    unreadable = []
    for deck in decks:
        problems = []
        try:
            ours = our_parts(outline, deck)
        except RuntimeError as error:  # the outline crashed or could not open the deck
            ours, problems = None, [str(error)]
        if ours is not None:
            try:
                theirs = their_charts(deck)
            except Exception as error:  # python-pptx fails in many ways; such decks are left out
                unreadable.append(f"{deck.name} ({type(error).__name__})")
                theirs = None
            if theirs is not None:
                compare_charts(ours, theirs, problems)
            compare_diagrams(ours, deck, problems)
        if problems:
            failures += 1
            print_mismatches(deck.relative_to(root), problems)
    counts = ", ".join(f"{COMPARED[kind]} {kind}" for kind in ("charts", "series", "diagrams", "diagram items"))
    print(f"{len(decks)} decks compared ({counts}), {failures} with mismatches")
    print(f"{len(candidates) - len(decks)} broken archives left out")
    print(f"{len(unreadable)} decks python-pptx cannot read: {', '.join(unreadable) or '-'}")
    print_rules(RULES)
    return 1 if failures or not COMPARED["series"] or not COMPARED["diagrams"] else 0


if __name__ == "__main__":
    sys.exit(main())
