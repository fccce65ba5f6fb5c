// Charts of data in written decks: the kinds, the checks a chart must pass,
// the cells its data takes in its workbook, and the chart part's DrawingML
// with every value cached, so that readers need not open the workbook.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "write/model.hpp"

namespace velmora::write::charts {

// Series a chart may hold, and points a series may hold (a worksheet's rows
// but the header's).
inline constexpr std::size_t most_series = 255;
inline constexpr std::size_t most_points = 1048575;
// The longest text a worksheet cell holds; longer names are cut there.
inline constexpr std::size_t longest_cell = 32767;

// Why a chart cannot be written, or nothing.
std::optional<std::string> refusal(const Chart& chart);

// A category or series name as the workbook and the chart hold it: at most
// `longest_cell` characters.
std::string_view cell_text(std::string_view text);

// "A", "B", ..., "Z", "AA", ...: the letters of a 0-based column.
std::string column_letters(std::size_t column);

// A number written as the shortest decimal that reads back as it.
std::string number_text(double value);

// The chart part; `workbook_id` names its embedded workbook's relationship.
std::string chart_xml(const Chart& chart, bool inverted, std::string_view workbook_id);

}  // namespace velmora::write::charts
