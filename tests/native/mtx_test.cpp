/*
 * Checks the font compressor and the embedding wrapper around it. The low-level coders are tested
 * one by one: push_u255 for counts, triplet for point moves, encode_cvt for the control-value
 * table, and Streams, which splits glyph data into a glyph stream, a stream of pushed values and a
 * stream of the remaining instruction code. transform_glyphs runs Streams over glyf and loca.
 * compress turns a whole font into a container of three lzcomp blocks, which open_container reads
 * back so the reduced font and both instruction streams can be compared with what Streams gives
 * for the same glyphs. The Eot tests read font_part's little-endian header field by field.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "font_builder.hpp"
#include "fonts/embedding.hpp"
#include "fonts/glyph_streams.hpp"
#include "fonts/mtx.hpp"
#include "lzcomp_decoder.hpp"

namespace velmora::fonts {
namespace {

using namespace testing;

// Concatenates `times` copies of unit; zero times gives an empty vector.
Bytes repeated(const Bytes& unit, std::size_t times) {
    Bytes out;
    for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// Takes the left side by value and appends to it, so a chain such as Bytes{...} + x + y builds a
// new vector.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The first `size` bytes.
Bytes cut(const Bytes& bytes, std::size_t size) {
    // size must not exceed bytes.size(); callers derive it from offsets inside the same data.
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// The bytes from `from` up to `to`.
Bytes slice(const Bytes& bytes, std::size_t from, std::size_t to) {
    // The same precondition applies: from must not exceed to, and to must not exceed bytes.size().
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

// Big-endian 24-bit read built on get16: bytes 01 02 03 give 0x010203. at() throws when the first
// byte is missing.
std::uint32_t get24(const Bytes& b, std::size_t at) { return (std::uint32_t{b.at(at)} << 16) | get16(b, at + 1); }

// ---- the container and the reduced font, read back -------------------------

struct Container {
    // The 24-bit value at bytes 1 to 3 of the container header.
    std::uint32_t copy_limit = 0;
    // The three lzcomp streams as stored, then their decodings in the same order: reduced font,
    // pushed values, instruction code.
    std::array<Bytes, 3> blocks;
    std::array<Decoded, 3> decoded;
};

// The three blocks split at the offsets of the header and decoded; an empty
// result when any step fails.
std::optional<Container> open_container(const Bytes& mtx) {
    // Byte 0 must be 3. Bytes 4 to 6 and 7 to 9 hold where the second and third blocks start, and
    // the first block starts at byte 10. Offsets that run backwards or past the end are rejected
    // before any slicing, so a bad header gives nullopt.
    if (mtx.size() < 10 || mtx[0] != 3) return std::nullopt;
    const std::size_t second = get24(mtx, 4), third = get24(mtx, 7);
    if (second < 10 || third < second || third > mtx.size()) return std::nullopt;
    Container out;
    out.copy_limit = get24(mtx, 1);
    out.blocks = {slice(mtx, 10, second), slice(mtx, second, third), slice(mtx, third, mtx.size())};
    for (std::size_t i = 0; i < 3; ++i) {
        auto decoded = lzcomp_decode(out.blocks[i]);
        if (!decoded) return std::nullopt;
        out.decoded[i] = std::move(*decoded);
    }
    return out;
}

// One table directory entry: a four-byte tag, then a 32-bit checksum, offset and length.
struct Record {
    std::string tag;
    std::uint32_t checksum = 0, offset = 0, length = 0;
};

std::vector<Record> records_of(const Bytes& font) {
    std::vector<Record> out;
    // The table count is the 16-bit value at byte 4; record_at gives the position of the i-th
    // 16-byte entry.
    for (std::size_t i = 0; i < get16(font, 4); ++i) {
        const std::size_t at = record_at(i);
        const Bytes tag = slice(font, at, at + 4);
        out.push_back(
            {std::string(tag.begin(), tag.end()), get32(font, at + 4), get32(font, at + 8), get32(font, at + 12)});
    }
    return out;
}

Bytes table_data(const Bytes& font, const Record& record) {
    // The offset is widened to size_t before the length is added, so the end cannot wrap at 32
    // bits.
    return slice(font, record.offset, std::size_t{record.offset} + record.length);
}

std::optional<Bytes> find(const Bytes& font, const std::string& tag) {
    // Returns the data of the first table with the tag, or nullopt when the font has none.
    for (const Record& record : records_of(font)) {
        if (record.tag == tag) return table_data(font, record);
    }
    return std::nullopt;
}

// ---- 255UShort, triplets, cvt ------------------------------------------------

TEST(MtxU255, Boundaries) {
    // Values under 253 take one byte. From 253 to 505 they take a 255 byte and then value − 253;
    // from 506 to 761, a 254 byte and then value − 506; larger values, a 253 byte and a big-endian
    // word. For example, 505 gives 255, 252, and 762 gives 253, 0x02, 0xFA.
    const struct {
        std::uint32_t value;
        Bytes expected;
    } cases[] = {
        {0, {0}},           {252, {252}},          {253, {255, 0}},         {505, {255, 252}},
        {506, {254, 0}},    {761, {254, 255}},     {762, {253, 0x02, 0xFA}}, {65535, {253, 0xFF, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // A byte already in the vector shows that push_u255 appends rather than replacing.
        Bytes out = {0xAA};
        mtx::push_u255(out, c.value);
        EXPECT_EQ(out, Bytes{0xAA} + c.expected);
    }
}

TEST(MtxTriplet, FlagsAndBytes) {
    // Vertical-only moves use flags 0 to 9 and horizontal-only moves use 10 to 19. The low bit
    // gives the sign (+5 is flag 1, −5 is flag 0), and the byte holds the magnitude modulo 256, so
    // 1279 is flag 9 with byte 255. When both parts are up to 64, they share one byte of nibbles,
    // each the magnitude minus one: (1, 1) is flag 23 with byte 0. Up to 768, they take a byte
    // each, again minus one: (−50, 200) is flag 86 with 49, 199. Beyond that come twelve bits
    // each, then sixteen.
    const struct {
        std::int32_t dx, dy;
        std::uint8_t flag;
        Bytes bytes;
    } cases[] = {
        // Vertical moves.
        {0, 0, 1, {0}},
        {0, 5, 1, {5}},
        {0, -5, 0, {5}},
        {0, 255, 1, {255}},
        {0, 256, 3, {0}},
        {0, 1279, 9, {255}},
        {0, -1279, 8, {255}},
        {0, 1280, 123, {0x00, 0x05, 0x00}},
        // Horizontal moves.
        {5, 0, 11, {5}},
        {-5, 0, 10, {5}},
        {256, 0, 13, {0}},
        {1279, 0, 19, {255}},
        {-1279, 0, 18, {255}},
        {1280, 0, 123, {0x50, 0x00, 0x00}},
        {-32768, 0, 126, {0x80, 0x00, 0x00, 0x00}},
        // Both within 64, one byte of two nibbles.
        {1, 1, 23, {0x00}},
        {-1, -1, 20, {0x00}},
        {1, -1, 21, {0x00}},
        {-1, 1, 22, {0x00}},
        {16, 17, 27, {0xF0}},
        {64, 64, 83, {0xFF}},
        {-64, -64, 80, {0xFF}},
        // Both within 768, a byte each.
        {65, 1, 87, {64, 0}},
        {1, -65, 85, {0, 64}},
        {257, 1, 99, {0, 0}},
        {-50, 200, 86, {49, 199}},
        {768, 768, 119, {255, 255}},
        {-768, -768, 116, {255, 255}},
        // Both under 4096, twelve bits each.
        {769, 1, 123, {0x30, 0x10, 0x01}},
        {1, 769, 123, {0x00, 0x13, 0x01}},
        {4095, -4095, 121, {0xFF, 0xFF, 0xFF}},
        // Sixteen bits each.
        {4096, 1, 127, {0x10, 0x00, 0x00, 0x01}},
        {-1, 4096, 126, {0x00, 0x01, 0x10, 0x00}},
        {-65535, -2, 124, {0xFF, 0xFF, 0x00, 0x02}},
    };
    for (const auto& c : cases) {
        // Labels a failing case with its move.
        SCOPED_TRACE(::testing::Message() << "(" << c.dx << ", " << c.dy << ")");
        const mtx::Triplet t = mtx::triplet(c.dx, c.dy);
        EXPECT_EQ(int{t.flag}, int{c.flag});
        // Only the first t.size bytes of the fixed array belong to the triplet.
        EXPECT_EQ(Bytes(t.bytes.begin(), t.bytes.begin() + t.size), c.bytes);
    }
}

TEST(MtxCvt, Encodes) {
    // The output is a 16-bit entry count, then each entry as its 16-bit difference from the one
    // before, starting from 0. Differences from 0 to 237 take one byte; 238 is 248, 0, and 2141 is
    // 255, 237; from 2142 on, a 238 byte and a big-endian word follow. A difference just below
    // 65536 counts as a step down, so 65535 is 239, 1, and 63395 is 247, 237. For example, 1000,
    // 1000, 1238 gives 251, 48, then 0, then 248, 0. An odd final byte is ignored.
    const struct {
        const char* what;
        Bytes table;
        Bytes expected;
    } cases[] = {
        {"small steps up and down", cvt_table({0, 100, 50}), {0x00, 0x03, 0x00, 0x64, 0xEF, 0x32}},
        {"237", cvt_table({237}), {0, 1, 237}},
        {"238", cvt_table({238}), {0, 1, 248, 0}},
        {"2141", cvt_table({2141}), {0, 1, 255, 237}},
        {"2142", cvt_table({2142}), {0, 1, 238, 0x08, 0x5E}},
        {"63394", cvt_table({63394}), {0, 1, 238, 0xF7, 0xA2}},
        {"63395 as 2141 down", cvt_table({63395}), {0, 1, 247, 237}},
        {"one down", cvt_table({65535}), {0, 1, 239, 1}},
        {"differences wrap at 16 bits", cvt_table({65535, 0}), {0, 2, 239, 1, 1}},
        {"steps from the previous entry", cvt_table({1000, 1000, 1238}), {0, 3, 251, 48, 0, 248, 0}},
        {"odd last byte dropped", {0x00, 0x05, 0x01}, {0, 1, 5}},
        {"one byte", {0x07}, {0, 0}},
        {"empty", {}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mtx::encode_cvt(c.table), c.expected);
    }
}

// ---- glyph programs ------------------------------------------------------------

struct StreamsCase {
    // The program to split, the three streams it should produce, and the value instructions()
    // should return.
    const char* what;
    Bytes program;
    Bytes glyphs, pushes, code;
    std::size_t size;
};

void check_instructions(const StreamsCase& c) {
    SCOPED_TRACE(c.what);
    // A fresh Streams for each case, so the expected bytes are only the ones this program adds.
    mtx::Streams streams;
    EXPECT_EQ(streams.instructions(c.program), c.size);
    EXPECT_EQ(streams.glyphs, c.glyphs);
    EXPECT_EQ(streams.pushes, c.pushes);
    EXPECT_EQ(streams.code, c.code);
}

TEST(MtxInstructions, SplitsLeadingPushes) {
    // The glyph stream gets the count of values taken and the count of code bytes left, both in
    // push_u255 form: {2, 1} for two pushed bytes before a call. Only pushes at the very start are
    // taken. A push that runs past the end, an empty NPUSHB or a missing count stops the taking,
    // and everything from there on stays as code. When taking would not pay, as with eight bytes
    // of PUSHB, nothing is taken.
    constexpr std::uint8_t call = 0x2B;
    const StreamsCase cases[] = {
        {"two bytes then code", {0xB1, 1, 2, call}, {2, 1}, {1, 2}, {call}, 4},
        {"one byte", {0xB0, 7}, {1, 0}, {7}, {}, 2},
        {"word of -1", {0xB8, 0xFF, 0xFF}, {1, 0}, {250, 1}, {}, 2},
        {"word holding a byte", {0xB8, 0x00, 0x05}, {1, 0}, {5}, {}, 2},
        {"NPUSHB of eight", {0x40, 8, 1, 2, 3, 4, 5, 6, 7, 8}, {8, 0}, {1, 2, 3, 4, 5, 6, 7, 8}, {}, 10},
        {"byte and word runs", {0x41, 3, 0, 1, 0, 2, 0x01, 0x2C, call}, {3, 1}, {1, 2, 255, 50}, {call}, 6},
        {"a word among bytes", {0x41, 3, 0, 1, 0x01, 0x00, 0, 2}, {3, 0}, {1, 255, 6, 2}, {}, 6},
        {"255 is a byte", {0x40, 3, 1, 255, 2}, {3, 0}, {1, 255, 5, 2}, {}, 4},
        {"two pushes", {0xB0, 9, 0xB8, 0x03, 0xE8, call}, {2, 1}, {9, 253, 0x03, 0xE8}, {call}, 1 + 4},
        {"truncated push after a whole one", {0xB0, 7, 0xB1, 1}, {1, 2}, {7}, {0xB1, 1}, 4},
        {"empty program", {}, {0, 0}, {}, {}, 0},
        // Nothing taken.
        {"NPUSHB of none", {0x40, 0, call}, {0, 3}, {}, {0x40, 0, call}, 3},
        {"eight bytes of PUSHB, cheaper than pushing them back",
         {0xB7, 1, 2, 3, 4, 5, 6, 7, 8, call}, {0, 10}, {}, {0xB7, 1, 2, 3, 4, 5, 6, 7, 8, call}, 10},
        {"PUSHB running past the end", {0xB2, 1, 2}, {0, 3}, {}, {0xB2, 1, 2}, 3},
        {"NPUSHB without its count", {0x40}, {0, 1}, {}, {0x40}, 1},
        {"NPUSHW running past the end", {0x41, 2, 0, 1, 0}, {0, 5}, {}, {0x41, 2, 0, 1, 0}, 5},
        {"push after other code", {call, 0xB0, 1}, {0, 3}, {}, {call, 0xB0, 1}, 3},
    };
    for (const auto& c : cases) check_instructions(c);
}

// Runs of one class hold at most 255 values.
TEST(MtxInstructions, LongRuns) {
    // NPUSHW of 255 words, then NPUSHW of 45, each word 1000 (0x03E8). The 300 values go to pushes
    // as 253 plus the word, and their count is written as 255, 47, since 300 − 253 = 47.
    const Bytes words = Bytes{0x41, 255} + repeated({0x03, 0xE8}, 255) + Bytes{0x41, 45} + repeated({0x03, 0xE8}, 45);
    // The same 255 + 45 split for 300 bytes of value 7.
    const Bytes bytes = Bytes{0x40, 255} + repeated({7}, 255) + Bytes{0x40, 45} + repeated({7}, 45);
    const StreamsCase cases[] = {
        {"300 words", words + Bytes{0x2B}, {255, 47, 1}, repeated({253, 0x03, 0xE8}, 300), {0x2B}, 1 + 600},
        {"256 bytes", Bytes{0x40, 255} + repeated({7}, 255) + Bytes{0xB0, 7}, {255, 3, 0}, repeated({7}, 256), {},
         257 + 2},
        {"300 bytes", bytes, {255, 47, 0}, repeated({7}, 300), {}, 257 + 47},
        {"rest of 300 bytes", Bytes{0xB0, 1} + repeated({0x2B}, 300), {1, 255, 47}, {1}, repeated({0x2B}, 300),
         2 + 300},
    };
    for (const auto& c : cases) check_instructions(c);
}

TEST(MtxInstructions, PushValueCodes) {
    // Pushed values from 0 to 249 take one byte. From 250 to 499 they take 255 and then value −
    // 250; from 500 to 755, 254 and then value − 500. Values from −1 to −249 take 250 and then the
    // magnitude, and −250 to −755 take 250 followed by the positive form. Anything else takes 253
    // and the 16-bit word, so −756 is 253, 0xFD, 0x0C.
    const struct {
        std::int16_t value;
        Bytes expected;
    } cases[] = {
        {0, {0}},           {249, {249}},           {250, {255, 0}},         {499, {255, 249}},
        {500, {254, 0}},    {755, {254, 255}},      {756, {253, 0x02, 0xF4}}, {-1, {250, 1}},
        {-249, {250, 249}}, {-250, {250, 255, 0}},  {-755, {250, 254, 255}}, {-756, {253, 0xFD, 0x0C}},
        {32767, {253, 0x7F, 0xFF}}, {-32768, {253, 0x80, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        mtx::Streams streams;
        const auto v = static_cast<std::uint16_t>(c.value);
        // A PUSHW (0xB8) of one word, high byte first.
        streams.instructions(Bytes{0xB8, static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
        EXPECT_EQ(streams.pushes, c.expected);
        // One value is taken and no code is left.
        EXPECT_EQ(streams.glyphs, (Bytes{1, 0}));
    }
}

// ---- glyphs --------------------------------------------------------------------

const Contour triangle_points = {{0, 0}, {100, 0}, {50, 200}};

TEST(MtxSimpleGlyph, GlyphStream) {
    // Triplets of the triangle: (0,0) flag 1 byte 0; (100,0) flag 11 byte
    // 100; (-50,200) flag 86 bytes 49 199.
    const Bytes points = {2, 0x01, 0x0B, 0x56, 0x00, 0x64, 0x31, 0xC7};
    // The expected glyph streams hold the contour count, each contour's end point as a step from
    // the previous one (2 for the triangle, then 2 for a two-point contour ending at 4), a flag
    // per point, the triplet bytes, then the push and code counts. A stored box that differs from
    // the box of the points is written as 0x7FFF, the contour count and the four box values. An
    // off-curve point sets bit 0x80 of its flag, so 0x0B becomes 0x8B.
    const struct {
        const char* what;
        SimpleGlyph glyph;
        Bytes glyphs, pushes, code;
    } cases[] = {
        {"box of the points", {.contours = {triangle_points}}, Bytes{0, 1} + points + Bytes{0, 0}, {}, {}},
        {"wider stored box",
         {.contours = {triangle_points}, .box = std::array<std::int16_t, 4>{-10, 0, 100, 201}},
         Bytes{0x7F, 0xFF, 0, 1, 0xFF, 0xF6, 0, 0, 0, 100, 0, 201} + points + Bytes{0, 0}, {}, {}},
        {"off-curve point",
         {.contours = {{{0, 0}, {100, 0, false}, {50, 200}}}},
         {0, 1, 2, 0x01, 0x8B, 0x56, 0x00, 0x64, 0x31, 0xC7, 0, 0}, {}, {}},
        {"two contours",
         {.contours = {triangle_points, {{10, 10}, {300, -20}}}},
         {0, 2, 2, 2, 0x01, 0x0B, 0x56, 84, 97, 0x00, 0x64, 0x31, 0xC7, 39, 189, 33, 29, 0, 0}, {}, {}},
        {"first point away from the origin",
         {.contours = {{{300, -20}, {300, 0}, {0, 0}}}},
         {0, 1, 2, 97, 0x01, 0x0C, 43, 19, 20, 0x2C, 0, 0}, {}, {}},
        {"program",
         {.contours = {triangle_points}, .program = {0xB0, 5, 0x2B}},
         Bytes{0, 1} + points + Bytes{1, 1}, {5}, {0x2B}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mtx::Streams streams;
        // simple returns nullopt for a glyph it cannot read; here it must succeed.
        const auto size = streams.simple(simple_glyph(c.glyph));
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(streams.glyphs, c.glyphs);
        EXPECT_EQ(streams.pushes, c.pushes);
        EXPECT_EQ(streams.code, c.code);
    }
}

// 300 points along a row whose y value steps once, plus three points on one spot, written once
// with a flag per point and once with repeat counts. The repeated form must be over 250 bytes
// smaller and still give the same streams and size.
TEST(MtxSimpleGlyph, RepeatedFlagsReadAsWritten) {
    Contour row;
    for (std::int16_t i = 0; i < 300; ++i) {
        row.push_back({static_cast<std::int16_t>(i * 3), static_cast<std::int16_t>(i < 150 ? 0 : 5)});
    }
    const std::vector<Contour> contours = {row, {{0, 0}, {0, 0}, {0, 0}}};
    mtx::Streams plain, repeating;
    const Bytes written = simple_glyph({.contours = contours});
    const Bytes compact = simple_glyph({.contours = contours, .repeat_flags = true});
    ASSERT_LT(compact.size() + 250, written.size());
    const auto size = plain.simple(written);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(repeating.simple(compact), size);
    EXPECT_EQ(plain.glyphs, repeating.glyphs);
}

TEST(MtxSimpleGlyph, GivesUpOnBrokenGlyphs) {
    const SimpleGlyph triangle = {.contours = {triangle_points}};
    const Bytes whole = simple_glyph(triangle);
    const std::size_t flags = flags_offset(triangle);  // then 3 flags, x bytes 100 50, y byte 200
    const SimpleGlyph same_flags = {.contours = {{{10, 10}, {20, 20}, {30, 30}}}, .repeat_flags = true};
    const SimpleGlyph far = {.contours = {{{1000, 0}}}};
    // Each case breaks one rule the reader relies on: at least 12 bytes, end points inside the
    // glyph and strictly increasing, and instructions, flags, repeat counts and coordinates all
    // within the bytes.
    const struct {
        const char* what;
        Bytes glyph;
    } cases[] = {
        {"under 12 bytes", Bytes(11, 0)},
        {"endpoints past the end", Bytes{0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0}},
        {"repeated endpoint", simple_glyph({.contours = {triangle_points, {}}})},
        {"endpoints going back", [] {
             Bytes g = simple_glyph({.contours = {triangle_points, {{1, 1}}}});
             // Byte 12 holds the second end point, after the 10-byte header and the first end
             // point at byte 10; setting it to 1 puts it below the first contour's end at 2.
             set16(g, 12, 1);
             return g;
         }()},
        {"program past the end", [&] {
             Bytes g = whole;
             // With one contour, byte 12 is the instruction length; a length of 100 runs past the
             // glyph.
             set16(g, 12, 100);
             return g;
         }()},
        {"flags cut", cut(whole, flags + 2)},
        {"repeat count cut", cut(simple_glyph(same_flags), flags_offset(same_flags) + 1)},
        {"x coordinates cut", cut(whole, flags + 3 + 1)},
        {"y coordinates cut", cut(whole, whole.size() - 1)},
        {"x word cut", cut(simple_glyph(far), flags_offset(far) + 1 + 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mtx::Streams streams;
        EXPECT_EQ(streams.simple(c.glyph), std::nullopt);
    }
}

// These are TrueType composite flags: 0x0001 word arguments, 0x0002 arguments as x and y values,
// 0x0008 one scale, 0x0040 separate x and y scales, 0x0080 a two-by-two matrix. Each record
// carries the matching number of transform values.
const std::vector<Component> components = {
    {.flags = 0x0001 | 0x0002 | 0x0008, .glyph = 3, .arg1 = 300, .arg2 = -300, .transform = {0x4000}},
    {.flags = 0x0002 | 0x0040, .glyph = 4, .arg1 = 5, .arg2 = -5, .transform = {0x2000, 0x3000}},
    {.flags = 0x0080, .glyph = 5, .arg1 = 1, .arg2 = 2, .transform = {1, 2, 3, 4}},
};

TEST(MtxCompositeGlyph, RecordsCopiedAndProgramSplit) {
    const Bytes plain = composite_glyph(components);
    const Bytes hinted = composite_glyph(components, {0xB0, 9, 0x2B});
    // The hinted form adds a 16-bit instruction length and three program bytes, five bytes in all.
    ASSERT_EQ(hinted.size(), plain.size() + 5);
    // The records alone, which the glyph stream keeps verbatim before the push and code counts {1,
    // 1}.
    Bytes hinted_records = cut(hinted, plain.size());
    const struct {
        const char* what;
        Bytes glyph;
        Bytes glyphs, pushes, code;
    } cases[] = {
        {"no program", plain, plain, {}, {}},
        {"program", hinted, hinted_records + Bytes{1, 1}, {9}, {0x2B}},
        {"one component", composite_glyph({components[1]}), composite_glyph({components[1]}), {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mtx::Streams streams;
        // composite returns the glyph's byte size, which here is the length of the input.
        EXPECT_EQ(streams.composite(c.glyph), c.glyph.size());
        EXPECT_EQ(streams.glyphs, c.glyphs);
        EXPECT_EQ(streams.pushes, c.pushes);
        EXPECT_EQ(streams.code, c.code);
    }
}

TEST(MtxCompositeGlyph, GivesUpOnBrokenGlyphs) {
    const Bytes plain = composite_glyph(components);
    const Bytes hinted = composite_glyph(components, {0xB0, 9, 0x2B});
    const struct {
        const char* what;
        Bytes glyph;
    } cases[] = {
        {"header only", cut(plain, 10)},
        {"last record cut", cut(plain, plain.size() - 1)},
        {"more components promised", [&] {
             Bytes g = plain;
             // The last record is 14 bytes: flags, glyph index, two byte arguments (0x0001 is not
             // set) and four transform words. So plain.size() − 14 is its flags, and setting
             // 0x0020 promises a component that never comes.
             set16(g, plain.size() - 14, get16(g, plain.size() - 14) | 0x0020);
             return g;
         }()},
        {"program length missing", cut(hinted, plain.size())},
        {"program length cut", cut(hinted, plain.size() + 1)},
        {"program cut", cut(hinted, hinted.size() - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mtx::Streams streams;
        EXPECT_EQ(streams.composite(c.glyph), std::nullopt);
    }
}

// Glyphs in loca order: empty ones (no bytes, or no contours) as a zero
// contour count, the others as the glyph coders give them.
TEST(MtxTransformGlyphs, GlyphsInOrder) {
    const Bytes simple = simple_glyph({.contours = {triangle_points}, .program = {0xB0, 5, 0x2B}});
    const Bytes composite = composite_glyph(components, {0x40, 1, 9});
    // A ten-byte header with zero contours counts as an empty glyph.
    const Bytes no_contours = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    mtx::Streams expected;
    const std::size_t simple_size = expected.simple(simple).value();
    // The two empty glyphs, an empty slot and the zero-contour header, are each written as a
    // 16-bit zero contour count.
    expected.glyphs.insert(expected.glyphs.end(), {0, 0, 0, 0});
    const std::size_t composite_size = expected.composite(composite).value();
    for (const bool long_offsets : {false, true}) {
        SCOPED_TRACE(long_offsets ? "long offsets" : "short offsets");
        const GlyphData data = glyph_data({simple, {}, no_contours, composite}, long_offsets);
        mtx::Streams streams;
        // Four glyphs, read through loca in either offset format.
        const auto predicted = mtx::transform_glyphs(streams, data.glyf, data.loca, long_offsets, 4);
        ASSERT_TRUE(predicted.has_value());
        // The prediction rounds each glyph's rebuilt size up to an even number (23 becomes 24);
        // the empty glyphs add nothing.
        EXPECT_EQ(*predicted, (simple_size + 1) / 2 * 2 + (composite_size + 1) / 2 * 2);
        EXPECT_EQ(streams.glyphs, expected.glyphs);
        // Both programs give their pushed values in glyph order; only the simple glyph leaves
        // code, as the composite's NPUSHB 1, 9 is taken whole.
        EXPECT_EQ(streams.pushes, (Bytes{5, 9}));
        EXPECT_EQ(streams.code, (Bytes{0x2B}));
    }
}

// ---- whole fonts -----------------------------------------------------------------

const Bytes hinted_triangle_program = {0xB1, 3, 4, 0x2B, 0x2C};

// Four glyphs: a triangle whose program pushes 3 and 4 before two code bytes, an empty slot, a
// composite of glyph 0 with its own program, and an unhinted quadrilateral with one off-curve
// point.
std::vector<Bytes> sample_glyphs() {
    return {
        simple_glyph({.contours = {triangle_points}, .program = hinted_triangle_program}),
        {},
        composite_glyph({{.glyph = 0, .arg1 = 10, .arg2 = 20}}, {0x40, 2, 7, 8, 0x2D}),
        simple_glyph({.contours = {{{5, 5}, {500, 5}, {500, 900}, {5, 900, false}}}}),
    };
}

// The streams the glyphs of a font give on their own.
mtx::Streams streams_of(const FontRecipe& recipe) {
    // The streams from transform_glyphs alone, to compare with the blocks compress produces.
    const GlyphData data = glyph_data(recipe.glyphs, recipe.long_offsets);
    mtx::Streams streams;
    EXPECT_TRUE(mtx::transform_glyphs(streams, data.glyf, data.loca, recipe.long_offsets,
                                      static_cast<std::uint32_t>(recipe.glyphs.size()))
                    .has_value());
    return streams;
}

TEST(MtxCompress, ReducedFontAndStreams) {
    const FontRecipe recipe{.glyphs = sample_glyphs()};
    std::vector<Table> tables = truetype_tables(recipe);
    // VDMX and hdmx are the tables compress drops, cvt is recoded, and prep must pass through
    // unchanged.
    tables.insert(tables.begin() + 1, {"VDMX", Bytes(30, 0x11)});
    tables.push_back({"cvt ", cvt_table({0, 100, 50, 3000})});
    tables.push_back({"hdmx", Bytes(13, 0x22)});
    tables.push_back({"prep", Bytes{0xB0, 1, 0x2B}});
    Bytes font = sfnt(tables);
    // Checksums no one would compute, to see that they are carried over.
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // record_at(i) + 4 is the checksum field of entry i.
        set32(font, record_at(i) + 4, 0xC0DE0000 + static_cast<std::uint32_t>(i));
    }

    const auto packed = mtx::compress(font);
    ASSERT_TRUE(packed.has_value());
    const auto container = open_container(*packed);
    ASSERT_TRUE(container.has_value());
    const mtx::Streams streams = streams_of(recipe);
    ASSERT_FALSE(streams.pushes.empty());
    ASSERT_FALSE(streams.code.empty());
    // Blocks 1 and 2 hold the pushed values and the code exactly as Streams gives them.
    EXPECT_EQ(container->decoded[1].bytes, streams.pushes);
    EXPECT_EQ(container->decoded[2].bytes, streams.code);

    const Bytes& reduced = container->decoded[0].bytes;
    ASSERT_GE(reduced.size(), 12u);
    EXPECT_EQ(get32(reduced, 0), 0x00010000u);
    // Eleven tables minus the two dropped ones leaves nine.
    const std::size_t count = tables.size() - 2;
    EXPECT_EQ(get16(reduced, 4), count);
    EXPECT_EQ(get16(reduced, 6), 128);  // 16 * 8 for 9 tables
    EXPECT_EQ(get16(reduced, 8), 3);
    // rangeShift: 16 × 9 − 128 = 16.
    EXPECT_EQ(get16(reduced, 10), 16 * count - 128);
    const std::vector<Record> records = records_of(reduced);
    const std::vector<Record> source = records_of(font);
    std::vector<std::string> expected_tags;
    for (const Record& r : source) {
        if (r.tag != "hdmx" && r.tag != "VDMX") expected_tags.push_back(r.tag);
    }
    ASSERT_EQ(records.size(), expected_tags.size());
    // The first table starts right after the 12-byte header and the directory.
    std::size_t next = 12 + 16 * count;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        SCOPED_TRACE(r.tag);
        EXPECT_EQ(r.tag, expected_tags[i]);
        const auto original = std::ranges::find(source, r.tag, &Record::tag);
        EXPECT_EQ(r.checksum, original->checksum);
        if (r.tag == "loca") {
            // loca keeps its directory entry but has no data, with offset and length both 0.
            EXPECT_EQ(r.offset, 0u);
            EXPECT_EQ(r.length, 0u);
            continue;
        }
        EXPECT_EQ(r.offset, next);
        ASSERT_LE(std::size_t{r.offset} + r.length, reduced.size());
        const Bytes data = table_data(reduced, r);
        if (r.tag == "glyf") {
            EXPECT_EQ(data, streams.glyphs);
        } else if (r.tag == "cvt ") {
            EXPECT_EQ(data, mtx::encode_cvt(table_data(font, *original)));
        } else {
            EXPECT_EQ(data, table_data(font, *original));
        }
        // Each table is padded with zeros to a multiple of four: a 30-byte table at offset 156
        // puts the next table at 188.
        next = r.offset + (r.length + 3) / 4 * 4;
        for (std::size_t at = r.offset + r.length; at < next; ++at) EXPECT_EQ(reduced.at(at), 0) << "padding at " << at;
    }
    // The reduced font ends with the last table's padding.
    EXPECT_EQ(reduced.size(), next);
}

TEST(MtxCompress, ContainerHeader) {
    const Bytes font = truetype_font({.glyphs = sample_glyphs()});
    const auto packed = mtx::compress(font);
    ASSERT_TRUE(packed.has_value());
    const auto container = open_container(*packed);
    ASSERT_TRUE(container.has_value());
    EXPECT_EQ((*packed)[0], 3);
    std::size_t largest = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const Bytes& block = container->blocks[i];
        ASSERT_GE(block.size(), 4u);
        // Bits 7 to 30 of the first big-endian word of each block hold its coded size, which must
        // match what the decoder reports.
        const std::uint32_t coded = (get32(block, 0) >> 7) & 0xFFFFFF;
        EXPECT_EQ(coded, container->decoded[i].coded.size());
        largest = std::max<std::size_t>(largest, coded);
    }
    // The copy limit is 7168 plus the largest coded size among the three blocks.
    EXPECT_EQ(container->copy_limit, 7168 + largest);
    // Block offsets count from the start of the container, after its 10-byte header.
    EXPECT_EQ(get24(*packed, 4), 10 + container->blocks[0].size());
    EXPECT_EQ(get24(*packed, 7), 10 + container->blocks[0].size() + container->blocks[1].size());
}

TEST(MtxCompress, DirectorySearchFields) {
    // The table count is head and maxp plus the extras other than hdmx and VDMX. searchRange is 16
    // times the largest power of two not above the count, entrySelector is that power's exponent,
    // and rangeShift is 16 × count − searchRange. For example, five tables give 64, 2 and 16, and
    // seventeen give 256, 4 and 16.
    const struct {
        std::vector<std::string> extra;
        std::uint16_t tables, search_range, selector, range_shift;
    } cases[] = {
        {{}, 2, 32, 1, 0},
        {{"hdmx", "VDMX"}, 2, 32, 1, 0},
        {{"aaaa"}, 3, 32, 1, 16},
        {{"aaaa", "hdmx", "bbbb"}, 4, 64, 2, 0},
        {{"aaaa", "bbbb", "cccc"}, 5, 64, 2, 16},
        {{"aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff"}, 8, 128, 3, 0},
        {{"aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff", "gggg", "hhhh", "iiii", "jjjj", "kkkk", "llll", "mmmm",
          "nnnn", "oooo"},
         17, 256, 4, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tables);
        std::vector<Table> tables = {{"head", head_table({})}, {"maxp", maxp_table(0)}};
        for (const std::string& t : c.extra) tables.push_back({t, Bytes{1, 2, 3}});
        const auto packed = mtx::compress(sfnt(tables));
        ASSERT_TRUE(packed.has_value());
        const auto container = open_container(*packed);
        ASSERT_TRUE(container.has_value());
        const Bytes& reduced = container->decoded[0].bytes;
        EXPECT_EQ(get16(reduced, 4), c.tables);
        EXPECT_EQ(get16(reduced, 6), c.search_range);
        EXPECT_EQ(get16(reduced, 8), c.selector);
        EXPECT_EQ(get16(reduced, 10), c.range_shift);
    }
}

TEST(MtxCompress, FontWithoutGlyphOutlines) {
    // A font with CFF outlines and no glyf: both instruction blocks stay empty, the OTTO version
    // is kept and the CFF table comes through byte for byte.
    const Bytes cff(40, 0x5A);
    const Bytes font = sfnt(
        {
            {"CFF ", cff},
            {"OS/2", os2_table({})},
            {"head", head_table({})},
            {"maxp", maxp_table(5)},
            {"name", windows_names({{1, u"Fam"}})},
        },
        tag("OTTO"));
    const auto packed = mtx::compress(font);
    ASSERT_TRUE(packed.has_value());
    const auto container = open_container(*packed);
    ASSERT_TRUE(container.has_value());
    EXPECT_TRUE(container->decoded[1].bytes.empty());
    EXPECT_TRUE(container->decoded[2].bytes.empty());
    const Bytes& reduced = container->decoded[0].bytes;
    EXPECT_EQ(get32(reduced, 0), tag("OTTO"));
    EXPECT_EQ(find(reduced, "CFF "), cff);
}

// A glyph of `points` points all at (1, 1), its flags written with repeats:
// small in the file, but rebuilt as 16 + points bytes (header, one
// endpoint, the program length, a flag per point and one byte of x and y).
Bytes dense_glyph(std::size_t points) {
    return simple_glyph({.contours = {Contour(points, Point{1, 1})}, .repeat_flags = true});
}

TEST(MtxCompress, LongOffsetsWhenRebuiltGlyphsOutgrowShortOnes) {
    // Byte 50 of head is indexToLocFormat. Glyphs of 65518 and 65520 points rebuild to 65534 +
    // 65536 = 131070 bytes, which short offsets, storing half of each offset in 16 bits, can still
    // reach. 65522 points bring the total to 131072 and switch the font to long offsets; a font
    // that already has long offsets keeps them.
    const struct {
        const char* what;
        std::vector<Bytes> glyphs;
        bool long_offsets;
        std::uint16_t expected;
    } cases[] = {
        {"small font", sample_glyphs(), false, 0},
        {"131070 bytes", {dense_glyph(65518), dense_glyph(65520)}, false, 0},
        {"131072 bytes", {dense_glyph(65518), dense_glyph(65522)}, false, 1},
        {"already long", {dense_glyph(65518), dense_glyph(65520)}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto packed = mtx::compress(truetype_font({.glyphs = c.glyphs, .long_offsets = c.long_offsets}));
        ASSERT_TRUE(packed.has_value());
        const auto container = open_container(*packed);
        ASSERT_TRUE(container.has_value());
        const auto head = find(container->decoded[0].bytes, "head");
        ASSERT_TRUE(head.has_value());
        ASSERT_GE(head->size(), 52u);
        EXPECT_EQ(get16(*head, 50), c.expected);
    }
}

// ---- Embedded OpenType -------------------------------------------------------------

struct LittleEndian {
    // Reads little-endian fields from the start forward, with `at` as the position of the next
    // byte.
    const Bytes& bytes;
    std::size_t at = 0;
    std::uint32_t u8() { return bytes.at(at++); }
    std::uint32_t u16() {
        const std::uint32_t low = u8();
        // Low byte first; at() throws on a read past the end.
        return low | (u8() << 8);
    }
    std::uint32_t u32() {
        const std::uint32_t low = u16();
        return low | (u16() << 16);
    }
    Bytes take(std::size_t n) {
        // at + n must lie within the bytes.
        Bytes out(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        return out;
    }
    // One name field: padding, size, UTF-16LE.
    Bytes name() {
        EXPECT_EQ(u16(), 0u) << "padding before a name";
        return take(u16());
    }
};

// Each UTF-16 unit, low byte first, as the header's names are stored.
Bytes utf16le(std::u16string_view text) {
    Bytes out;
    for (const char16_t unit : text) {
        out.push_back(static_cast<std::uint8_t>(unit));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return out;
}

TEST(Eot, HeaderOfACompressedFont) {
    // Values chosen to be recognisable in the header: weight 600, fsType 0x0008, distinct PANOSE
    // bytes, ranges and code pages, selection bit 0 and a head checksum adjustment.
    FontRecipe recipe{.glyphs = sample_glyphs(),
                  .os2 = {.weight = 600,
                          .fs_type = 0x0008,
                          .panose = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                          .unicode_ranges = {0xA0000001, 0x02, 0x03, 0x84},
                          .selection = 0x01,
                          .code_pages = {0x01, 0x80000000}},
                  .head = {.checksum_adjustment = 0xCAFEBABE}};
    const Bytes font = truetype_font(recipe);
    const auto part = font_part(font);
    ASSERT_TRUE(part.has_value());
    ASSERT_TRUE(part->compressed);
    const auto packed = mtx::compress(font);
    ASSERT_TRUE(packed.has_value());

    const Bytes& eot = part->bytes;
    LittleEndian in{eot};
    // In order: total size, size of the font data, version 0x00020002, and flags 4 for compressed
    // data.
    EXPECT_EQ(in.u32(), eot.size());
    EXPECT_EQ(in.u32(), packed->size());
    EXPECT_EQ(in.u32(), 0x00020002u);
    EXPECT_EQ(in.u32(), 4u);
    EXPECT_EQ(in.take(10), (Bytes{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(in.u8(), 0u);  // charset
    // Italic comes from bit 0 of the OS/2 selection set in the recipe.
    EXPECT_EQ(in.u8(), 1u);  // italic
    EXPECT_EQ(in.u32(), 600u);
    EXPECT_EQ(in.u16(), 0x0008u);
    // A fixed value between fsType and the Unicode ranges.
    EXPECT_EQ(in.u16(), 0x504Cu);
    for (const std::uint32_t range : {0xA0000001u, 0x02u, 0x03u, 0x84u}) EXPECT_EQ(in.u32(), range);
    EXPECT_EQ(in.u32(), 0x01u);
    EXPECT_EQ(in.u32(), 0x80000000u);
    // The head checksum adjustment is copied as it is.
    EXPECT_EQ(in.u32(), 0xCAFEBABEu);
    EXPECT_EQ(in.take(16), Bytes(16, 0));
    // Family, style, version and full name, each in the form push_name writes.
    EXPECT_EQ(in.name(), utf16le(u"Fam"));
    EXPECT_EQ(in.name(), utf16le(u"Regular"));
    EXPECT_EQ(in.name(), utf16le(u"Version 1.0"));
    EXPECT_EQ(in.name(), utf16le(u"Fam Regular"));
    EXPECT_EQ(in.u16(), 0u);  // padding
    EXPECT_EQ(in.u16(), 0u);  // root string size
    EXPECT_EQ(in.u32(), 0x50475342u);
    EXPECT_EQ(in.u32(), 1252u);
    EXPECT_EQ(in.u16(), 0u);  // padding
    EXPECT_EQ(in.u16(), 0u);  // signature size
    EXPECT_EQ(in.u32(), 0u);  // EUDC flags
    EXPECT_EQ(in.u32(), 0u);  // EUDC font size
    // After the header comes the compressed font, exactly as compress returns it.
    EXPECT_EQ(Bytes(eot.begin() + static_cast<std::ptrdiff_t>(in.at), eot.end()), *packed);
}

// Fonts that pass inspection but that compress gives up on are stored as
// they are, with flags 0.
TEST(Eot, StoresFontsThatCannotBePackedAsTheyAre) {
    const FontRecipe recipe{.glyphs = sample_glyphs()};
    const std::vector<Table> tables = truetype_tables(recipe);
    const GlyphData data = glyph_data(recipe.glyphs, false);
    const SimpleGlyph plain = {.contours = {triangle_points}};
    Bytes post_outside = sfnt(tables);
    ASSERT_EQ(tables.back().tag, "post");
    // record_at(last) + 12 is post's length field; 0x100000 makes the table run past the end of
    // the file.
    set32(post_outside, record_at(tables.size() - 1) + 12, 0x100000);
    const struct {
        const char* what;
        Bytes font;
    } cases[] = {
        {"head of 46 bytes", sfnt(with(tables, "head", head_table({.size = 46})))},
        {"head of 51 bytes", sfnt(with(tables, "head", head_table({.size = 51})))},
        {"maxp of 5 bytes", sfnt(with(tables, "maxp", cut(maxp_table(4), 5)))},
        {"no maxp", sfnt(without(tables, "maxp"))},
        {"one glyph more than loca holds", sfnt(with(tables, "maxp", maxp_table(5)))},
        {"glyph ending past glyf", sfnt(with(tables, "loca", [&] {
             Bytes loca = data.loca;
             // Short loca offsets hold half the byte offset, so glyf.size() / 2 + 1 ends the last
             // glyph two bytes beyond glyf.
             set16(loca, loca.size() - 2, static_cast<std::uint32_t>(data.glyf.size() / 2 + 1));
             return loca;
         }()))},
        {"endpoints not increasing",
         truetype_font({.glyphs = {triangle(), simple_glyph({.contours = {triangle_points, {}}})}})},
        {"glyph cut in its flags", truetype_font({.glyphs = {cut(simple_glyph(plain), flags_offset(plain) + 2)}})},
        {"a table past the end of the file", post_outside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // info must still accept the font; its error text is streamed if it does not.
        ASSERT_TRUE(info(c.font).has_value()) << info(c.font).error().text;
        EXPECT_EQ(mtx::compress(c.font), std::nullopt);
        const auto part = font_part(c.font);
        ASSERT_TRUE(part.has_value());
        EXPECT_FALSE(part->compressed);
        LittleEndian in{part->bytes};
        EXPECT_EQ(in.u32(), part->bytes.size());
        EXPECT_EQ(in.u32(), c.font.size());
        EXPECT_EQ(in.u32(), 0x00020002u);
        // Flags 0: the data after the header is the font unchanged, checked as the tail of the
        // part.
        EXPECT_EQ(in.u32(), 0u);
        ASSERT_GE(part->bytes.size(), c.font.size());
        EXPECT_EQ(Bytes(part->bytes.end() - static_cast<std::ptrdiff_t>(c.font.size()), part->bytes.end()), c.font);
    }
}

TEST(Eot, PushName) {
    // Two zero padding bytes come first, then the byte length as a 16-bit little-endian value,
    // then the text in UTF-16LE. "Aé" plus a four-byte character is four units, eight bytes, with
    // that character as the surrogate pair 0xD83D 0xDE00. Empty text leaves only the padding and a
    // zero length.
    const struct {
        const char* text;
        Bytes expected;
    } cases[] = {
        {"", {0, 0, 0, 0}},
        {"Fam", {0, 0, 6, 0, 'F', 0, 'a', 0, 'm', 0}},
        {"A\xC3\xA9\xF0\x9F\x98\x80", {0, 0, 8, 0, 0x41, 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}},
        {"\xE2\x82\xAC", {0, 0, 2, 0, 0xAC, 0x20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes out = {0xAA};
        push_name(out, c.text);
        EXPECT_EQ(out, Bytes{0xAA} + c.expected);
    }
}

TEST(Eot, RefusalsPassThrough) {
    // font_part's refusals reach the caller unchanged: fsType 2 gives not_embeddable, naming the
    // font by its full name, and bytes that are not a font give unsupported.
    const struct {
        const char* what;
        Bytes font;
        Refusal expected;
    } cases[] = {
        {"restricted licence", truetype_font({.glyphs = sample_glyphs(), .os2 = {.fs_type = 2}}),
         {Refusal::Kind::not_embeddable, "Fam Regular"}},
        {"not a font", raw("%PDF-1.7"), {Refusal::Kind::unsupported, "not a TrueType or OpenType font"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto part = font_part(c.font);
        ASSERT_FALSE(part.has_value());
        EXPECT_EQ(part.error(), c.expected);
    }
}

}  // namespace
}  // namespace velmora::fonts
