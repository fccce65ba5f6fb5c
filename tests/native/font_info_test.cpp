/*
 * Tests the font inspection `info`, the name-record picker `name` and the family grouping
 * `embedded_families` against fonts built in memory by the builder helpers. Tables are assembled
 * with `sfnt`, `with` and `without` from a small base set. Most tests are tables of cases run in a
 * loop, with `SCOPED_TRACE` naming the failing case. `info` yields either the font's details or a
 * `Refusal` carrying a kind and a text. The cases pin down the order of refusal checks, the
 * directory bounds, the permission bits and name fallbacks. They also cover style flags, fields
 * read from short tables, UTF-16 decoding and how files fill the four style slots of a family.
 */
#include <gtest/gtest.h>

#include <functional>

#include "font_builder.hpp"
#include "fonts/embedding.hpp"
#include "fonts/font_info.hpp"

namespace velmora::fonts {
namespace {

using namespace testing;
using Kind = Refusal::Kind;

// name, OS/2 and head: the least an embeddable font has.
std::vector<Table> base_tables() {
    // Name ID 1 gives the family "Fam" and ID 4 the full name "Fam Bold". That full name is the
    // text every not_embeddable refusal below expects.
    return {
        {"name", windows_names({{1, u"Fam"}, {4, u"Fam Bold"}})},
        {"OS/2", os2_table({})},
        {"head", head_table({})},
    };
}

// An fs_type of 0 is accepted, while 2 makes the font restricted, as EmbeddingPermissions shows;
// the size sets the OS/2 table's length in bytes.
Bytes os2_with_size(std::size_t size, std::uint16_t fs_type = 0) {
    return os2_table({.fs_type = fs_type, .size = size});
}

// The refusal, or a marker when the font was accepted.
Refusal refusal_of(const Bytes& font) {
    // An accepted font maps to the text "<accepted>", which no expected refusal uses, so a font
    // that should be refused fails the text check instead of passing unnoticed.
    const auto inspected = info(font);
    return inspected ? Refusal{Kind::unsupported, "<accepted>"} : inspected.error();
}

// The cases trace the order of checks: file length, collection tag, sfnt version, then the name,
// OS/2 and head tables in that order, then permission, table sizes and finally the family name.
// Permission is judged once OS/2 has 10 bytes: a 9-byte table is too short, a restricted 10-byte
// one is refused as restricted, and a restricted font with a 20-byte head is still refused as
// restricted.
TEST(FontInfo, RefusesInOrderOfChecks) {
    const Refusal too_short{Kind::unsupported, "file too short"};
    const Refusal not_truetype{Kind::unsupported, "not a TrueType or OpenType font"};
    const Refusal no_name{Kind::unsupported, "no name table"};
    const Refusal no_os2{Kind::unsupported, "no OS/2 table"};
    const Refusal no_head{Kind::unsupported, "no head table"};
    const Refusal short_os2{Kind::unsupported, "OS/2 table too short"};
    const Refusal short_head{Kind::unsupported, "head table too short"};
    const Refusal no_family{Kind::unsupported, "no family name"};
    // The refusal text is the full name (ID 4); with no full name it is empty, as the "restricted
    // without a full name" case expects.
    const Refusal restricted{Kind::not_embeddable, "Fam Bold"};
    // A "ttcf" tag where the version goes is refused as a collection even with valid tables after
    // it, and even as a bare four-byte file.
    const Bytes collection = sfnt(base_tables(), tag("ttcf"));
    // An OS/2 table of 41 bytes is refused before a short head is looked at, and a 45-byte head
    // before a missing family, so each case isolates one check.
    const struct {
        const char* what;
        Bytes font;
        Refusal expected;
    } cases[] = {
        {"empty file", {}, too_short},
        {"three bytes", {0, 1, 0}, too_short},
        {"collection", collection, {Kind::unsupported, "font collections are not supported"}},
        {"bare collection tag", raw("ttcf"), {Kind::unsupported, "font collections are not supported"}},
        {"web font", sfnt(base_tables(), tag("wOFF")), not_truetype},
        {"version 1.1", sfnt(base_tables(), 0x00010001), not_truetype},
        {"TrueType version alone", {0, 1, 0, 0}, no_name},
        {"OpenType tag and one byte", {'O', 'T', 'T', 'O', 0}, no_name},
        {"Apple tag with no tables", sfnt({}, tag("true")), no_name},
        {"no name", sfnt(without(base_tables(), "name")), no_name},
        {"nothing but head", sfnt({{"head", head_table({})}}), no_name},
        {"no OS/2", sfnt(without(base_tables(), "OS/2")), no_os2},
        {"no OS/2 nor head", sfnt(without(without(base_tables(), "OS/2"), "head")), no_os2},
        {"no head", sfnt(without(base_tables(), "head")), no_head},
        {"OS/2 of 9 bytes", sfnt(with(base_tables(), "OS/2", os2_with_size(9))), short_os2},
        {"restricted OS/2 of 10 bytes", sfnt(with(base_tables(), "OS/2", os2_with_size(10, 2))), restricted},
        {"restricted with a short head",
         sfnt(with(with(base_tables(), "OS/2", os2_with_size(96, 2)), "head", Bytes(20))), restricted},
        {"restricted without a full name",
         sfnt(with(with(base_tables(), "OS/2", os2_with_size(96, 2)), "name", windows_names({{1, u"Fam"}}))),
         {Kind::not_embeddable, ""}},
        {"OS/2 of 41 bytes", sfnt(with(base_tables(), "OS/2", os2_with_size(41))), short_os2},
        {"OS/2 of 41 bytes and a short head",
         sfnt(with(with(base_tables(), "OS/2", os2_with_size(41)), "head", head_table({.size = 20}))), short_os2},
        {"head of 45 bytes", sfnt(with(base_tables(), "head", head_table({.size = 45}))), short_head},
        {"head of 45 bytes and no family",
         sfnt(with(with(base_tables(), "head", head_table({.size = 45})), "name", windows_names({{4, u"Full"}}))),
         short_head},
        {"only a full name", sfnt(with(base_tables(), "name", windows_names({{4, u"Full"}, {2, u"Bold"}}))), no_family},
        {"family in the symbol encoding only",
         sfnt(with(base_tables(), "name", name_table({{.encoding = 0, .id = 1, .text = utf16be(u"Sym")}}))), no_family},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Kind and text are compared separately, so a failure shows which of the two differs.
        const Refusal got = refusal_of(c.font);
        EXPECT_EQ(got.kind, c.expected.kind);
        EXPECT_EQ(got.text, c.expected.text);
    }
}

// 42 bytes of OS/2 and 46 of head are the smallest accepted, one byte above the 41 and 45 refused
// above.
TEST(FontInfo, AcceptsShortestHeadAndOs2) {
    const auto inspected =
        info(sfnt(with(with(base_tables(), "OS/2", os2_with_size(42)), "head", head_table({.size = 46}))));
    ASSERT_TRUE(inspected.has_value()) << inspected.error().text;
    EXPECT_EQ(inspected->family, "Fam");
}

// Tables [OS/2, head, name "A", name "B"], the directory then altered.
TEST(FontInfo, TakesTheFirstTableThatLiesInsideTheFile) {
    // Two name tables give a choice; the records at indices 2 and 3 are taken to be those of "A"
    // and "B", and record offsets 8 and 12 are the offset and length fields.
    const std::vector<Table> tables = {
        {"OS/2", os2_table({})},
        {"head", head_table({})},
        {"name", windows_names({{1, u"A"}})},
        {"name", windows_names({{1, u"B"}})},
    };
    const Bytes font = sfnt(tables);
    // Setting B's length to size - last_offset makes B end exactly at the end of the file; one
    // more byte puts it outside.
    const std::uint32_t size = static_cast<std::uint32_t>(font.size());
    const std::uint32_t last_offset = get32(font, record_at(3) + 8);
    const struct {
        const char* what;
        std::function<void(Bytes&)> alter;
        // Holds the family on success and the refusal text on failure, so one comparison covers
        // both.
        std::string expected;  // the family, or the refusal's text
    } cases[] = {
        {"both inside", [](Bytes&) {}, "A"},
        {"first too long", [](Bytes& f) { set32(f, record_at(2) + 12, 0x10000); }, "B"},
        {"first starting past the end", [&](Bytes& f) { set32(f, record_at(2) + 8, size); }, "B"},
        {"first empty at the very end",
         [&](Bytes& f) { set32(f, record_at(2) + 8, size); set32(f, record_at(2) + 12, 0); }, "no family name"},
        {"first offset and length overflowing 32 bits",
         [](Bytes& f) { set32(f, record_at(2) + 8, 0xFFFFFFF0); set32(f, record_at(2) + 12, 0x20); }, "B"},
        {"second ending at the end of the file",
         [&](Bytes& f) { set32(f, record_at(2) + 12, 0x10000); set32(f, record_at(3) + 12, size - last_offset); }, "B"},
        {"second one byte past the end",
         [&](Bytes& f) { set32(f, record_at(2) + 12, 0x10000); set32(f, record_at(3) + 12, size - last_offset + 1); },
         "no name table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case alters a fresh copy, so alterations never carry over to later cases.
        Bytes altered = font;
        c.alter(altered);
        const auto inspected = info(altered);
        EXPECT_EQ(inspected ? inspected->family : inspected.error().text, c.expected);
    }
}

// Bit 0x0002 refuses unless 0x0001 or 0x0008 is also set: 0x000A (0x2 | 0x8) is accepted, while
// 0x0012 (0x2 | 0x10) and 0x0102 (0x2 | 0x100) are refused. Other bits alone, such as 0x0004 or
// 0x0200, are accepted.
TEST(FontInfo, EmbeddingPermissions) {
    const struct {
        std::uint16_t fs_type;
        bool accepted;
    } cases[] = {
        {0x0000, true},  {0x0002, false}, {0x0003, true}, {0x0004, true},  {0x0008, true},
        {0x0108, true},  {0x0102, false}, {0x0200, true}, {0x000A, true},  {0x0012, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fs_type);
        const auto inspected = info(sfnt(with(base_tables(), "OS/2", os2_table({.fs_type = c.fs_type}))));
        ASSERT_EQ(inspected.has_value(), c.accepted);
        if (c.accepted) {
            // Accepted fonts report fs_type exactly as stored, unmasked.
            EXPECT_EQ(inspected->fs_type, c.fs_type);
        } else {
            EXPECT_EQ(inspected.error(), (Refusal{Kind::not_embeddable, "Fam Bold"}));
        }
    }
}

// The family prefers ID 16 over 1 and the subfamily ID 17 over 2, with "Regular" when neither is
// present. The full name is ID 4, else the chosen family, so {16 Typo, 1 Legacy, 2 Bold} gives
// "Typo", not "Legacy Bold". The version is ID 5, or empty. Listing ID 2 before ID 1 changes
// nothing.
TEST(FontInfo, NamesAndTheirFallbacks) {
    using Names = std::vector<std::pair<std::uint16_t, std::u16string>>;
    const struct {
        const char* what;
        Names names;
        std::string family, subfamily, full_name, version;
    } cases[] = {
        {"every name",
         {{1, u"Legacy"}, {2, u"Bold"}, {4, u"Full"}, {5, u"Version 2"}, {16, u"Typo"}, {17, u"Semibold"}},
         "Typo", "Semibold", "Full", "Version 2"},
        {"family only", {{1, u"Legacy"}}, "Legacy", "Regular", "Legacy", ""},
        {"family and subfamily", {{2, u"Italic"}, {1, u"Legacy"}}, "Legacy", "Italic", "Legacy", ""},
        {"typographic family only", {{16, u"Typo"}}, "Typo", "Regular", "Typo", ""},
        {"typographic subfamily without the legacy one",
         {{1, u"Legacy"}, {17, u"Light"}}, "Legacy", "Light", "Legacy", ""},
        {"typographic family falls back to its own full name", {{16, u"Typo"}, {1, u"Legacy"}, {2, u"Bold"}}, "Typo",
         "Bold", "Typo", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto inspected = info(sfnt(with(base_tables(), "name", windows_names(c.names))));
        ASSERT_TRUE(inspected.has_value()) << inspected.error().text;
        EXPECT_EQ(inspected->family, c.family);
        EXPECT_EQ(inspected->subfamily, c.subfamily);
        EXPECT_EQ(inspected->full_name, c.full_name);
        EXPECT_EQ(inspected->version, c.version);
    }
}

// Bold comes from fsSelection 0x20 or macStyle bit 1, and italic from fsSelection 0x01 or macStyle
// bit 2; either source suffices, so 0x0020 with macStyle 2 is both. 0x0040 and the two masks with
// every other bit set give neither, so other bits are ignored.
TEST(FontInfo, BoldAndItalicFromSelectionOrMacStyle) {
    const struct {
        std::uint16_t selection, mac_style;
        bool bold, italic;
    } cases[] = {
        {0x0040, 0, false, false}, {0x0020, 0, true, false}, {0x0001, 0, false, true},
        {0x0000, 1, true, false},  {0x0000, 2, false, true}, {0x0021, 0, true, true},
        {0x0000, 3, true, true},   {0x0020, 2, true, true},  {0xFFDE, 0xFFFC, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "fsSelection " << c.selection << ", macStyle " << c.mac_style);
        const std::vector<Table> tables = with(with(base_tables(), "OS/2", os2_table({.selection = c.selection})),
                                               "head", head_table({.mac_style = c.mac_style}));
        const auto inspected = info(sfnt(tables));
        ASSERT_TRUE(inspected.has_value());
        EXPECT_EQ(inspected->bold, c.bold);
        EXPECT_EQ(inspected->italic, c.italic);
    }
}

TEST(FontInfo, ReadsOs2AndHeadFields) {
    const Os2 os2{.version = 4,
                  .weight = 700,
                  .fs_type = 0x0008,
                  .panose = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFE},
                  .unicode_ranges = {0x80000001, 0x40000002, 0x20000004, 0x10000008},
                  .code_pages = {0x20000001, 0x80000000}};
    // checksum_adjustment comes from head and the rest from OS/2, all copied as stored.
    const auto inspected =
        info(sfnt(with(with(base_tables(), "OS/2", os2_table(os2)), "head",
                       head_table({.checksum_adjustment = 0xB1B0AFBA}))));
    ASSERT_TRUE(inspected.has_value());
    EXPECT_EQ(inspected->weight, 700);
    EXPECT_EQ(inspected->fs_type, 0x0008);
    EXPECT_EQ(inspected->panose, os2.panose);
    EXPECT_EQ(inspected->unicode_ranges, os2.unicode_ranges);
    EXPECT_EQ(inspected->code_page_ranges, os2.code_pages);
    EXPECT_EQ(inspected->checksum_adjustment, 0xB1B0AFBAu);
}

// The OS/2 table is followed in the file by a table of 0xFF bytes, so a
// field read past its end would not read as 0.
TEST(FontInfo, Os2FieldsOutsideTheTableReadAsZero) {
    // The case sizes straddle field ends. The four unicode ranges start at offset 42 and are read
    // whole: 46 bytes give only the first range. fsSelection sits at 62 and needs 64 bytes, so 63
    // gives no style. The code pages need 86 bytes and a version of at least 1, so version 0 at 96
    // bytes has none.
    const std::array<std::uint32_t, 4> ranges = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF01};
    const std::array<std::uint32_t, 2> pages = {0x55, 0x66};
    const struct {
        std::uint16_t version;
        std::size_t size;
        std::array<std::uint32_t, 4> unicode_ranges;
        bool styled;  // fsSelection (bold and italic set) inside the table
        std::array<std::uint32_t, 2> code_pages;
    } cases[] = {
        {4, 42, {}, false, {}},
        {4, 45, {}, false, {}},
        {4, 46, {0x11223344, 0, 0, 0}, false, {}},
        {4, 58, ranges, false, {}},
        {4, 63, ranges, false, {}},
        {4, 64, ranges, true, {}},
        {4, 85, ranges, true, {}},
        {1, 86, ranges, true, pages},
        {0, 96, ranges, true, {}},
        {4, 96, ranges, true, pages},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "version " << c.version << ", " << c.size << " bytes");
        const Os2 os2{
            .version = c.version, .unicode_ranges = ranges, .selection = 0x21, .code_pages = pages, .size = c.size};
        // The "fill" table follows OS/2, so any read past the OS/2 length would see 0xFF bytes
        // instead of the expected zeros.
        const auto inspected = info(sfnt({
            {"name", windows_names({{1, u"Fam"}})},
            {"OS/2", os2_table(os2)},
            {"fill", Bytes(64, 0xFF)},
            {"head", head_table({})},
        }));
        ASSERT_TRUE(inspected.has_value()) << inspected.error().text;
        EXPECT_EQ(inspected->unicode_ranges, c.unicode_ranges);
        EXPECT_EQ(inspected->bold, c.styled);
        EXPECT_EQ(inspected->italic, c.styled);
        EXPECT_EQ(inspected->code_page_ranges, c.code_pages);
    }
}

// Any nonzero isFixedPitch means fixed, including 0x00010000 with only the high half set. A post
// table of 15 bytes is too short to read the field, so the 0xFF fill that follows would make a
// read past its end nonzero.
TEST(FontInfo, FixedPitchFromPost) {
    const struct {
        const char* what;
        std::optional<Bytes> post;
        bool fixed;
    } cases[] = {
        {"no post", std::nullopt, false},
        {"proportional", post_table(0), false},
        {"fixed", post_table(1), true},
        {"fixed, high half only", post_table(0x00010000), true},
        {"16 bytes", post_table(1, 16), true},
        {"15 bytes", post_table(0x01010101, 15), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Table> tables = base_tables();
        if (c.post) tables.push_back({"post", *c.post});
        tables.push_back({"fill", Bytes(16, 0xFF)});
        const auto inspected = info(sfnt(tables));
        ASSERT_TRUE(inspected.has_value());
        EXPECT_EQ(inspected->fixed_pitch, c.fixed);
    }
}

// Preference runs: Windows US English (0x0409), then any other Windows language, then
// Unicode-platform records with any encoding, then Macintosh Roman; among equals the first listed
// wins. Windows encodings 1 and 10 are read but 0 is skipped, as are Mac encoding 1 and platforms
// 2 and 4. Macintosh bytes become code points, so 0xE9 becomes UTF-8 C3 A9.
TEST(FontName, PicksTheBestRecord) {
    // Each helper builds a name ID 1 record; the "other name IDs only" case shows records with
    // other IDs are never chosen.
    const auto win = [](std::uint16_t encoding, std::uint16_t language, std::u16string_view text) {
        return NameRecord{3, encoding, language, 1, utf16be(text)};
    };
    const auto unicode = [](std::uint16_t encoding, std::u16string_view text) {
        return NameRecord{0, encoding, 0, 1, utf16be(text)};
    };
    const auto mac = [](std::uint16_t encoding, std::string_view text) {
        return NameRecord{1, encoding, 0, 1, raw(text)};
    };
    const struct {
        const char* what;
        std::vector<NameRecord> records;
        std::optional<std::string> expected;
    } cases[] = {
        {"Windows US English", {win(1, 0x0409, u"en")}, "en"},
        {"US English over another language listed first", {win(1, 0x0407, u"de"), win(1, 0x0409, u"en")}, "en"},
        {"another Windows language over Unicode", {unicode(3, u"uni"), win(1, 0x040C, u"fr")}, "fr"},
        {"Unicode over Macintosh", {mac(0, "mac"), unicode(4, u"uni")}, "uni"},
        {"Unicode with any encoding", {mac(0, "mac"), unicode(0, u"uni")}, "uni"},
        {"full repertoire encoding", {unicode(3, u"uni"), win(10, 0x0409, u"ucs4")}, "ucs4"},
        {"a better record listed first stays", {win(1, 0x0409, u"en"), unicode(3, u"uni"), mac(0, "mac")}, "en"},
        {"first of two equal records", {win(1, 0x0409, u"one"), win(1, 0x0409, u"two")}, "one"},
        {"first of two other languages", {win(1, 0x0407, u"de"), win(1, 0x040C, u"fr")}, "de"},
        {"Windows symbol encoding ignored", {win(0, 0x0409, u"sym"), mac(0, "mac")}, "mac"},
        {"Macintosh Roman bytes as code points", {mac(0, "Caf\xE9")}, "Caf\xC3\xA9"},
        {"unread platforms only",
         {NameRecord{2, 1, 0, 1, raw("iso")}, win(0, 0x0409, u"sym"), mac(1, "jp"), NameRecord{4, 0, 0, 1, raw("x")}},
         std::nullopt},
        {"other name IDs only", {NameRecord{3, 1, 0x0409, 2, utf16be(u"sub")}}, std::nullopt},
        {"no records", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(name(name_table(c.records), 1), c.expected);
    }
}

// Text is big-endian UTF-16 turned into UTF-8. Each unpaired surrogate becomes U+FFFD (EF BF BD)
// and the next unit is decoded on its own, so D83D D83D DE00 gives one U+FFFD then the pair. A
// trailing odd byte is dropped.
TEST(FontName, DecodesUtf16) {
    const struct {
        const char* what;
        Bytes text;
        std::string expected;
    } cases[] = {
        {"ASCII", {0x00, 0x41, 0x00, 0x62}, "Ab"},
        {"Latin-1", {0x00, 0xE9}, "\xC3\xA9"},
        {"euro sign", {0x20, 0xAC}, "\xE2\x82\xAC"},
        {"surrogate pair", {0xD8, 0x3D, 0xDE, 0x00}, "\xF0\x9F\x98\x80"},
        {"high surrogate before a letter", {0xD8, 0x00, 0x00, 0x41}, "\xEF\xBF\xBD" "A"},
        {"lone low surrogate", {0xDC, 0x00}, "\xEF\xBF\xBD"},
        {"high surrogate at the end", {0x00, 0x41, 0xD8, 0x3D}, "A\xEF\xBF\xBD"},
        {"two high surrogates then a low one", {0xD8, 0x3D, 0xD8, 0x3D, 0xDE, 0x00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"low surrogate before a high one", {0xDE, 0x00, 0xD8, 0x3D}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"odd last byte", {0x00, 0x41, 0x00}, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Relies on the record's defaults making a readable name ID 1 record, so only the text
        // varies.
        EXPECT_EQ(name(name_table({{.text = c.text}}), 1), c.expected);
    }
}

// The name table header is six bytes, with the record count at offset 2 and the string storage
// offset at 4. Once the count claims a second record past the table, or the strings lie outside
// it, nothing is returned, even though the first record is well formed.
TEST(FontName, NothingForRecordsOrStringsPastTheTable) {
    const Bytes good = name_table({{.text = utf16be(u"abc")}});
    const struct {
        const char* what;
        std::function<Bytes()> table;
        std::optional<std::string> expected;
    } cases[] = {
        {"string ending at the end", [&] { return Bytes(good.begin(), good.end()); }, "abc"},
        {"string one byte short", [&] { return Bytes(good.begin(), good.end() - 1); }, std::nullopt},
        {"string offset past the end", [&] { Bytes t = good; set16(t, 4, 0x100); return t; }, std::nullopt},
        {"second record past the end", [&] { Bytes t = good; set16(t, 2, 2); return t; }, std::nullopt},
        {"header only", [&] { return Bytes(good.begin(), good.begin() + 6); }, std::nullopt},
        {"shorter than the header", [] { return Bytes{0, 0, 0, 1, 0}; }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(name(c.table(), 1), c.expected);
    }
}

// Only the info fields are set. The default panose reads as "020B0604020202020204" and gives
// pitch_family 34.
FontPart part(std::string family, bool bold = false, bool italic = false,
              std::array<std::uint8_t, 10> panose = {2, 11, 6, 4, 2, 2, 2, 2, 2, 4}, bool fixed = false) {
    FontPart out;
    out.info.family = std::move(family);
    out.info.bold = bold;
    out.info.italic = italic;
    out.info.panose = panose;
    out.info.fixed_pitch = fixed;
    return out;
}

// Slots are ordered regular, bold, italic, bold italic and hold part indices: Sans is regular 3,
// bold 2, italic 0, bold italic 5. Families keep the order of their first file. Their panose text
// is two upper-case hex digits per byte, taken from the first file of the family: Sans shows part
// 0's panose, not its regular's.
TEST(EmbeddedFamilies, GroupsFilesByFamilyAndStyle) {
    const std::vector<FontPart> parts = {
        part("Sans", false, true, {2, 11, 0xAB, 0, 0, 0, 0, 0, 0, 0x0F}),
        part("Serif"),
        part("Sans", true, false, {3, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
        part("Sans"),
        part("Serif", true, true),
        part("Sans", true, true),
    };
    const auto families = embedded_families(parts);
    ASSERT_TRUE(families.has_value()) << families.error();
    ASSERT_EQ(families->size(), 2u);
    const EmbeddedFamily& sans = (*families)[0];
    EXPECT_EQ(sans.name, "Sans");
    EXPECT_EQ(sans.slots, (std::array<std::optional<std::size_t>, 4>{3, 2, 0, 5}));
    EXPECT_EQ(sans.panose, "020BAB0000000000000F");
    EXPECT_EQ(sans.pitch_family, 34);
    const EmbeddedFamily& serif = (*families)[1];
    EXPECT_EQ(serif.name, "Serif");
    EXPECT_EQ(serif.slots, (std::array<std::optional<std::size_t>, 4>{1, std::nullopt, std::nullopt, 4}));
    EXPECT_EQ(serif.panose, "020B0604020202020204");
}

// The value adds pitch and family. Variable pitch 2 plus roman 16 gives 18 for kind 2 with serif
// style 2 to 10; swiss 32 gives 34 for styles 11 to 15; styles 1 and 16 give 2. Kind 3 gives 66
// and kind 4 gives 82, while kinds 0 and 5 give 2. Fixed pitch is 49, 1 plus 48, whatever the
// panose. The panose bytes after the first two are zero.
TEST(EmbeddedFamilies, PitchAndFamilyFromPanose) {
    const struct {
        std::uint8_t kind, serif;
        bool fixed;
        std::uint8_t expected;
    } cases[] = {
        // Variable pitch (2) and the family: roman 16, swiss 32, script 64, decorative 80.
        {2, 2, false, 18},  {2, 10, false, 18}, {2, 11, false, 34}, {2, 15, false, 34}, {2, 1, false, 2},
        {2, 16, false, 2},  {3, 0, false, 66},  {4, 7, false, 82},  {5, 2, false, 2},   {0, 0, false, 2},
        {2, 2, true, 49},   {0, 0, true, 49},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << int{c.kind} << " " << int{c.serif} << (c.fixed ? " fixed" : ""));
        const std::vector<FontPart> parts = {part("F", false, false, {c.kind, c.serif}, c.fixed)};
        const auto families = embedded_families(parts);
        ASSERT_TRUE(families.has_value());
        EXPECT_EQ(families->at(0).pitch_family, c.expected);
    }
}

// Files are numbered from 1 in the message: the first file in the slot, then the clashing one. In
// family C, files 2 and 3 fill other slots, so the clash is between 1 and 4.
TEST(EmbeddedFamilies, RefusesTwoFilesForOneSlot) {
    const struct {
        std::vector<FontPart> parts;
        std::string expected;
    } cases[] = {
        {{part("Fam"), part("Other"), part("Fam")},
         "font files 1 and 3 both fill the regular style of the family \"Fam\""},
        {{part("Fam", true), part("Fam", true)}, "font files 1 and 2 both fill the bold style of the family \"Fam\""},
        {{part("A"), part("B", false, true), part("B", false, true)},
         "font files 2 and 3 both fill the italic style of the family \"B\""},
        {{part("C", true, true), part("C"), part("C", true), part("C", true, true)},
         "font files 1 and 4 both fill the bold italic style of the family \"C\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const auto families = embedded_families(c.parts);
        ASSERT_FALSE(families.has_value());
        EXPECT_EQ(families.error(), c.expected);
    }
}

}  // namespace
}  // namespace velmora::fonts
