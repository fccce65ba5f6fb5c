#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "core/pptx/general_number.hpp"

namespace velmora::core {
namespace {

TEST(GeneralNumber, ShownAsOfficeShowsThem) {
    const struct {
        const char* cached;
        const char* shown;
    } cases[] = {
        // Excel caches the shortest round-trip text; General shows 15 digits.
        {"4.4000000000000004", "4.4"},
        {"8.1999999999999993", "8.2"},
        {"0.30000000000000004", "0.3"},
        {"-4.4000000000000004", "-4.4"},
        {"0.1234567890123456", "0.123456789012346"},
        {"12.5", "12.5"},
        {"2.50", "2.5"},
        {"2E3", "2000"},
        {"1e5", "100000"},
        {".5", "0.5"},
        {"0", "0"},
        {"-0", "0"},
        {"0.000", "0"},
        // Plain decimals from 1E-9 up to, not including, 1E+15.
        {"123456789012345", "123456789012345"},
        {"-123456789012345", "-123456789012345"},
        {"1e-9", "0.000000001"},
        {"-1.2345678901234567E-5", "-0.0000123456789012346"},
        {"999999999999999.4", "999999999999999"},
        // Beyond them one digit, the rest after a point, and a signed exponent of two digits or more.
        {"999999999999999.9", "1E+15"},
        {"1234567890123456", "1.23456789012346E+15"},
        {"123456789012345678", "1.23456789012346E+17"},
        {"1.5E+20", "1.5E+20"},
        {"1E-10", "1E-10"},
        {"-2.5e-12", "-2.5E-12"},
        {"1.7976931348623157E308", "1.79769313486232E+308"},
        {"5E-324", "4.94065645841247E-324"},
    };
    for (const auto& c : cases) EXPECT_EQ(general_number(c.cached), c.shown) << c.cached;
}

TEST(GeneralNumber, TextsThatAreNotNumbersAreLeftAlone) {
    for (const char* cached : {"", "n/a", "1,5", " 4.4", "4.4 ", "+4", "4.4.4", "1e", "0x10", "12%", "inf", "-inf",
                               "nan", "1e400", "#N/A"})
        EXPECT_EQ(general_number(cached), std::nullopt) << '"' << cached << '"';
}

TEST(GeneralNumber, FormatCodes) {
    for (const char* code : {"General", "general", "GENERAL", ""}) EXPECT_TRUE(is_general_format(code)) << code;
    for (const char* code : {"0.00%", "0.0", "Generals", "General;-General", "@", " General"})
        EXPECT_FALSE(is_general_format(code)) << code;
}

double parsed(std::string_view text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Over doubles of any bits, and doubles near the edges of the plain range:
// the text shown reads back as the value rounded to 15 significant digits,
// carries no trailing zero after a point, and uses an exponent exactly
// outside the plain range.
TEST(GeneralNumber, ReadsBackAsTheValueRoundedTo15Digits) {
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> mantissa(-2.0, 2.0);
    std::uniform_int_distribution<int> binary_exponent(-45, 60);
    for (int i = 0; i < 200'000; ++i) {
        double value = 0;
        if (i % 2 == 0) {
            const std::uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
        } else {
            value = std::ldexp(mantissa(random), binary_exponent(random));
        }
        if (!std::isfinite(value)) continue;
        char cached[32];
        const auto end = std::to_chars(cached, cached + sizeof cached, value).ptr;
        char rounded[32];
        const auto rounded_end =
            std::to_chars(rounded, rounded + sizeof rounded, value, std::chars_format::scientific, 14).ptr;
        const auto shown = general_number(std::string_view(cached, end));
        ASSERT_TRUE(shown) << std::string_view(cached, end);
        EXPECT_EQ(parsed(*shown), parsed(std::string_view(rounded, rounded_end))) << *shown;
        const std::size_t e = shown->find('E');
        const std::string_view mantissa = std::string_view(*shown).substr(0, e);
        if (mantissa.find('.') != std::string_view::npos) {
            EXPECT_NE(mantissa.back(), '0') << *shown;
        }
        const double magnitude = std::abs(parsed(*shown));
        EXPECT_EQ(e != std::string::npos, magnitude != 0 && (magnitude < 1e-9 || magnitude >= 1e15)) << *shown;
    }
}

}  // namespace
}  // namespace velmora::core
