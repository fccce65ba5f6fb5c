/*
 * Checks fenced_chart, which turns parsed chart data into a fenced chart block holding a markdown
 * table, or into nothing when the chart cannot be shown that way. The helpers build one-plot
 * charts and the expected block text. Each test runs a table of cases and names a failing case by
 * its description. The first table maps plot elements, with their direction and grouping, to a
 * block kind. The second covers how values, names and categories are written and which data the
 * block refuses.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/document/chart_block.hpp"

namespace velmora::core {
namespace {

Series series(std::optional<std::string> name, std::vector<std::string> categories, std::vector<std::string> values) {
    // The two trailing fields are left empty; these cases set only the name, categories and
    // values.
    return {std::move(name), std::move(categories), std::move(values), {}, {}};
}

// A single kind paired with a single layout, so the chart has exactly one plot.
ChartData chart(std::string kind, PlotLayout layout, std::vector<Series> all) {
    ChartData out;
    out.kinds = {std::move(kind)};
    out.layouts = {std::move(layout)};
    out.series = std::move(all);
    return out;
}

// One series North over Q1 and Q2.
ChartData north(std::string kind, PlotLayout layout = {}) {
    return chart(std::move(kind), std::move(layout), {series("North", {"Q1", "Q2"}, {"10", "12.5"})});
}

// The expected block: a header row of the kind name and the categories Q1 and Q2, then `rows`,
// each already ending in a line feed; the default row is the North series that north() builds.
std::string block(std::string_view kind, std::string_view rows = "| North | 10 | 12.5 |\n") {
    return "```chart\n| " + std::string(kind) + " | Q1 | Q2 |\n" + std::string(rows) + "```";
}

TEST(FencedChart, KindsFromPlotElementsAndTheirLayouts) {
    // Each case pairs chart data with the block expected from it; nullopt means fenced_chart
    // refuses the chart.
    const struct {
        const char* what;
        ChartData chart;
        std::optional<std::string> block;
    } cases[] = {
        {"a bar plot without direction or grouping is a column chart", north("barChart"), block("column")},
        {"clustered columns", north("barChart", {"col", "clustered"}), block("column")},
        {"horizontal bars", north("barChart", {"bar", "clustered"}), block("bar")},
        {"stacked bars", north("barChart", {"bar", "stacked"}), block("bar_stacked")},
        {"100% stacked columns", north("barChart", {"col", "percentStacked"}), block("column_stacked_percent")},
        {"3-D clustered columns", north("bar3DChart", {"col", "clustered"}), block("column")},
        {"3-D stacked bars", north("bar3DChart", {"bar", "stacked"}), block("bar_stacked")},
        {"3-D columns in depth", north("bar3DChart", {"col", "standard"}), std::nullopt},
        {"line", north("lineChart", {"", "standard"}), block("line")},
        {"line without grouping", north("lineChart"), block("line")},
        {"3-D line", north("line3DChart", {"", "standard"}), block("line")},
        {"stacked lines", north("lineChart", {"", "stacked"}), std::nullopt},
        {"area", north("areaChart", {"", "standard"}), block("area")},
        {"100% stacked 3-D area", north("area3DChart", {"", "percentStacked"}), block("area_stacked_percent")},
        {"an unknown grouping", north("areaChart", {"", "sideways"}), std::nullopt},
        {"pie", north("pieChart"), block("pie")},
        {"3-D pie", north("pie3DChart"), block("pie")},
        {"doughnut", north("doughnutChart"), block("doughnut")},
        {"pie of pie", north("ofPieChart"), std::nullopt},
        {"radar", north("radarChart"), std::nullopt},
        {"bubble", north("bubbleChart"), std::nullopt},
        {"stock", north("stockChart"), std::nullopt},
        {"surface", north("surfaceChart"), std::nullopt},
        {"an extended chart has no layout",
         [] {
             // A chart with no layout entry for its kind, as an extended chart has, yields no
             // block.
             ChartData funnel = north("funnel");
             funnel.layouts.clear();
             return funnel;
         }(),
         std::nullopt},
        {"two plots in one chart",
         [] {
             // A second kind with its own layout makes two plots, which a single block cannot
             // hold.
             ChartData combo = north("barChart");
             combo.kinds.emplace_back("lineChart");
             combo.layouts.emplace_back();
             return combo;
         }(),
         std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(fenced_chart(c.chart), c.block) << c.what;
}

TEST(FencedChart, CellsAndTheDataABlockCanHold) {
    // Clustered columns, so each successful case here comes out as a column block unless its kind
    // differs.
    const PlotLayout columns{"col", "clustered"};
    // Accepted values are rewritten in their shortest round-tripping form, so 1.0E-3 becomes 0.001
    // and " +0.1 " becomes 0.1. Names are trimmed, and a blank value or missing values past the
    // end leave empty cells. Text values, infinities, pipes, line breaks, mismatched categories,
    // more values than categories, no series, a pie of two series and 256 series all give nothing.
    const struct {
        const char* what;
        ChartData chart;
        std::optional<std::string> block;
    } cases[] = {
        {"values in their shortest form that reads back the same",
         chart("barChart", columns, {series("North", {"Q1", "Q2"}, {"1.0E-3", " +0.1 "})}),
         block("column", "| North | 0.001 | 0.1 |\n")},
        {"doubles keep every digit they need",
         chart("barChart", columns, {series("North", {"Q1", "Q2"}, {"0.30000000000000004", "-0"})}),
         block("column", "| North | 0.30000000000000004 | -0 |\n")},
        {"gaps: blank values and values past the end",
         chart("barChart", columns, {series("North", {"Q1", "Q2", "Q3"}, {" "})}),
         "```chart\n| column | Q1 | Q2 | Q3 |\n| North |  |  |  |\n```"},
        {"a nameless series and several series",
         chart("barChart", columns, {series(std::nullopt, {"Q1", "Q2"}, {"1", "2"}),
                                     series(" South ", {"Q1", "Q2"}, {"3", "4"})}),
         block("column", "|  | 1 | 2 |\n| South | 3 | 4 |\n")},
        {"a doughnut of two rings",
         chart("doughnutChart", {}, {series("A", {"Q1", "Q2"}, {"1", "2"}), series("B", {"Q1", "Q2"}, {"3", "4"})}),
         block("doughnut", "| A | 1 | 2 |\n| B | 3 | 4 |\n")},
        {"scatter x values are numbers",
         chart("scatterChart", {}, {series("Y", {"1.50", "2"}, {"3", "4"})}),
         "```chart\n| scatter | 1.5 | 2 |\n| Y | 3 | 4 |\n```"},
        {"commas in text stay", chart("barChart", columns, {series("a, b", {"x, y"}, {"1"})}),
         "```chart\n| column | x, y |\n| a, b | 1 |\n```"},

        {"a scatter x value that is text", chart("scatterChart", {}, {series("Y", {"one"}, {"1"})}), std::nullopt},
        {"a value that is text", chart("barChart", columns, {series("N", {"Q1"}, {"#N/A"})}), std::nullopt},
        {"an infinite value", chart("barChart", columns, {series("N", {"Q1"}, {"1e999"})}), std::nullopt},
        {"a name holding a pipe", chart("barChart", columns, {series("a|b", {"Q1"}, {"1"})}), std::nullopt},
        {"a category holding a line break", chart("barChart", columns, {series("N", {"Q\n1"}, {"1"})}),
         std::nullopt},
        {"series over different categories",
         chart("barChart", columns, {series("A", {"Q1"}, {"1"}), series("B", {"Q2"}, {"2"})}), std::nullopt},
        {"more values than categories", chart("barChart", columns, {series("N", {"Q1"}, {"1", "2"})}),
         std::nullopt},
        {"no series", chart("barChart", columns, {}), std::nullopt},
        {"a pie of two series",
         chart("pieChart", {}, {series("A", {"Q1"}, {"1"}), series("B", {"Q1"}, {"2"})}), std::nullopt},
        {"256 series", chart("barChart", columns, std::vector<Series>(256, series("N", {"Q1"}, {"1"}))),
         std::nullopt},
    };
    // Both tables compare whole optionals, so a case expecting nothing fails if any block is
    // produced.
    for (const auto& c : cases) EXPECT_EQ(fenced_chart(c.chart), c.block) << c.what;
}

}  // namespace
}  // namespace velmora::core
