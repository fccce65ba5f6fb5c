// New slides on an opened deck's layouts: the rectangles and placeholder
// indexes a slide takes from its layout, and the slide built as a small
// package of its own, ready to be carried over.
#pragma once

#include <memory>

#include "write/edit/deck.hpp"
#include "write/error.hpp"
#include "write/model/model.hpp"

namespace velmora::write::edit {

// The slide, planned on `layout`, as a package whose slides are its planned slides.
Result<std::shared_ptr<const Source>> build_slide(const Deck& deck, const Slide& slide, const Theme& theme,
                                                  const Metadata& metadata, const LayoutInfo& layout);

}  // namespace velmora::write::edit
