// The slide parser: one slide-family part (slide, layout, master, notes
// slide, notes master, handout master) into its shape tree, with a report of
// what was skipped. Relationship ids stay ids; nothing is inherited.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/base/error.hpp"
#include "core/model/content.hpp"

namespace velmora::core {

struct SlideReport {
    std::vector<std::string> unknown_graphics;  // the uri of each unrecognised graphic
    std::uint32_t unknown_elements = 0;         // skipped children in unknown namespaces
    std::uint32_t too_deep = 0;                 // shapes skipped for nesting past the depth limit

    // One line per unknown graphic, then the count, as shown to users.
    std::vector<std::string> warnings() const;
    bool operator==(const SlideReport&) const = default;
};

// Fails only with an Xml error whose part name is empty (the caller names
// the part): a reader error, "no root element", or a root that is not a
// slide-family element.
Result<std::pair<SlideContent, SlideReport>> parse_slide(std::string_view bytes);

}  // namespace velmora::core
