// Facts the editor takes from a template's XML parts by one pass of the
// pull reader each: layout types, a master's layout list and text sizes, a
// theme's fonts and colours. Unreadable markup gives what was found before it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "write/model/color.hpp"

namespace velmora::write::edit {

// An attribute of the root element, as written; "" when absent.
std::string root_attribute(std::string_view xml, std::string_view local_name);

struct MasterFacts {
    // The `r:id` of each `p:sldLayoutId`, in list order.
    std::vector<std::string> layout_rel_ids;
    // `sz` of the first level of the title and body styles, in hundredths of a point.
    std::optional<std::uint32_t> title_size;
    std::optional<std::uint32_t> body_size;
    // The colour of the body style's first level (see `PlaceholderSize::color`).
    std::string body_color;
    // What `p:clrMap` maps "bg1", "tx1", "bg2" and "tx2" to, in that order.
    std::array<std::string, 4> color_map = {"lt1", "dk1", "lt2", "dk2"};
};
MasterFacts scan_master(std::string_view xml);

// A placeholder's type ("" when it has none), index, and the size and
// colour its own list style gives its first level: the size in hundredths of
// a point, the colour as a scheme colour's name ("tx2") or "#" and its RGB
// digits, "" when it gives none.
struct PlaceholderSize {
    std::string type;
    std::uint32_t index = 0;
    std::optional<std::uint32_t> size;
    std::string color;
};
std::vector<PlaceholderSize> scan_placeholder_sizes(std::string_view xml);

struct ThemeFacts {
    std::string major_font;
    std::string minor_font;
    // In slot order; absent where the scheme gives no RGB value.
    std::array<std::optional<Rgb>, SchemeColor::count> colors;
};
ThemeFacts scan_theme(std::string_view xml);

}  // namespace velmora::write::edit
