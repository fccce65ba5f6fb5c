/*
 * Converts colours between text and the Color variant. parse_color tries Rgb::hex first and then a
 * theme slot name. color_text writes a slot's name, or "#" and upper-case digits, so its output
 * parses back to the same colour.
 */
#include "write/model/color.hpp"

#include "core/base/quote.hpp"
#include "write/model/name_table.hpp"

namespace velmora::write {

// Kept in slot order, because name() indexes this table by the slot's value and from_name turns a
// matching index back into a slot.
const std::array<std::string_view, SchemeColor::count> scheme_color_names = {
    "dark1", "light1", "dark2", "light2", "accent1", "accent2",
    "accent3", "accent4", "accent5", "accent6", "hyperlink", "followed_hyperlink",
};

namespace {

// Returns 0 to 15 for a digit of either case. Returns -1 for any other character, which makes
// Rgb::hex refuse the whole text.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Rgb> Rgb::hex(std::string_view text) {
    if (text.starts_with('#')) text.remove_prefix(1);
    // Exactly six digits must remain after an optional '#'. "#1a2B3c" gives red 26, green 43 and
    // blue 60, while "#abc" is refused.
    if (text.size() != 6) return std::nullopt;
    std::array<std::uint8_t, 3> bytes{};
    for (std::size_t i = 0; i < 3; ++i) {
        const int high = hex_digit(text[2 * i]);
        const int low = hex_digit(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return Rgb{bytes[0], bytes[1], bytes[2]};
}

std::string Rgb::digits() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const std::uint8_t byte : {red, green, blue}) {
        // The high nibble is written first, so a red of 171 gives "AB".
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

std::optional<SchemeColor> SchemeColor::from_name(std::string_view name) {
    for (std::size_t slot = 0; slot < count; ++slot) {
        if (scheme_color_names[slot] == name) return SchemeColor{static_cast<Slot>(slot)};
    }
    return std::nullopt;
}

std::string_view SchemeColor::name() const { return scheme_color_names[slot]; }

std::string scheme_color_list() { return joined_names(scheme_color_names); }

std::expected<Color, std::string> parse_color(std::string_view text) {
    if (const auto rgb = Rgb::hex(text)) return *rgb;
    if (const auto slot = SchemeColor::from_name(text)) return *slot;
    // The message quotes the input and lists every accepted form, including all twelve slot names.
    return std::unexpected("unknown color " + core::quoted(text) + "; use #RRGGBB or one of " +
                           scheme_color_list());
}

std::string color_text(const Color& color) {
    if (const auto* slot = std::get_if<SchemeColor>(&color)) return std::string(slot->name());
    std::string text = "#";
    text += std::get<Rgb>(color).digits();
    return text;
}

}  // namespace velmora::write
