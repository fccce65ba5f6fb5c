// Sharing a table's width out among its columns by their content, as
// browsers lay out tables automatically: a column never narrower than its
// widest word while the width allows, and the room beyond that going to
// the columns whose lines would wrap.
#pragma once

#include <span>
#include <vector>

#include "write/model/units.hpp"

namespace velmora::write {

// How wide a column's content is, cell margins included: its widest word
// (the narrowest the column can be without breaking a word) and its widest
// line (the narrowest it can be without wrapping one).
struct ColumnExtent {
    Emu minimum = 0;
    Emu maximum = 0;
};

// The columns' widths, summing to `width` (none for a width below zero).
// When every line fits unwrapped, the columns are their widest lines scaled
// up to fill the width; else each gets its widest word and the room left
// goes in proportion to how much wider its lines are than that; when even
// the words do not fit, the word widths are scaled down to the width.
std::vector<Emu> share_columns(std::span<const ColumnExtent> columns, Emu width);

}  // namespace velmora::write
