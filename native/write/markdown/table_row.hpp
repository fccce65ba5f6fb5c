// Cells a table row has past its table's columns. GitHub's tables drop
// them; an import keeps them, as further columns, so that no text is lost.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::write::markdown {

// The cells of the source line `tail` past the row's known ones. `tail`
// runs from the end of the text of the row's last non-empty known cell to
// the end of the line; `later_cells` known (empty) cells follow that one.
// Cells are split at pipes not escaped by a backslash, trimmed, with "\|"
// read as "|"; a closing pipe ends the row.
std::vector<std::string> cells_past(std::string_view tail, std::size_t later_cells);

}  // namespace velmora::write::markdown
