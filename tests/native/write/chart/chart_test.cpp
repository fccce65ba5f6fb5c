/*
 * Checks the chart helpers in charts and the markdown chart parser: column letters, number and
 * cell text, the refusal messages for charts that cannot be written, pieces the chart part XML
 * must contain, and the parsing of chart blocks into a Chart or an error message. chart_of builds
 * the Chart fixtures that the refusal and XML tests use, so those tests depend on how it fills
 * categories and x values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "write/chart/chart.hpp"
#include "write/markdown/chart.hpp"

namespace velmora::write {
namespace {

TEST(WriteChart, ColumnLettersNumbersAndCells) {
    const std::pair<std::size_t, const char*> columns[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {255, "IV"}};
    for (const auto& [column, letters] : columns) EXPECT_EQ(charts::column_letters(column), letters);
    // Negative zero keeps its sign, the extremes come out in exponent form, and the last case
    // expects all seventeen significant digits rather than a fixed, shorter precision.
    const std::pair<double, const char*> numbers[] = {
        {0.0, "0"}, {-0.0, "-0"}, {0.1, "0.1"}, {1e308, "1e+308"}, {5e-324, "5e-324"}, {123456789.12345679, "123456789.12345679"}};
    for (const auto& [value, text] : numbers) EXPECT_EQ(charts::number_text(value), text);
    // A 40000-byte run of one-byte characters is cut to exactly longest_cell bytes.
    const std::string long_text(40000, 'x');
    EXPECT_EQ(charts::cell_text(long_text).size(), charts::longest_cell);
    std::string accented;
    // Each repeat adds a two-byte character, so the expected size of twice longest_cell shows that
    // the limit counts characters rather than bytes.
    for (int i = 0; i < 40000; ++i) accented += "\xC3\xA9";
    EXPECT_EQ(charts::cell_text(accented).size(), 2 * charts::longest_cell);  // cut at a character's start
}

// Adds a placeholder category "c" and an x value of 1 per category, then keeps only the list the
// kind uses: x values for scatter and categories for every other kind. The categories argument
// therefore counts labels or x values, depending on the kind.
Chart chart_of(ChartKind kind, std::size_t categories, std::vector<ChartSeries> series) {
    Chart chart;
    chart.kind = kind;
    for (std::size_t i = 0; i < categories; ++i) {
        chart.categories.push_back("c");
        chart.x_values.push_back(1);
    }
    if (kind != ChartKind::scatter) chart.x_values.clear();
    else chart.categories.clear();
    chart.series = std::move(series);
    return chart;
}

TEST(WriteChart, Refusals) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Chart chart;
        std::optional<std::string> refusal;
    };
    // Each case pairs a chart with the exact refusal expected, and std::nullopt means the chart is
    // accepted; a missing value in a series is accepted, while NaN is refused.
    const Case cases[] = {
        {chart_of(ChartKind::column, 2, {{"A", {1.0, std::nullopt}}}), std::nullopt},
        {chart_of(ChartKind::column, 2, {}), "a chart needs at least one series"},
        {chart_of(ChartKind::column, 2, {{"A", {1.0}}}), "series 1 has 1 values for 2 categories"},
        {chart_of(ChartKind::scatter, 2, {{"A", {1.0}}}), "series 1 has 1 values for 2 x values"},
        {chart_of(ChartKind::line, 1, {{"A", {nan}}}), "series 1 has a value that is not a finite number"},
        {chart_of(ChartKind::pie, 1, {{"A", {1.0}}, {"B", {2.0}}}), "a pie chart has one series, not 2"},
        {chart_of(ChartKind::doughnut, 1, {{"A", {1.0}}, {"B", {2.0}}}), std::nullopt},  // rings
    };
    for (const Case& c : cases) EXPECT_EQ(charts::refusal(c.chart), c.refusal);
    // 256 one-value series are one over the limit, and the message reports the count.
    Chart wide = chart_of(ChartKind::column, 1, std::vector<ChartSeries>(256, ChartSeries{"s", {1.0}}));
    EXPECT_EQ(charts::refusal(wide), "a chart holds at most 255 series, not 256");
}

TEST(WriteChart, PartHoldsItsPlotAxesCachesAndWorkbook) {
    // A percent-stacked horizontal bar whose series name needs escaping and whose second value is
    // missing. The pieces check the bar direction and grouping, the overlap, the Sheet1 references
    // for the name and categories, the escaped name, a cache that counts two points but lists only
    // the present one, both axes, the first accent colour, the data link with the given
    // relationship id, and a percent format.
    Chart chart = chart_of(ChartKind::bar_stacked_percent, 2, {{"N<1>", {1.5, std::nullopt}}});
    const std::string xml = charts::chart_xml(chart, false, std::nullopt, "rId1");
    for (const char* piece : {"<c:barDir val=\"bar\"/><c:grouping val=\"percentStacked\"/>", "<c:overlap val=\"100\"/>",
                              "<c:f>Sheet1!$B$1</c:f>", "<c:v>N&lt;1&gt;</c:v>", "<c:f>Sheet1!$A$2:$A$3</c:f>",
                              "<c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>1.5</c:v></c:pt></c:numCache>",
                              "<c:autoTitleDeleted val=\"1\"/>", "<c:catAx>", "<c:valAx>", "<c:axPos val=\"l\"/>",
                              "<a:schemeClr val=\"accent1\"/>", "<c:externalData r:id=\"rId1\">",
                              "<c:numFmt formatCode=\"0%\" sourceLinked=\"0\"/>"})
        EXPECT_NE(xml.find(piece), std::string::npos) << piece;
    // Switching the same chart to pie drops the category axis and gives each data point its own
    // fill, with the second point taking accent2.
    chart.kind = ChartKind::pie;
    const std::string pie = charts::chart_xml(chart, false, std::nullopt, "rId1");
    EXPECT_EQ(pie.find("<c:catAx>"), std::string::npos);
    EXPECT_NE(pie.find("<c:dPt><c:idx val=\"1\"/><c:bubble3D val=\"0\"/><c:spPr><a:solidFill><a:schemeClr "
                       "val=\"accent2\"/>"),
              std::string::npos);
}

TEST(MarkdownChart, BlocksParseOrSayWhyNot) {
    // Cells split on '|', and leading and trailing pipes are ignored. The first row gives the kind
    // and the categories, and an empty cell becomes a missing value.
    auto chart = markdown::parse_chart("column | Q1 | Q2\nNorth | 1 | |\n| South | 2.5 | -3 |\n");
    ASSERT_TRUE(chart.has_value()) << chart.error();
    EXPECT_EQ(chart->categories, (std::vector<std::string>{"Q1", "Q2"}));
    ASSERT_EQ(chart->series.size(), 2u);
    EXPECT_EQ(chart->series[0].values, (std::vector<std::optional<double>>{1.0, std::nullopt}));
    EXPECT_EQ(chart->series[1].values, (std::vector<std::optional<double>>{2.5, -3.0}));
    // Commas also separate cells, and in a scatter block the header row gives x_values, read here
    // in exponent form as 2000.
    auto scatter = markdown::parse_chart("scatter, 1, 2e3\nY, 4, +5\n");
    ASSERT_TRUE(scatter.has_value()) << scatter.error();
    EXPECT_EQ(scatter->x_values, (std::vector<double>{1, 2000}));
    // A refusal only needs to contain the message. "inf" is refused like any other non-number, and
    // the count and pie messages are the same as those from charts::refusal.
    const std::pair<const char*, const char*> refused[] = {
        {"", "the chart block is empty"},
        {"radar | a\nA | 1", "\"radar\" is not a chart kind"},
        {"scatter | x\nA | 1", "the x value \"x\" is not a number"},
        {"line | a\nA | one", "the value \"one\" of series \"A\" is not a number"},
        {"line | a\nA | inf", "the value \"inf\" of series \"A\" is not a number"},
        {"line | a | b\nA | 1", "series 1 has 1 values for 2 categories"},
        {"pie | a\nA | 1\nB | 2", "a pie chart has one series, not 2"},
    };
    for (const auto& [block, message] : refused) {
        auto parsed = markdown::parse_chart(block);
        ASSERT_FALSE(parsed.has_value()) << block;
        EXPECT_NE(parsed.error().find(message), std::string::npos) << parsed.error();
    }
}

}  // namespace
}  // namespace velmora::write
