// A chart written in Markdown: a fenced block whose info string is
// `chart`, holding rows of cells separated by `|` (or by commas in a row
// without one). The first row is the kind, then the categories (x values
// for a scatter chart); each further row a series' name, then its values,
// an empty cell a gap.
//
//     ```chart
//     column | Q1 | Q2 | Q3
//     North  | 10 | 12 | 14
//     South  |  8 |    | 11
//     ```
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "write/model/model.hpp"

namespace velmora::write::markdown {

// The chart, or why the block is not one.
std::expected<Chart, std::string> parse_chart(std::string_view block);

}  // namespace velmora::write::markdown
