/*
 * Gives chart kinds their names through one table in the ChartKind enumerators' order, and checks
 * a chart before it is written. refusal checks the series count, a pie's single series, the point
 * count from point_count, every x value, and then each series in turn. It returns the first
 * failure's message, or nothing when all of them pass.
 */
#include "write/model/chart_checks.hpp"

#include <array>
#include <cmath>

#include "write/model/name_table.hpp"

namespace velmora::write {

namespace {

// chart_kind_name indexes this table by the enumerator's value, so each name must stay at its
// kind's position.
constexpr std::array<std::string_view, 13> kind_names = {
    "column", "bar", "line", "area", "pie", "doughnut", "scatter", "column_stacked", "bar_stacked", "area_stacked",
    "column_stacked_percent", "bar_stacked_percent", "area_stacked_percent",
};

}  // namespace

std::optional<ChartKind> parse_chart_kind(std::string_view name) { return find_name<ChartKind>(kind_names, name); }

std::string_view chart_kind_name(ChartKind kind) { return kind_names[static_cast<std::size_t>(kind)]; }

std::string chart_kind_list() {
    std::string out;
    // A separator goes before every name but the first, so the list reads "column, bar, line, ..."
    // without a leading comma.
    for (std::string_view name : kind_names) out.append(out.empty() ? "" : ", ").append(name);
    return out;
}

namespace charts {

bool is_pie(ChartKind kind) { return kind == ChartKind::pie || kind == ChartKind::doughnut; }

std::size_t point_count(const Chart& chart) {
    // A scatter's points are its x values, and every other kind counts its categories, so the
    // unused vector of each kind never affects the count.
    return chart.kind == ChartKind::scatter ? chart.x_values.size() : chart.categories.size();
}

std::optional<std::string> refusal(const Chart& chart) {
    if (chart.series.empty()) return "a chart needs at least one series";
    if (chart.series.size() > most_series)
        return "a chart holds at most 255 series, not " + std::to_string(chart.series.size());
    // A doughnut shows each series as a ring of its own; a pie has room for one.
    if (chart.kind == ChartKind::pie && chart.series.size() > 1)
        return "a pie chart has one series, not " + std::to_string(chart.series.size());
    const std::size_t count = point_count(chart);
    if (count > most_points) return "a chart holds at most 1048575 points a series, not " + std::to_string(count);
    // Every kind's x values are checked here, even those of kinds that do not count them as
    // points.
    for (double x : chart.x_values) {
        if (!std::isfinite(x)) return std::string("x values must be finite numbers");
    }
    for (std::size_t i = 0; i < chart.series.size(); ++i) {
        const ChartSeries& series = chart.series[i];
        const std::string which = "series " + std::to_string(i + 1);
        // Each series needs exactly one value per point, gaps included. With 3 categories, a
        // series of 2 values gives "series 1 has 2 values for 3 categories".
        if (series.values.size() != count) {
            return which + " has " + std::to_string(series.values.size()) + " values for " + std::to_string(count) +
                   (chart.kind == ChartKind::scatter ? " x values" : " categories");
        }
        for (const std::optional<double>& value : series.values) {
            // Absent values are gaps and pass. A present NaN or infinity is refused.
            if (value && !std::isfinite(*value)) return which + " has a value that is not a finite number";
        }
    }
    return std::nullopt;
}

}  // namespace charts

}  // namespace velmora::write
