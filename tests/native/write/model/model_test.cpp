/*
 * Unit tests for the write layer's building blocks: colour parsing and naming, theme presets and
 * builders, gradient backgrounds, layout, alignment and slide-size names, EMU conversion and
 * saturating arithmetic, error text, picture sniffing and header size reading, font metrics, line
 * counting and W3C date-time checks. Small byte builders (bytes, the put_ writers, png, gif, bmp,
 * jpeg, emf, wmf) assemble just enough of each picture header to drive ImageFormat::sniff and
 * image::dimensions case by case. Most tests are table-driven: a local array of inputs and
 * expectations is looped over, with a label streamed into each failure message. The helpers keep
 * no mutable state, so the tests run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "write/error.hpp"
#include "write/layout/metrics.hpp"
#include "write/model/background.hpp"
#include "write/model/color.hpp"
#include "write/model/image.hpp"
#include "write/model/layouts.hpp"
#include "write/model/model.hpp"
#include "write/model/theme.hpp"
#include "write/model/units.hpp"
#include "write/model/w3c_date.hpp"

namespace velmora::write {
namespace {

using Bytes = std::vector<std::uint8_t>;
// The model's run; gtest's fixtures have a Run of their own.
using TextRun = velmora::write::Run;

// Each int is narrowed to its low eight bits, so character literals and hex values up to 0xFF can
// be mixed in one list; a value of 256 would become 0.
Bytes bytes(std::initializer_list<int> values) {
    Bytes out;
    for (const int value : values) out.push_back(static_cast<std::uint8_t>(value));
    return out;
}

// Copies each char as one byte with no terminator, so ascii("BM") is exactly two bytes long.
Bytes ascii(std::string_view text) { return {text.begin(), text.end()}; }

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Writes four bytes, most significant first: 0x01020304 appends 01 02 03 04, the order the png
// helper needs for its chunk length, width and height.
void put_be32(Bytes& out, std::uint32_t v) {
    for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Low byte first, so 0x0102 appends 02 then 01.
void put_le16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Least significant byte first; a negative int32 cast to uint32 keeps its two's-complement bytes,
// which the bmp helper relies on for top-down heights.
void put_le32(Bytes& out, std::uint32_t v) {
    for (const int shift : {0, 8, 16, 24}) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Dereferences the parse result unchecked, so callers must pass exactly six hex digits; the preset
// colour tables below only hold such strings.
Rgb rgb(std::string_view digits) { return *Rgb::hex(digits); }

// ---------------------------------------------------------------- colours

TEST(WriteColor, HexAcceptsSixDigitsWithOrWithoutHashInEitherCase) {
    // Accepted input is an optional single leading hash followed by exactly six hex digits in
    // either case; a second hash, a leading space, five or seven digits, or any non-hex letter
    // give nullopt.
    const struct {
        std::string_view text;
        std::optional<Rgb> expected;
    } cases[] = {
        {"#1e90ff", Rgb{0x1E, 0x90, 0xFF}},
        {"1E90FF", Rgb{0x1E, 0x90, 0xFF}},
        {"#1E90FF", Rgb{0x1E, 0x90, 0xFF}},
        {"#aBcDeF", Rgb{0xAB, 0xCD, 0xEF}},
        {"000000", Rgb{0, 0, 0}},
        {"#12345", std::nullopt},
        {"#1234567", std::nullopt},
        {"12345", std::nullopt},
        {"1234567", std::nullopt},
        {"#GG0000", std::nullopt},
        {"#00000g", std::nullopt},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"##123456", std::nullopt},
        {" 123456", std::nullopt},
    };
    // The input is quoted in the failure message so the empty string and the leading-space case
    // stay visible.
    for (const auto& c : cases) EXPECT_EQ(Rgb::hex(c.text), c.expected) << '"' << c.text << '"';
}

TEST(WriteColor, DigitsAreSixUpperCaseHexDigits) {
    // Output is always six digits, zero-padded and upper case: a middle channel of 0x0A prints as
    // 0A, not A.
    EXPECT_EQ((Rgb{0x1E, 0x90, 0xFF}.digits()), "1E90FF");
    EXPECT_EQ((Rgb{0, 0x0A, 0xB0}.digits()), "000AB0");
}

TEST(WriteColor, SlotNamesAreExactLowerCase) {
    // The array's index order is the slot enum's order; the loop checks that index against
    // from_name, name() and scheme_color_names together.
    const std::string_view names[] = {
        "dark1", "light1", "dark2", "light2", "accent1", "accent2",
        "accent3", "accent4", "accent5", "accent6", "hyperlink", "followed_hyperlink",
    };
    for (std::size_t slot = 0; slot < std::size(names); ++slot) {
        const auto color = SchemeColor::from_name(names[slot]);
        ASSERT_TRUE(color) << names[slot];
        EXPECT_EQ(static_cast<std::size_t>(color->slot), slot) << names[slot];
        EXPECT_EQ(color->name(), names[slot]);
        EXPECT_EQ(scheme_color_names[slot], names[slot]);
    }
    // Matching is exact and case-sensitive: capitals, a hyphen for the underscore, a missing digit
    // or an accent number outside 1 to 6 are all unknown.
    for (const std::string_view unknown : {"Accent1", "ACCENT1", "accent7", "accent0", "dark", "", "followed-hyperlink"}) {
        EXPECT_FALSE(SchemeColor::from_name(unknown)) << unknown;
    }
}

TEST(WriteColor, ParseColorTakesHexThenSlotNamesAndNamesTheInputOtherwise) {
    // Hex is tried first, then slot names; anything else fails with a message that quotes the
    // input and lists every slot name in slot order.
    EXPECT_EQ(parse_color("#1e90ff"), (Color{Rgb{0x1E, 0x90, 0xFF}}));
    EXPECT_EQ(parse_color("accent3"), Color{SchemeColor{SchemeColor::accent3}});
    EXPECT_EQ(parse_color("followed_hyperlink"), Color{SchemeColor{SchemeColor::followed_hyperlink}});
    const auto failed = parse_color("Accent1");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(),
              "unknown color \"Accent1\"; use #RRGGBB or one of dark1, light1, dark2, light2, accent1, accent2, "
              "accent3, accent4, accent5, accent6, hyperlink, followed_hyperlink");
    ASSERT_FALSE(parse_color(""));
    // The empty input gets the same message, with empty quotes.
    EXPECT_TRUE(parse_color("").error().starts_with("unknown color \"\"; "));
}

TEST(WriteColor, ColorTextIsTheSlotNameOrHashAndUpperCaseHex) {
    // An Rgb prints with a hash and upper-case digits whatever case it was parsed from; a scheme
    // slot prints as its bare name.
    EXPECT_EQ(color_text(Rgb{0x1E, 0x90, 0xFF}), "#1E90FF");
    EXPECT_EQ(color_text(*parse_color("#abcdef")), "#ABCDEF");
    EXPECT_EQ(color_text(SchemeColor{SchemeColor::hyperlink}), "hyperlink");
    EXPECT_EQ(color_text(SchemeColor{SchemeColor::dark1}), "dark1");
}

// ---------------------------------------------------------------- themes

TEST(WriteTheme, PresetsComeInTheirFixedOrder) {
    // presets() yields names in this fixed order, and preset() accepts only these exact spellings,
    // so changed case, a truncated name or a trailing space give nullopt.
    const std::vector<std::string_view> expected = {"office", "dark", "slate", "forest", "sunset", "midnight",
                                                    "mocha",  "dracula", "nord", "tokyo", "clay", "mono"};
    const auto presets = Theme::presets();
    EXPECT_EQ(std::vector<std::string_view>(presets.begin(), presets.end()), expected);
    for (const std::string_view unknown : {"Office", "OFFICE", "", "offic", "office "}) {
        EXPECT_FALSE(Theme::preset(unknown)) << '"' << unknown << '"';
    }
}

TEST(WriteTheme, EveryPresetCarriesItsNameAndTheDefaultScale) {
    // Every preset shares one type scale in points and starts with no layout backgrounds or
    // embedded fonts; they differ only in colours, fonts, inversion and, for sunset, a background.
    for (const std::string_view name : Theme::presets()) {
        const auto theme = Theme::preset(name);
        ASSERT_TRUE(theme) << name;
        EXPECT_EQ(theme->name, name);
        EXPECT_EQ(theme->display, 54u) << name;
        EXPECT_EQ(theme->title, 44u) << name;
        EXPECT_EQ(theme->subtitle, 24u) << name;
        EXPECT_EQ(theme->body, 28u) << name;
        EXPECT_EQ(theme->table, 16u) << name;
        EXPECT_EQ(theme->minimum, 18u) << name;
        EXPECT_TRUE(theme->layout_backgrounds.empty()) << name;
        EXPECT_TRUE(theme->embed_fonts.empty()) << name;
        // Only sunset has a background of its own.
        EXPECT_EQ(theme->background.has_value(), name == "sunset") << name;
    }
}

TEST(WriteTheme, PresetColoursFontsAndInversion) {
    // Each row gives twelve colour digit strings in slot order, dark1 through followed_hyperlink,
    // plus the heading and body fonts and whether the theme is inverted; the loop compares them
    // slot by slot.
    const struct {
        std::string_view name;
        std::array<std::string_view, 12> colors;
        std::string_view major;
        std::string_view minor;
        bool inverted;
    } cases[] = {
        {"office", {"000000", "FFFFFF", "44546A", "E7E6E6", "4472C4", "ED7D31", "A5A5A5", "FFC000", "5B9BD5", "70AD47", "0563C1", "954F72"}, "Calibri", "Calibri", false},
        {"dark", {"1E1E1E", "F5F5F5", "2D2D2D", "D0D0D0", "4FC3F7", "FFB74D", "81C784", "BA68C8", "E57373", "FFF176", "82B1FF", "CE93D8"}, "Calibri", "Calibri", true},
        {"slate", {"1F2933", "F5F7FA", "3E4C59", "CBD2D9", "2F80ED", "56CCF2", "27AE60", "F2C94C", "EB5757", "9B51E0", "146DE4", "9749DF"}, "Georgia", "Calibri", false},
        {"sunset", {"2B1B2F", "FFF8F0", "5D2E46", "F3D9C7", "FF7043", "FFCA28", "EC407A", "AB47BC", "26C6DA", "9CCC65", "F18D6E", "CA91EC"}, "Georgia", "Calibri", true},
        {"clay", {"141413", "FAF9F5", "5E5D59", "F0EEE6", "D97757", "6A9BCC", "788C5D", "C2A34E", "8B6BB5", "5B8C7D", "3C76B0", "8563B1"}, "Georgia", "Calibri", false},
        {"mono", {"0A0A0A", "FFFFFF", "666666", "EAEAEA", "0070F3", "7928CA", "FF0080", "F5A623", "50E3C2", "EE0000", "0070F3", "7928CA"}, "Calibri", "Calibri", false},
    };
    for (const auto& c : cases) {
        const auto theme = Theme::preset(c.name);
        ASSERT_TRUE(theme) << c.name;
        for (std::size_t slot = 0; slot < c.colors.size(); ++slot) {
            EXPECT_EQ(theme->colors[slot], rgb(c.colors[slot])) << c.name << " slot " << slot;
        }
        EXPECT_EQ(theme->major_font, c.major) << c.name;
        EXPECT_EQ(theme->minor_font, c.minor) << c.name;
        EXPECT_EQ(theme->inverted, c.inverted) << c.name;
    }
    // The named constructors must build a theme equal to the one found by name lookup.
    EXPECT_EQ(Theme::mono(), *Theme::preset("mono"));
    EXPECT_EQ(Theme::sunset(), *Theme::preset("sunset"));
}

// Relative luminance of an sRGB colour, 0 for black to 1 for white.
double relative_luminance(Rgb color) {
    // Standard sRGB linearisation: channels at or below 0.04045 of full scale are scaled linearly,
    // brighter ones follow the 2.4 power curve.
    const auto linear = [](std::uint8_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // Green weighs most and blue least; the weights sum to 0.2126 + 0.7152 + 0.0722 = 1, so white
    // has luminance 1.
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrast(Rgb one, Rgb other) {
    const double a = relative_luminance(one), b = relative_luminance(other);
    // Adding 0.05 to both sides keeps the ratio finite for black: black against white gives 1.05 /
    // 0.05 = 21, and swapping the arguments gives the same value.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

Rgb resolved(const Theme& theme, const Color& color) {
    // A scheme slot is looked up in the theme's own colour table; anything else is read as a
    // literal Rgb.
    if (const auto* slot = std::get_if<SchemeColor>(&color)) return theme.colors[slot->slot];
    return std::get<Rgb>(color);
}

// What a theme's slides show behind their text: the stops of its own
// background, or the background slot (dark1 when inverted, else light1).
std::vector<Rgb> background_colours(const Theme& theme) {
    // Without a background of its own, an inverted theme shows dark1 behind text and any other
    // theme light1.
    if (!theme.background) return {theme.colors[theme.inverted ? SchemeColor::dark1 : SchemeColor::light1]};
    // A solid fill shows one colour, resolved through the theme when it names a slot.
    if (const auto* solid = std::get_if<Background::Solid>(&theme.background->fill)) {
        return {resolved(theme, solid->color)};
    }
    std::vector<Rgb> out;
    // Every gradient stop is returned, because the link check is made against each stop in turn.
    for (const Background::Stop& stop : std::get<Background::Gradient>(theme.background->fill).stops) {
        out.push_back(resolved(theme, stop.color));
    }
    return out;
}

TEST(WriteTheme, ContrastRatiosOfKnownPairs) {
    // The ratio is symmetric; mid grey 0x77 on white comes to about 4.48, just under the 4.5 that
    // the preset link test requires.
    EXPECT_DOUBLE_EQ(contrast(Rgb{0, 0, 0}, Rgb{255, 255, 255}), 21.0);
    EXPECT_DOUBLE_EQ(contrast(Rgb{255, 255, 255}, Rgb{0, 0, 0}), 21.0);
    EXPECT_DOUBLE_EQ(contrast(Rgb{0x77, 0x77, 0x77}, Rgb{0x77, 0x77, 0x77}), 1.0);
    EXPECT_NEAR(contrast(Rgb{0x77, 0x77, 0x77}, Rgb{255, 255, 255}), 4.48, 0.005);
}

TEST(WriteTheme, EveryPresetsLinksReachFourAndAHalfToOneOnItsBackground) {
    // Luminance is convex between two gradient stops, so a gradient is
    // lightest at a stop: light links on a dark gradient are checked
    // against its stops alone.
    for (const std::string_view name : Theme::presets()) {
        // Both link slots of every preset are checked against every colour its slides show behind
        // them.
        const Theme theme = *Theme::preset(name);
        for (const Rgb background : background_colours(theme)) {
            for (const auto slot : {SchemeColor::hyperlink, SchemeColor::followed_hyperlink}) {
                const double ratio = contrast(theme.colors[slot], background);
                // The message gives theme, slot, both colours and the ratio, so a failing preset
                // can be retuned from the output alone.
                EXPECT_GE(ratio, 4.5) << name << " " << scheme_color_names[slot] << " "
                                                 << theme.colors[slot].digits() << " on " << background.digits()
                                                 << ": " << ratio << ":1";
            }
        }
    }
}

TEST(WriteTheme, SunsetBackgroundIsAVerticalTwoStopGradient) {
    const auto theme = Theme::preset("sunset");
    ASSERT_TRUE(theme && theme->background);
    const auto* gradient = std::get_if<Background::Gradient>(&theme->background->fill);
    ASSERT_TRUE(gradient);
    // An angle of 90 matches Background::linear's default, tested further down.
    EXPECT_EQ(gradient->angle, 90);
    const std::vector<Background::Stop> stops = {{0, Rgb{0x2B, 0x1B, 0x2F}}, {100, Rgb{0x5D, 0x2E, 0x46}}};
    EXPECT_EQ(gradient->stops, stops);
}

TEST(WriteTheme, NamedThemeStartsFromOfficeColoursAndCalibri) {
    // A theme built from a name alone copies office's colours and Calibri for both fonts, with no
    // inversion and no background.
    Theme theme("x");
    EXPECT_EQ(theme.name, "x");
    EXPECT_EQ(theme.colors, Theme::preset("office")->colors);
    EXPECT_EQ(theme.major_font, "Calibri");
    EXPECT_EQ(theme.minor_font, "Calibri");
    EXPECT_FALSE(theme.inverted);
    EXPECT_FALSE(theme.background);

    // fonts() sets the heading and body fonts separately; font() then sets both to one face.
    theme.fonts("Georgia", "Verdana");
    EXPECT_EQ(theme.major_font, "Georgia");
    EXPECT_EQ(theme.minor_font, "Verdana");
    theme.font("Consolas");
    EXPECT_EQ(theme.major_font, "Consolas");
    EXPECT_EQ(theme.minor_font, "Consolas");
}

TEST(WriteTheme, LayoutBackgroundReplacesTheLayoutsEntryAtTheEnd) {
    const Background first = Background::linear(Rgb{1, 1, 1}, Rgb{2, 2, 2});
    const Background other = Background{Background::Solid{SchemeColor{SchemeColor::accent1}}};
    const Background later = Background{Background::Solid{Rgb{3, 3, 3}}};
    Theme theme("x");
    // Each call returns the theme so calls chain. A second entry for a layout removes the first
    // and is appended, which is why title ends up after blank instead of in its original first
    // place.
    theme.layout_background(Layout::title, first, false)
        .layout_background(Layout::blank, other, true)
        .layout_background(Layout::title, later, true);
    const std::vector<LayoutBackground> expected = {{Layout::blank, other, true}, {Layout::title, later, true}};
    EXPECT_EQ(theme.layout_backgrounds, expected);
}

TEST(WriteTheme, ColorNamesAndSizesListEverySlotAndScaleEntry) {
    Theme theme = *Theme::preset("slate");
    // Changing a scale entry before the call shows sizes() reads the theme's current fields, not
    // the preset's values.
    theme.table = 12;
    const std::vector<std::pair<std::string_view, std::string>> colors = {
        {"dark1", "#1F2933"},   {"light1", "#F5F7FA"},  {"dark2", "#3E4C59"},     {"light2", "#CBD2D9"},
        {"accent1", "#2F80ED"}, {"accent2", "#56CCF2"}, {"accent3", "#27AE60"},   {"accent4", "#F2C94C"},
        {"accent5", "#EB5757"}, {"accent6", "#9B51E0"}, {"hyperlink", "#146DE4"}, {"followed_hyperlink", "#9749DF"},
    };
    // color_names() pairs each slot name with a hash and upper-case hex, in slot order.
    EXPECT_EQ(theme.color_names(), colors);
    const std::vector<std::pair<std::string_view, std::uint32_t>> sizes = {
        {"display", 54}, {"title", 44}, {"subtitle", 24}, {"body", 28}, {"table", 12}, {"minimum", 18},
    };
    EXPECT_EQ(theme.sizes(), sizes);
}

// ------------------------------------------------------------ backgrounds

TEST(WriteBackground, LinearTakesTheAngleModulo360) {
    const Color a = Rgb{0x10, 0x20, 0x30};
    const Color b = SchemeColor{SchemeColor::accent2};
    // The angle is reduced modulo 360 into a uint16: 450 becomes 90, and the largest uint32,
    // 4294967295, becomes 4294967295 − 360 × 11930464 = 255.
    const struct {
        std::uint32_t angle;
        std::uint16_t expected;
    } cases[] = {{90, 90}, {0, 0}, {359, 359}, {360, 0}, {450, 90}, {4294967295u, 4294967295u % 360}};
    for (const auto& c : cases) {
        // Whatever the angle, the result is a gradient of exactly two stops, the first colour at 0
        // and the second at 100.
        const Background background = Background::linear(a, b, c.angle);
        const auto* gradient = std::get_if<Background::Gradient>(&background.fill);
        ASSERT_TRUE(gradient) << c.angle;
        EXPECT_EQ(gradient->angle, c.expected) << c.angle;
        const std::vector<Background::Stop> stops = {{0, a}, {100, b}};
        EXPECT_EQ(gradient->stops, stops) << c.angle;
    }
    // With no angle given the gradient runs at 90.
    const Background plain_background = Background::linear(a, b);
    const auto* plain = std::get_if<Background::Gradient>(&plain_background.fill);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->angle, 90);
}

// ----------------------------------------------------- layouts and model

TEST(WriteModel, LayoutNamesAndNumbers) {
    // Each layout round-trips between its name and enum value, and carries a fixed number from 1
    // to 4.
    const struct {
        std::string_view name;
        Layout layout;
        unsigned number;
    } cases[] = {
        {"title", Layout::title, 1},
        {"title_and_content", Layout::title_and_content, 2},
        {"title_only", Layout::title_only, 3},
        {"blank", Layout::blank, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_layout(c.name), c.layout) << c.name;
        EXPECT_EQ(layout_name(c.layout), c.name);
        EXPECT_EQ(layout_number(c.layout), c.number) << c.name;
    }
    // content is an extra spelling of title_and_content; layout_name still gives back the long
    // name.
    EXPECT_EQ(parse_layout("content"), Layout::title_and_content);
    // Names must match exactly: capitals, a space for the underscore, or an unknown layout are
    // rejected.
    for (const std::string_view unknown : {"Title", "two_content", "", "title only"}) {
        EXPECT_FALSE(parse_layout(unknown)) << '"' << unknown << '"';
    }
}

TEST(WriteModel, AlignNames) {
    const struct {
        std::string_view name;
        Align align;
    } cases[] = {{"left", Align::left}, {"center", Align::center}, {"right", Align::right}, {"justify", Align::justify}};
    for (const auto& c : cases) {
        EXPECT_EQ(parse_align(c.name), c.align) << c.name;
        EXPECT_EQ(align_name(c.align), c.name);
    }
    // Capitalised or other spellings of an alignment are rejected rather than mapped.
    for (const std::string_view unknown : {"Left", "centre", "middle", ""}) {
        EXPECT_FALSE(parse_align(unknown)) << '"' << unknown << '"';
    }
}

TEST(WriteModel, NamedSlideSizes) {
    // Sizes are in EMU at 914400 per inch: widescreen is 12192000 / 914400 ≈ 13.33 by 6858000 /
    // 914400 = 7.5 inches, standard 10 by 7.5; each has a ratio alias, and lookups are
    // case-sensitive.
    const struct {
        std::string_view name;
        std::optional<SlideSize> size;
    } cases[] = {
        {"widescreen", SlideSize{12192000, 6858000}},
        {"16:9", SlideSize{12192000, 6858000}},
        {"standard", SlideSize{9144000, 6858000}},
        {"4:3", SlideSize{9144000, 6858000}},
        {"Widescreen", std::nullopt},
        {"16:10", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(named_size(c.name), c.size) << '"' << c.name << '"';
}

TEST(WriteModel, PresentationDefaults) {
    // A default deck is widescreen, uses the office theme, has no slides, and carries a fixed
    // creator and a fixed timestamp rather than the current time.
    const Presentation deck;
    EXPECT_EQ(deck.size, (SlideSize{12192000, 6858000}));
    EXPECT_EQ(deck.metadata.creator, "velmora");
    EXPECT_EQ(deck.metadata.timestamp, "2000-01-01T00:00:00Z");
    EXPECT_FALSE(deck.metadata.title);
    EXPECT_EQ(deck.theme.name, "office");
    EXPECT_EQ(deck.theme, *Theme::preset("office"));
    EXPECT_TRUE(deck.slides.empty());
}

TEST(WriteModel, PictureNamesCountTheShapesAlreadyOnTheSlide) {
    // Four bytes are enough here: the test looks only at the names, rects and data that picture()
    // stores.
    const SharedBytes data(bytes({0x89, 'P', 'N', 'G'}));
    const Rect rect{1, 2, 3, 4};
    Slide slide;
    // picture() appends a picture shape and returns the slide, so calls chain.
    slide.picture(data, rect);
    slide.shapes.emplace_back().content.emplace<Shape::TextBox>();
    slide.shapes.emplace_back().content.emplace<Shape::Table>();
    // A picture's number is the shape count when it is added, plus one: shapes 0, 3 and 4 become
    // Picture 1, 4 and 5. The text box and table get no picture name, and empty data still gets a
    // shape.
    slide.picture(data, Rect{5, 6, 7, 8}).picture(SharedBytes{}, rect);

    const std::string_view names[] = {"Picture 1", "", "", "Picture 4", "Picture 5"};
    ASSERT_EQ(slide.shapes.size(), std::size(names));
    for (std::size_t i = 0; i < slide.shapes.size(); ++i) {
        const auto* picture = std::get_if<Shape::Picture>(&slide.shapes[i].content);
        // A shape is a picture exactly where the table expects a name.
        EXPECT_EQ(picture != nullptr, !names[i].empty()) << i;
        if (picture) {
            EXPECT_EQ(picture->name, names[i]);
        }
    }
    const auto& first = std::get<Shape::Picture>(slide.shapes[0].content);
    EXPECT_EQ(first.rect, rect);
    EXPECT_EQ(first.data, data);
    // picture() sets no description; the rect and data are the ones passed in.
    EXPECT_FALSE(first.description);
    EXPECT_EQ(std::get<Shape::Picture>(slide.shapes[3].content).rect, (Rect{5, 6, 7, 8}));
}

// ------------------------------------------------------------------ units

TEST(WriteUnits, InchesToEmuRoundsHalvesAwayFromZeroAndSaturates) {
    constexpr Emu max = std::numeric_limits<Emu>::max();
    constexpr Emu min = std::numeric_limits<Emu>::min();
    // 914400 EMU make an inch, so a third of an inch is 304800. Halves round away from zero, so
    // 2.5 EMU becomes 3, not the even 2; NaN gives 0, and anything past the Emu range clamps to
    // the nearer limit, infinities included.
    const struct {
        double inches;
        Emu emu;
    } cases[] = {
        {1.0, 914400},
        {-1.0, -914400},
        {0.0, 0},
        {0.5 / 914400, 1},
        {-0.5 / 914400, -1},
        {2.5 / 914400, 3},
        {-2.5 / 914400, -3},
        {0.4 / 914400, 0},
        {1.0 / 3, 304800},
        {std::nan(""), 0},
        {1e300, max},
        {-1e300, min},
        {std::numeric_limits<double>::infinity(), max},
        {-std::numeric_limits<double>::infinity(), min},
    };
    for (const auto& c : cases) EXPECT_EQ(inches_to_emu(c.inches), c.emu) << c.inches;
}

TEST(WriteUnits, SaturatingArithmeticStopsAtTheLimits) {
    constexpr Emu max = std::numeric_limits<Emu>::max();
    constexpr Emu min = std::numeric_limits<Emu>::min();
    // Overflowing results clamp to the limit on the side of the true result: max × −2 gives min,
    // and min × −1, whose true value exceeds max, gives max.
    EXPECT_EQ(saturating_add(2, 3), 5);
    EXPECT_EQ(saturating_add(max, 1), max);
    EXPECT_EQ(saturating_add(min, -1), min);
    EXPECT_EQ(saturating_mul(-4, 5), -20);
    EXPECT_EQ(saturating_mul(max, 2), max);
    EXPECT_EQ(saturating_mul(max, -2), min);
    EXPECT_EQ(saturating_mul(min, -1), max);
}

// ----------------------------------------------------------------- errors

TEST(WriteError, EveryKindHasItsTextForm) {
    // Each factory fixes its kind; to_string adds a kind-specific prefix or sentence, while
    // invalid passes the message through unchanged. Font names in font_not_embeddable are quoted,
    // with inner quotes and backslashes escaped by a backslash.
    const struct {
        Error error;
        Error::Kind kind;
        const char* text;
    } cases[] = {
        {Error::io("x"), Error::Kind::Io, "io: x"},
        {Error::unsupported_picture(3), Error::Kind::UnsupportedPicture, "unsupported image format for picture 3"},
        {Error::table_shape(1, 2, 3), Error::Kind::TableShape, "table row 1 has 2 cells but the table has 3 columns"},
        {Error::unsupported_background_picture(), Error::Kind::UnsupportedBackgroundPicture,
         "unsupported image format for background picture"},
        {Error::unsupported_font("r"), Error::Kind::UnsupportedFont, "unsupported font: r"},
        {Error::font_not_embeddable("A \"B\""), Error::Kind::FontNotEmbeddable,
         "font \"A \\\"B\\\"\" does not permit embedding"},
        {Error::font_not_embeddable("C\\D"), Error::Kind::FontNotEmbeddable,
         "font \"C\\\\D\" does not permit embedding"},
        {Error::invalid("m"), Error::Kind::Invalid, "m"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.to_string(), c.text);
        EXPECT_EQ(c.error.kind(), c.kind) << c.text;
    }
}

// ----------------------------------------------------------------- images

const Bytes png_signature = bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A});

// Cuts data to size bytes, used to find the shortest input each reader accepts.
Bytes truncated(Bytes data, std::size_t size) {
    data.resize(size);
    return data;
}

// The start of an EMF header record, `size` bytes long (44 reach past the
// signature), with its bounds and frame empty.
Bytes emf_record_start(std::size_t size) {
    // The first byte marks the header record; the emf-in-another-record sniff case changes it to 2
    // and is rejected.
    Bytes out(size, 0);
    out[0] = 1;
    const Bytes signature = bytes({0x20, 0x45, 0x4D, 0x46});
    std::copy(signature.begin(), signature.end(), out.begin() + 40);
    return out;
}

TEST(WriteImage, SniffRecognisesSignatures) {
    using K = ImageFormat::Kind;
    // A bare signature is enough for sniff, while one byte short of it is rejected.
    Bytes png_only = png_signature;
    Bytes png_short(png_signature.begin(), png_signature.end() - 1);
    // Each case is either recognised as one kind or rejected. sniff needs the whole signature and
    // nothing past it: BM alone is a BMP but lower-case bm is not, and a GIF needs its full
    // six-byte version with 87a or 89a only.
    const struct {
        const char* label;
        Bytes data;
        std::optional<K> kind;
    } cases[] = {
        {"png", png_only, K::png},
        {"png signature less one byte", png_short, std::nullopt},
        {"BM alone", ascii("BM"), K::bmp},
        {"B", ascii("B"), std::nullopt},
        {"BM and more", ascii("BM\x10\x00\x00\x00"), K::bmp},
        {"bm", ascii("bm"), std::nullopt},
        {"jpeg", bytes({0xFF, 0xD8, 0xFF}), K::jpeg},
        {"jpeg two bytes", bytes({0xFF, 0xD8}), std::nullopt},
        {"GIF87a", ascii("GIF87a"), K::gif},
        {"GIF89a", ascii("GIF89a"), K::gif},
        {"GIF8", ascii("GIF8"), std::nullopt},
        {"GIF88a", ascii("GIF88a"), std::nullopt},
        {"tiff little-endian", bytes({0x49, 0x49, 0x2A, 0x00}), K::tiff},
        {"tiff big-endian", bytes({0x4D, 0x4D, 0x00, 0x2A}), K::tiff},
        {"tiff mixed", bytes({0x49, 0x49, 0x00, 0x2A}), std::nullopt},
        {"emf header record", emf_record_start(44), K::emf},
        {"emf header one byte short of its signature", truncated(emf_record_start(44), 43), std::nullopt},
        {"emf signature in another record", [] { Bytes b = emf_record_start(44); b[0] = 2; return b; }(), std::nullopt},
        {"emf without its signature", [] { Bytes b = emf_record_start(44); b[40] = 'X'; return b; }(), std::nullopt},
        {"wmf placeable key", bytes({0xD7, 0xCD, 0xC6, 0x9A}), K::wmf},
        {"wmf placeable key less one byte", bytes({0xD7, 0xCD, 0xC6}), std::nullopt},
        {"wmf in memory", bytes({1, 0, 9, 0, 0, 3}), K::wmf},
        {"wmf on disk, version 1", bytes({2, 0, 9, 0, 0, 1}), K::wmf},
        {"wmf header of another size", bytes({1, 0, 8, 0, 0, 3}), std::nullopt},
        {"wmf of another type", bytes({3, 0, 9, 0, 0, 3}), std::nullopt},
        {"wmf of another version", bytes({1, 0, 9, 0, 0, 2}), std::nullopt},
        {"wmf header less one byte", bytes({1, 0, 9, 0, 0}), std::nullopt},
        {"empty", {}, std::nullopt},
        {"text", ascii("hello"), std::nullopt},
    };
    // Kind is compared only when both sides have a value, so a presence mismatch is reported once
    // rather than twice.
    for (const auto& c : cases) {
        const auto format = ImageFormat::sniff(c.data);
        EXPECT_EQ(format.has_value(), c.kind.has_value()) << c.label;
        if (format && c.kind) {
            EXPECT_EQ(format->kind, *c.kind) << c.label;
        }
    }
}

TEST(WriteImage, ExtensionsAndMediaTypes) {
    const struct {
        ImageFormat::Kind kind;
        std::string_view extension;
        std::string_view media_type;
    } cases[] = {
        {ImageFormat::png, "png", "image/png"},   {ImageFormat::jpeg, "jpeg", "image/jpeg"},
        {ImageFormat::gif, "gif", "image/gif"},   {ImageFormat::bmp, "bmp", "image/bmp"},
        {ImageFormat::tiff, "tiff", "image/tiff"}, {ImageFormat::emf, "emf", "image/x-emf"},
        {ImageFormat::wmf, "wmf", "image/x-wmf"},
    };
    // EMF and WMF use x- media types; the JPEG extension is spelled out in full as jpeg.
    for (const auto& c : cases) {
        EXPECT_EQ(ImageFormat{c.kind}.extension(), c.extension);
        EXPECT_EQ(ImageFormat{c.kind}.media_type(), c.media_type);
    }
}

// A PNG up to its IHDR's width and height.
Bytes png(std::uint32_t width, std::uint32_t height, std::string_view chunk = "IHDR") {
    // 24 bytes: signature, chunk length 13, chunk type, then width and height big-endian. Passing
    // another chunk type checks that the reader insists on IHDR.
    Bytes out = png_signature;
    put_be32(out, 13);
    append(out, ascii(chunk));
    put_be32(out, width);
    put_be32(out, height);
    return out;
}

Bytes gif(std::uint16_t width, std::uint16_t height) {
    // Ten bytes: the six-byte version, then width and height little-endian. Byte 4 is the version
    // digit that the gif87a case rewrites.
    Bytes out = ascii("GIF89a");
    put_le16(out, width);
    put_le16(out, height);
    return out;
}

// A BMP up to the info header's width and height.
Bytes bmp(std::int32_t width, std::int32_t height) {
    // An 18-byte zero-filled header with a few fields set, then width and height, 26 bytes in all;
    // signed values go in as their two's-complement bytes.
    Bytes out(18, 0);
    out[0] = 'B';
    out[1] = 'M';
    out[10] = 54;
    out[14] = 40;
    put_le32(out, static_cast<std::uint32_t>(width));
    put_le32(out, static_cast<std::uint32_t>(height));
    return out;
}

// SOI followed by `rest`.
Bytes jpeg(std::initializer_list<int> rest) {
    Bytes out = bytes({0xFF, 0xD8});
    append(out, bytes(rest));
    return out;
}

TEST(WriteImage, DimensionsFromHeaders) {
    using Size = std::optional<NaturalSize>;
    // Each reader needs every byte up to its last field: 24 for PNG, 10 for GIF, 26 for BMP, so
    // one fewer gives nullopt, as does a zero width or height. BMP takes absolute values, and the
    // most negative height becomes 2147483648 without overflow. A TIFF header sniffs but yields no
    // size here.
    const struct {
        const char* label;
        Bytes data;
        Size size;
    } cases[] = {
        {"png", png(640, 480), NaturalSize{640, 480}},
        {"png big-endian", png(0x01020304, 0x0A0B), NaturalSize{0x01020304, 0x0A0B}},
        {"png largest", png(0xFFFFFFFF, 1), NaturalSize{0xFFFFFFFF, 1}},
        {"png without IHDR", png(640, 480, "IHDX"), std::nullopt},
        {"png zero width", png(0, 480), std::nullopt},
        {"png zero height", png(640, 0), std::nullopt},
        {"png 23 bytes", truncated(png(640, 480), 23), std::nullopt},

        {"gif", gif(300, 2), NaturalSize{300, 2}},
        {"gif little-endian", gif(0x0102, 0x0304), NaturalSize{0x0102, 0x0304}},
        {"gif87a", [] { Bytes b = gif(7, 9); b[4] = '7'; return b; }(), NaturalSize{7, 9}},
        {"gif 9 bytes", truncated(gif(300, 2), 9), std::nullopt},
        {"gif zero height", gif(300, 0), std::nullopt},

        {"bmp bottom-up", bmp(640, 480), NaturalSize{640, 480}},
        {"bmp top-down", bmp(640, -480), NaturalSize{640, 480}},
        {"bmp negative width", bmp(-5, 7), NaturalSize{5, 7}},
        {"bmp little-endian", bmp(0x01020304, 0x0506), NaturalSize{0x01020304, 0x0506}},
        {"bmp most negative height", bmp(1, std::numeric_limits<std::int32_t>::min()), NaturalSize{1, 2147483648u}},
        {"bmp 25 bytes", truncated(bmp(640, 480), 25), std::nullopt},
        {"bmp zero width", bmp(0, 480), std::nullopt},
        {"bmp BM alone", ascii("BM"), std::nullopt},

        {"tiff", bytes({0x49, 0x49, 0x2A, 0x00, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), std::nullopt},
        {"unknown", ascii("not a picture at all, just words"), std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(image::dimensions(c.data), c.size) << c.label;
}

// Rectangle edges in the order the EMF header stores them.
struct Edges {
    std::int32_t left, top, right, bottom;
};

// Signed 32-bit little-endian values over `out` from `at`.
void put_int32s(Bytes& out, std::size_t at, std::initializer_list<std::int32_t> values) {
    // Overwrites in place from at, four little-endian bytes per value; the buffer must already
    // reach at + 4 × count.
    for (const std::int32_t value : values) {
        for (int i = 0; i < 4; ++i) out[at++] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
    }
}

// A whole EMF header record: bounds in device pixels, frame in hundredths of
// a millimetre, and a reference device of `device` pixels and `millimetres`.
Bytes emf(Edges bounds, Edges frame, std::pair<std::int32_t, std::int32_t> device = {1920, 1080},
          std::pair<std::int32_t, std::int32_t> millimetres = {480, 270}) {
    // Bounds go at offset 8, frame at 24 and the reference device's pixels and millimetres at 72,
    // giving an 88-byte record whose length byte at offset 4 says 88.
    Bytes out = emf_record_start(88);
    out[4] = 88;
    put_int32s(out, 8, {bounds.left, bounds.top, bounds.right, bounds.bottom});
    put_int32s(out, 24, {frame.left, frame.top, frame.right, frame.bottom});
    put_int32s(out, 72, {device.first, device.second, millimetres.first, millimetres.second});
    return out;
}

// A placeable WMF header: the key, a bounding box, units per inch.
Bytes wmf(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom, std::uint16_t inch) {
    // The 4-byte key, two zero bytes, four signed 16-bit edges, units per inch, then six zero
    // bytes: 22 bytes, so cutting to 21 loses the last.
    Bytes out = bytes({0xD7, 0xCD, 0xC6, 0x9A, 0, 0});
    for (const std::int16_t edge : {left, top, right, bottom}) put_le16(out, static_cast<std::uint16_t>(edge));
    put_le16(out, inch);
    append(out, Bytes(6, 0));
    return out;
}

TEST(WriteImage, MetafileSizesFromHeaders) {
    using Size = std::optional<NaturalSize>;
    // Metafile sizes come out physical, in hundredths of a millimetre, unlike the pixel sizes of
    // the bitmap formats.
    const auto physical = [](std::uint32_t width, std::uint32_t height) {
        return Size(NaturalSize{width, height, NaturalSize::hundredths_of_mm});
    };
    const Edges none{0, 0, 0, 0};
    // Only used alongside a frame, which takes precedence, so these bounds never affect the
    // result.
    const Edges hd_bounds{0, 0, 1919, 1079};
    const std::int32_t most = std::numeric_limits<std::int32_t>::max(), least = std::numeric_limits<std::int32_t>::min();
    // A valid frame is used as is, width right − left, so −500 to 1500 gives 2000. Without one, or
    // with an inverted one, bounds are scaled by the reference device. A device of 1000 × 500 px
    // over 100 × 100 mm makes a pixel 10 by 20 hundredths, so 100 × 100 px becomes 1000 × 2000.
    const struct {
        const char* label;
        Bytes data;
        Size size;
    } cases[] = {
        {"emf frame", emf(hd_bounds, {0, 0, 16000, 9000}), physical(16000, 9000)},
        {"emf frame off the origin", emf(none, {-500, 100, 1500, 600}), physical(2000, 500)},
        // A pixel of the 1920 × 1080 reference device is 25 × 25 hundredths of a millimetre.
        {"emf bounds without a frame", emf({0, 0, 400, 300}, none), physical(10000, 7500)},
        {"emf bounds with a device of unequal pixels", emf({0, 0, 100, 100}, none, {1000, 500}, {100, 100}),
         physical(1000, 2000)},
        {"emf inverted frame falls back to bounds", emf({0, 0, 4, 2}, {100, 100, 0, 0}), physical(100, 50)},
        {"emf frame of the widest extent", emf(none, {least, 0, most, 1}), physical(UINT32_MAX, 1)},
        {"emf bounds scaled past the largest size", emf({least, 0, most, 1}, none, {1, 1}, {most, 1}), std::nullopt},
        {"emf bounds and frame empty", emf(none, none), std::nullopt},
        {"emf device of no pixels", emf({0, 0, 400, 300}, none, {0, 1080}), std::nullopt},
        {"emf device of negative millimetres", emf({0, 0, 400, 300}, none, {1920, 1080}, {-480, 270}), std::nullopt},
        {"emf bounds less than half a hundredth", emf({0, 0, 1, 1}, none, {1000000, 1000000}, {1, 1}), std::nullopt},
        {"emf cut before the reference device", truncated(emf({0, 0, 400, 300}, none), 87), std::nullopt},
        {"emf cut before the reference device, with a frame", truncated(emf(none, {0, 0, 30, 40}), 44),
         physical(30, 40)},

        // 1440 units an inch: an inch is 2540 hundredths of a millimetre.
        {"wmf placeable", wmf(0, 0, 1440, 720, 1440), physical(2540, 1270)},
        {"wmf placeable off the origin", wmf(-100, -50, 100, 50, 254), physical(2000, 1000)},
        {"wmf placeable of the widest box", wmf(-32768, 0, 32767, 1, 1), physical(65535u * 2540u, 2540)},
        {"wmf placeable rounds to the nearest", wmf(0, 0, 1, 2, 3), physical(847, 1693)},
        {"wmf placeable of no units per inch", wmf(0, 0, 1440, 720, 0), std::nullopt},
        {"wmf placeable inverted", wmf(1440, 0, 0, 720, 1440), std::nullopt},
        {"wmf placeable cut short", truncated(wmf(0, 0, 1440, 720, 1440), 21), std::nullopt},
        {"wmf placeable key alone", bytes({0xD7, 0xCD, 0xC6, 0x9A}), std::nullopt},
        {"wmf standard header", bytes({1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), std::nullopt},
    };
    // nullopt results: a scaled size past the largest value, empty bounds and frame, a device of
    // no pixels or negative millimetres, 1 px at a million px per mm rounding to zero, and bounds
    // cut off before the device. WMF converts by × 2540 / units per inch, rounded to nearest: 1
    // unit at 3 per inch is 846.67, so 847. No units per inch, an inverted box or a short header
    // give nullopt.
    for (const auto& c : cases) EXPECT_EQ(image::dimensions(c.data), c.size) << c.label;
}

TEST(WriteImage, OnlyFormatsThatMayRecordNoSizeAreTakenWithoutOne) {
    // The loop assumes png and wmf are the first and last kinds with contiguous values between;
    // only TIFF, EMF and WMF may be taken without a size.
    for (int kind = ImageFormat::png; kind <= ImageFormat::wmf; ++kind) {
        const ImageFormat format{static_cast<ImageFormat::Kind>(kind)};
        const bool optional = kind == ImageFormat::tiff || kind == ImageFormat::emf || kind == ImageFormat::wmf;
        EXPECT_EQ(format.size_optional(), optional) << format.extension();
    }
}

TEST(WriteImage, JpegMarkerWalk) {
    using Size = std::optional<NaturalSize>;
    // The walk skips each segment by its big-endian length, which counts its own two bytes, so
    // length 4 skips two payload bytes and length 2 none. Fill FF bytes and standalone markers
    // carry no length. A frame holds precision, height, then width, so NaturalSize is built width
    // first.
    const struct {
        const char* label;
        Bytes data;
        Size size;
    } cases[] = {
        {"baseline frame after APP0",
         jpeg({0xFF, 0xE0, 0x00, 0x04, 0xAA, 0xBB, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x20}),
         NaturalSize{0x20, 0x10}},
        {"height and width are big-endian",
         jpeg({0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0x02, 0x03, 0x04}), NaturalSize{0x0304, 0x0102}},
        {"fill bytes before markers",
         jpeg({0xFF, 0xFF, 0xFF, 0xE0, 0x00, 0x02, 0xFF, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x20}),
         NaturalSize{0x20, 0x10}},
        {"standalone markers",
         jpeg({0xFF, 0xD0, 0xFF, 0xD7, 0xFF, 0x01, 0xFF, 0xD8, 0xFF, 0xC1, 0x00, 0x11, 0x08, 0x00, 0x03, 0x00, 0x04}),
         NaturalSize{4, 3}},
        // The walk lands on the length field itself, which is no marker.
        {"zero-length APP segment",
         jpeg({0xFF, 0xE1, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x20}), std::nullopt},
        {"empty APP segment",
         jpeg({0xFF, 0xE1, 0x00, 0x02, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x20}), NaturalSize{0x20, 0x10}},
        // The C4 body would read as a 0x0102 × 0x0304 frame.
        {"huffman table skipped before progressive frame",
         jpeg({0xFF, 0xC4, 0x00, 0x07, 0x08, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xC2, 0x00, 0x11, 0x08, 0x00, 0x64, 0x00,
               0xC8}),
         NaturalSize{200, 100}},
        {"C8 and CC skipped",
         jpeg({0xFF, 0xC8, 0x00, 0x02, 0xFF, 0xCC, 0x00, 0x02, 0xFF, 0xCF, 0x00, 0x11, 0x08, 0x00, 0x05, 0x00, 0x06}),
         NaturalSize{6, 5}},
        {"frame header one byte short", jpeg({0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00}), std::nullopt},
        {"segment running past the end", jpeg({0xFF, 0xE0, 0x00, 0x40, 0x00, 0x00}), std::nullopt},
        {"marker byte missing after a segment",
         jpeg({0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0x7F, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x20}),
         std::nullopt},
        {"end of image before any frame", jpeg({0xFF, 0xD9}), std::nullopt},
        {"zero width", jpeg({0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x00}), std::nullopt},
        {"SOI and one FF", jpeg({0xFF}), std::nullopt},
    };
    // A frame before its width is complete, a segment longer than the data, a non-FF byte where a
    // marker belongs, end of image and a zero width all give nullopt.
    for (const auto& c : cases) EXPECT_EQ(image::dimensions(c.data), c.size) << c.label;
}

TEST(WriteImage, EveryFrameHeaderMarkerGivesTheSize) {
    // Every marker from C0 through CF gets the same frame body; only C4, C8 and CC are not read as
    // frame headers.
    for (int marker = 0xC0; marker <= 0xCF; ++marker) {
        const Bytes data = jpeg({0xFF, marker, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x20});
        const bool frame = marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // Not a frame: a segment of length 0x11 that runs past the end.
        EXPECT_EQ(image::dimensions(data), frame ? std::optional(NaturalSize{0x20, 0x10}) : std::nullopt)
            << std::hex << marker;
    }
}

// ---------------------------------------------------------------- metrics

TEST(WriteMetrics, FaceForFont) {
    // Matching ignores case, and a longer name such as cAlIbRi Light still finds its family.
    // Carlito, Caladea and Gelasio map to the faces they are metric-compatible with; named
    // monospace and serif faces are recognised, and anything else, the empty name included, falls
    // back to sans_serif. PT Sans Serif stays sans_serif despite containing Serif.
    const struct {
        std::string_view font;
        Face::Family family;
    } cases[] = {
        {"Calibri", Face::calibri},          {"Carlito", Face::calibri},
        {"Cambria", Face::cambria},          {"Caladea", Face::cambria},
        {"Georgia", Face::georgia},          {"Gelasio", Face::georgia},
        {"Consolas", Face::monospace},       {"Courier New", Face::monospace},
        {"Source Code Pro", Face::monospace}, {"Menlo", Face::monospace},
        {"Times New Roman", Face::serif},    {"Bookman", Face::serif},
        {"DejaVu Serif", Face::serif},       {"Liberation Serif", Face::serif},
        {"Charter", Face::serif},            {"Open Sans", Face::sans_serif},
        {"PT Sans Serif", Face::sans_serif}, {"Noto Sans", Face::sans_serif},
        {"Arial", Face::sans_serif},         {"", Face::sans_serif},
        {"GEORGIA", Face::georgia},          {"cAlIbRi Light", Face::calibri},
    };
    for (const auto& c : cases) EXPECT_EQ(Face::for_font(c.font).family, c.family) << '"' << c.font << '"';
}

TEST(WriteMetrics, LineHeightFactors) {
    // Factors in thousandths, indexed by the Family enum's numeric value from 0 to 5.
    const std::uint32_t factors[] = {1221, 1172, 1150, 1150, 1133, 1270};
    for (std::size_t family = 0; family < std::size(factors); ++family) {
        EXPECT_EQ(Face{static_cast<Face::Family>(family)}.line_height_factor(), factors[family]) << family;
    }
}

TEST(WriteMetrics, CharWidthsOfTellingCharacters) {
    // Nine characters whose advances differ most between faces, in thousandths of an em; monospace
    // is 600 for all of them, bold included.
    const char32_t chars[] = {U' ', U'a', U'e', U'm', U'n', U'i', U'W', U'.', U'0'};
    struct Row {
        Face::Family family;
        std::uint32_t regular[9];
        std::uint32_t bold[9];
    };
    const Row rows[] = {
        {Face::calibri, {226, 479, 498, 799, 525, 229, 890, 252, 507}, {226, 494, 503, 813, 537, 246, 906, 267, 507}},
        {Face::cambria, {220, 488, 488, 832, 558, 278, 921, 205, 554}, {220, 535, 531, 890, 604, 314, 961, 232, 592}},
        {Face::sans_serif, {278, 556, 556, 833, 556, 222, 944, 278, 556}, {278, 556, 556, 889, 611, 278, 944, 278, 556}},
        {Face::serif, {250, 444, 444, 778, 500, 278, 944, 250, 500}, {250, 500, 444, 833, 556, 278, 1000, 250, 500}},
        {Face::monospace, {600, 600, 600, 600, 600, 600, 600, 600, 600}, {600, 600, 600, 600, 600, 600, 600, 600, 600}},
        {Face::georgia, {241, 504, 483, 881, 591, 293, 976, 270, 614}, {254, 596, 572, 1016, 690, 354, 1126, 328, 701}},
    };
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < std::size(chars); ++i) {
            // Narrowed to char only for the failure message; every character listed here is ASCII.
            const auto c = static_cast<char>(chars[i]);
            EXPECT_EQ(char_width(Face{row.family}, false, chars[i]), row.regular[i]) << row.family << " '" << c << "'";
            EXPECT_EQ(char_width(Face{row.family}, true, chars[i]), row.bold[i]) << row.family << " bold '" << c << "'";
        }
    }
}

TEST(WriteMetrics, CharWidthsOutsideTheLatinTables) {
    for (std::uint8_t family = 0; family < 6; ++family) {
        const Face face{static_cast<Face::Family>(family)};
        for (const bool bold : {false, true}) {
            // Control characters up to 31 take no width; wide characters, including a
            // supplementary-plane one and a fullwidth punctuation mark, take a full 1000.
            for (const char32_t control : {U'\0', U'\t', U'\n', char32_t{31}}) {
                EXPECT_EQ(char_width(face, bold, control), 0u) << +family;
            }
            for (const char32_t wide : {U'\u4E2D', U'\uAC00', U'\U00020000', U'\uFF01'}) {
                EXPECT_EQ(char_width(face, bold, wide), 1000u) << +family << ' ' << std::hex << +wide;
            }
            // A character outside the tables, U+0100 here, measures as n in the same face and
            // weight.
            EXPECT_EQ(char_width(face, bold, U'\u0100'), char_width(face, bold, U'n')) << +family;
            // Latin-1 letters have entries of their own: e acute is as wide as e.
            EXPECT_EQ(char_width(face, bold, U'\u00E9'), char_width(face, bold, U'e')) << +family;
        }
    }
    // In sans_serif, e acute matches e at 556, while ae has its own, wider 889.
    EXPECT_EQ(char_width(Face{Face::sans_serif}, false, U'\u00E9'), 556u);
    EXPECT_EQ(char_width(Face{Face::sans_serif}, false, U'\u00E6'), 889u);
}

TEST(WriteMetrics, LineHeights) {
    // Calibri's factor 1221 at 28 points: 1221 × 28 × 1143000 / 100000 = 390768.84, which comes
    // out as 390768.
    EXPECT_EQ(line_height(Face{Face::calibri}, 28), 390768);
    EXPECT_EQ(line_height(Face{Face::calibri}, 28), Emu{1221} * 28 * 1143000 / 100000);
    for (std::uint8_t family = 0; family < 6; ++family) {
        const Face face{static_cast<Face::Family>(family)};
        const Emu factor = face.line_height_factor();
        // The largest size shows the product fits: even 1270 × 4294967295 × 1270000 is about 6.9 ×
        // 10^18, under 2^63. Table lines use 1270000 where body lines use 1143000.
        for (const std::uint32_t size : {1u, 7u, 18u, 28u, 44u, 54u, 4000u, 4294967295u}) {
            EXPECT_EQ(line_height(face, size), factor * size * 1143000 / 100000) << +family << ' ' << size;
            EXPECT_EQ(table_line_height(face, size), factor * size * 1270000 / 100000) << +family << ' ' << size;
        }
        // Size 0 measures exactly as size 1 in every face.
        EXPECT_EQ(line_height(face, 0), line_height(face, 1)) << +family;
    }
    // 1133 × 7 × 1143000 / 100000 = 90651.57: truncated, not rounded.
    EXPECT_EQ(line_height(Face{Face::monospace}, 7), 90651);
}

// ------------------------------------------------------------- line count

// Monospace advances are 600 thousandths of an em, so at 10 points every
// character takes 6000 thousandths of a point. A box 381000 EMU wide holds
// 381000 × 1000 / 12700 = 30000 of them: five characters.
constexpr Emu five_chars = 381000;
// Ten-point monospace, regular weight: with five_chars, exactly five characters fit on a line.
const RunMetrics mono10{10, Face{Face::monospace}, false};

TEST(WriteLineCount, SingleTextInMonospace) {
    // Words wrap whole and spaces never force a wrap. A word too long for a line is broken between
    // characters, and what follows continues its last line. CR, LF and a CRLF pair each start one
    // line, and empty text still counts as one line.
    const struct {
        const char* label;
        std::string_view text;
        Emu width;
        std::uint64_t lines;
    } cases[] = {
        {"empty", "", five_chars, 1},
        {"a word that just fits", "aaaaa", five_chars, 1},
        {"two words that just fit", "aa aa", five_chars, 1},
        {"second word wraps", "aaaaa aaaaa", five_chars, 2},
        {"wraps when the space fits but the word does not", "aaaa a", five_chars, 2},
        {"leading spaces never wrap", "     aaaaa", five_chars, 1},
        {"only spaces", "          ", five_chars, 1},
        {"trailing spaces pass the width", "aaaaa          ", five_chars, 1},
        {"trailing spaces after a wrap", "aaaaa aaaaa     ", five_chars, 2},
        {"long word breaks between characters", "aaaaaaaaaaaa", five_chars, 3},
        {"long word after a short one starts a new line", "a aaaaaaaaaaaa", five_chars, 4},
        {"text after a broken word continues its last line", "aaaaaaa aa", five_chars, 2},
        {"line feed starts a new line", "a\nb", five_chars, 2},
        {"line feed in a wide box", "a\nb", Emu{1} << 40, 2},
        {"carriage return and line feed are one break", "a\r\nb", five_chars, 2},
        {"lone carriage return", "a\rb", five_chars, 2},
        {"line feed then carriage return are two breaks", "a\n\rb", five_chars, 3},
        {"blank line", "a\n\nb", five_chars, 3},
        {"trailing line feed leaves an empty line", "a\n", five_chars, 2},
        {"only a line feed", "\n", five_chars, 2},
        {"break after a full line adds no wrap", "aaaaa\naaaaa", five_chars, 2},
        {"spaces after a break do not wrap", "aaaaa\n     aaaaa", five_chars, 2},
        {"spaces before a break do not wrap", "aaaaa     \naaaaa", five_chars, 2},
        {"a wrapped line then a break", "aaaaaaa\na", five_chars, 3},
        {"three wide characters fit", "\u4E2D\u4E2D\u4E2D", five_chars, 1},
        {"a fourth wide character wraps", "\u4E2D\u4E2D\u4E2D\u4E2D", five_chars, 2},
        // 380988 × 1000 / 12700 = 29999.06, rounded up to 30000.
        {"available width rounds up", "aaaaa", 380988, 1},
        // 380987 × 1000 / 12700 = 29998.98, rounded up to 29999.
        {"just too narrow", "aaaaa", 380987, 2},
        {"width 0 wraps every character", "abc", 0, 3},
        {"negative width is width 1", "abc", -5, 3},
        {"width 0 drops spaces at line starts", "a b", 0, 2},
        // The widest box whose width × 1000 + 12699 stays below 2^63.
        {"widest exact width", "aaaaa aaaaa aaaaa", 9223372036854763, 1},
        {"huge width", "aaaaa aaaaa aaaaa", std::numeric_limits<Emu>::max(), 1},
        {"one past the widest exact width", "abc", 9223372036854764, 1},
        {"wide box", "aaaaa aaaaa aaaaa", Emu{1} << 40, 1},
    };
    // Twelve a's break into 5, 5 and 2, three lines; after a lone a the same word starts a fresh
    // line, making four. Width 0 puts one character per line, dropping spaces at line starts.
    for (const auto& c : cases) {
        EXPECT_EQ(line_count(c.text, mono10, c.width), c.lines) << c.label;
        // A single run measured the same way counts the same.
        const TextRun one{.text = std::string(c.text)};
        const std::vector<TextRun> runs = {one};
        EXPECT_EQ(line_count(runs, c.width, [](const TextRun&) { return mono10; }), c.lines) << c.label << " (runs)";
    }
}

TEST(WriteLineCount, ProportionalAndBoldAdvances) {
    // Helvetica-metric faces at 10 points, regular and bold, against the same five-character
    // width.
    const RunMetrics sans{10, Face{Face::sans_serif}, false};
    const RunMetrics sans_bold{10, Face{Face::sans_serif}, true};
    const struct {
        const char* label;
        std::string_view text;
        RunMetrics metrics;
        Emu width;
        std::uint64_t lines;
    } cases[] = {
        // Regular n is 556: 5 × 5560 = 27800 fits in 30000.
        {"regular", "nnnnn", sans, five_chars, 1},
        // Bold n is 611: 5 × 6110 = 30550 does not; 4 fit on the first line.
        {"bold", "nnnnn", sans_bold, five_chars, 2},
        // 'i' is 222 regular: 13 × 2220 = 28860 fits.
        {"narrow letters", "iiiiiiiiiiiii", sans, five_chars, 1},
        // Size 0 measures as size 1: 38100 EMU hold 3000, and six characters
        // at 600 take 3600. At size 0 they would take nothing.
        {"size 0 is size 1", "aaaaaa", RunMetrics{0, Face{Face::monospace}, false}, 38100, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(line_count(c.text, c.metrics, c.width), c.lines) << c.label;
}

// Runs measured by their size and bold flag, in monospace unless they name a font.
const auto measure_run = [](const TextRun& run) -> RunMetrics {
    // Size defaults to 10 and the font to Courier New, which for_font maps to monospace; bold
    // comes from the run itself.
    return {run.size.value_or(10), Face::for_font(run.font.value_or("Courier New")), run.bold};
};

// Leaves font and bold at their defaults, so measure_run treats the run as regular monospace of
// the given size.
TextRun run(std::string text, std::uint32_t size = 10) { return TextRun{.text = std::move(text), .size = size}; }

TEST(WriteLineCount, RunsShareWordsAndLines) {
    const struct {
        const char* label;
        std::vector<TextRun> runs;
        std::uint64_t lines;
    } cases[] = {
        {"no runs", {}, 1},
        {"one empty run", {run("")}, 1},
        {"empty runs around text", {run(""), run("aaaaa"), run("")}, 1},
        // Joined, "aaaa" is one word: 12000 + 6000 + 24000 = 42000 wraps it,
        // leaving 24000 + 6000 + 6000 = 36000 for " a", which wraps again.
        // Split into "aa" and "aa" only two lines would follow.
        {"words continue across runs", {run("xx aa"), run("aa"), run(" a")}, 3},
        {"runs adding up to one line", {run("a"), run("a "), run("aa")}, 1},
        {"spaces in a run of their own", {run("aaa"), run("   "), run("aaa")}, 2},
        // "a" 6000, space at 40 points 24000 → 30000, "b" at 40 points 24000
        // wraps; measured at 10 points throughout it would fit.
        {"sizes differ between runs", {run("a"), run(" b", 40)}, 2},
        // One word of 6000 + 6000 + 12000 + 12000 = 36000 breaks: a, a, A
        // make 24000, the last A 36000 > 30000.
        {"one word across sizes", {run("aa"), run("AA", 20)}, 2},
        // At 5 points a character is 3000: ten fit.
        {"small run then normal run", {run("aaaaaaaaaa", 5), run(" a")}, 2},
        {"small runs only", {run("aaaaa", 5), run("aaaaa", 5)}, 1},
        {"a break inside a run", {run("a"), run("a\na"), run("a")}, 2},
        // Each run's text is split on its own, so these are two breaks.
        {"carriage return and line feed in separate runs", {run("a\r"), run("\na")}, 3},
        {"a run of only a break", {run("aa"), run("\n"), run("aa")}, 2},
    };
    // Every case uses five_chars, which holds 30000 thousandths of a point; only a run's own size
    // changes how wide its characters are.
    for (const auto& c : cases) EXPECT_EQ(line_count(c.runs, five_chars, measure_run), c.lines) << c.label;

    // Bold is the run's own: regular Helvetica n fits five to the line, bold does not.
    TextRun regular = run("nnnnn");
    // Arial maps to sans_serif, where regular n is 556 and bold n 611, so five take 27800 against
    // 30550.
    regular.font = "Arial";
    TextRun bold = regular;
    bold.bold = true;
    const std::vector<TextRun> regular_runs = {regular};
    const std::vector<TextRun> bold_runs = {bold};
    EXPECT_EQ(line_count(regular_runs, five_chars, measure_run), 1u);
    EXPECT_EQ(line_count(bold_runs, five_chars, measure_run), 2u);
}

TEST(W3cDateTime, AcceptsTheProfileAndNothingElse) {
    // Accepted forms are a year, a year and month, a full date, or a date with hours and minutes,
    // optional seconds and fraction, and a required Z or ±hh:mm offset. Second 60 is allowed; hour
    // 24, a bare T, a missing zone, an empty fraction, a one-digit offset hour, a space for T,
    // trailing space and fullwidth digits are rejected.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"2000", true},
        {"2000-01", true},
        {"2000-01-01", true},
        {"2000-01-01T00:00Z", true},
        {"2000-01-01T00:00:00Z", true},
        {"2026-12-13T23:59:60.125+05:30", true},
        {"1999-12-31T08:15:00-08:00", true},
        {"", false},
        {"yesterday", false},
        {"200", false},
        {"2000-13", false},
        {"2000-00-10", false},
        {"2000-01-32", false},
        {"2000-01-01T", false},
        {"2000-01-01T24:00Z", false},
        {"2000-01-01T00:00", false},
        {"2000-01-01T00:00:00", false},
        {"2000-01-01T00:00:00.Z", false},
        {"2000-01-01T00:00:00+5:30", false},
        {"2000-01-01T00:00:00Z ", false},
        {"2000-01-01 00:00:00Z", false},
        {"２０００", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_w3c_date_time(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace velmora::write
