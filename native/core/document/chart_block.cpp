#include "core/document/chart_block.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace velmora::core {
namespace {

// What the import accepts of a chart: its series, and its points a series.
constexpr std::size_t most_series = 255;
constexpr std::size_t most_points = 1048575;

// A bar plot's kind: c:barDir is "col" unless it says "bar", and c:grouping
// "clustered" unless it says otherwise. "standard" stands the series of a
// 3-D chart one behind another, which no flat kind does.
std::optional<std::string> bar_kind(const PlotLayout& layout) {
    const std::string direction = layout.bar_direction == "bar" ? "bar" : "column";
    if (layout.grouping.empty() || layout.grouping == "clustered") return direction;
    if (layout.grouping == "stacked") return direction + "_stacked";
    if (layout.grouping == "percentStacked") return direction + "_stacked_percent";
    return std::nullopt;
}

// A line or area plot's kind: c:grouping is "standard" unless it says
// otherwise. A 3-D area or line stands its series in depth, the same data
// as the flat kind overlaid.
std::optional<std::string> line_or_area_kind(std::string_view base, const PlotLayout& layout) {
    if (layout.grouping.empty() || layout.grouping == "standard") return std::string(base);
    if (base == "line") return std::nullopt;  // no stacked lines
    if (layout.grouping == "stacked") return std::string(base) + "_stacked";
    if (layout.grouping == "percentStacked") return std::string(base) + "_stacked_percent";
    return std::nullopt;
}

// The block's kind for the chart's one plot element, or nothing.
std::optional<std::string> block_kind(const ChartData& chart) {
    if (chart.kinds.size() != 1 || chart.layouts.size() != 1) return std::nullopt;
    const std::string_view element = chart.kinds.front();
    const PlotLayout& layout = chart.layouts.front();
    if (element == "barChart" || element == "bar3DChart") return bar_kind(layout);
    if (element == "lineChart" || element == "line3DChart") return line_or_area_kind("line", layout);
    if (element == "areaChart" || element == "area3DChart") return line_or_area_kind("area", layout);
    if (element == "pieChart" || element == "pie3DChart") return "pie";
    if (element == "doughnutChart") return "doughnut";
    if (element == "scatterChart") return "scatter";
    return std::nullopt;
}

std::string_view trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

// A cached number in its shortest form that reads back as the same double,
// as the chart writer writes it; nothing for text that is no finite number.
std::optional<std::string> number_cell(std::string_view text) {
    text = trimmed(text);
    if (text.starts_with('+')) text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    std::array<char, 32> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), written.ptr);
}

// A value: a number, or an empty cell for a gap.
std::optional<std::string> value_cell(std::string_view text) {
    if (trimmed(text).empty()) return std::string();
    return number_cell(text);
}

// Text as a cell: the import splits rows at '|' and lines at line breaks,
// and trims each cell's ends.
std::optional<std::string> text_cell(std::string_view text) {
    if (text.find_first_of("|\r\n") != std::string_view::npos) return std::nullopt;
    return std::string(trimmed(text));
}

void append_row(std::string& out, const std::vector<std::string>& cells) {
    out += '|';
    for (const std::string& cell : cells) out.append(" ").append(cell).append(" |");
    out += '\n';
}

}  // namespace

std::optional<std::string> fenced_chart(const ChartData& chart) {
    const auto kind = block_kind(chart);
    if (!kind || chart.series.empty() || chart.series.size() > most_series) return std::nullopt;
    if (*kind == "pie" && chart.series.size() > 1) return std::nullopt;
    const std::vector<std::string>& categories = chart.series.front().categories;
    if (categories.size() > most_points) return std::nullopt;

    std::vector<std::vector<std::string>> rows;
    std::vector<std::string>& head = rows.emplace_back(1, *kind);
    for (const std::string& category : categories) {
        auto cell = *kind == "scatter" ? number_cell(category) : text_cell(category);
        if (!cell) return std::nullopt;
        head.push_back(std::move(*cell));
    }
    for (const Series& series : chart.series) {
        if (series.categories != categories || series.values.size() > categories.size()) return std::nullopt;
        auto name = text_cell(series.name.value_or(""));
        if (!name) return std::nullopt;
        std::vector<std::string>& row = rows.emplace_back(1, std::move(*name));
        for (std::size_t i = 0; i < categories.size(); ++i) {
            // Values past the end of the series are gaps.
            auto cell = i < series.values.size() ? value_cell(series.values[i]) : std::optional<std::string>("");
            if (!cell) return std::nullopt;
            row.push_back(std::move(*cell));
        }
    }
    std::string block = "```chart\n";
    for (const auto& row : rows) append_row(block, row);
    return block + "```";
}

}  // namespace velmora::core
