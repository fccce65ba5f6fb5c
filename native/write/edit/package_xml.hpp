// The package-level XML of an edited package: relationship parts and the
// content types stream, both written from the assembled parts.
#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "write/edit/output.hpp"
#include "write/xml/part_out.hpp"

namespace velmora::write::edit {

// The relationships part of `part`, with targets relative to its name.
PartOut rels_xml(const OutPart& part);

// A default for each extension the source declared, then one for each
// extension of a media part whose content type none gives; an override
// for every other part whose content type differs from its extension's default.
PartOut content_types_xml(std::span<const OutPart> parts,
                          const std::vector<std::pair<std::string, std::string>>& source_defaults);

}  // namespace velmora::write::edit
