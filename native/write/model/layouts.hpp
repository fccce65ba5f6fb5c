// The four slide layouts a new deck carries.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora::write {

enum class Layout : std::uint8_t { title, title_and_content, title_only, blank };

// "title", "title_and_content" (or "content"), "title_only", "blank".
std::optional<Layout> parse_layout(std::string_view name);
std::string_view layout_name(Layout layout);
// The slide layout part's number, 1 to 4.
unsigned layout_number(Layout layout);

}  // namespace velmora::write
