// The writer's XML fragments: escaping, colours, backgrounds, level styles,
// paragraphs and runs, relationship parts, media, pictures and tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/utf8.hpp"
#include "write/xml/constants.hpp"
#include "write/xml/fragments.hpp"
#include "write/xml/part_out.hpp"
#include "write/xml/text.hpp"
#include "write_deck.hpp"

namespace velmora::write {
namespace {

using namespace std::string_literals;
using testing::paragraph;
using testing::png;
// The model's run; gtest's fixtures have a Run of their own.
using TextRun = velmora::write::Run;

// Counts occurrences that may overlap, since each search resumes one byte after the last match:
// "aaa" holds "aa" twice.
std::size_t count(std::string_view haystack, std::string_view needle) {
    std::size_t n = 0;
    for (std::size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

// The text from `open` up to the end of the first `close` after it, or "".
std::string_view between(std::string_view xml, std::string_view open, std::string_view close) {
    const std::size_t begin = xml.find(open);
    if (begin == std::string_view::npos) return {};
    // The close is sought from where open starts, so between("<b><a:p>hi</a:p>", "<a:p>",
    // "</a:p>") gives "<a:p>hi</a:p>", a view into xml.
    const std::size_t end = xml.find(close, begin);
    if (end == std::string_view::npos) return {};
    return xml.substr(begin, end + close.size() - begin);
}

// The value of the first `name="..."` in `xml`, or nothing.
std::optional<std::string> attribute(std::string_view xml, std::string_view name) {
    // The leading space keeps a search for sz from matching inside a longer attribute name ending
    // in sz.
    std::string key = " ";
    key.append(name).append("=\"");
    const std::size_t at = xml.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t begin = at + key.size();
    return std::string(xml.substr(begin, xml.find('"', begin) - begin));
}

// Valid UTF-8: nothing the reading side's decoder would replace.
bool valid_utf8(std::string_view text) { return core::utf8_lossy(text) == text; }

// ---------------------------------------------------------------- escaping

struct EscapeCase {
    // One input and what attr and text must each turn it into.
    std::string_view name;
    std::string input;
    std::string attr;
    std::string text;
};

TEST(WriteXml, AttributeAndElementTextEscapeAndDropWhatXmlForbids) {
    // attr writes tab, line feed and carriage return as character references, because XML
    // attribute value normalization would turn literal ones into spaces; text keeps them. Only
    // attr escapes double quotes, neither escapes apostrophes. Other C0 controls, U+FFFE, U+FFFF
    // and encoded surrogates are dropped, while DEL and U+FFFD are kept. An ampersand is always
    // escaped, even one already starting a reference. The s suffix keeps the embedded NUL in its
    // string.
    const EscapeCase cases[] = {
        {"plain", "Quarterly results", "Quarterly results", "Quarterly results"},
        {"tab", "a\tb", "a&#9;b", "a\tb"},
        {"line feed", "a\nb", "a&#10;b", "a\nb"},
        {"carriage return", "a\rb", "a&#13;b", "a\rb"},
        {"quote", "say \"hi\"", "say &quot;hi&quot;", "say \"hi\""},
        {"apostrophe", "it's", "it's", "it's"},
        {"ampersand", "R&D", "R&amp;D", "R&amp;D"},
        {"angle brackets", "<p:sp>", "&lt;p:sp&gt;", "&lt;p:sp&gt;"},
        {"existing reference escaped again", "&amp;", "&amp;amp;", "&amp;amp;"},
        {"nul", "a\0b"s, "ab", "ab"},
        {"other controls", "a\x01\x08\x0B\x0C\x1F" "b", "ab", "ab"},
        {"escape and delete", "a\x1B\x7F" "b", "a\x7F" "b", "a\x7F" "b"},
        {"U+FFFE", "x\xEF\xBF\xBEy", "xy", "xy"},
        {"U+FFFF", "x\xEF\xBF\xBFy", "xy", "xy"},
        {"U+FFFD kept", "x\xEF\xBF\xBDy", "x\xEF\xBF\xBDy", "x\xEF\xBF\xBDy"},
        {"high surrogate", "a\xED\xA0\x80" "b", "ab", "ab"},
        {"low surrogate", "a\xED\xBF\xBF" "b", "ab", "ab"},
        {"two-byte", "caf\xC3\xA9", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"three-byte", "\xE2\x82\xAC" "5", "\xE2\x82\xAC" "5", "\xE2\x82\xAC" "5"},
        {"four-byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"last code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"empty", "", "", ""},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xml::attr(c.input), c.attr);
        EXPECT_EQ(xml::text(c.input), c.text);
    }
}

TEST(WriteXml, InvalidBytesBecomeCharactersSoTheOutputIsAlwaysUtf8) {
    // Each input is malformed UTF-8; the test asks only that the output be valid and non-empty,
    // not which character replaces the bad bytes.
    const std::string cases[] = {
        "a\xFF" "b",
        "\x80",
        "\xC3",              // a lead byte at the end
        "\xC3(",             // a lead byte without its continuation
        "\xC0\xAF",          // an overlong slash
        "\xE0\x80\xAF",      // an overlong slash in three bytes
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\xF8\x88\x80\x80\x80",
        "\xE2\x82",          // a cut three-byte sequence
    };
    for (const std::string& input : cases) {
        SCOPED_TRACE(::testing::PrintToString(input));
        for (const std::string& out : {xml::attr(input), xml::text(input)}) {
            EXPECT_TRUE(valid_utf8(out)) << ::testing::PrintToString(out);
            EXPECT_FALSE(out.empty());
        }
    }
    // The bad byte neither swallows nor duplicates its neighbours: a appears once in attr's
    // output, and text's output still starts with a and ends with b.
    EXPECT_EQ(count(xml::attr("a\xFF" "b"), "a"), 1u);
    EXPECT_TRUE(xml::text("a\xFF" "b").starts_with("a"));
    EXPECT_TRUE(xml::text("a\xFF" "b").ends_with("b"));

    // Every single byte: valid output, never a character XML forbids.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string input(1, static_cast<char>(byte));
        for (const std::string& out : {xml::attr(input), xml::text(input)}) {
            EXPECT_TRUE(valid_utf8(out)) << byte;
            for (const char c : out) {
                const auto u = static_cast<unsigned char>(c);
                EXPECT_FALSE(u < 0x20 && u != '\t' && u != '\n' && u != '\r') << byte;
            }
        }
    }
}

// ---------------------------------------------------------------- colours

TEST(WriteFragments, ColorsAreRgbDigitsOrSchemeSlotsSwappedWhenInverted) {
    using S = SchemeColor;
    // Inversion swaps only the dark and light slots, 1 with 1 and 2 with 2; RGB values, accents
    // and hyperlink slots come out the same either way. RGB is six upper-case hex digits, each
    // channel padded to two, so 0x0e gives 0E.
    const struct {
        Color color;
        std::string_view normal;
        std::string_view inverted;
    } cases[] = {
        {Rgb{0x1E, 0x90, 0xFF}, "<a:srgbClr val=\"1E90FF\"/>", "<a:srgbClr val=\"1E90FF\"/>"},
        {Rgb{0xab, 0xcd, 0x0e}, "<a:srgbClr val=\"ABCD0E\"/>", "<a:srgbClr val=\"ABCD0E\"/>"},
        {Rgb{0, 0, 0}, "<a:srgbClr val=\"000000\"/>", "<a:srgbClr val=\"000000\"/>"},
        {S{S::dark1}, "<a:schemeClr val=\"dk1\"/>", "<a:schemeClr val=\"lt1\"/>"},
        {S{S::light1}, "<a:schemeClr val=\"lt1\"/>", "<a:schemeClr val=\"dk1\"/>"},
        {S{S::dark2}, "<a:schemeClr val=\"dk2\"/>", "<a:schemeClr val=\"lt2\"/>"},
        {S{S::light2}, "<a:schemeClr val=\"lt2\"/>", "<a:schemeClr val=\"dk2\"/>"},
        {S{S::accent1}, "<a:schemeClr val=\"accent1\"/>", "<a:schemeClr val=\"accent1\"/>"},
        {S{S::accent2}, "<a:schemeClr val=\"accent2\"/>", "<a:schemeClr val=\"accent2\"/>"},
        {S{S::accent3}, "<a:schemeClr val=\"accent3\"/>", "<a:schemeClr val=\"accent3\"/>"},
        {S{S::accent4}, "<a:schemeClr val=\"accent4\"/>", "<a:schemeClr val=\"accent4\"/>"},
        {S{S::accent5}, "<a:schemeClr val=\"accent5\"/>", "<a:schemeClr val=\"accent5\"/>"},
        {S{S::accent6}, "<a:schemeClr val=\"accent6\"/>", "<a:schemeClr val=\"accent6\"/>"},
        {S{S::hyperlink}, "<a:schemeClr val=\"hlink\"/>", "<a:schemeClr val=\"hlink\"/>"},
        {S{S::followed_hyperlink}, "<a:schemeClr val=\"folHlink\"/>", "<a:schemeClr val=\"folHlink\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(color_text(c.color));
        EXPECT_EQ(style::color_xml(c.color, false), c.normal);
        EXPECT_EQ(style::color_xml(c.color, true), c.inverted);
    }
}

// ---------------------------------------------------------------- backgrounds

TEST(WriteFragments, BackgroundFills) {
    const Color red = Rgb{0xFF, 0, 0};
    const Color dark = SchemeColor{SchemeColor::dark1};
    // Gradient stop positions are percents times 1000, capped at 100000, so 37 gives 37000 and 250
    // gives 100000; angles are degrees times 60000, so 90 gives 5400000, 359 gives 21540000 and
    // 360 comes out as 0. Inversion reaches slot colours in solid fills and gradient stops alike,
    // and a picture fill refers to picture_id.
    const struct {
        std::string_view name;
        Background background;
        std::string_view picture_id;
        bool inverted;
        std::string fill;
    } cases[] = {
        {"solid", {Background::Solid{red}}, "", false, "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"},
        {"solid slot, inverted", {Background::Solid{dark}}, "", true,
         "<a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill>"},
        {"two stops at 90 degrees", Background::linear(red, dark), "", false,
         "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs "
         "pos=\"100000\"><a:schemeClr val=\"dk1\"/></a:gs></a:gsLst><a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill>"},
        {"stops past 100 and the largest angle",
         Background::gradient({{0, red}, {37, dark}, {100, red}, {250, dark}}, 359), "", true,
         "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs "
         "pos=\"37000\"><a:schemeClr val=\"lt1\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs "
         "pos=\"100000\"><a:schemeClr val=\"lt1\"/></a:gs></a:gsLst><a:lin ang=\"21540000\" scaled=\"0\"/></a:gradFill>"},
        {"angle zero", Background::linear(red, red, 360), "", false,
         "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs><a:gs "
         "pos=\"100000\"><a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst><a:lin ang=\"0\" scaled=\"0\"/></a:gradFill>"},
        {"picture", {Background::Picture{png(2, 2)}}, "rId7", false,
         "<a:blipFill dpi=\"0\" rotWithShape=\"1\"><a:blip r:embed=\"rId7\"/><a:srcRect/><a:stretch><a:fillRect/>"
         "</a:stretch></a:blipFill>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every fill is wrapped the same way, with an empty effect list after it.
        EXPECT_EQ(style::bg_xml(c.background, c.picture_id, c.inverted),
                  "<p:bg><p:bgPr>" + c.fill + "<a:effectLst/></p:bgPr></p:bg>");
    }
}

TEST(WriteFragments, ContextBackgroundReferencesTheThemeOrStoresItsPicture) {
    // A context with no media yet, and rels already holding the layout as rId1.
    parts::Ctx ctx;
    Rels rels;
    rels.add(xml::rel_type("slideLayout"), "../slideLayouts/slideLayout1.xml");

    // With no background the slide refers to the theme's background style 1001 with the bg1 slot.
    const auto none = ctx.background_xml(std::nullopt, rels);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(*none, "<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>");

    // A solid background adds neither a media part nor a relationship.
    const auto solid = ctx.background_xml(Background{Background::Solid{Rgb{1, 2, 3}}}, rels);
    ASSERT_TRUE(solid.has_value());
    EXPECT_EQ(*solid, style::bg_xml(Background{Background::Solid{Rgb{1, 2, 3}}}, "", false));
    EXPECT_TRUE(ctx.media.empty());
    EXPECT_EQ(rels.entries().size(), 1u);

    // A picture becomes media part image1.png and relationship rId2, whose target is relative to
    // the slide's folder, and the fill refers to that id.
    const auto picture = ctx.background_xml(Background{Background::Picture{png(4, 3)}}, rels);
    ASSERT_TRUE(picture.has_value());
    EXPECT_NE(picture->find("<a:blip r:embed=\"rId2\"/>"), std::string::npos) << *picture;
    ASSERT_EQ(ctx.media.size(), 1u);
    EXPECT_EQ(ctx.media[0].name, "ppt/media/image1.png");
    EXPECT_EQ(ctx.media[0].bytes, png(4, 3));
    ASSERT_EQ(rels.entries().size(), 2u);
    EXPECT_EQ(rels.entries()[1].id, "rId2");
    EXPECT_EQ(rels.entries()[1].type, xml::rel_type("image"));
    EXPECT_EQ(rels.entries()[1].target, "../media/image1.png");
}

TEST(WriteFragments, ContextBackgroundRefusesUnknownPictureBytes) {
    // Empty bytes and unrecognised bytes both fail, and the failure adds nothing to the context's
    // media or to rels.
    for (const SharedBytes& bytes : {SharedBytes{}, SharedBytes({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'g'})}) {
        parts::Ctx ctx;
        Rels rels;
        const auto xml = ctx.background_xml(Background{Background::Picture{bytes}}, rels);
        ASSERT_FALSE(xml.has_value());
        EXPECT_EQ(xml.error().kind(), Error::Kind::UnsupportedBackgroundPicture);
        EXPECT_EQ(xml.error().to_string(), "unsupported image format for background picture");
        EXPECT_TRUE(ctx.media.empty());
        EXPECT_TRUE(rels.entries().empty());
    }
}

// ---------------------------------------------------------------- level styles

TEST(WriteFragments, BodyLevelsScaleSizesAndSpacing) {
    // The office theme, whose body size gives level 1 its 28 points at scale 100, as the first
    // case shows.
    const Theme theme("office");
    // Level sizes step down from the body size by 4, 8 and then 10 points, and space before is 10
    // points at level 1 and 5 below it; both are scaled by the percentage and rounded to whole
    // points: at 64, 28 gives 17.92, written 1800, and 5 gives 3.2, written 300; at 150, 5 gives
    // 7.5, written 800.
    const struct {
        std::uint32_t scale;
        // Sizes and space before in hundredths of a point, levels 1 to 9.
        std::vector<std::string> sizes;
        std::vector<std::string> before;
    } cases[] = {
        {100,
         {"2800", "2400", "2000", "1800", "1800", "1800", "1800", "1800", "1800"},
         {"1000", "500", "500", "500", "500", "500", "500", "500", "500"}},
        {64,
         {"1800", "1500", "1300", "1200", "1200", "1200", "1200", "1200", "1200"},
         {"600", "300", "300", "300", "300", "300", "300", "300", "300"}},
        {150,
         {"4200", "3600", "3000", "2700", "2700", "2700", "2700", "2700", "2700"},
         {"1500", "800", "800", "800", "800", "800", "800", "800", "800"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        const std::string xml = style::body_levels_xml(theme, c.scale);
        // One marL per level and none anywhere else, so exactly nine level elements.
        EXPECT_EQ(count(xml, "pPr marL="), 9u);
        for (unsigned level = 1; level <= 9; ++level) {
            SCOPED_TRACE(level);
            const std::string tag = "a:lvl" + std::to_string(level) + "pPr";
            const std::string_view element = between(xml, "<" + tag + " ", "</" + tag + ">");
            ASSERT_FALSE(element.empty());
            // Left margins grow by 457200 EMU per level from 228600, level 3 giving 1143000, each
            // with a 228600 hanging indent.
            EXPECT_EQ(attribute(element, "marL"), std::to_string((level - 1) * 457200 + 228600));
            EXPECT_EQ(attribute(element, "indent"), "-228600");
            EXPECT_EQ(attribute(between(element, "<a:spcBef>", "</a:spcBef>"), "val"), c.before[level - 1]);
            // between stops at the first ">", so the sz found is on defRPr's own tag.
            EXPECT_EQ(attribute(between(element, "<a:defRPr", ">"), "sz"), c.sizes[level - 1]);
            EXPECT_NE(element.find(xml::bullet), std::string_view::npos);
        }
        // The levels in order, nothing between them.
        EXPECT_TRUE(xml.starts_with("<a:lvl1pPr "));
        EXPECT_TRUE(xml.ends_with("</a:lvl9pPr>"));
    }
}

TEST(WriteFragments, BodyLevelsFollowTheThemeBodySizeAndNeverFallBelowOnePoint) {
    Theme theme("office");
    // At body 40 the steps give 40 points at level 1, 36 at level 2 and 30 at level 9.
    theme.body = 40;
    std::string xml = style::body_levels_xml(theme, 100);
    EXPECT_EQ(attribute(between(xml, "<a:lvl1pPr", "</a:lvl1pPr>"), "sz"), "4000");
    EXPECT_EQ(attribute(between(xml, "<a:lvl2pPr", "</a:lvl2pPr>"), "sz"), "3600");
    EXPECT_EQ(attribute(between(xml, "<a:lvl9pPr", "</a:lvl9pPr>"), "sz"), "3000");

    // At body 1 and scale 10 every size and spacing would fall below a point, and each comes out
    // as 100.
    theme.body = 1;
    xml = style::body_levels_xml(theme, 10);
    for (unsigned level = 1; level <= 9; ++level) {
        const std::string tag = "a:lvl" + std::to_string(level) + "pPr";
        const std::string_view element = between(xml, "<" + tag, "</" + tag + ">");
        EXPECT_EQ(attribute(between(element, "<a:defRPr", ">"), "sz"), "100") << level;
        EXPECT_EQ(attribute(between(element, "<a:spcBef>", "</a:spcBef>"), "val"), "100") << level;
    }
}

// ---------------------------------------------------------------- paragraphs and runs

const std::string plain_run = "<a:r><a:rPr lang=\"en-US\" dirty=\"0\"/><a:t>x</a:t></a:r>";

// With no paragraphs one empty paragraph is written, since a DrawingML text body needs at least
// one a:p; the bullet mode does not change it and no relationship is added.
TEST(WriteFragments, NoParagraphsGiveOneEmptyParagraph) {
    Rels rels;
    for (const bool explicit_bullets : {false, true}) {
        EXPECT_EQ(parts::paragraphs_xml({}, explicit_bullets ? parts::Bullets::free_box : parts::Bullets::placeholder, rels, false, "Consolas"), "<a:p><a:endParaRPr lang=\"en-US\"/></a:p>");
    }
    EXPECT_TRUE(rels.entries().empty());
}

// Each case sets level, bullet, numbering, alignment and spacing on one paragraph with the run x,
// and gives the properties element expected before that run; an empty string means none is
// written.
TEST(WriteFragments, ParagraphPropertiesForBulletsLevelsAlignmentAndSpacing) {
    const std::string bullet(xml::bullet);
    const struct {
        std::string_view name;
        parts::Bullets bullets;
        bool bullet;
        std::uint8_t level;
        Align align = Align::left;
        std::optional<std::uint32_t> before = {};
        std::optional<std::uint32_t> after = {};
        std::string properties;
        std::optional<std::uint32_t> numbered = {};
    } cases[] = {
        // A body text box writes the bullet its own list style holds, for
        // readers that resolve only the master's.
        {"body box, bulleted", parts::Bullets::body_box, true, 1, Align::left, {}, {},
         "<a:pPr lvl=\"1\">" + bullet + "</a:pPr>"},
        {"body box, plain", parts::Bullets::body_box, false, 0, Align::left, {}, {},
         "<a:pPr marL=\"0\" lvl=\"0\" indent=\"0\"><a:buNone/></a:pPr>"},
        // Numbers hang further left than bullets, in every kind of shape.
        {"numbered", parts::Bullets::placeholder, true, 1, Align::left, {}, {},
         "<a:pPr marL=\"800100\" lvl=\"1\" indent=\"-342900\"><a:buAutoNum type=\"arabicPeriod\" startAt=\"4\"/></a:pPr>",
         4},
        {"numbered from 1, free box", parts::Bullets::free_box, true, 0, Align::left, {}, {},
         "<a:pPr marL=\"342900\" lvl=\"0\" indent=\"-342900\"><a:buAutoNum type=\"arabicPeriod\"/></a:pPr>", 1},
        {"numbered from 0, as from 1", parts::Bullets::placeholder, true, 0, Align::left, {}, {},
         "<a:pPr marL=\"342900\" lvl=\"0\" indent=\"-342900\"><a:buAutoNum type=\"arabicPeriod\"/></a:pPr>", 0},
        {"numbered past 32767, from 32767", parts::Bullets::placeholder, true, 0, Align::left, {}, {},
         "<a:pPr marL=\"342900\" lvl=\"0\" indent=\"-342900\"><a:buAutoNum type=\"arabicPeriod\" startAt=\"32767\"/>"
         "</a:pPr>", 123456789},
        {"explicit, bulleted", parts::Bullets::free_box, true, 0, Align::left, {}, {},
         "<a:pPr marL=\"228600\" lvl=\"0\" indent=\"-228600\">" + bullet + "</a:pPr>"},
        {"explicit, bulleted, level 2", parts::Bullets::free_box, true, 2, Align::left, {}, {},
         "<a:pPr marL=\"1143000\" lvl=\"2\" indent=\"-228600\">" + bullet + "</a:pPr>"},
        {"explicit, plain", parts::Bullets::free_box, false, 0, Align::left, {}, {}, ""},
        {"explicit, plain, level 1", parts::Bullets::free_box, false, 1, Align::left, {}, {}, "<a:pPr lvl=\"1\"/>"},
        {"list style, bulleted", parts::Bullets::placeholder, true, 0, Align::left, {}, {}, ""},
        {"list style, bulleted, level 3", parts::Bullets::placeholder, true, 3, Align::left, {}, {}, "<a:pPr lvl=\"3\"/>"},
        {"list style, plain", parts::Bullets::placeholder, false, 0, Align::left, {}, {},
         "<a:pPr marL=\"0\" lvl=\"0\" indent=\"0\"><a:buNone/></a:pPr>"},
        {"list style, plain, level 2", parts::Bullets::placeholder, false, 2, Align::left, {}, {},
         "<a:pPr marL=\"914400\" lvl=\"2\" indent=\"0\"><a:buNone/></a:pPr>"},
        {"centred", parts::Bullets::free_box, false, 0, Align::center, {}, {}, "<a:pPr algn=\"ctr\"/>"},
        {"right", parts::Bullets::free_box, false, 0, Align::right, {}, {}, "<a:pPr algn=\"r\"/>"},
        {"justified", parts::Bullets::free_box, false, 0, Align::justify, {}, {}, "<a:pPr algn=\"just\"/>"},
        {"justified at level 1", parts::Bullets::free_box, false, 1, Align::justify, {}, {}, "<a:pPr lvl=\"1\" algn=\"just\"/>"},
        {"space before", parts::Bullets::free_box, false, 0, Align::left, 12, {},
         "<a:pPr><a:spcBef><a:spcPts val=\"1200\"/></a:spcBef></a:pPr>"},
        {"space after", parts::Bullets::free_box, false, 0, Align::left, {}, 6,
         "<a:pPr><a:spcAft><a:spcPts val=\"600\"/></a:spcAft></a:pPr>"},
        {"zero space before", parts::Bullets::free_box, false, 0, Align::left, 0, {},
         "<a:pPr><a:spcBef><a:spcPts val=\"0\"/></a:spcBef></a:pPr>"},
        {"spacing before the bullet", parts::Bullets::free_box, true, 1, Align::center, 3, 4,
         "<a:pPr marL=\"685800\" lvl=\"1\" indent=\"-228600\" algn=\"ctr\"><a:spcBef><a:spcPts val=\"300\"/></a:spcBef>"
         "<a:spcAft><a:spcPts val=\"400\"/></a:spcAft>" + bullet + "</a:pPr>"},
        {"spacing before buNone", parts::Bullets::placeholder, false, 0, Align::right, 10, 20,
         "<a:pPr marL=\"0\" lvl=\"0\" indent=\"0\" algn=\"r\"><a:spcBef><a:spcPts val=\"1000\"/></a:spcBef><a:spcAft>"
         "<a:spcPts val=\"2000\"/></a:spcAft><a:buNone/></a:pPr>"},
    };
    // Numbers hang by 342900 with a margin of 342900 plus 457200 per level, so level 1 gives
    // 800100; startAt is left out for 0 and 1 and capped at 32767. Free-box bullets use 228600
    // plus 457200 per level. A placeholder's own bullet needs nothing at level 0, while a plain
    // placeholder paragraph writes buNone at 457200 per level. Attributes run marL, lvl, indent,
    // algn; children spcBef, spcAft, then the bullet; left alignment and unset spacing are
    // omitted, zero spacing is not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // paragraph builds one run of text x with the given level and bullet; the lines below set
        // the rest.
        Paragraph p = paragraph("x", c.level, c.bullet);
        p.numbered = c.numbered;
        p.align = c.align;
        p.space_before = c.before;
        p.space_after = c.after;
        Rels rels;
        const std::vector<Paragraph> one{p};
        EXPECT_EQ(parts::paragraphs_xml(one, c.bullets, rels, false, "Consolas"),
                  "<a:p>" + c.properties + plain_run + "</a:p>");
    }
}

TEST(WriteFragments, RunPropertiesAndText) {
    // Attributes come in order lang, sz, b, i, u, strike, dirty, with sz in hundredths of a point;
    // child elements in order fill, latin typeface, hyperlink. Text and typeface are escaped,
    // double quotes only in the attribute. A link takes rId1, the first id in empty rels.
    const struct {
        std::string_view name;
        TextRun run;
        bool inverted;
        std::string xml;
    } cases[] = {
        {"plain", {.text = "x"}, false, plain_run},
        {"empty text", {.text = ""}, false, "<a:r><a:rPr lang=\"en-US\" dirty=\"0\"/><a:t></a:t></a:r>"},
        {"escaped text", {.text = "a<b & c>d \"q\""}, false,
         "<a:r><a:rPr lang=\"en-US\" dirty=\"0\"/><a:t>a&lt;b &amp; c&gt;d \"q\"</a:t></a:r>"},
        {"size", {.text = "x", .size = 18}, false,
         "<a:r><a:rPr lang=\"en-US\" sz=\"1800\" dirty=\"0\"/><a:t>x</a:t></a:r>"},
        {"every flag",
         {.text = "x", .bold = true, .italic = true, .underline = true, .strike = true, .size = 9}, false,
         "<a:r><a:rPr lang=\"en-US\" sz=\"900\" b=\"1\" i=\"1\" u=\"sng\" strike=\"sngStrike\" dirty=\"0\"/><a:t>x</a:t>"
         "</a:r>"},
        {"italic alone", {.text = "x", .italic = true}, false,
         "<a:r><a:rPr lang=\"en-US\" i=\"1\" dirty=\"0\"/><a:t>x</a:t></a:r>"},
        {"colour", {.text = "x", .color = Rgb{0x12, 0xAB, 0x0F}}, false,
         "<a:r><a:rPr lang=\"en-US\" dirty=\"0\"><a:solidFill><a:srgbClr val=\"12AB0F\"/></a:solidFill></a:rPr><a:t>x"
         "</a:t></a:r>"},
        {"slot colour, inverted", {.text = "x", .color = SchemeColor{SchemeColor::light2}}, true,
         "<a:r><a:rPr lang=\"en-US\" dirty=\"0\"><a:solidFill><a:schemeClr val=\"dk2\"/></a:solidFill></a:rPr><a:t>x"
         "</a:t></a:r>"},
        {"typeface escaped", {.text = "x", .font = "A&B \"Sans\""}, false,
         "<a:r><a:rPr lang=\"en-US\" dirty=\"0\"><a:latin typeface=\"A&amp;B &quot;Sans&quot;\"/></a:rPr><a:t>x</a:t>"
         "</a:r>"},
        {"link", {.text = "x", .link = "https://example.com/"}, false,
         "<a:r><a:rPr lang=\"en-US\" dirty=\"0\"><a:hlinkClick r:id=\"rId1\"/></a:rPr><a:t>x</a:t></a:r>"},
        {"fill, typeface and link in order",
         {.text = "x", .bold = true, .color = SchemeColor{SchemeColor::accent2}, .font = "Georgia",
          .link = "https://example.com/"},
         false,
         "<a:r><a:rPr lang=\"en-US\" b=\"1\" dirty=\"0\"><a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill>"
         "<a:latin typeface=\"Georgia\"/><a:hlinkClick r:id=\"rId1\"/></a:rPr><a:t>x</a:t></a:r>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Paragraph p;
        p.bullet = true;  // no paragraph properties with the list style's bullets
        p.runs.push_back(c.run);
        Rels rels;
        const std::vector<Paragraph> one{p};
        EXPECT_EQ(parts::paragraphs_xml(one, parts::Bullets::placeholder, rels, c.inverted, "Consolas"), "<a:p>" + c.xml + "</a:p>");
    }
}

TEST(WriteFragments, ParagraphsKeepTheirRunsInOrder) {
    // paragraph("one") gives the first run, and the pushed run follows it in the same a:p.
    Paragraph first = paragraph("one");
    first.runs.push_back(TextRun{.text = "two", .bold = true});
    // A paragraph without runs gets no endParaRPr, which only an empty paragraph list brings; in a
    // free box its bullet still brings the full paragraph properties.
    Paragraph second;  // no runs
    second.bullet = true;
    Rels rels;
    const std::vector<Paragraph> both{first, second};
    EXPECT_EQ(parts::paragraphs_xml(both, parts::Bullets::free_box, rels, false, "Consolas"),
              "<a:p><a:r><a:rPr lang=\"en-US\" dirty=\"0\"/><a:t>one</a:t></a:r><a:r><a:rPr lang=\"en-US\" b=\"1\" "
              "dirty=\"0\"/><a:t>two</a:t></a:r></a:p><a:p><a:pPr marL=\"228600\" lvl=\"0\" indent=\"-228600\">" +
                  std::string(xml::bullet) + "</a:pPr></a:p>");
}

TEST(WriteFragments, OneHyperlinkRelationshipPerUrl) {
    Rels rels;
    // The layout takes rId1, so the first hyperlink gets rId2.
    rels.add(xml::rel_type("slideLayout"), "../slideLayouts/slideLayout2.xml");
    const auto linked = [](std::string text, std::string url) {
        Paragraph p;
        p.runs.push_back(TextRun{.text = std::move(text), .link = std::move(url)});
        return p;
    };
    const std::vector<Paragraph> first{linked("a", "https://a.example/"), linked("b", "https://b.example/")};
    const std::vector<Paragraph> second{linked("again", "https://a.example/")};
    // The same rels passes through both calls, as for two shapes on one slide, so the second
    // call's link to a.example reuses rId2 instead of adding a fourth relationship, whatever the
    // bullet mode.
    const std::string one = parts::paragraphs_xml(first, parts::Bullets::free_box, rels, false, "Consolas");
    const std::string two = parts::paragraphs_xml(second, parts::Bullets::placeholder, rels, false, "Consolas");
    EXPECT_NE(one.find("<a:hlinkClick r:id=\"rId2\"/></a:rPr><a:t>a<"), std::string::npos) << one;
    EXPECT_NE(one.find("<a:hlinkClick r:id=\"rId3\"/></a:rPr><a:t>b<"), std::string::npos) << one;
    EXPECT_NE(two.find("<a:hlinkClick r:id=\"rId2\"/>"), std::string::npos) << two;
    ASSERT_EQ(rels.entries().size(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(rels.entries()[i].type, xml::rel_type("hyperlink"));
    }
    EXPECT_EQ(rels.entries()[1].target, "https://a.example/");
    EXPECT_EQ(rels.entries()[2].target, "https://b.example/");
}

// ---------------------------------------------------------------- shapes

TEST(WriteFragments, TransformAndPlaceholder) {
    // Rect's fields are x, y, width and height, written as offset and extent.
    EXPECT_EQ(parts::transform(Rect{1, 2, 3000000, 4}),
              "<a:xfrm><a:off x=\"1\" y=\"2\"/><a:ext cx=\"3000000\" cy=\"4\"/></a:xfrm>");

    // The shape name is escaped; noGrp locks the placeholder against grouping, and the ph element,
    // body properties and paragraphs are written as passed.
    const std::string placed = parts::placeholder_sp(5, "Title <1>", "<p:ph type=\"title\"/>", Rect{10, 20, 30, 40},
                                                     "<a:bodyPr/><a:lstStyle/>", "<a:p/>");
    EXPECT_EQ(placed,
              "<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"Title &lt;1&gt;\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/>"
              "</p:cNvSpPr><p:nvPr><p:ph type=\"title\"/></p:nvPr></p:nvSpPr><p:spPr>" +
                  parts::transform(Rect{10, 20, 30, 40}) +
                  "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p/>"
                  "</p:txBody></p:sp>");
    // Without a rect, spPr is empty, leaving position and size to the layout's placeholder.
    const std::string inherited =
        parts::placeholder_sp(2, "Body", "<p:ph idx=\"1\"/>", std::nullopt, "<a:bodyPr/>", "<a:p/>");
    EXPECT_NE(inherited.find("</p:nvSpPr><p:spPr/><p:txBody>"), std::string::npos) << inherited;
}

// A title's or subtitle's text, with the size a shrunk title takes.
std::string title_text(const Text& text, std::optional<std::uint32_t> size = std::nullopt) {
    // Fresh relationships on each call.
    Rels rels;
    return parts::text_xml(text, size, rels, false, "Consolas");
}

// A table of `rows` with the given heights and widths, 14 points, cells left-aligned.
Result<std::string> table_of(std::uint32_t id, const Rows& rows, bool header, const Rect& rect,
                             std::span<const Emu> heights, std::span<const Emu> widths, Rels& rels) {
    // 14 is the cell text size in points, written as sz 1400.
    return parts::table_xml(id, {rows, header, {}, rect, heights, widths, 14}, rels, false, "Consolas");
}

// For callers that do not look at the relationships afterwards.
Result<std::string> table_of(std::uint32_t id, const Rows& rows, bool header, const Rect& rect,
                             std::span<const Emu> heights, std::span<const Emu> widths) {
    Rels rels;
    return table_of(id, rows, header, rect, heights, widths, rels);
}

TEST(WriteFragments, PlainAndPromptParagraphs) {
    EXPECT_EQ(title_text("A & B"), "<a:p><a:r><a:rPr lang=\"en-US\" dirty=\"0\"/><a:t>A &amp; B</a:t></a:r></a:p>");
    // A sized title run writes sz 3600 for 36 points.
    EXPECT_EQ(title_text("T", 36u), "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"3600\" dirty=\"0\"/><a:t>T</a:t></a:r></a:p>");
    // A prompt's run has no dirty flag, and an endParaRPr follows the run.
    EXPECT_EQ(parts::prompt_paragraph("Click <here>"),
              "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>Click &lt;here&gt;</a:t></a:r><a:endParaRPr lang=\"en-US\"/></a:p>");
}

// A line's pieces joined by line breaks, each carrying `properties`: in
// `lines`, "|" stands for a break between pieces of already escaped text.
std::string broken(std::string_view lines, std::string_view properties) {
    // Empty pieces write no run but still their break, so "|one|" gives a break, a run for one,
    // then a break.
    std::string out;
    for (std::size_t start = 0;;) {
        // Without another bar, end is the view's length and this is the last piece.
        const std::size_t end = std::min(lines.find('|', start), lines.size());
        if (end > start) {
            out.append("<a:r>").append(properties).append("<a:t>").append(lines.substr(start, end - start)).append(
                "</a:t></a:r>");
        }
        if (end == lines.size()) return out;
        out.append("<a:br>").append(properties).append("</a:br>");
        start = end + 1;
    }
}

TEST(WriteFragments, LineEndsInRunsTitlesAndCellsBecomeBreaksWithTheRunsProperties) {
    // CR LF counts as one break, a lone CR or LF as one each, LF then CR as two; a break at either
    // end still writes its a:br.
    const struct {
        std::string_view name;
        std::string text;
        std::string_view lines;
    } cases[] = {
        {"line feed", "one\ntwo", "one|two"},
        {"carriage return and line feed are one break", "one\r\ntwo", "one|two"},
        {"lone carriage return", "one\rtwo", "one|two"},
        {"line feed then carriage return are two", "one\n\rtwo", "one||two"},
        {"blank line", "one\n\ntwo", "one||two"},
        {"breaks at both ends", "\r\none\n", "|one|"},
        {"only a break", "\n", "|"},
        {"escaped pieces", "a<b\n&c", "a&lt;b|&amp;c"},
    };
    // Bold and link come from the run, and every a:br repeats them.
    const std::string link_properties =
        "<a:rPr lang=\"en-US\" b=\"1\" dirty=\"0\"><a:hlinkClick r:id=\"rId1\"/></a:rPr>";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Paragraph p;
        p.bullet = true;
        p.runs.push_back(TextRun{.text = c.text, .bold = true, .link = "https://example.com/"});
        Rels rels;
        EXPECT_EQ(parts::paragraphs_xml(std::vector<Paragraph>{p}, parts::Bullets::placeholder, rels, false, "Consolas"),
                  "<a:p>" + broken(c.lines, link_properties) + "</a:p>");
        EXPECT_EQ(rels.entries().size(), 1u);  // breaks share the run's link

        // Title text splits the same way, with the size as its only property.
        EXPECT_EQ(title_text(c.text, 36u),
                  "<a:p>" + broken(c.lines, "<a:rPr lang=\"en-US\" sz=\"3600\" dirty=\"0\"/>") + "</a:p>");

        // In a cell each line is a paragraph of its own.
        const auto table = table_of(2, Rows{{c.text}}, true, Rect{0, 0, 10, 10}, {}, {});
        ASSERT_TRUE(table.has_value());
        const std::string cell_run = "<a:rPr lang=\"en-US\" sz=\"1400\" b=\"1\" dirty=\"0\"/>";
        std::string paragraphs;
        // Unlike in runs, an empty line in a cell is still a paragraph with an empty run, so
        // "|one|" gives three paragraphs.
        for (std::size_t start = 0;;) {
            const std::size_t end = std::min(c.lines.find('|', start), c.lines.size());
            paragraphs += "<a:p><a:r>" + cell_run + "<a:t>" + std::string(c.lines.substr(start, end - start)) +
                          "</a:t></a:r></a:p>";
            if (end == c.lines.size()) break;
            start = end + 1;
        }
        // The table has one cell, so from the first a:p to the body's end is that cell's whole
        // text.
        EXPECT_EQ(between(*table, "<a:p>", "</a:txBody>"), paragraphs + "</a:txBody>");
    }
}

// ---------------------------------------------------------------- relationships

TEST(WriteFragments, RelsAddNumbersInOrderAndAddOnceReusesExactMatches) {
    // add gives the next number every time; add_once returns the first entry with the same type
    // and target, and adds one only when none exists.
    Rels rels;
    EXPECT_EQ(rels.add("t/a", "x"), "rId1");
    EXPECT_EQ(rels.add("t/a", "x"), "rId2");  // add never reuses
    EXPECT_EQ(rels.add_once("t/a", "x"), "rId1");
    EXPECT_EQ(rels.add_once("t/b", "x"), "rId3");  // another type
    EXPECT_EQ(rels.add_once("t/a", "y"), "rId4");  // another target
    EXPECT_EQ(rels.add_once("t/b", "x"), "rId3");
    EXPECT_EQ(rels.entries().size(), 4u);
}

TEST(WriteFragments, RelsPartNames) {
    // The part sits in a _rels folder beside its source, named after the source file plus .rels;
    // an empty source gives the package's own _rels/.rels.
    const struct {
        std::string_view source;
        std::string_view name;
    } cases[] = {
        {"ppt/slides/slide1.xml", "ppt/slides/_rels/slide1.xml.rels"},
        {"ppt/presentation.xml", "ppt/_rels/presentation.xml.rels"},
        {"ppt/slideLayouts/slideLayout4.xml", "ppt/slideLayouts/_rels/slideLayout4.xml.rels"},
        {"presentation.xml", "_rels/presentation.xml.rels"},
        {"", "_rels/.rels"},
    };
    for (const auto& c : cases) {
        const PartOut part = parts::rels_part(c.source, Rels{});
        EXPECT_EQ(part.name, c.name) << c.source;
        // Each of these relationship parts is marked for compression.
        EXPECT_TRUE(part.compress) << c.source;
    }
}

TEST(WriteFragments, RelsPartContentAndExternalTargets) {
    Rels rels;
    rels.add(xml::rel_type("slideLayout"), "../slideLayouts/slideLayout1.xml");
    // Targets are escaped as attributes, and those with a scheme, https, mailto or http, are
    // marked External whatever their type, while the relative layout and media paths are not.
    rels.add(xml::rel_type("hyperlink"), "https://example.com/?a=1&b=\"2\"");
    rels.add(xml::rel_type("hyperlink"), "mailto:someone@example.com");
    rels.add(xml::rel_type("image"), "http://example.com/picture.png");
    rels.add(xml::rel_type("image"), "../media/image1.png");
    const PartOut part = parts::rels_part("ppt/slides/slide1.xml", rels);
    const std::string t = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    EXPECT_EQ(std::string(part.bytes.begin(), part.bytes.end()),
              std::string(xml::declaration) +
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"" + t + "slideLayout\" Target=\"../slideLayouts/slideLayout1.xml\"/>"
                  "<Relationship Id=\"rId2\" Type=\"" + t + "hyperlink\" Target=\"https://example.com/?a=1&amp;b=&quot;2"
                  "&quot;\" TargetMode=\"External\"/>"
                  "<Relationship Id=\"rId3\" Type=\"" + t + "hyperlink\" Target=\"mailto:someone@example.com\" "
                  "TargetMode=\"External\"/>"
                  "<Relationship Id=\"rId4\" Type=\"" + t + "image\" Target=\"http://example.com/picture.png\" "
                  "TargetMode=\"External\"/>"
                  "<Relationship Id=\"rId5\" Type=\"" + t + "image\" Target=\"../media/image1.png\"/>"
                  "</Relationships>");

    // An empty list still writes the declaration and an opened and closed Relationships element.
    const PartOut empty = parts::rels_part("", Rels{});
    EXPECT_EQ(std::string(empty.bytes.begin(), empty.bytes.end()),
              std::string(xml::declaration) +
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"></Relationships>");
}

// ---------------------------------------------------------------- media and pictures

SharedBytes bytes_of(std::vector<std::uint8_t> bytes) { return SharedBytes(std::move(bytes)); }

TEST(WriteFragments, EveryDistinctPictureGetsItsOwnMediaPartNamedByFormat) {
    const struct {
        SharedBytes bytes;
        std::string_view extension;
    } cases[] = {
        {png(1, 1), "png"},
        {bytes_of({0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}), "jpeg"},
        {bytes_of({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}), "gif"},
        {bytes_of({'B', 'M', 0, 0, 0, 0}), "bmp"},
        {bytes_of({0x49, 0x49, 0x2A, 0x00, 8, 0, 0, 0}), "tiff"},
        {bytes_of({0x4D, 0x4D, 0x00, 0x2A, 0, 0, 0, 8}), "tiff"},
        {bytes_of({0x4D, 0x4D, 0x00, 0x2A, 0, 0, 0, 9}), "tiff"},  // only the last byte differs
    };
    // Media are numbered in order of addition across formats, image1 to image7, each named by the
    // format found in its leading bytes, and add_media returns the slide-relative target. The two
    // big-endian TIFF cases differ only in their last byte and still get parts 6 and 7, so
    // matching is by whole content.
    parts::Ctx ctx;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string file = "image" + std::to_string(i + 1) + "." + std::string(cases[i].extension);
        EXPECT_EQ(ctx.add_media(cases[i].bytes), "../media/" + file);
        ASSERT_EQ(ctx.media.size(), i + 1);
        EXPECT_EQ(ctx.media[i].name, "ppt/media/" + file);
        EXPECT_EQ(ctx.media[i].format.extension(), cases[i].extension);
        EXPECT_EQ(ctx.media[i].bytes, cases[i].bytes);
    }
    // Empty bytes and these short prefixes match no format: each gives nullopt and adds no part.
    for (const SharedBytes& unknown : {SharedBytes{}, bytes_of({'%', 'P', 'D', 'F'}), bytes_of({0x89, 'P', 'N', 'G'})}) {
        EXPECT_EQ(ctx.add_media(unknown), std::nullopt);
    }
    EXPECT_EQ(ctx.media.size(), std::size(cases));
    EXPECT_EQ(ctx.pictures, 0u);  // media alone counts no pictures
}

TEST(WriteFragments, EqualBytesShareOneMediaPartAndOneRelationshipPerSlide) {
    // Equal bytes in separate buffers, as pictures read from files arrive.
    const SharedBytes logo = png(5, 5), same_logo = png(5, 5), other = png(5, 6);
    // One context across both slides, as a deck shares it, with fresh rels for each slide.
    parts::Ctx ctx;
    const Rect rect{0, 0, 10, 10};
    for (const int slide : {1, 2}) {
        SCOPED_TRACE(slide);
        Rels rels;
        rels.add(xml::rel_type("slideLayout"), "../slideLayouts/slideLayout2.xml");
        // The background and the first two pictures carry equal bytes, so all three share image1
        // and rId2; the other picture gets image2 and rId3.
        const auto background = ctx.background_xml(Background{Background::Picture{same_logo}}, rels);
        const auto first = parts::picture_xml(ctx, rels, 2, "Picture 1", std::nullopt, logo, rect);
        const auto second = parts::picture_xml(ctx, rels, 3, "Picture 2", std::nullopt, same_logo, rect);
        const auto third = parts::picture_xml(ctx, rels, 4, "Picture 3", std::nullopt, other, rect);
        ASSERT_TRUE(background && first && second && third);
        EXPECT_NE(background->find("r:embed=\"rId2\""), std::string::npos) << *background;
        EXPECT_NE(first->find("r:embed=\"rId2\""), std::string::npos) << *first;
        EXPECT_NE(second->find("r:embed=\"rId2\""), std::string::npos) << *second;
        EXPECT_NE(third->find("r:embed=\"rId3\""), std::string::npos) << *third;
        // Three relationships per slide, the layout plus one per distinct image, although four
        // fills refer to images.
        ASSERT_EQ(rels.entries().size(), 3u);
        EXPECT_EQ(rels.entries()[1].target, "../media/image1.png");
        EXPECT_EQ(rels.entries()[2].target, "../media/image2.png");
    }
    // Two media parts in all, since the second slide reuses the first's; pictures counts the three
    // picture shapes on each slide, 6, and not the backgrounds.
    ASSERT_EQ(ctx.media.size(), 2u);
    EXPECT_EQ(ctx.media[0].bytes, logo);
    EXPECT_EQ(ctx.media[1].bytes, other);
    EXPECT_EQ(ctx.pictures, 6u);
}

TEST(WriteFragments, PictureShape) {
    parts::Ctx ctx;
    Rels rels;
    rels.add(xml::rel_type("slideLayout"), "../slideLayouts/slideLayout4.xml");
    const Rect rect{100, 200, 300, 400};
    const auto plain = parts::picture_xml(ctx, rels, 3, "Picture 2", std::nullopt, png(3, 4), rect);
    ASSERT_TRUE(plain.has_value()) << plain.error().to_string();
    // A picture locks its aspect ratio, stretches the image over its frame and has no description
    // when none is given.
    EXPECT_EQ(*plain,
              "<p:pic><p:nvPicPr><p:cNvPr id=\"3\" name=\"Picture 2\"/><p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/>"
              "</p:cNvPicPr><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/>"
              "</a:stretch></p:blipFill><p:spPr>" + parts::transform(rect) +
                  "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>");
    EXPECT_EQ(ctx.pictures, 1u);
    ASSERT_EQ(rels.entries().size(), 2u);
    EXPECT_EQ(rels.entries()[1].type, xml::rel_type("image"));
    EXPECT_EQ(rels.entries()[1].target, "../media/image1.png");

    // Name and description are attribute-escaped, the description's line feed as &#10;.
    const auto described = parts::picture_xml(ctx, rels, 4, "Logo \"new\"", std::string("A <b> & \"c\"\n"), png(3, 4), rect);
    ASSERT_TRUE(described.has_value());
    EXPECT_NE(described->find("<p:cNvPr id=\"4\" name=\"Logo &quot;new&quot;\" descr=\"A &lt;b&gt; &amp; &quot;c&quot;"
                              "&#10;\"/>"),
              std::string::npos)
        << *described;
    // The same bytes again: the same part, through the same relationship.
    EXPECT_NE(described->find("r:embed=\"rId2\""), std::string::npos);
    EXPECT_EQ(ctx.pictures, 2u);
    EXPECT_EQ(ctx.media.size(), 1u);
    EXPECT_EQ(rels.entries().size(), 2u);

    // An empty description is written as an empty descr, unlike nullopt, which leaves it out.
    const auto empty_description = parts::picture_xml(ctx, rels, 5, "P", std::string(), png(1, 1), rect);
    ASSERT_TRUE(empty_description.has_value());
    EXPECT_NE(empty_description->find("name=\"P\" descr=\"\"/>"), std::string::npos) << *empty_description;
}

TEST(WriteFragments, PictureOfUnknownFormatIsRefusedWithItsNumberInTheDeck) {
    parts::Ctx ctx;
    Rels rels;
    const Rect rect{0, 0, 10, 10};
    // The first picture succeeds, so the refused one is picture 2 in the message.
    ASSERT_TRUE(parts::picture_xml(ctx, rels, 2, "Picture 1", std::nullopt, png(1, 1), rect).has_value());
    const auto refused = parts::picture_xml(ctx, rels, 3, "Picture 2", std::nullopt, bytes_of({'j', 'u', 'n', 'k'}), rect);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind(), Error::Kind::UnsupportedPicture);
    EXPECT_EQ(refused.error().to_string(), "unsupported image format for picture 2");
    // The refusal adds no relationship and no media part.
    EXPECT_EQ(rels.entries().size(), 1u);
    EXPECT_EQ(ctx.media.size(), 1u);

    // The count carries across the deck's slides, which share the context.
    parts::Ctx later;
    // A context already counting six pictures makes the next one number 7.
    later.pictures = 6;
    Rels other;
    // Empty bytes are refused as well, and the message takes its number from the context's count.
    const auto seventh = parts::picture_xml(later, other, 2, "Picture 1", std::nullopt, SharedBytes{}, rect);
    ASSERT_FALSE(seventh.has_value());
    EXPECT_EQ(seventh.error().to_string(), "unsupported image format for picture 7");
}

// ---------------------------------------------------------------- tables

TEST(WriteFragments, TableShapeErrors) {
    // Rows are counted from 0 in messages, so the second row is row 1, and the first row sets the
    // column count; with no rows, or no cells in the first row, the error is Invalid rather than
    // TableShape.
    const struct {
        std::string_view name;
        Rows rows;
        Error::Kind kind;
        std::string message;
    } cases[] = {
        {"short second row", {{"a", "b"}, {"c"}}, Error::Kind::TableShape,
         "table row 1 has 1 cells but the table has 2 columns"},
        {"long third row", {{"a", "b"}, {"c", "d"}, {"e", "f", "g"}}, Error::Kind::TableShape,
         "table row 2 has 3 cells but the table has 2 columns"},
        {"empty row after the first", {{"a"}, {}}, Error::Kind::TableShape,
         "table row 1 has 0 cells but the table has 1 columns"},
        {"no rows", {}, Error::Kind::Invalid, "a table needs at least one row of at least one cell"},
        {"rows without cells", {{}, {}}, Error::Kind::Invalid, "a table needs at least one row of at least one cell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One height per row, so only the rows' shapes can fail.
        const std::vector<Emu> heights(c.rows.size(), 100);
        const auto xml = table_of(2, c.rows, true, Rect{0, 0, 1000, 1000}, heights, {});
        ASSERT_FALSE(xml.has_value());
        EXPECT_EQ(xml.error().kind(), c.kind);
        EXPECT_EQ(xml.error().to_string(), c.message);
    }
}

TEST(WriteFragments, TableGridRowsRulesAndFrame) {
    // Three columns and three rows; the second and third headings need escaping.
    const Rows rows = {{"Name", "A&B", "<c>"}, {"1", "2", "3"}, {"4", "5", "6"}};
    // Heights sum to 1270840 and widths to 3000002, the frame's height and width; the frame is
    // written as given.
    const std::vector<Emu> heights = {370840, 400000, 500000};
    const Rect rect{457200, 1600200, 3000002, 1270840};
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header);
        const auto xml = table_of(7, rows, header, rect, heights, std::vector<Emu>{1000000, 1000000, 1000002});
        ASSERT_TRUE(xml.has_value()) << xml.error().to_string();
        // Shape id 7 names the table Table 6, one less than the id.
        EXPECT_NE(xml->find("<p:cNvPr id=\"7\" name=\"Table 6\"/>"), std::string::npos);
        EXPECT_NE(xml->find("<p:xfrm><a:off x=\"457200\" y=\"1600200\"/><a:ext cx=\"3000002\" cy=\"1270840\"/></p:xfrm>"),
                  std::string::npos);
        // firstRow follows the header flag.
        EXPECT_NE(xml->find(std::string("<a:tblPr firstRow=\"") + (header ? "1" : "0") + "\""), std::string::npos);
        EXPECT_EQ(between(*xml, "<a:tblGrid>", "</a:tblGrid>"),
                  "<a:tblGrid><a:gridCol w=\"1000000\"/><a:gridCol w=\"1000000\"/><a:gridCol w=\"1000002\"/></a:tblGrid>");
        EXPECT_EQ(count(*xml, "<a:tr h=\"370840\">"), 1u);
        EXPECT_EQ(count(*xml, "<a:tr h=\"400000\">"), 1u);
        EXPECT_EQ(count(*xml, "<a:tr h=\"500000\">"), 1u);
        EXPECT_EQ(count(*xml, "<a:tc>"), 9u);
        // Each of the nine cells' runs has the 14-point size.
        EXPECT_EQ(count(*xml, "sz=\"1400\""), 9u);
        EXPECT_NE(xml->find("<a:t>A&amp;B</a:t>"), std::string::npos);
        EXPECT_NE(xml->find("<a:t>&lt;c&gt;</a:t>"), std::string::npos);

        // The heading row: bold, over the thick accent rule; the others over the thin text rule.
        const std::string_view first_row = between(*xml, "<a:tr ", "</a:tr>");
        // Everything after the first row.
        const std::string_view other_rows = std::string_view(*xml).substr(xml->find(first_row) + first_row.size());
        // With a header, the three first-row cells are bold over a 28575 EMU accent1 bottom line;
        // every other cell, and each first-row cell without a header, has a 6350 EMU tx1 line.
        const std::size_t heading_cells = header ? 3 : 0;
        EXPECT_EQ(count(first_row, " b=\"1\""), heading_cells);
        EXPECT_EQ(count(first_row, "<a:lnB w=\"28575\""), heading_cells);
        EXPECT_EQ(count(first_row, "<a:lnB w=\"6350\""), 3 - heading_cells);
        EXPECT_EQ(count(other_rows, " b=\"1\""), 0u);
        EXPECT_EQ(count(other_rows, "<a:lnB w=\"28575\""), 0u);
        EXPECT_EQ(count(other_rows, "<a:lnB w=\"6350\""), 6u);
        if (header) {
            EXPECT_NE(first_row.find("<a:lnB w=\"28575\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr "
                                     "val=\"accent1\"/>"),
                      std::string_view::npos);
        }
        EXPECT_NE(other_rows.find("<a:lnB w=\"6350\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr "
                                  "val=\"tx1\">"),
                  std::string_view::npos);
    }
}

TEST(WriteFragments, TableRowsWithoutHeightsGetZero) {
    // Three rows of one column but a single height: the missing heights are written as 0, and id 2
    // gives Table 1.
    const auto xml = table_of(2, testing::numbered_rows(3, 1), true, Rect{0, 0, 10, 10}, std::vector<Emu>{5},
                              std::vector<Emu>{10});
    ASSERT_TRUE(xml.has_value());
    EXPECT_EQ(count(*xml, "<a:tr h=\"5\">"), 1u);
    EXPECT_EQ(count(*xml, "<a:tr h=\"0\">"), 2u);
    EXPECT_EQ(between(*xml, "<a:tblGrid>", "</a:tblGrid>"), "<a:tblGrid><a:gridCol w=\"10\"/></a:tblGrid>");
    EXPECT_NE(xml->find("name=\"Table 1\""), std::string::npos);
}

}  // namespace
}  // namespace velmora::write
