// Colours of the deck model: an RGB triple or one of the theme's twelve slots.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velmora::write {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    // "#RRGGBB" or "RRGGBB", either case; anything else is not a colour.
    static std::optional<Rgb> hex(std::string_view text);
    // Six upper-case hexadecimal digits, without the "#".
    std::string digits() const;

    bool operator==(const Rgb&) const = default;
};

// A theme slot; the enumerator's value is the slot number.
struct SchemeColor {
    enum Slot : std::uint8_t {
        dark1, light1, dark2, light2,
        accent1, accent2, accent3, accent4, accent5, accent6,
        hyperlink, followed_hyperlink,
    };
    static constexpr std::size_t count = 12;

    Slot slot = dark1;

    // The slot of that exact (lower-case) name.
    static std::optional<SchemeColor> from_name(std::string_view name);
    std::string_view name() const;

    bool operator==(const SchemeColor&) const = default;
};

// The slot names in slot order.
extern const std::array<std::string_view, SchemeColor::count> scheme_color_names;

// The slot names in slot order joined by ", ", as messages list them.
std::string scheme_color_list();

using Color = std::variant<Rgb, SchemeColor>;

// A colour argument: `Rgb::hex`, then a slot name; otherwise the message
// naming the input and the accepted forms.
std::expected<Color, std::string> parse_color(std::string_view text);

// A slot's name, or "#" and six upper-case hexadecimal digits.
std::string color_text(const Color& color);

}  // namespace velmora::write
