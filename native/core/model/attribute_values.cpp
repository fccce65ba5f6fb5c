/*
 * Turns raw attribute and element text into typed values for the content parsers, and gives
 * nothing rather than a default when the text does not parse. The integer parsers trim XML white
 * space and handle a leading sign themselves, then leave the digits to std::from_chars, which must
 * consume every remaining byte. parse_coordinate tries the plain integer form first, and only then
 * a decimal number with a two-letter unit scaled to EMU. The attribute helpers look values up
 * through xml::Reader by namespace and can unescape them.
 */
#include "core/model/attribute_values.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/xml/xml.hpp"

namespace velmora::core {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Decimal digits, all of them, into T; nothing on overflow or stray bytes.
template <class T>
std::optional<T> parse_digits(std::string_view text) {
    // The leading-digit test rejects a second sign left over after the callers strip theirs, so
    // "+-5" and "++5" fail, as does a text that trims to empty.
    if (text.empty() || !is_digit(text.front())) return std::nullopt;
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

template <class T>
std::optional<T> parse_unsigned(std::string_view raw) {
    std::string_view text = trim_space(raw);
    if (text.starts_with('+')) text.remove_prefix(1);
    return parse_digits<T>(text);
}

template <class T>
std::optional<T> parse_signed(std::string_view raw) {
    std::string_view text = trim_space(raw);
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        return parse_digits<T>(text);
    }
    // Only a "-" directly followed by a digit goes to from_chars with its sign, which from_chars
    // accepts for signed types: "-12" gives -12, while "-" or "- 1" fall through to parse_digits
    // and fail on the leading sign.
    if (!text.starts_with('-') || text.size() < 2 || !is_digit(text[1])) return parse_digits<T>(text);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> emu_per_unit(std::string_view unit) {
    struct Unit {
        std::string_view name;
        double emu;
    };
    // EMU per unit: 914400 per inch, so 1 pt is 914400 / 72 = 12700, and pc and pi are both 12 pt.
    static constexpr Unit units[] = {{"in", 914400}, {"cm", 360000}, {"mm", 36000},
                                     {"pt", 12700},  {"pc", 152400}, {"pi", 152400}};
    for (const Unit& known : units)
        if (known.name == unit) return known.emu;
    return std::nullopt;
}

}  // namespace

std::optional<std::string_view> plain_attr(const xml::Reader& reader, const xml::Event& start, std::string_view local) {
    return reader.attr(start, xml::no_namespace, local);
}

std::optional<std::string_view> rel_attr(const xml::Reader& reader, const xml::Event& start, std::string_view local) {
    return reader.attr(start, xml::relationships, local);
}

std::string_view trim_space(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<bool> parse_boolean(std::string_view raw) {
    if (raw == "1" || raw == "true" || raw == "on") return true;
    if (raw == "0" || raw == "false" || raw == "off") return false;
    return std::nullopt;
}

std::optional<std::uint32_t> parse_u32(std::string_view raw) { return parse_unsigned<std::uint32_t>(raw); }
std::optional<std::uint64_t> parse_u64(std::string_view raw) { return parse_unsigned<std::uint64_t>(raw); }
std::optional<std::int32_t> parse_i32(std::string_view raw) { return parse_signed<std::int32_t>(raw); }
std::optional<std::int64_t> parse_i64(std::string_view raw) { return parse_signed<std::int64_t>(raw); }

std::optional<std::int64_t> parse_coordinate(std::string_view raw) {
    // A plain integer is taken as EMU as it stands; the unit form is tried only when that fails.
    if (auto integer = parse_i64(raw)) return integer;
    std::string_view text = trim_space(raw);
    // The unit must be the last two characters, both letters, right after a digit or a dot, so "2
    // cm" and "cm" are rejected before the unit table is consulted.
    if (text.size() < 3 || !is_letter(text[text.size() - 1]) || !is_letter(text[text.size() - 2])) return std::nullopt;
    const char before = text[text.size() - 3];
    if (!is_digit(before) && before != '.') return std::nullopt;
    const auto factor = emu_per_unit(text.substr(text.size() - 2));
    if (!factor) return std::nullopt;
    std::string_view number = text.substr(0, text.size() - 2);
    // from_chars does not accept a leading "+", so it is dropped here, but not when a "-" follows,
    // which leaves "+-1cm" to fail.
    if (number.starts_with('+') && number.size() > 1 && number[1] != '-') number.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
    // The double is scaled and rounded to whole EMU: "1.5cm" is 1.5 * 360000 = 540000.
    const double emu = std::round(value * *factor);
    constexpr double limit = 9223372036854775807.0;  // 2^63, the first value out of range
    // A result at or beyond the int64 range saturates instead of failing, so "1e30in" gives the
    // largest int64.
    if (emu >= limit) return std::numeric_limits<std::int64_t>::max();
    if (emu <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(emu);
}

std::optional<std::string> nonempty_attr(std::optional<std::string_view> raw) {
    // Emptiness is tested before unescaping and again after it, and an empty value reads as absent
    // either way.
    if (!raw || raw->empty()) return std::nullopt;
    std::string value = xml::unescape_attr(*raw);
    if (value.empty()) return std::nullopt;
    return value;
}

std::optional<std::string> present_attr(std::optional<std::string_view> raw) {
    if (!raw) return std::nullopt;
    return xml::unescape_attr(*raw);
}

}  // namespace velmora::core
