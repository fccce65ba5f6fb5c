/*
 * Builds Theme values from a fixed table of twelve presets. Each row gives the slot colours as hex
 * text, a major typeface and the inverted flag, and preset() turns a row into a Theme; only
 * "sunset" also gets a background. The constructor takes its colours from row 0, "office".
 * preset_names copies the table's name column at compile time, so presets() returns a span without
 * allocating. The builder methods return *this so that calls can be chained.
 */
#include "write/model/theme.hpp"

#include <algorithm>

namespace velmora::write {

namespace {

struct Preset {
    std::string_view name;
    // Twelve colours in slot order, as "RRGGBB".
    std::array<std::string_view, SchemeColor::count> colors;
    std::string_view major_font;
    bool inverted;
};

// Row order matters: row 0 supplies the constructor's colours, and presets() lists names in row
// order. No row sets minor_font, so a preset keeps the Theme default for it.
constexpr std::array<Preset, 12> presets_table = {{
    {"office", {"000000", "FFFFFF", "44546A", "E7E6E6", "4472C4", "ED7D31", "A5A5A5", "FFC000", "5B9BD5", "70AD47", "0563C1", "954F72"}, "Calibri", false},
    {"dark", {"1E1E1E", "F5F5F5", "2D2D2D", "D0D0D0", "4FC3F7", "FFB74D", "81C784", "BA68C8", "E57373", "FFF176", "82B1FF", "CE93D8"}, "Calibri", true},
    {"slate", {"1F2933", "F5F7FA", "3E4C59", "CBD2D9", "2F80ED", "56CCF2", "27AE60", "F2C94C", "EB5757", "9B51E0", "146DE4", "9749DF"}, "Georgia", false},
    {"forest", {"1B2B1B", "F4F8F2", "2F4F2F", "D9E4D2", "2E7D32", "66BB6A", "A5D6A7", "FFB300", "8D6E63", "26A69A", "1B5E20", "4E342E"}, "Calibri", false},
    {"sunset", {"2B1B2F", "FFF8F0", "5D2E46", "F3D9C7", "FF7043", "FFCA28", "EC407A", "AB47BC", "26C6DA", "9CCC65", "F18D6E", "CA91EC"}, "Georgia", true},
    {"midnight", {"0A0A0A", "FAFAFA", "141417", "9AA0A6", "34D399", "60A5FA", "FBBF24", "F87171", "A78BFA", "2DD4BF", "34D399", "6EE7B7"}, "Calibri", true},
    {"mocha", {"1E1E2E", "CDD6F4", "313244", "A6ADC8", "CBA6F7", "89B4FA", "A6E3A1", "FAB387", "F38BA8", "94E2D5", "89B4FA", "B4BEFE"}, "Calibri", true},
    {"dracula", {"282A36", "F8F8F2", "44475A", "6272A4", "BD93F9", "FF79C6", "8BE9FD", "50FA7B", "FFB86C", "FF5555", "8BE9FD", "BD93F9"}, "Calibri", true},
    {"nord", {"2E3440", "ECEFF4", "3B4252", "D8DEE9", "88C0D0", "81A1C1", "A3BE8C", "EBCB8B", "D08770", "B48EAD", "88C0D0", "839EBF"}, "Calibri", true},
    {"tokyo", {"1A1B26", "C0CAF5", "24283B", "A9B1D6", "7AA2F7", "BB9AF7", "7DCFFF", "9ECE6A", "FF9E64", "F7768E", "7AA2F7", "BB9AF7"}, "Calibri", true},
    {"clay", {"141413", "FAF9F5", "5E5D59", "F0EEE6", "D97757", "6A9BCC", "788C5D", "C2A34E", "8B6BB5", "5B8C7D", "3C76B0", "8563B1"}, "Georgia", false},
    {"mono", {"0A0A0A", "FFFFFF", "666666", "EAEAEA", "0070F3", "7928CA", "FF0080", "F5A623", "50E3C2", "EE0000", "0070F3", "7928CA"}, "Calibri", false},
}};

// Filled by a constexpr lambda from presets_table, so the array must be the same size as the table
// (12) or some entries stay empty or go missing.
constexpr std::array<std::string_view, 12> preset_names = [] {
    std::array<std::string_view, 12> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = presets_table[i].name;
    return names;
}();

std::array<Rgb, SchemeColor::count> preset_colors(const Preset& preset) {
    std::array<Rgb, SchemeColor::count> colors{};
    // The optional from Rgb::hex is dereferenced directly, so every table string must parse as a
    // colour.
    for (std::size_t slot = 0; slot < colors.size(); ++slot) colors[slot] = *Rgb::hex(preset.colors[slot]);
    return colors;
}

}  // namespace

Theme::Theme(std::string name) : name(std::move(name)), colors(preset_colors(presets_table[0])) {}

std::optional<Theme> Theme::preset(std::string_view name) {
    // The projection compares only the name column, exactly and case-sensitively; "Office" finds
    // nothing and gives nullopt.
    const auto found = std::ranges::find(presets_table, name, &Preset::name);
    if (found == presets_table.end()) return std::nullopt;
    // The constructor first fills in the office colours, and the lines below overwrite them with
    // the row's values; the theme is named with the text that was looked up.
    Theme theme{std::string(name)};
    theme.colors = preset_colors(*found);
    theme.major_font = found->major_font;
    theme.inverted = found->inverted;
    // The one preset with a background of its own.
    if (name == "sunset") {
        // The gradient runs from sunset's slot 0 colour (2B1B2F) to its slot 2 colour (5D2E46).
        theme.background = Background::linear(Rgb{0x2B, 0x1B, 0x2F}, Rgb{0x5D, 0x2E, 0x46});
    }
    return theme;
}

std::span<const std::string_view> Theme::presets() { return preset_names; }

Theme& Theme::fonts(std::string major, std::string minor) {
    major_font = std::move(major);
    minor_font = std::move(minor);
    return *this;
}

Theme& Theme::layout_background(Layout layout, Background background, bool inverted) {
    // Erasing before appending keeps at most one entry per layout. Setting the title layout twice
    // leaves a single title entry, now last, holding the second call's values.
    std::erase_if(layout_backgrounds, [&](const LayoutBackground& entry) { return entry.layout == layout; });
    layout_backgrounds.push_back({layout, std::move(background), inverted});
    return *this;
}

std::vector<std::pair<std::string_view, std::string>> Theme::color_names() const {
    std::vector<std::pair<std::string_view, std::string>> out;
    for (std::size_t slot = 0; slot < colors.size(); ++slot) {
        // Each slot name from scheme_color_names is paired with "#" and that slot's digits, so
        // office's slot 4 gives "#4472C4".
        out.emplace_back(scheme_color_names[slot], std::string("#").append(colors[slot].digits()));
    }
    return out;
}

std::vector<std::pair<std::string_view, std::uint32_t>> Theme::sizes() const {
    // The order is fixed, matching the header's listing.
    return {{"display", display}, {"title", title}, {"subtitle", subtitle},
            {"body", body},       {"table", table}, {"minimum", minimum}};
}

}  // namespace velmora::write
