// The theme shared by every slide of a new deck: colours, typefaces, the type
// scale, backgrounds and fonts to embed; and the twelve built-in presets.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "write/model/background.hpp"
#include "write/model/color.hpp"
#include "write/model/layouts.hpp"
#include "write/model/shared_bytes.hpp"

namespace velmora::write {

struct LayoutBackground {
    Layout layout = Layout::title;
    Background background;
    // Light text on this layout.
    bool inverted = false;

    bool operator==(const LayoutBackground&) const = default;
};

struct Theme {
    std::string name;
    // One colour per slot, in slot order.
    std::array<Rgb, SchemeColor::count> colors;
    std::string major_font = "Calibri";
    std::string minor_font = "Calibri";
    // The monospace typeface of code runs.
    std::string code_font = "Consolas";
    // The type scale in points: the title-slide title, titles, subtitles,
    // level-0 body text, table text, and the smallest size the layout
    // engine shrinks body text and titles to (tables are never shrunk to it).
    std::uint32_t display = 54;
    std::uint32_t title = 44;
    std::uint32_t subtitle = 24;
    std::uint32_t body = 28;
    std::uint32_t table = 16;
    std::uint32_t minimum = 18;
    // Slides use light text on dark backgrounds.
    bool inverted = false;
    // The colour of table and chart text, where a template's placeholders
    // show their text in another colour than the slide's text colour (tx1);
    // without it, tables and charts use tx1.
    std::optional<Color> text;
    std::optional<Background> background;
    // At most one per layout.
    std::vector<LayoutBackground> layout_backgrounds;
    // Font files to embed.
    std::vector<SharedBytes> embed_fonts;

    // The `office` colours, Calibri and the default scale under `name`.
    explicit Theme(std::string name);

    // The preset of that (case-sensitive) name.
    static std::optional<Theme> preset(std::string_view name);
    // The preset names in their fixed order.
    static std::span<const std::string_view> presets();
    static Theme mono() { return *preset("mono"); }
    static Theme sunset() { return *preset("sunset"); }

    Theme& fonts(std::string major, std::string minor);
    Theme& font(const std::string& typeface) { return fonts(typeface, typeface); }
    // Replaces any entry for `layout` by a new one at the end.
    Theme& layout_background(Layout layout, Background background, bool inverted);

    // (slot name, "#RRGGBB") for the twelve slots.
    std::vector<std::pair<std::string_view, std::string>> color_names() const;
    // The six sizes keyed display, title, subtitle, body, table, minimum.
    std::vector<std::pair<std::string_view, std::uint32_t>> sizes() const;

    bool operator==(const Theme&) const = default;
};

}  // namespace velmora::write
