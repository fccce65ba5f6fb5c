// A small sfnt builder for font fixtures: tables assembled into a file with
// a correct directory, and the few tables and glyphs the font tests need,
// each with only the fields the code under test reads.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::fonts::testing {

using Bytes = std::vector<std::uint8_t>;

// sfnt data are big-endian, unlike the little-endian zip appenders in the other fixture namespace.
// Only the low 16 bits of v are used.
inline void put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
inline void put32(Bytes& out, std::uint32_t v) {
    put16(out, v >> 16);
    put16(out, v);
}
// Writes over bytes already there, growing the buffer when needed.
inline void set16(Bytes& out, std::size_t at, std::uint32_t v) {
    if (out.size() < at + 2) out.resize(at + 2);
    out[at] = static_cast<std::uint8_t>(v >> 8);
    out[at + 1] = static_cast<std::uint8_t>(v);
}
inline void set32(Bytes& out, std::size_t at, std::uint32_t v) {
    set16(out, at, v >> 16);
    set16(out, at + 2, v);
}
// at() throws std::out_of_range for reads past the end, so a short table fails loudly instead of
// reading garbage.
inline std::uint16_t get16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>((b.at(at) << 8) | b.at(at + 1));
}
inline std::uint32_t get32(const Bytes& b, std::size_t at) {
    return (std::uint32_t{get16(b, at)} << 16) | get16(b, at + 2);
}

struct Table {
    std::string tag;  // four characters
    Bytes data;
};

// The tables in the order given (duplicates allowed), each padded to 4
// bytes, behind a directory with correct search fields and checksums.
inline Bytes sfnt(const std::vector<Table>& tables, std::uint32_t version = 0x00010000) {
    // The header holds version, table count, searchRange (16 times the largest power of two not
    // above the count), entrySelector (that power's exponent) and rangeShift (16 × count −
    // searchRange). For example, 7 tables give selector 2, searchRange 64 and rangeShift 48. A
    // single table gives 0, 16 and 0, and an empty list gives zeros.
    const auto count = static_cast<std::uint32_t>(tables.size());
    std::uint32_t selector = 0;
    while ((2u << selector) <= count) ++selector;
    const std::uint32_t search_range = count == 0 ? 0 : 16u << selector;
    Bytes out;
    put32(out, version);
    put16(out, count);
    put16(out, search_range);
    put16(out, count == 0 ? 0 : selector);
    put16(out, 16 * count - search_range);
    // Table data begin after the 12-byte header and one 16-byte record per table.
    std::size_t offset = 12 + 16 * tables.size();
    Bytes data;
    for (const Table& table : tables) {
        Bytes padded = table.data;
        // Each table is zero-padded to a multiple of 4 and checksummed as the wrapping sum of its
        // big-endian 32-bit words. The recorded length stays unpadded. Tags must have at least
        // four characters, since at() throws otherwise, and characters past the fourth are
        // ignored.
        padded.resize((padded.size() + 3) / 4 * 4, 0);
        std::uint32_t checksum = 0;
        for (std::size_t i = 0; i < padded.size(); i += 4) checksum += get32(padded, i);
        for (std::size_t i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(table.tag.at(i)));
        put32(out, checksum);
        put32(out, static_cast<std::uint32_t>(offset + data.size()));
        put32(out, static_cast<std::uint32_t>(table.data.size()));
        data.insert(data.end(), padded.begin(), padded.end());
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The tables with the data of `tag` replaced, or the table added.
inline std::vector<Table> with(std::vector<Table> tables, const std::string& tag, Bytes data) {
    // Only the first table with the tag is replaced; the caller's list is untouched because tables
    // is taken by value.
    for (Table& table : tables) {
        if (table.tag == tag) {
            table.data = std::move(data);
            return tables;
        }
    }
    tables.push_back({tag, std::move(data)});
    return tables;
}

inline std::vector<Table> without(std::vector<Table> tables, const std::string& tag) {
    // Every table with the tag is removed, duplicates included.
    std::erase_if(tables, [&](const Table& t) { return t.tag == tag; });
    return tables;
}

// The directory record of the i-th table of a file built by `sfnt`.
inline std::size_t record_at(std::size_t i) { return 12 + 16 * i; }

// ---- name ----------------------------------------------------------------

struct NameRecord {
    // The defaults are the Windows platform, Unicode BMP encoding and US English, with name ID 1.
    std::uint16_t platform = 3;
    std::uint16_t encoding = 1;
    std::uint16_t language = 0x0409;
    std::uint16_t id = 1;
    Bytes text;  // as stored
};

inline Bytes utf16be(std::u16string_view text) {
    Bytes out;
    // Each UTF-16 unit is written big-endian as is, so surrogate pairs pass through as two units.
    for (const char16_t unit : text) put16(out, unit);
    return out;
}
inline Bytes raw(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A format 0 table; the strings follow the records in the same order.
inline Bytes name_table(const std::vector<NameRecord>& records) {
    Bytes out;
    // Format 0 header: format, count, and a string storage offset of 6 + 12 × count, because the
    // header is 6 bytes and each record 12. For example, 2 records put the strings at 30. Each
    // record's offset is relative to that storage.
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(records.size()));
    put16(out, static_cast<std::uint32_t>(6 + 12 * records.size()));
    Bytes strings;
    for (const NameRecord& record : records) {
        put16(out, record.platform);
        put16(out, record.encoding);
        put16(out, record.language);
        put16(out, record.id);
        put16(out, static_cast<std::uint32_t>(record.text.size()));
        put16(out, static_cast<std::uint32_t>(strings.size()));
        strings.insert(strings.end(), record.text.begin(), record.text.end());
    }
    out.insert(out.end(), strings.begin(), strings.end());
    return out;
}

// Windows Unicode English (US) names, one per ID.
inline Bytes windows_names(const std::vector<std::pair<std::uint16_t, std::u16string>>& names) {
    std::vector<NameRecord> records;
    // Designated initializers keep the Windows English defaults and set only the ID and text.
    for (const auto& [id, text] : names) records.push_back({.id = id, .text = utf16be(text)});
    return name_table(records);
}

// ---- OS/2, head, maxp, post, cvt -------------------------------------------

struct Os2 {
    std::uint16_t version = 4;
    std::uint16_t weight = 400;
    std::uint16_t fs_type = 0;
    std::array<std::uint8_t, 10> panose{2, 11, 6, 4, 2, 2, 2, 2, 2, 4};
    std::array<std::uint32_t, 4> unicode_ranges{};
    std::uint16_t selection = 0x40;
    std::array<std::uint32_t, 2> code_pages{};
    std::size_t size = 96;  // the table is cut or zero-filled to this size
};

inline Bytes os2_table(const Os2& fields) {
    // Fields go into a 96-byte buffer at their fixed OS/2 offsets: weight at 4, fsType at 8,
    // PANOSE at 32, Unicode ranges at 42, fsSelection at 62 and code pages at 78. The buffer is
    // then cut or zero-extended to fields.size. A size of 78, for example, drops both code page
    // fields.
    Bytes out(96, 0);
    set16(out, 0, fields.version);
    set16(out, 4, fields.weight);
    set16(out, 8, fields.fs_type);
    for (std::size_t i = 0; i < 10; ++i) out[32 + i] = fields.panose[i];
    for (std::size_t i = 0; i < 4; ++i) set32(out, 42 + 4 * i, fields.unicode_ranges[i]);
    set16(out, 62, fields.selection);
    set32(out, 78, fields.code_pages[0]);
    set32(out, 82, fields.code_pages[1]);
    out.resize(fields.size, 0);
    return out;
}

struct Head {
    std::uint16_t mac_style = 0;
    std::uint32_t checksum_adjustment = 0x12345678;
    std::uint16_t index_to_loc_format = 0;
    std::size_t size = 54;
};

inline Bytes head_table(const Head& fields) {
    // Version and fontRevision 1.0, checksumAdjustment, the head magic number at 12, unitsPerEm
    // 1000 at 18, macStyle at 44 and indexToLocFormat at 50. fields.size then cuts or extends the
    // table as for OS/2.
    Bytes out(54, 0);
    set32(out, 0, 0x00010000);
    set32(out, 4, 0x00010000);
    set32(out, 8, fields.checksum_adjustment);
    set32(out, 12, 0x5F0F3CF5);
    set16(out, 18, 1000);
    set16(out, 44, fields.mac_style);
    set16(out, 50, fields.index_to_loc_format);
    out.resize(fields.size, 0);
    return out;
}

inline Bytes maxp_table(std::uint16_t glyphs) {
    Bytes out;
    // Version 0.5 carries only numGlyphs, giving a 6-byte table.
    put32(out, 0x00005000);
    put16(out, glyphs);
    return out;
}

inline Bytes post_table(std::uint32_t fixed_pitch, std::size_t size = 32) {
    Bytes out(32, 0);
    // Version 3.0 has no glyph names. isFixedPitch is at 12, and size can cut the table short of
    // that field or extend it.
    set32(out, 0, 0x00030000);
    set32(out, 12, fixed_pitch);
    out.resize(size, 0);
    return out;
}

inline Bytes cvt_table(const std::vector<std::uint16_t>& values) {
    Bytes out;
    // Each control value is written as one big-endian 16-bit word.
    for (const std::uint16_t v : values) put16(out, v);
    return out;
}

// ---- glyphs ----------------------------------------------------------------

struct Point {
    std::int16_t x = 0, y = 0;
    // Points are on-curve unless stated.
    bool on = true;
};
using Contour = std::vector<Point>;

struct SimpleGlyph {
    std::vector<Contour> contours;
    Bytes program;
    // The stored bounding box; by default that of the points.
    std::optional<std::array<std::int16_t, 4>> box;
    // Runs of equal flags written once with a repeat count.
    bool repeat_flags = false;
};

// The offset of the first flag byte of a simple glyph built from `g`.
inline std::size_t flags_offset(const SimpleGlyph& g) { return 12 + 2 * g.contours.size() + g.program.size(); }

// Writes numberOfContours, the box (xMin, yMin, xMax, yMax), the last point index of each contour,
// the instruction length and bytes, then flags, x deltas and y deltas. The box comes from the
// points unless overridden, and is all zero when there are no points.
inline Bytes simple_glyph(const SimpleGlyph& g) {
    std::vector<Point> points;
    for (const Contour& c : g.contours) points.insert(points.end(), c.begin(), c.end());
    std::array<std::int16_t, 4> box{INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
    for (const Point& p : points) {
        box = {std::min(box[0], p.x), std::min(box[1], p.y), std::max(box[2], p.x), std::max(box[3], p.y)};
    }
    if (points.empty()) box = {0, 0, 0, 0};
    if (g.box) box = *g.box;
    Bytes out;
    put16(out, static_cast<std::uint32_t>(g.contours.size()));
    for (const std::int16_t v : box) put16(out, static_cast<std::uint16_t>(v));
    std::size_t end = 0;
    for (const Contour& c : g.contours) {
        end += c.size();
        // End indices are cumulative: contours of 3 and 4 points record 2 and 6.
        put16(out, static_cast<std::uint32_t>(end - 1));
    }
    put16(out, static_cast<std::uint32_t>(g.program.size()));
    out.insert(out.end(), g.program.begin(), g.program.end());

    std::vector<std::uint8_t> flags;
    Bytes xs, ys;
    std::int32_t x = 0, y = 0;
    // A zero delta sets only the "same" bit. A delta from -255 to 255 sets the short bit, stores
    // its magnitude in one byte and marks a positive sign with the same bit. Anything larger is a
    // signed 16-bit word with neither bit. For example, -5 gives short with byte 5, and 300 gives
    // the bytes 01 2C.
    const auto delta = [](std::int32_t d, std::uint8_t short_bit, std::uint8_t same_bit, std::uint8_t& flag,
                          Bytes& coords) {
        if (d == 0) {
            flag |= same_bit;
        } else if (d > -256 && d < 256) {
            flag |= short_bit;
            if (d > 0) flag |= same_bit;
            coords.push_back(static_cast<std::uint8_t>(d < 0 ? -d : d));
        } else {
            put16(coords, static_cast<std::uint16_t>(d));
        }
    };
    for (const Point& p : points) {
        std::uint8_t flag = p.on ? 0x01 : 0x00;
        delta(p.x - x, 0x02, 0x10, flag, xs);
        delta(p.y - y, 0x04, 0x20, flag, ys);
        // Deltas are taken from the previous point, starting at (0, 0) and carrying on across
        // contours.
        x = p.x;
        y = p.y;
        flags.push_back(flag);
    }
    // With repeat_flags, a run of equal flags is written once with bit 0x08, followed by the count
    // of extra copies. For example, four equal flags give flag|0x08 and 3. A run of one is always
    // written plain.
    for (std::size_t i = 0; i < flags.size();) {
        std::size_t run = 1;
        while (g.repeat_flags && i + run < flags.size() && run < 256 && flags[i + run] == flags[i]) ++run;
        if (run > 1) {
            out.push_back(flags[i] | 0x08);
            out.push_back(static_cast<std::uint8_t>(run - 1));
        } else {
            out.push_back(flags[i]);
        }
        i += run;
    }
    out.insert(out.end(), xs.begin(), xs.end());
    out.insert(out.end(), ys.begin(), ys.end());
    return out;
}

struct Component {
    // Any MORE_COMPONENTS or WE_HAVE_INSTRUCTIONS bits the caller sets are cleared and replaced.
    std::uint16_t flags = 0;  // MORE_COMPONENTS and WE_HAVE_INSTRUCTIONS are set by the builder
    std::uint16_t glyph = 0;
    std::int16_t arg1 = 0, arg2 = 0;  // words when flags has ARG_1_AND_2_ARE_WORDS (0x0001)
    std::vector<std::int16_t> transform;  // 0, 1, 2 or 4 F2Dot14 values as the flags say
};

// A composite glyph; the program follows the last component when not empty.
inline Bytes composite_glyph(const std::vector<Component>& components, const Bytes& program = {}) {
    // The bounding box is the fixed (-10, -20, 300, 400) whatever the components are.
    Bytes out;
    put16(out, 0xFFFF);  // numberOfContours -1
    for (const std::int16_t v : {-10, -20, 300, 400}) put16(out, static_cast<std::uint16_t>(v));
    for (std::size_t i = 0; i < components.size(); ++i) {
        const Component& c = components[i];
        // MORE_COMPONENTS (0x0020) is set on every component but the last. WE_HAVE_INSTRUCTIONS
        // (0x0100) is set on the last one only when a program follows.
        std::uint16_t flags = c.flags & ~0x0120;
        if (i + 1 < components.size()) flags |= 0x0020;
        if (i + 1 == components.size() && !program.empty()) flags |= 0x0100;
        put16(out, flags);
        put16(out, c.glyph);
        // Arguments are words under ARG_1_AND_2_ARE_WORDS and otherwise single bytes keeping only
        // the low 8 bits of each value.
        if (flags & 0x0001) {
            put16(out, static_cast<std::uint16_t>(c.arg1));
            put16(out, static_cast<std::uint16_t>(c.arg2));
        } else {
            out.push_back(static_cast<std::uint8_t>(c.arg1));
            out.push_back(static_cast<std::uint8_t>(c.arg2));
        }
        // transform is written as given, so its length must match the scale bits in the flags.
        for (const std::int16_t v : c.transform) put16(out, static_cast<std::uint16_t>(v));
    }
    if (!program.empty()) {
        put16(out, static_cast<std::uint32_t>(program.size()));
        out.insert(out.end(), program.begin(), program.end());
    }
    return out;
}

struct GlyphData {
    Bytes glyf;
    Bytes loca;
};

// Glyphs laid out one after another, each padded to even; an empty glyph
// takes no bytes.
inline GlyphData glyph_data(const std::vector<Bytes>& glyphs, bool long_offsets) {
    // loca holds one entry per glyph plus a final end entry. The short format stores offset / 2,
    // which stays exact because each glyph is padded to even length. For example, glyphs of 5 and
    // 0 bytes give glyf of 6 bytes and short loca entries 0, 3 and 3. The empty glyph shows as two
    // equal entries.
    GlyphData out;
    const auto entry = [&](std::size_t offset) {
        if (long_offsets) {
            put32(out.loca, static_cast<std::uint32_t>(offset));
        } else {
            put16(out.loca, static_cast<std::uint32_t>(offset / 2));
        }
    };
    for (const Bytes& glyph : glyphs) {
        entry(out.glyf.size());
        out.glyf.insert(out.glyf.end(), glyph.begin(), glyph.end());
        out.glyf.resize((out.glyf.size() + 1) / 2 * 2, 0);
    }
    entry(out.glyf.size());
    return out;
}

// The tables of a small embeddable TrueType font around the given glyphs.
struct FontRecipe {
    std::vector<Bytes> glyphs;
    bool long_offsets = false;
    std::u16string family = u"Fam";
    Os2 os2;
    Head head;
};

inline std::vector<Table> truetype_tables(const FontRecipe& recipe) {
    Head head = recipe.head;
    // indexToLocFormat always follows long_offsets, overriding whatever recipe.head holds, so head
    // and loca agree.
    head.index_to_loc_format = recipe.long_offsets ? 1 : 0;
    const GlyphData data = glyph_data(recipe.glyphs, recipe.long_offsets);
    // The tables are listed in ascending tag byte order, since uppercase sorts before lowercase,
    // and sfnt keeps that order. The name table has IDs 1, 2, 4 and 5: family, subfamily, full
    // name and version. The post table marks the font as not fixed-pitch.
    return {
        {"OS/2", os2_table(recipe.os2)},
        {"glyf", data.glyf},
        {"head", head_table(head)},
        {"loca", data.loca},
        {"maxp", maxp_table(static_cast<std::uint16_t>(recipe.glyphs.size()))},
        {"name", windows_names({{1, recipe.family},
                                {2, u"Regular"},
                                {4, recipe.family + u" Regular"},
                                {5, u"Version 1.0"}})},
        {"post", post_table(0)},
    };
}

// The tables of truetype_tables packed behind an sfnt directory with version 1.0.
inline Bytes truetype_font(const FontRecipe& recipe) { return sfnt(truetype_tables(recipe)); }

// A glyph of one on-curve triangle.
inline Bytes triangle() { return simple_glyph({.contours = {{{0, 0}, {100, 0}, {50, 200}}}}); }

}  // namespace velmora::fonts::testing
