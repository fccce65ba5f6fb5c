// Saving an edited deck: the parts of the deck it was opened from carried
// over byte for byte, the slides in their new order with what each uses,
// copies where a part may belong to one slide only, imported slides and
// new ones brought in with fresh names, and the presentation part, its
// relationships, the content types and the extended properties written to
// match.
#pragma once

#include <cstddef>
#include <vector>

#include "write/error.hpp"
#include "write/model/model.hpp"
#include "write/xml/part_out.hpp"

namespace velmora::write::edit {

Result<std::vector<PartOut>> assemble(const Presentation& deck, Flavor flavor);

// How many slides saving writes for each of an edited deck's slides, in
// order: one for a slide carried over, and for a new slide those its
// content fills on the deck's layout (more than one when it continues).
Result<std::vector<std::size_t>> written_counts(const Presentation& deck);

}  // namespace velmora::write::edit
