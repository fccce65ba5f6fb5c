// Decks from Markdown-like text: headings start slides, list items become
// bullets, a horizontal rule starts an untitled slide, "Notes:" paragraphs
// become speaker notes, fenced code is kept as it is and inline emphasis
// markers are stripped. Everything else is body text; the layout engine
// places it. Line by line, so any input takes time linear in its length.
#pragma once

#include <string>
#include <string_view>

#include "write/model.hpp"

namespace velmora::write::markdown {

// The deck the text outlines, with the given size and theme.
Presentation from_markdown(std::string_view text, SlideSize size, const Theme& theme);

// `text` without emphasis and code markers, trimmed.
std::string strip_inline(std::string_view text);

}  // namespace velmora::write::markdown
