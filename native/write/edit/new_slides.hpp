// New slides on an opened deck's layouts: which layout a slide goes on,
// the rectangles and placeholder indexes it takes from that layout, and the
// slide built as a small package of its own, ready to be carried over.
#pragma once

#include <memory>

#include "write/edit/deck.hpp"
#include "write/error.hpp"
#include "write/model/model.hpp"

namespace velmora::write::edit {

// The layout a new slide goes on: the one its `layout_name` names (a layout
// name first, then a layout key such as "title_and_content" or "section" by
// the layout type it stands for), else the one of the type its `layout` or
// the layout engine's choice stands for.
Result<const LayoutInfo*> layout_for(const Deck& deck, const Slide& slide, const Theme& theme);

// The slide, planned on `layout`, as a package whose slides are its planned slides.
Result<std::shared_ptr<const Source>> build_slide(const Deck& deck, const Slide& slide, const Theme& theme,
                                                  const Metadata& metadata, const LayoutInfo& layout);

// "title", "title_and_content", ...: the layout keys and the layout types they stand for.
std::string layout_keys();

}  // namespace velmora::write::edit
