/*
 * Turns a number cached in a chart into the text Office's General format shows for it.
 * general_number parses the text with from_chars, prints the value again in scientific notation
 * with 15 significant digits, and takes the rounded digits and the decimal exponent from that
 * text. It then drops trailing zeros and uses the exponent to choose between append_plain and
 * append_exponent_form, which build their output from the same digit string. is_general_format
 * separately decides whether a format code asks for this display.
 */
#include "core/pptx/general_number.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace velmora::core {
namespace {

// General writes plain decimals for rounded magnitudes from 1E-9 up to,
// not including, 1E+15: at most 15 digits before the point, or nine zeros
// after it before the first significant digit.
constexpr int smallest_plain_exponent = -9;
constexpr int largest_plain_exponent = 14;
constexpr int significant_digits = 15;

// `digits` (no leading zero) times ten to the power `exponent`, the power
// of the first digit, in plain decimals.
void append_plain(std::string& out, std::string_view digits, int exponent) {
    // Worked example: digits "15" with exponent -3 gives "0." plus two zeros plus "15", which is
    // "0.0015".
    if (exponent < 0) {
        out.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
        return;
    }
    // The number of digits before the point. Digits "12345" with exponent 2 give "123.45". Digits
    // "12" with exponent 3 are padded to "1200".
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
        out.append(digits).append(whole - digits.size(), '0');
        return;
    }
    out.append(digits.substr(0, whole)).append(".").append(digits.substr(whole));
}

// Worked example: digits "15" with exponent 20 give "1.5E+20". The exponent is padded to two
// digits, so -5 gives "E-05", and 100 stays "E+100".
void append_exponent_form(std::string& out, std::string_view digits, int exponent) {
    out += digits.front();
    if (digits.size() > 1) out.append(".").append(digits.substr(1));
    out += exponent < 0 ? "E-" : "E+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
}

}  // namespace

bool is_general_format(std::string_view format_code) {
    constexpr std::string_view general = "general";
    if (format_code.empty()) return true;
    if (format_code.size() != general.size()) return false;
    for (std::size_t i = 0; i < general.size(); ++i) {
        const char c = format_code[i];
        // Only ASCII capitals are folded, by adding 32, so "GENERAL" matches; any other byte must
        // equal the lowercase letter exactly.
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != general[i]) return false;
    }
    return true;
}

std::optional<std::string> general_number(std::string_view cached) {
    const char* const end = cached.data() + cached.size();
    double value = 0;
    const auto [stop, error] = std::from_chars(cached.data(), end, value);
    // from_chars rejects a leading '+' or whitespace, and stop != end rejects trailing text.
    // from_chars does accept "inf" and "nan", so the isfinite test is what turns those away.
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    // This also catches -0, so no sign is written for it.
    if (value == 0) return "0";

    // "-d.dddddddddddddde+x": the value correctly rounded to 15 significant digits.
    std::array<char, 32> buffer{};
    // A precision of 14 digits after the point gives 15 significant digits. The longest output, a
    // sign, 16 digit and point characters, and "e-324", fits in the 32-byte buffer.
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::scientific, significant_digits - 1);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
    const bool negative = text.front() == '-';
    const std::size_t e = text.find('e');
    std::string digits;
    // Strips the sign, the point and the exponent. For example, "4.40000000000000e+00" becomes
    // "440000000000000", then "44" after the erase. The value is non-zero, so some digit is
    // non-zero and the erase never removes everything.
    for (char c : text.substr(negative, e - negative))
        if (c != '.') digits += c;
    digits.erase(digits.find_last_not_of('0') + 1);
    std::string_view exponent_text = text.substr(e + 1);
    // from_chars for integers does not accept a leading '+'.
    if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
    int exponent = 0;
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    std::string out = negative ? "-" : "";
    // The rounded exponent decides the form, not the original one. For example, 999999999999999.5
    // rounds to 1.00000000000000e+15, so it is written "1E+15" and not in plain decimals.
    if (exponent >= smallest_plain_exponent && exponent <= largest_plain_exponent) {
        append_plain(out, digits, exponent);
    } else {
        append_exponent_form(out, digits, exponent);
    }
    return out;
}

}  // namespace velmora::core
