/*
 * Tests parse_chart, which reads chart XML into ChartData, using string builders that put together
 * the markup for each case. chart_space and plot wrap a plot area in the classic root, and ser
 * assembles a series from points and pt_list; extended, level and data build the chartex form
 * instead. parsed unwraps the result or throws, and the tests compare the rows, titles, kinds,
 * layouts and series that come out. They also check the text write_text writes, and that very
 * large, shared or deeply nested input gives output of bounded size.
 */
#include <gtest/gtest.h>

#include "core/pptx/chart.hpp"

namespace velmora::core {
namespace {

// Namespace declarations appended to a root's start tag so the c: and a: prefixes resolve; cx_ns
// does the same for cx: and a:.
const std::string c_ns = " xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
                         " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
const std::string cx_ns = " xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\""
                          " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";

std::string chart_space(const std::string& chart) { return "<c:chartSpace" + c_ns + "><c:chart>" + chart + "</c:chart></c:chartSpace>"; }
std::string plot(const std::string& series, const std::string& kind = "barChart") {
    // Every plot built here carries barDir val="col", even when kind names a plot that is not a
    // bar chart.
    return "<c:plotArea><c:layout/><c:" + kind + "><c:barDir val=\"col\"/>" + series + "</c:" + kind + "></c:plotArea>";
}
// Points given as "idx=text", or as a bare text without an index.
std::string pt_list(const std::vector<std::string>& pts) {
    // Example: {"2=y", "x"} gives <c:pt idx="2"><c:v>y</c:v></c:pt><c:pt><c:v>x</c:v></c:pt>; only
    // the first '=' splits, so later ones stay in the text.
    std::string out;
    for (const std::string& p : pts) {
        const auto eq = p.find('=');
        out += eq == std::string::npos ? "<c:pt>" : "<c:pt idx=\"" + p.substr(0, eq) + "\">";
        out += "<c:v>" + (eq == std::string::npos ? p : p.substr(eq + 1)) + "</c:v></c:pt>";
    }
    return out;
}
std::string points(const std::vector<std::string>& pts, const std::string& cache = "strCache") {
    // ptCount is the number of texts passed, not the highest index plus one: {"1=b", "0=a", "1=c"}
    // declares 3.
    return "<c:" + cache + "><c:ptCount val=\"" + std::to_string(pts.size()) + "\"/>" + pt_list(pts) + "</c:" + cache + ">";
}
// Each series gets idx 0 and fixed formula references; an empty name, category list or value list
// leaves out that whole element rather than writing an empty cache.
std::string ser(const std::string& name, const std::vector<std::string>& cats, const std::vector<std::string>& vals) {
    std::string out = "<c:ser><c:idx val=\"0\"/>";
    if (!name.empty()) out += "<c:tx><c:strRef><c:f>S!$B$1</c:f>" + points({name}) + "</c:strRef></c:tx>";
    if (!cats.empty()) out += "<c:cat><c:strRef><c:f>S!$A$2</c:f>" + points(cats) + "</c:strRef></c:cat>";
    if (!vals.empty()) out += "<c:val><c:numRef><c:f>S!$B$2</c:f>" + points(vals, "numCache") + "</c:numRef></c:val>";
    return out + "</c:ser>";
}

using Rows = std::vector<std::vector<std::string>>;

// Throwing with the error's text makes a parse failure abort the test and show why, instead of
// comparing against an empty chart.
ChartData parsed(const std::string& xml) {
    auto chart = parse_chart(xml);
    if (!chart) throw std::runtime_error(chart.error().to_string());
    return *chart;
}

TEST(ChartParser, RowsOfClassicCharts) {
    // what labels a failing case, and rows is what ChartData::rows() must return for series
    // wrapped in a bar plot.
    const struct {
        const char* what;
        std::string series;
        Rows rows;
    } cases[] = {
        {"shared categories with names", ser("S1", {"A", "B"}, {"1", "2"}) + ser("S2", {"A", "B"}, {"3", "4"}),
         {{"", "S1", "S2"}, {"A", "1", "3"}, {"B", "2", "4"}}},
        {"shared categories without names", ser("", {"A", "B"}, {"1", "2"}) + ser("", {"A", "B"}, {"3"}),
         {{"A", "1", "3"}, {"B", "2", ""}}},
        {"different categories per series", ser("S1", {"A", "B"}, {"1"}) + ser("", {"C"}, {"5", "6"}),
         {{"S1", "A: 1", "B: "}, {"", "C: 5"}}},
        {"values only", ser("S", {}, {"1.5", "-7"}), {{"S", "1.5", "-7"}}},
        {"out of order and missing indexes", ser("", {"2=c", "0=a", "1=b"}, {"2=y", "x", "0=w"}),
         {{"a", "w"}, {"b", "x"}, {"c", "y"}}},
        {"blank cells keep their place", ser("", {"0=Jan", "1=Feb", "2=Mar"}, {"0=1", "2=3"}),
         {{"Jan", "1"}, {"Feb", ""}, {"Mar", "3"}}},
        {"duplicates stay in document order, up to the count declared", ser("", {}, {"1=b", "0=a", "1=c"}),
         {{"", "a", "b", "c", ""}}},
        {"an index beyond the part fills nothing", ser("", {}, {"0=a", "4000000000=b"}), {{"", "a", "b"}}},
        {"no series", "", {}},
    };
    // In the expected rows, a chart whose series share categories gets a header row when names
    // exist (empty corner, then names). With categories that differ between series, it gets one
    // row per series: the name, then "category: value" cells. In the out-of-order case the value
    // point with no idx ends up at index 1. In the duplicates case index 1 holds b then c in
    // document order, and index 2, declared by the count of 3 but given no point, is blank. An
    // index of 4000000000 adds no blank cells; b simply follows a.
    for (const auto& c : cases) EXPECT_EQ(parsed(chart_space(plot(c.series))).rows(), c.rows) << c.what;
}

TEST(ChartParser, TitlesKindsAndAxes) {
    // The rich title's two paragraphs come out joined by a newline, with the spaces inside a run
    // kept.
    const std::string rich_title =
        "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t> Sales </a:t></a:r></a:p><a:p><a:r><a:t>2024</a:t></a:r></a:p>"
        "</c:rich></c:tx></c:title>";
    // The dateAx title is taken as the category axis title, the serAx title is not used, and the
    // valAx rich title gives the value axis title.
    const std::string axes =
        "<c:catAx><c:axId val=\"1\"/></c:catAx><c:dateAx><c:title><c:tx><c:strRef>" + points({"Month"}) +
        "</c:strRef></c:tx></c:title></c:dateAx><c:serAx><c:title><c:tx><c:strRef>" + points({"Ignored"}) +
        "</c:strRef></c:tx></c:title></c:serAx><c:valAx><c:title><c:tx><c:rich><a:p><a:r><a:t>Units</a:t></a:r></a:p>"
        "</c:rich></c:tx></c:title></c:valAx>";
    const ChartData chart = parsed(chart_space(
        rich_title + "<c:plotArea><c:barChart>" + ser("S", {}, {"1"}) + "</c:barChart><c:lineChart>" +
        ser("T", {}, {"2"}) + "</c:lineChart><c:lineChart/><c:chartx/>" + axes + "</c:plotArea>"));
    EXPECT_EQ(chart.title, " Sales \n2024");
    // Each plot element is listed in order, including the empty lineChart, while c:chartx adds no
    // kind; only the two series found inside plots are counted.
    EXPECT_EQ(chart.kinds, (std::vector<std::string>{"barChart", "lineChart", "lineChart"}));
    EXPECT_EQ(chart.series.size(), 2u);
    EXPECT_EQ(chart.category_axis_title, "Month");
    EXPECT_EQ(chart.value_axis_title, "Units");

    // A title whose paragraphs are empty or only spaces gives no title at all.
    const ChartData blank = parsed(chart_space(
        "<c:title><c:tx><c:rich><a:p/><a:p><a:r><a:t> </a:t></a:r></a:p></c:rich></c:tx></c:title>" + plot("")));
    EXPECT_EQ(blank.title, std::nullopt);
}

TEST(ChartParser, PlotLayoutsFollowTheirKinds) {
    // The layout of each plot pairs its barDir and grouping values: a missing or valueless element
    // gives an empty text, and barDir is read even in the area3DChart.
    const ChartData chart = parsed(chart_space(
        "<c:plotArea><c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"percentStacked\"/>" + ser("S", {}, {"1"}) +
        "</c:barChart><c:lineChart><c:grouping val=\"standard\"/></c:lineChart><c:pieChart/>"
        "<c:area3DChart><c:grouping/><c:barDir val=\"col\"/></c:area3DChart></c:plotArea>"));
    EXPECT_EQ(chart.kinds, (std::vector<std::string>{"barChart", "lineChart", "pieChart", "area3DChart"}));
    EXPECT_EQ(chart.layouts, (std::vector<PlotLayout>{{"bar", "percentStacked"}, {"", "standard"}, {}, {"col", ""}}));
    EXPECT_EQ(chart.series.size(), 1u);
}

TEST(ChartParser, SeriesNamesAndLiterals) {
    // The first series takes its name from a direct c:v and its data from string and number
    // literals under xVal and yVal. The second has a name of only a space, and the third a name
    // cache with points at indexes 1 and 3 only.
    const ChartData chart = parsed(chart_space(plot(
        "<c:ser><c:tx><c:v>Direct</c:v></c:tx><c:xVal><c:strLit>" + points({"x"}) + "</c:strLit></c:xVal>"
        "<c:yVal><c:numLit>" + points({"7"}, "numCache") + "</c:numLit></c:yVal></c:ser>"
        "<c:ser><c:tx><c:strRef>" + points({" "}) + "</c:strRef></c:tx></c:ser>"
        "<c:ser><c:tx><c:strRef>" + points({"1=North", "3=East"}) + "</c:strRef></c:tx></c:ser>", "scatterChart")));
    ASSERT_EQ(chart.series.size(), 3u);
    EXPECT_EQ(chart.series[0], (Series{"Direct", {"x"}, {"7"}, {false}, {true}}));
    EXPECT_EQ(chart.series[1].name, std::nullopt);
    // The fourth and fifth Series fields are compared as given; the name cache's missing indexes 0
    // and 2 add no empty words to the joined name.
    EXPECT_EQ(chart.series[2].name, "North East");  // names join only the points there are
}

TEST(ChartParser, MultiLevelCategoriesTakeTheLeafLevel) {
    // The first c:lvl holds the leaf texts; the second, sparse level does not show up in the
    // categories of a classic chart.
    const std::string levels =
        "<c:multiLvlStrRef><c:f>S!$A$2:$B$5</c:f><c:multiLvlStrCache><c:ptCount val=\"4\"/>"
        "<c:lvl>" + pt_list({"0=Q1", "1=Q2", "2=Q1", "3=Q2"}) + "</c:lvl><c:lvl>" + pt_list({"0=2019", "2=2020"}) +
        "</c:lvl>"
        "</c:multiLvlStrCache></c:multiLvlStrRef>";
    const ChartData chart = parsed(chart_space(plot("<c:ser><c:cat>" + levels + "</c:cat></c:ser>")));
    EXPECT_EQ(chart.series.at(0).categories, (std::vector<std::string>{"Q1", "Q2", "Q1", "Q2"}));
}

std::string extended(const std::string& data, const std::string& series, const std::string& title = "") {
    // The data block goes inside chartData, the series inside plotAreaRegion, and an optional
    // title before the plot area.
    return "<cx:chartSpace" + cx_ns + "><cx:chartData>" + data + "</cx:chartData><cx:chart>" + title +
           "<cx:plotArea><cx:plotAreaRegion>" + series + "</cx:plotAreaRegion></cx:plotArea></cx:chart></cx:chartSpace>";
}
// A level of one point per text, none for an empty text (a blank cell).
std::string level(const std::vector<std::string>& texts) {
    // ptCount counts empty texts too, so {"a", "", "c"} declares 3 but writes points only at idx 0
    // and 2.
    std::string out = "<cx:lvl ptCount=\"" + std::to_string(texts.size()) + "\">";
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!texts[i].empty()) out += "<cx:pt idx=\"" + std::to_string(i) + "\">" + texts[i] + "</cx:pt>";
    return out + "</cx:lvl>";
}
std::string data(const std::string& id, const std::string& str_levels, const std::string& num_levels) {
    // The string levels become a category dimension and the number levels a value dimension;
    // either may be empty.
    return "<cx:data id=\"" + id + "\"><cx:strDim type=\"cat\"><cx:f>S!$A$2</cx:f>" + str_levels +
           "</cx:strDim><cx:numDim type=\"val\">" + num_levels + "</cx:numDim></cx:data>";
}

TEST(ChartParser, ExtendedCharts) {
    // Levels come leaf first, so the categories are joined outermost first: "Branch / Leaf 1".
    const std::string two_levels = level({"Leaf 1", "Leaf 2"}) + level({"Branch", "Branch"});
    const ChartData chart = parsed(extended(
        data("0", two_levels, level({"10", "20"}) + level({"30", "40"})),
        "<cx:series layoutId=\"sunburst\"><cx:tx><cx:txData><cx:f>S!$B$1</cx:f><cx:v>Sales</cx:v></cx:txData></cx:tx>"
        "<cx:dataId val=\"0\"/></cx:series><cx:series><cx:dataId val=\"9\"/></cx:series>",
        "<cx:title><cx:tx><cx:rich><a:p><a:r><a:t>Tree</a:t></a:r></a:p></cx:rich></cx:tx></cx:title>"));
    EXPECT_EQ(chart.title, "Tree");
    // Only the series with a layoutId adds a kind; the values come from the first numeric level
    // only (10, 20, not 30, 40). The series naming data id 9, which no data block has, comes out
    // as a default Series.
    EXPECT_EQ(chart.kinds, std::vector<std::string>{"sunburst"});
    ASSERT_EQ(chart.series.size(), 2u);
    EXPECT_EQ(chart.series[0], (Series{"Sales", {"Branch / Leaf 1", "Branch / Leaf 2"}, {"10", "20"}, {}, {true, true}}));
    EXPECT_EQ(chart.series[1], (Series{}));

    // With no series elements, each data id gives one series in order of first appearance. The
    // repeated id "a" keeps its first place but takes the later block's content: values 3 and no
    // categories.
    const ChartData without_series = parsed(extended(data("a", level({"x"}), level({"1"})) +
                                                         data("b", "", level({"2"})) + data("a", "", level({"3"})), ""));
    EXPECT_EQ(without_series.series,
              (std::vector<Series>{{std::nullopt, {}, {"3"}, {}, {true}}, {std::nullopt, {}, {"2"}, {}, {true}}}));

    // Of two txData names, the later one wins, and since it is only a space the series has no
    // name.
    const ChartData blank_name = parsed(extended(
        "", "<cx:series><cx:tx><cx:txData><cx:v>Old</cx:v></cx:txData><cx:txData><cx:v> </cx:v></cx:txData></cx:tx></cx:series>"));
    EXPECT_EQ(blank_name.series.at(0).name, std::nullopt);
}

// A sunburst as Excel caches it: the levels leaf first, a point for each
// cell that is not blank. Leaf 6 sits at the stem level, and the last
// category's leaf cell is blank, past the last point of its level.
TEST(ChartParser, HierarchyCategoriesArePathsFromTheOutermostLevel) {
    // Category 2 has no leaf point, so its path stops at the stem level's "Leaf 6". Category 4's
    // leaf is blank past the leaf level's last point at idx 3, so its path ends at "Stem 3".
    const std::string levels = level({"Leaf 1", "Leaf 2", "", "Leaf 4", ""}) +
                               level({"Stem 1", "Stem 1", "Leaf 6", "Stem 2", "Stem 3"}) +
                               level({"Branch 1", "Branch 1", "Branch 1", "Branch 2", "Branch 2"});
    const ChartData chart = parsed(extended(data("0", levels, level({"22", "12", "25", "87", "9"})),
                                            "<cx:series layoutId=\"sunburst\"><cx:dataId val=\"0\"/></cx:series>"));
    EXPECT_EQ(chart.rows(), (Rows{{"Branch 1 / Stem 1 / Leaf 1", "22"},
                                  {"Branch 1 / Stem 1 / Leaf 2", "12"},
                                  {"Branch 1 / Leaf 6", "25"},
                                  {"Branch 2 / Stem 2 / Leaf 4", "87"},
                                  {"Branch 2 / Stem 3", "9"}}));
    // One level is the categories themselves, blanks kept in their places.
    EXPECT_EQ(parsed(extended(data("0", level({"a", "", "c"}), ""), "")).series.at(0).categories,
              (std::vector<std::string>{"a", "", "c"}));
}

// A number cache in the General format, stated or not, is shown as Office
// shows it (rounded to 15 significant digits); other formats keep the text
// cached, and the series keep every text as cached.
TEST(ChartParser, GeneralNumbersAreShownRounded) {
    // Each value cache declares 3 points, and format_code, when not empty, comes before ptCount.
    const auto values = [](const std::string& format_code, const std::string& pts) {
        return "<c:ser><c:val><c:numRef><c:f>S!$B$2</c:f><c:numCache>" + format_code + "<c:ptCount val=\"3\"/>" + pts +
               "</c:numCache></c:numRef></c:val></c:ser>";
    };
    const std::string cats = "<c:cat><c:strRef>" + points({"A", "B", "1.0"}) + "</c:strRef></c:cat>";
    // Inserts the category element right after the opening <c:ser>, ahead of the values.
    const auto with_cats = [&cats](std::string series) { return series.insert(std::string("<c:ser>").size(), cats); };
    const ChartData chart = parsed(chart_space(plot(
        with_cats(values("<c:formatCode>General</c:formatCode>",
                         pt_list({"4.4000000000000004", "8.1999999999999993", "0.30000000000000004"}))) +
        with_cats(values("<c:formatCode>0.00%</c:formatCode>",
                         pt_list({"0.30000000000000004"}) +
                             "<c:pt idx=\"1\" formatCode=\"General\"><c:v>1.2345678901234567</c:v></c:pt>"
                             "<c:pt idx=\"2\"><c:v>2.50</c:v></c:pt>")) +
        with_cats(values("", pt_list({"123456789012345678", "-4.4000000000000004", "1E-10"}))) +
        with_cats(values("<c:formatCode>general</c:formatCode>",
                         "<c:pt idx=\"0\" formatCode=\"0.0\"><c:v>8.1999999999999993</c:v></c:pt>" +
                             pt_list({"1=-0", "2=n/a"}))))));
    // Column by column: General rounds 4.4000000000000004 to 4.4. With 0.00% the text stays as
    // cached, except the point whose own formatCode is General, which rounds to 1.23456789012346.
    // With no format code, 123456789012345678 becomes 1.23456789012346E+17. Lowercase "general"
    // still counts, but a point's own formatCode 0.0 keeps its text. -0 shows as 0 and "n/a" is
    // left as is. The category text "1.0" is never rounded.
    EXPECT_EQ(chart.rows(), (Rows{{"A", "4.4", "0.30000000000000004", "1.23456789012346E+17", "8.1999999999999993"},
                                  {"B", "8.2", "1.23456789012346", "-4.4", "0"},
                                  {"1.0", "0.3", "2.50", "1E-10", "n/a"}}));
    // Rounding happens only when rows are made; the series values keep the cached texts.
    EXPECT_EQ(chart.series[0].values,
              (std::vector<std::string>{"4.4000000000000004", "8.1999999999999993", "0.30000000000000004"}));

    // Numbers as categories (x values) too; literals have no format code.
    const ChartData scatter = parsed(chart_space(plot(
        "<c:ser><c:xVal><c:numLit>" + points({"0.1", "0.30000000000000004"}, "numCache") +
            "</c:numLit></c:xVal><c:yVal><c:numLit>" + points({"1e5", "5"}, "numCache") + "</c:numLit></c:yVal></c:ser>",
        "scatterChart")));
    // Number literals have no format code and are rounded too, so 0.30000000000000004 becomes 0.3
    // and 1e5 becomes 100000, both in the category column and in the values.
    EXPECT_EQ(scatter.rows(), (Rows{{"0.1", "100000"}, {"0.3", "5"}}));
    std::string text;
    // Without names there is no header row, rows are joined by newlines, and no newline follows
    // the last one.
    scatter.write_text(" | ", text);
    EXPECT_EQ(text, "0.1 | 100000\n0.3 | 5");
}

// A series has as many cells as its cache declares (c:ptCount): blanks where
// no point has the index, after the last point too; a count beyond the
// part's size declares nothing.
TEST(ChartParser, SeriesKeepTheCellsTheyDeclare) {
    // count is taken as text so that a value beyond any int, such as 4000000000, can be declared.
    const auto values = [](const std::string& count, const std::string& pts) {
        return "<c:ser><c:val><c:numRef><c:numCache><c:ptCount val=\"" + count + "\"/>" + pts +
               "</c:numCache></c:numRef></c:val></c:ser>";
    };
    const ChartData months = parsed(chart_space(plot(
        "<c:ser><c:cat><c:strRef><c:strCache><c:ptCount val=\"3\"/>" + pt_list({"0=Jan", "1=Feb"}) +
        "</c:strCache></c:strRef></c:cat></c:ser>")));
    // Category caches are padded to their count as well: two points under a count of 3 leave a
    // blank third cell.
    EXPECT_EQ(months.series.at(0).categories, (std::vector<std::string>{"Jan", "Feb", ""}));
    const struct {
        const char* what;
        std::string series;
        std::vector<std::string> values;
    } cases[] = {
        {"trailing blanks", values("5", pt_list({"0=1", "2=3"})), {"1", "", "3", "", ""}},
        {"no point at all", values("3", ""), {"", "", ""}},
        {"a count below the last index", values("1", pt_list({"0=1", "2=3"})), {"1", "", "3"}},
        {"a count beyond the part", values("4000000000", pt_list({"0=1"})), {"1"}},
        {"no count", "<c:ser><c:val><c:numLit>" + pt_list({"1=2"}) + "</c:numLit></c:val></c:ser>", {"", "2"}},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(chart_space(plot(c.series))).series.at(0).values, c.values) << c.what;
}

TEST(ChartParser, WriteText) {
    ChartData chart = parsed(chart_space(plot(ser("S1", {"A", "B"}, {"1", "2"}) + ser("S2", {"A", "B"}, {"3", "4"}))));
    std::string out;
    chart.write_text(" | ", out);
    // The header row begins with an empty corner cell, so the first line starts with the
    // separator.
    EXPECT_EQ(out, " | S1 | S2\nA | 1 | 3\nB | 2 | 4");
    chart.title = "  Title ";
    // write_text appends to out: the "x" stays in front, and the title is written trimmed on its
    // own line before the rows.
    out = "x";
    chart.write_text(",", out);
    EXPECT_EQ(out, "xTitle\n,S1,S2\nA,1,3\nB,2,4");
    // An empty first row writes nothing, and the next row starts without a newline.
    ChartData empty_first;
    // A default Series yields an empty first row, which writes nothing, not even a newline.
    empty_first.series = {Series{}, Series{"N", {}, {"1"}}};
    out.clear();
    empty_first.write_text("|", out);
    EXPECT_EQ(out, "N|1");
}

TEST(ChartParser, RootsAndFailures) {
    // Empty input and a lone XML declaration both give an empty ChartData rather than an error.
    EXPECT_EQ(parsed(""), ChartData{});
    EXPECT_EQ(parsed("<?xml version=\"1.0\"?>"), ChartData{});
    EXPECT_EQ(parsed("<c:chart" + c_ns + ">" + plot(ser("S", {}, {"1"})) + "</c:chart>").series.size(), 1u);
    // A c:chart root is read directly, and a c:chart nested under an unknown root is still found
    // and read.
    EXPECT_EQ(parsed("<other" + c_ns + "><c:plotArea/><c:chart>" + plot(ser("S", {}, {"1"})) + "</c:chart></other>").kinds,
              std::vector<std::string>{"barChart"});
    // An unclosed c:ser makes parse_chart fail with an Xml error instead of returning partial
    // data.
    auto broken = parse_chart(chart_space(plot("<c:ser>")));
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind(), Error::Kind::Xml);
}

// Hostile charts stay proportional to their parts: huge indexes fill
// nothing, shared data is not copied without bound, deep nesting is cut.
TEST(ChartParser, HostileChartsStayBounded) {
    std::string many_points;
    // Indexes run 0, 3, ..., 2999997 with no count, so the values reach the highest index plus
    // one: 2999998 cells, mostly blank.
    for (int i = 0; i < 1'000'000; ++i) many_points += "<c:pt idx=\"" + std::to_string(i * 3) + "\"><c:v>1</c:v></c:pt>";
    const std::string big = chart_space(plot("<c:ser><c:val><c:numRef><c:numCache>" + many_points +
                                             "</c:numCache></c:numRef></c:val></c:ser>"));
    EXPECT_EQ(parsed(big).series.at(0).values.size(), 2'999'998u);

    std::string sharing;
    // All 100000 series share data "0" with 1000 labels; the text yielded over all their
    // categories must stay within 5 times the input plus 4096 bytes.
    for (int i = 0; i < 100'000; ++i) sharing += "<cx:series><cx:dataId val=\"0\"/></cx:series>";
    std::vector<std::string> labels(1000, "a label of some length");
    const std::string shared = extended(data("0", level(labels), ""), sharing);
    const ChartData chart = parsed(shared);
    std::size_t yielded = 0;
    for (const Series& s : chart.series)
        for (const auto& text : s.categories) yielded += text.size() + 1;
    EXPECT_EQ(chart.series.size(), 100'000u);
    EXPECT_LE(yielded, 5 * shared.size() + 4096);

    // Blanks up to declared counts come out of the same budget.
    std::string declared;
    // Honouring every count would give 60 million blank cells; at least one count must be
    // honoured, yet the total must stay within 4 times the input plus 4096.
    for (int i = 0; i < 1000; ++i)
        declared += "<c:ser><c:val><c:numLit><c:ptCount val=\"60000\"/></c:numLit></c:val></c:ser>";
    const std::string counts = chart_space(plot(declared));
    std::size_t cells = 0;
    for (const Series& s : parsed(counts).series) cells += s.values.size();
    EXPECT_GT(cells, 60'000u);
    EXPECT_LE(cells, 4 * counts.size() + 4096);

    std::string deep;
    for (int i = 0; i < 100'000; ++i) deep += "<c:x>";
    deep += "<c:pt><c:v>deep</c:v></c:pt>";
    for (int i = 0; i < 100'000; ++i) deep += "</c:x>";
    // A point under 100000 nested elements is past the depth limit, so the series gets no values
    // and parsing still succeeds.
    EXPECT_EQ(parsed(chart_space(plot("<c:ser><c:val><c:numRef>" + deep + "</c:numRef></c:val></c:ser>")))
                  .series.at(0).values, std::vector<std::string>{});
}

}  // namespace
}  // namespace velmora::core
