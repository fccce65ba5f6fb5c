// Which of an opened deck's layouts a new slide goes on. One rule serves a
// layout key ("section"), a layout kind of the writer's and the layout
// engine's own choice alike: the layout of the key's type, else one of the
// key's usual names, else the layout whose placeholders fit the slide's
// content best (a title placeholder for a title, a body placeholder for
// content and never a title-slide layout for content), else a refusal that
// lists the deck's layouts and what each holds.
#pragma once

#include <string>
#include <vector>

#include "write/edit/deck.hpp"
#include "write/error.hpp"
#include "write/model/model.hpp"

namespace velmora::write::edit {

bool is_title(const Placeholder& placeholder);
// A body or object placeholder: one that takes a slide's content.
bool is_body(const Placeholder& placeholder);
const Placeholder* find(const std::vector<Placeholder>& placeholders, bool (*wanted)(const Placeholder&));
const Placeholder* find_kind(const std::vector<Placeholder>& placeholders, core::PlaceholderKind kind);

// What the layout engine plans a slide on this layout as.
Layout kind_of(const LayoutInfo& layout);

// The layout a new slide goes on: the one its `layout_name` names (a layout
// name first, then a layout key), else the one for its `layout` or for the
// layout engine's choice, by the rule above.
Result<const LayoutInfo*> layout_for(const Deck& deck, const Slide& slide, const Theme& theme);

// "title", "title_and_content", ...: the layout keys, joined by ", ".
std::string layout_keys();

}  // namespace velmora::write::edit
