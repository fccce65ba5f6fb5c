// Charts of data in written decks: the cells their data takes in the
// workbook, and the chart part's DrawingML with every value cached, so that
// readers need not open the workbook.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "write/model/chart_checks.hpp"
#include "write/model/model.hpp"

namespace velmora::write::charts {

// The longest text a worksheet cell holds; longer names are cut there.
inline constexpr std::size_t longest_cell = 32767;

// A category or series name as the workbook and the chart hold it: at most
// `longest_cell` characters.
std::string_view cell_text(std::string_view text);

// "A", "B", ..., "Z", "AA", ...: the letters of a 0-based column.
std::string column_letters(std::size_t column);

// A number written as the shortest decimal that reads back as it.
std::string number_text(double value);

// The chart part; `workbook_id` names its embedded workbook's relationship.
// Its text is in `text`, or the slide's text colour without it.
std::string chart_xml(const Chart& chart, bool inverted, const std::optional<Color>& text, std::string_view workbook_id);

}  // namespace velmora::write::charts
