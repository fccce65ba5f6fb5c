/*
 * Tests reading legacy document properties from property-set streams. Helpers build typed values,
 * a property set with its id and offset table, and a stream holding one or more sets under their
 * format ids. PropertySet::find picks a set by format id, and its string, count and filetime
 * lookups read values out of that set. Other tests cover code-page decoding, cut and lying
 * streams, the limit on properties per set, and turning a FILETIME into W3C text.
 * read_legacy_properties then maps the SummaryInformation and DocumentSummaryInformation streams
 * of a built compound file to core and app properties, which Document also exposes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compound_builder.hpp"
#include "core/archive/source.hpp"
#include "core/document/document.hpp"
#include "core/ppt/code_pages.hpp"
#include "core/ppt/legacy_properties.hpp"
#include "core/ppt/property_set.hpp"
#include "fixtures.hpp"
#include "legacy_slide_builder.hpp"

namespace velmora::core {
namespace {

using testing::put16;
using testing::put32;

// Format ids the streams are searched by; the user-defined id differs from the document-summary id
// only in its first byte.
constexpr FormatId summary_format{0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                  0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
constexpr FormatId document_summary_format{0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                           0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
constexpr FormatId user_defined_format{0x05, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                       0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

// -- property-set streams built in the tests -------------------------------------------

// A TypedPropertyValue: its type, the padding, and the value's bytes.
struct Value {
    // The property type code; the helpers below build types 2, 3, 19, 64, 30 and 31, and other
    // types appear as literals in the tests.
    std::uint16_t type;
    // The value's bytes after the 4-byte type and padding; property_set pads them to a multiple of
    // 4.
    Bytes bytes;
};

// Type 2 holds a 16-bit value; the string tests store their code page this way as property 1.
Value i2(std::uint16_t v) {
    Bytes out;
    put16(out, v);
    return {2, out};
}
// Type 3 holds a signed 32-bit value, written as its unsigned bits.
Value i4(std::int32_t v) {
    Bytes out;
    put32(out, static_cast<std::uint32_t>(v));
    return {3, out};
}
Value ui4(std::uint32_t v) { return {19, testing::words({v})}; }
// A FILETIME's 64 bits are written as the low 32-bit word first, then the high word.
Value filetime(std::uint64_t v) { return {64, testing::words({static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)})}; }
// A CodePageString: its size in bytes (`size` when given), then the bytes.
Value lpstr(Bytes text, std::optional<std::uint32_t> size = std::nullopt) {
    // An overstated size lets a case point the string past the end of its set.
    Bytes out;
    put32(out, size.value_or(static_cast<std::uint32_t>(text.size())));
    out.insert(out.end(), text.begin(), text.end());
    return {30, out};
}
Value lpstr(std::string_view text) {
    Bytes bytes(text.begin(), text.end());
    // The terminating zero byte is appended and counted in the size.
    bytes.push_back(0);
    return lpstr(bytes);
}
// A UnicodeString: its length in characters with the terminator, then UTF-16.
Value lpwstr(std::u16string_view text) {
    Bytes out;
    // The count is in UTF-16 units plus one for the terminator, and each unit is written as 2
    // bytes.
    put32(out, static_cast<std::uint32_t>(text.size() + 1));
    for (const char16_t unit : text) put16(out, unit);
    put16(out, 0);
    return {31, out};
}

struct Prop {
    std::uint32_t id;
    Value value;
};

// A PropertySet: Size, NumProperties, the (id, offset) table, the values.
Bytes property_set(const std::vector<Prop>& props) {
    // Example: one lpstr("Title") property gives a table end of 8 + 8 = 16 and a value of 4 + 4 +
    // 6 = 14 bytes, padded to 16, so Size is 32.
    Bytes values;
    std::vector<std::uint32_t> offsets;
    const std::uint32_t table_end = 8 + 8 * static_cast<std::uint32_t>(props.size());
    for (const Prop& prop : props) {
        // Each offset counts from the set's start, past its 8-byte header and the whole table.
        offsets.push_back(table_end + static_cast<std::uint32_t>(values.size()));
        put16(values, prop.value.type);
        put16(values, 0);
        values.insert(values.end(), prop.value.bytes.begin(), prop.value.bytes.end());
        // Rounds the values up to the next multiple of 4 so that the next value starts aligned.
        values.resize((values.size() + 3) / 4 * 4);
    }
    Bytes out;
    put32(out, table_end + static_cast<std::uint32_t>(values.size()));
    put32(out, static_cast<std::uint32_t>(props.size()));
    for (std::size_t i = 0; i < props.size(); ++i) {
        put32(out, props[i].id);
        put32(out, offsets[i]);
    }
    out.insert(out.end(), values.begin(), values.end());
    return out;
}

// A PropertySetStream holding the sets in order.
Bytes property_stream(const std::vector<std::pair<FormatId, Bytes>>& sets) {
    Bytes out;
    // The header is the byte-order mark 0xFFFE, a zero version, a 32-bit system field, a 16-byte
    // class id zero-filled by the resize, and the set count: 28 bytes in all.
    put16(out, 0xFFFE);
    put16(out, 0);
    put32(out, 0x00020006);
    out.resize(24);
    put32(out, static_cast<std::uint32_t>(sets.size()));
    // Each set entry is a 16-byte format id and a 4-byte offset, so with one set the set begins at
    // 28 + 20 = 48.
    std::uint32_t offset = 28 + 20 * static_cast<std::uint32_t>(sets.size());
    for (const auto& [format, set] : sets) {
        out.insert(out.end(), format.begin(), format.end());
        put32(out, offset);
        offset += static_cast<std::uint32_t>(set.size());
    }
    for (const auto& [format, set] : sets) out.insert(out.end(), set.begin(), set.end());
    return out;
}

Bytes summary_stream(const std::vector<Prop>& props) { return property_stream({{summary_format, property_set(props)}}); }

std::optional<PropertySet> summary(const Bytes& stream) { return PropertySet::find(stream, summary_format); }

// -- code pages -------------------------------------------------------------------------

struct CodePageCase {
    std::uint32_t code_page;
    Bytes bytes;
    std::string text;
};

TEST(CodePages, Decode) {
    // Each case pairs raw bytes in a code page with the UTF-8 the decoder must produce; they
    // include a UTF-8 page, page 1200 read as UTF-16 with the low byte first, and page numbers
    // that have no table of their own.
    const std::vector<CodePageCase> cases = {
        {1252, {'c', 'a', 'f', 0xE9, ' ', 0x80, 0x9C}, "caf\xC3\xA9 \xE2\x82\xAC\xC5\x93"},
        {1252, {0x81, 0x8D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {1251, {0xCF, 0xF0, 0xE8}, "\xD0\x9F\xD1\x80\xD0\xB8"},
        {1253, {0xE1, 0xE2}, "\xCE\xB1\xCE\xB2"},
        {1250, {0x8A, 0xB9}, "\xC5\xA0\xC4\x85"},
        {874, {0xA1}, "\xE0\xB8\x81"},
        {10000, {0x8E, 0xA5}, "\xC3\xA9\xE2\x80\xA2"},
        {65001, {0xC3, 0xA9, 0xFF, 'a'}, "\xC3\xA9\xEF\xBF\xBD" "a"},
        {1200, {0x41, 0x00, 0x3D, 0xD8, 0x00, 0xDE}, "A\xF0\x9F\x98\x80"},
        {37, {0xE9, 0x80}, "\xC3\xA9\xC2\x80"},
        {0xFFFFFFFF, {'a', 0xFF}, "a\xC3\xBF"},
    };
    for (const CodePageCase& c : cases) EXPECT_EQ(decode_code_page(c.bytes, c.code_page), c.text) << c.code_page;
}

// -- one property set -----------------------------------------------------------------

struct StringCase {
    std::string name;
    std::vector<Prop> props;  // the string is property 2
    std::optional<std::string> text;
};

TEST(PropertySet, Strings) {
    // Property 1 sets the code page whether it comes before or after the string, but only as a
    // type-2 value, so an i4 of 1251 leaves the default page in force. Page 1200 reads a code-page
    // string as UTF-16. A string ends at its first zero or at its size, and a size or a Unicode
    // length past the set gives nothing. Of two entries with id 2, the first wins.
    const std::vector<StringCase> cases = {
        {"no code page is 1252", {{2, lpstr("caf\xE9")}}, "caf\xC3\xA9"},
        {"code page 1252", {{1, i2(1252)}, {2, lpstr("\x80")}}, "\xE2\x82\xAC"},
        {"code page 1251 read after the string", {{2, lpstr("\xCF")}, {1, i2(1251)}}, "\xD0\x9F"},
        {"UTF-8", {{1, i2(65001)}, {2, lpstr("caf\xC3\xA9")}}, "caf\xC3\xA9"},
        {"UTF-16 bytes in a code-page string", {{1, i2(1200)}, {2, lpstr(Bytes{'h', 0, 'i', 0, 0, 0})}}, "hi"},
        {"an unknown page as Latin-1", {{1, i2(875)}, {2, lpstr("\xE9")}}, "\xC3\xA9"},
        {"a code page of another type is ignored", {{1, i4(1251)}, {2, lpstr("\xCF")}}, "\xC3\x8F"},
        {"Unicode string", {{1, i2(1251)}, {2, lpwstr(u"\u00E9t\u00E9")}}, "\xC3\xA9t\xC3\xA9"},
        {"up to the first terminator", {{2, lpstr(Bytes{'a', 0, 'b', 0})}}, "a"},
        {"no terminator", {{2, lpstr(Bytes{'a', 'b'})}}, "ab"},
        {"a size past the set", {{2, lpstr(Bytes{'a', 0, 0, 0}, 0xFFFFFFFF)}}, std::nullopt},
        {"a Unicode length past the set", {{2, {31, testing::words({0x80000000, 0x61})}}}, std::nullopt},
        {"another type", {{2, i4(5)}}, std::nullopt},
        {"a missing id", {{3, lpstr("x")}}, std::nullopt},
        {"the first of two entries counts", {{2, lpstr("one")}, {2, lpstr("two")}}, "one"},
    };
    for (const StringCase& c : cases) {
        const Bytes stream = summary_stream(c.props);
        const auto set = summary(stream);
        ASSERT_TRUE(set) << c.name;
        EXPECT_EQ(set->string(2), c.text) << c.name;
    }
}

TEST(PropertySet, CountsAndTimes) {
    const Bytes stream = summary_stream({{2, i2(7)}, {3, i2(0xFFFF)}, {4, i4(-1)}, {5, ui4(0xFFFFFFFF)},
                                         {6, {20, testing::words({1, 2})}}, {7, {21, testing::words({0, 0x80000000})}},
                                         {8, {17, {200}}}, {9, {16, {0x80}}}, {10, lpstr("12")},
                                         {11, filetime(133590324300000000)}, {12, {64, {1, 2, 3}}}});
    const auto set = summary(stream);
    ASSERT_TRUE(set);
    // Counts take unsigned 8-, 32- and 64-bit values, and signed ones only when they are not
    // negative, so i2 0xFFFF, i4 -1 and the type-16 byte 0x80 give nothing. Type 20's words 1 and
    // 2 combine low word first to 0x200000001. Strings never count.
    const std::vector<std::pair<std::uint32_t, std::optional<std::uint64_t>>> counts = {
        {2, 7}, {3, std::nullopt}, {4, std::nullopt}, {5, 0xFFFFFFFF}, {6, 0x200000001},
        {7, 0x8000000000000000}, {8, 200}, {9, std::nullopt}, {10, std::nullopt}, {99, std::nullopt},
    };
    for (const auto& [id, count] : counts) EXPECT_EQ(set->count(id), count) << id;
    // A FILETIME needs type 64 and all 8 bytes, so the 3-byte value and the 16-bit value give
    // nothing.
    EXPECT_EQ(set->filetime(11), 133590324300000000u);
    EXPECT_EQ(set->filetime(12), std::nullopt);
    EXPECT_EQ(set->filetime(2), std::nullopt);
}

TEST(PropertySet, FoundByFormat) {
    const Bytes stream = property_stream({{document_summary_format, property_set({{2, lpstr("Category")}})},
                                          {user_defined_format, property_set({{2, lpstr("Custom")}})}});
    // find selects a set by its format id, not by its position, and a format absent from the
    // stream gives nothing.
    EXPECT_EQ(PropertySet::find(stream, document_summary_format)->string(2), "Category");
    EXPECT_EQ(PropertySet::find(stream, user_defined_format)->string(2), "Custom");
    EXPECT_FALSE(PropertySet::find(stream, summary_format));
}

// Every prefix of a stream reads without a fault: the set is found while its
// table is whole, and a value is there exactly when it is whole.
TEST(PropertySet, CutStreams) {
    // The set has 3 properties, so its table ends 8 + 24 bytes after the set starts, and find
    // succeeds only from that size on.
    const Bytes stream = summary_stream({{1, i2(1252)}, {2, lpstr("Title")}, {3, lpstr("Subject")}});
    const Bytes set = property_set({{1, i2(1252)}, {2, lpstr("Title")}, {3, lpstr("Subject")}});
    const std::size_t set_start = stream.size() - set.size();
    const std::size_t table_end = set_start + 8 + 3 * 8;
    for (std::size_t size = 0; size <= stream.size(); ++size) {
        const Bytes cut(stream.begin(), stream.begin() + size);
        const auto found = summary(cut);
        ASSERT_EQ(found.has_value(), size >= table_end) << size;
        if (!found) continue;
        const std::size_t title_end = table_end + 8 + 4 + 4 + 6;  // the code page's 8 bytes, then the string
        EXPECT_EQ(found->string(2), size >= title_end ? std::optional<std::string>("Title") : std::nullopt) << size;
        // Subject's value is 4 + 4 + 8 = 16 bytes and needs no padding, so it ends exactly at the
        // stream's end and is whole only there.
        EXPECT_EQ(found->string(3).has_value(), size == stream.size()) << size;
    }
}

struct HostileCase {
    std::string name;
    std::size_t at;  // where to write the 32-bit value, from the stream's start (set fields: 48 and up)
    std::uint32_t value;
    bool found;
    std::optional<std::string> title;
};

TEST(PropertySet, LyingCountsAndSizes) {
    const Bytes stream = summary_stream({{2, lpstr("Title")}});
    // The stream header is 48 bytes: the set's Size is at 48, NumProperties
    // at 52, the title's id at 56 and offset at 60, its type at 64 and its
    // length at 68; the set is 32 bytes long.
    const std::vector<HostileCase> cases = {
        {"as built", 0, 0xFFFE, true, "Title"},
        {"another byte order", 0, 0xFEFF, false, std::nullopt},
        {"sets past the stream", 24, 0x10000000, false, std::nullopt},
        {"a set offset past the stream", 44, 0xFFFFFF00, false, std::nullopt},
        {"a set size past the stream is cut at its end", 48, 0xFFFFFFFF, true, "Title"},
        {"a set size short of the value", 48, 20, true, std::nullopt},
        {"a set size short of its own header", 48, 4, false, std::nullopt},
        {"a property count past the set", 52, 4, false, std::nullopt},
        {"a property count past any limit", 52, 0xFFFFFFFF, false, std::nullopt},
        {"a property offset past the set", 60, 0x7FFFFFFF, true, std::nullopt},
        {"a property offset at the set's end", 60, 32, true, std::nullopt},
        {"a string size past the set", 68, 0xFFFFFFF0, true, std::nullopt},
    };
    // By this layout, 24 is the stream's set count and 44 the first set's offset. A property count
    // of 4 needs 8 + 32 = 40 bytes, past the 32-byte set. A Size of 20 keeps the table but only 4
    // bytes of the value. A Size past the stream is cut back, so the title still reads.
    for (const HostileCase& c : cases) {
        Bytes bytes = stream;
        std::memcpy(&bytes[c.at], &c.value, 4);
        const auto set = summary(bytes);
        ASSERT_EQ(set.has_value(), c.found) << c.name;
        if (set) {
            EXPECT_EQ(set->string(2), c.title) << c.name;
        }
    }
}

TEST(PropertySet, AtMostAThousandProperties) {
    for (const std::uint32_t count : {1000u, 1001u}) {
        std::vector<Prop> props;
        // Ids run from 2 to count + 1, giving exactly count properties in each round.
        for (std::uint32_t id = 2; id < count + 2; ++id) props.push_back({id, i2(1)});
        const Bytes stream = summary_stream(props);
        const auto set = summary(stream);
        EXPECT_EQ(set.has_value(), count <= PropertySet::max_properties) << count;
    }
}

// -- dates ----------------------------------------------------------------------------

TEST(LegacyProperties, W3cDateTimes) {
    // A FILETIME counts 100-nanosecond ticks, so 10,000,000 is one second. Zero gives nothing,
    // sub-second ticks are dropped rather than rounded, and values past the last second a
    // four-digit year can hold give nothing.
    const std::vector<std::pair<std::uint64_t, std::optional<std::string>>> cases = {
        {0, std::nullopt},
        {1, "1601-01-01T00:00:00Z"},
        {10'000'000, "1601-01-01T00:00:01Z"},
        {116444735990000000, "1969-12-31T23:59:59Z"},
        {133590324300000000, "2024-05-01T10:20:30Z"},
        {133590324309999999, "2024-05-01T10:20:30Z"},
        {2650467743990000000, "9999-12-31T23:59:59Z"},
        {2650467744000000000, std::nullopt},
        {0xFFFFFFFFFFFFFFFF, std::nullopt},
    };
    for (const auto& [filetime, text] : cases) EXPECT_EQ(w3c_date_time(filetime), text) << filetime;
}

// -- a deck's properties --------------------------------------------------------------------

const Bytes summary_information = summary_stream({
    {1, i2(1252)},
    {2, lpstr("  Quarterly review \t")},
    {3, lpstr("Numbers")},
    {4, lpstr("Ann")},
    {5, lpstr("q3; sales")},
    {6, lpstr("Draft")},
    {7, lpstr("Blank.pot")},
    {8, lpstr("Bob")},
    {9, lpstr("12")},
    {10, filetime(600'000'000)},
    {11, filetime(0)},
    {12, filetime(133590324300000000)},
    {13, filetime(133590324310000000)},
    {15, i4(345)},
    {18, lpstr("Microsoft PowerPoint")},
    {19, i4(0)},
});

// The second set has the user-defined format and must be ignored; the first set decodes its
// category through code page 1251, and its property 15 holds only spaces.
const Bytes document_summary_information = property_stream({
    {document_summary_format, property_set({{1, i2(1251)}, {2, lpstr("\xCF\xF0")}, {3, lpstr("On-screen Show (4:3)")},
                                             {6, i4(40)}, {7, i4(12)}, {8, i4(3)}, {9, i4(1)},
                                             {14, lpstr("Mgr")}, {15, lpstr("   ")}})},
    {user_defined_format, property_set({{2, lpstr("ignored")}})},
});

std::vector<testing::CompoundStream> deck_with(std::vector<testing::CompoundStream> extra) {
    // The deck streams for one default slide entry make a deck that opens; the property streams
    // are added beside them.
    std::vector<testing::CompoundStream> streams = testing::ppt::deck_streams({{}});
    streams.insert(streams.end(), extra.begin(), extra.end());
    return streams;
}

LegacyProperties read(const std::vector<testing::CompoundStream>& streams) {
    const auto compound = Compound::from_bytes(testing::build_compound(streams));
    // A compound that fails to parse yields empty properties, the same value the missing-stream
    // cases expect.
    return compound ? read_legacy_properties(*compound) : LegacyProperties{};
}

TEST(LegacyProperties, BothStreams) {
    // The second name is split after \x05 because a hex escape would otherwise take the following
    // D as one more hex digit.
    const LegacyProperties properties = read(deck_with({{"\x05SummaryInformation", summary_information},
                                                        {"\x05" "DocumentSummaryInformation", document_summary_information}}));
    // The title loses its surrounding spaces and tab, and created and modified come from
    // properties 12 and 13. The zero FILETIME in 11 and properties 10 and 19 fill nothing, since
    // the whole struct is compared. The category is decoded through code page 1251, and the
    // all-space property 15 is left out.
    CoreProperties core;
    core.title = "Quarterly review";
    core.subject = "Numbers";
    core.creator = "Ann";
    core.keywords = "q3; sales";
    core.description = "Draft";
    core.last_modified_by = "Bob";
    core.revision = "12";
    core.created = "2024-05-01T10:20:30Z";
    core.modified = "2024-05-01T10:20:31Z";
    core.category = "\xD0\x9F\xD1\x80";
    // App properties draw on both streams: the word count from property 15 of the summary, and
    // paragraphs, slides, notes and hidden slides from properties 6 to 9 of the document summary.
    AppProperties app;
    app.application = "Microsoft PowerPoint";
    app.template_ = "Blank.pot";
    app.presentation_format = "On-screen Show (4:3)";
    app.manager = "Mgr";
    app.words = 345;
    app.paragraphs = 40;
    app.slides = 12;
    app.notes = 3;
    app.hidden_slides = 1;
    EXPECT_EQ(properties.core, core);
    EXPECT_EQ(properties.app, app);
}

TEST(LegacyProperties, MissingOrUnreadable) {
    // Only a code page, a blank title and property 19 are set, none of which fills a field, so the
    // result must equal empty properties.
    const Bytes nothing_known = summary_stream({{1, i2(1252)}, {2, lpstr(" ")}, {19, i4(0)}});
    // The last case stores a DocumentSummaryInformation stream under the SummaryInformation name;
    // it holds no set with the summary format, so it adds nothing.
    const std::vector<std::pair<std::string, std::vector<testing::CompoundStream>>> cases = {
        {"no streams", {}},
        {"streams that do not read", {{"\x05SummaryInformation", Bytes(100, 0xFF)},
                                      {"\x05" "DocumentSummaryInformation", Bytes(3, 0)}}},
        {"sets without a field of the records", {{"\x05SummaryInformation", nothing_known}}},
        {"sets of other formats", {{"\x05SummaryInformation", document_summary_information}}},
    };
    for (const auto& [name, extra] : cases) EXPECT_EQ(read(deck_with(extra)), LegacyProperties{}) << name;
}

TEST(LegacyProperties, OneStreamFillsItsFields) {
    // With only the document summary, core still exists for the category and app for the counts,
    // while the fields the missing stream would supply stay empty.
    const LegacyProperties properties =
        read(deck_with({{"\x05" "DocumentSummaryInformation", document_summary_information}}));
    ASSERT_TRUE(properties.core);
    EXPECT_EQ(properties.core->category, "\xD0\x9F\xD1\x80");
    EXPECT_EQ(properties.core->title, std::nullopt);
    ASSERT_TRUE(properties.app);
    EXPECT_EQ(properties.app->slides, 12u);
    EXPECT_EQ(properties.app->application, std::nullopt);
}

TEST(LegacyProperties, ThroughTheDocument) {
    auto document = Document::from_source(std::make_shared<MemorySource>(testing::build_compound(
        deck_with({{"\x05SummaryInformation", summary_information}}))));
    ASSERT_TRUE(document) << document.error().to_string();
    // The outer check is the call's success, and the inner one is that properties were found.
    const auto core = document->core_properties();
    ASSERT_TRUE(core && *core);
    EXPECT_EQ((*core)->title, "Quarterly review");
    const auto app = document->app_properties();
    ASSERT_TRUE(app && *app);
    EXPECT_EQ((*app)->application, "Microsoft PowerPoint");
}

}  // namespace
}  // namespace velmora::core
