// Charts as the words and numbers their parts cache: the title, the plot
// kinds, each series' name, categories and values, and the axis titles. Both
// DrawingML charts and the 2014 extended charts are read. Values stay the
// strings written; only rows and text show numbers cached in the General
// format as Office shows them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.hpp"

namespace velmora::core {

struct Series {
    std::optional<std::string> name;
    std::vector<std::string> categories;
    std::vector<std::string> values;
    // By position, whether a category or value sits in a number cache whose
    // format is General (or unstated); positions past the end are not.
    std::vector<bool> general_categories;
    std::vector<bool> general_values;

    // The category or value at `i` as the chart shows it: a General number
    // rounded as Office shows it (general_number), anything else as cached,
    // and an empty string past the end.
    std::string shown_category(std::size_t i) const;
    std::string shown_value(std::size_t i) const;

    bool operator==(const Series&) const = default;
};

// A DrawingML plot element's c:barDir and c:grouping values, empty where it
// states none.
struct PlotLayout {
    std::string bar_direction;
    std::string grouping;

    bool operator==(const PlotLayout&) const = default;
};

struct ChartData {
    std::optional<std::string> title;
    std::vector<std::string> kinds;  // plot elements, or extended series' layout ids
    std::vector<Series> series;
    std::optional<std::string> category_axis_title;
    std::optional<std::string> value_axis_title;
    // By position in `kinds`, for DrawingML plot elements; extended charts
    // have none.
    std::vector<PlotLayout> layouts;

    // The chart as a table of shown cells: a row per category when all
    // series share their categories (with a header of series names when any
    // has one), else a row per series.
    std::vector<std::vector<std::string>> rows() const;
    // Appends the trimmed title and the rows, cells joined by `separator`,
    // lines separated by newlines.
    void write_text(std::string_view separator, std::string& out) const;

    bool operator==(const ChartData&) const = default;
};

// Fails only with an Xml error whose part name is empty; a part without any
// element is an empty chart.
Result<ChartData> parse_chart(std::string_view bytes);

}  // namespace velmora::core
