// A slide master's look as a package holds it: the master, its theme and
// the layouts it links to. Two masters have the same look when all of
// these are the same bytes, each layout under the same relationship id, so
// that a slide on one master's layout can go on the other's layout of the
// same id and look no different.
#pragma once

#include <string>
#include <string_view>

#include "write/edit/source.hpp"

namespace velmora::write::edit {

bool same_look(const Source& a, const SourcePart& master_a, const Source& b, const SourcePart& master_b);

// The relationship id under which `master` links to the layout `layout`;
// "" when it does not.
std::string layout_link(const Source& source, const SourcePart& master, std::string_view layout);

// The layout `master` links to under `rel_id`, when it has that part.
const SourcePart* linked_layout(const Source& source, const SourcePart& master, std::string_view rel_id);

}  // namespace velmora::write::edit
