// A deck made into the complete, ordered list of its package parts: the
// content types stream first, then the presentation, its properties, theme,
// master, layouts, notes master, slides with their notes, document
// properties, package relationships, media and fonts.
#pragma once

#include <vector>

#include "write/error.hpp"
#include "write/model.hpp"
#include "write/part_out.hpp"

namespace velmora::write::parts {

Result<std::vector<PartOut>> build(const Presentation& deck);

}  // namespace velmora::write::parts
