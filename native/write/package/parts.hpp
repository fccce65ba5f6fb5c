// A deck made into the complete, ordered list of its package parts: the
// content types stream first, then the presentation, its properties, theme,
// master, layouts, notes master, slides with their notes, document
// properties, package relationships, media and fonts.
#pragma once

#include <vector>

#include "write/error.hpp"
#include "write/layout/engine.hpp"
#include "write/model/model.hpp"
#include "write/xml/part_out.hpp"

namespace velmora::write::parts {

// Where the slides of a deck built for an opened deck's layout go: that
// layout's rectangles, the indexes of its body and subtitle placeholders,
// and whether its title placeholder is a centred title.
struct LayoutFit {
    Geometry geometry;
    std::uint32_t body_index = 1;
    std::uint32_t subtitle_index = 1;
    bool centred_title = false;
};

// `flavor` gives the main part's content type; `fit`, when given, the
// rectangles the slides are planned in.
Result<std::vector<PartOut>> build(const Presentation& deck, Flavor flavor = {}, const LayoutFit* fit = nullptr);

}  // namespace velmora::write::parts
