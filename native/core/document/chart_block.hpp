// Charts as the fenced `chart` blocks that Markdown import reads back into
// charts: a first row of the kind and the categories (the x values of a
// scatter chart), then a row per series of its name and its values, an
// empty cell a gap. Every row stands between outer pipes, so that an empty
// first or last cell (a nameless series, a gap at the end) keeps its place.
//
//     ```chart
//     | column | Q1 | Q2 |
//     | North | 10 | 12 |
//     ```
#pragma once

#include <optional>
#include <string>

#include "core/pptx/chart.hpp"

namespace velmora::core {

// The block, or nothing when no block says the same: a kind the import
// cannot build (radar, bubble, stock, surface, pie of pie, the extended
// charts, several plots in one chart, a 3-D chart whose series stand in
// depth), series that differ in categories or that a block refuses (none,
// more than 255, more than one in a pie, more values than categories), a
// value or a scatter chart's x value that is no number, or a name or
// category holding a '|' or a line break.
std::optional<std::string> fenced_chart(const ChartData& chart);

}  // namespace velmora::core
