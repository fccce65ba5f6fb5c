/*
 * Turns the text of a chart block into a Chart. Each non-blank line is split into cells. The first
 * row gives the kind, then the categories, or the x values for a scatter chart. Each later row
 * gives a series name, then its numbers. It returns a message at the first cell that cannot be
 * read, and otherwise returns whatever charts::refusal says is wrong with the finished chart, if
 * anything.
 */
#include "write/markdown/chart.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "write/markdown/text.hpp"
#include "write/model/chart_checks.hpp"

namespace velmora::write::markdown {

namespace {

std::string_view trim(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) return {};
    // `start` was found, so `find_last_not_of` cannot be npos here; "  a b \r" gives "a b".
    return text.substr(start, text.find_last_not_of(" \t\r") - start + 1);
}

// A row's cells: split at `|`, or at commas when it has none; the outer
// pipes of `| a | b |` open and close the row.
std::vector<std::string_view> cells_of(std::string_view line) {
    line = trim(line);
    // The separator is chosen per line, so in "a, b | c" the comma stays inside the cell "a, b".
    const char separator = line.find('|') != std::string_view::npos ? '|' : ',';
    if (separator == '|') {
        // Without dropping the outer pipes, "| a | b |" would yield an empty first and last cell.
        if (line.starts_with('|')) line.remove_prefix(1);
        if (line.ends_with('|')) line.remove_suffix(1);
    }
    std::vector<std::string_view> cells;
    for (std::size_t start = 0;;) {
        const std::size_t end = line.find(separator, start);
        // A trailing separator yields a final empty cell: "a,b," gives "a", "b", "".
        cells.push_back(trim(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        if (end == std::string_view::npos) return cells;
        start = end + 1;
    }
}

std::optional<double> number(std::string_view text) {
    // `std::from_chars` does not accept a leading '+', so "+2.5" is stripped to "2.5" first.
    if (text.starts_with('+')) text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole cell must be consumed and finite, so "12kg", "inf" and "nan" are refused.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::expected<Chart, std::string> parse_chart(std::string_view block) {
    std::vector<std::vector<std::string_view>> rows;
    for (std::string_view line : lines_of(block)) {
        if (!trim(line).empty()) rows.push_back(cells_of(line));
    }
    if (rows.empty()) return std::unexpected("the chart block is empty");
    Chart chart;
    // `front()` is safe because `cells_of` always returns at least one cell, even for a line
    // without separators.
    const std::string_view kind = rows.front().front();
    const auto parsed = parse_chart_kind(kind);
    if (!parsed) return std::unexpected("\"" + std::string(kind) + "\" is not a chart kind; use " + chart_kind_list());
    chart.kind = *parsed;
    for (std::size_t i = 1; i < rows.front().size(); ++i) {
        const std::string_view category = rows.front()[i];
        if (chart.kind != ChartKind::scatter) {
            chart.categories.emplace_back(category);
        } else if (auto x = number(category)) {
            chart.x_values.push_back(*x);
        } else {
            return std::unexpected("the x value \"" + std::string(category) + "\" is not a number");
        }
    }
    for (std::size_t row = 1; row < rows.size(); ++row) {
        ChartSeries& series = chart.series.emplace_back();
        series.name = rows[row].front();
        for (std::size_t i = 1; i < rows[row].size(); ++i) {
            const std::string_view cell = rows[row][i];
            // An empty cell still adds a value-initialized entry, so the values after it stay in
            // their own columns.
            if (cell.empty()) {
                series.values.emplace_back();
            } else if (auto value = number(cell)) {
                series.values.emplace_back(*value);
            } else {
                return std::unexpected("the value \"" + std::string(cell) + "\" of series \"" + series.name +
                                       "\" is not a number");
            }
        }
    }
    if (auto refused = charts::refusal(chart)) return std::unexpected(*refused);
    return chart;
}

}  // namespace velmora::write::markdown
