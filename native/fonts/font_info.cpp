/*
 * Reads the fields an Embedded OpenType header needs from a single sfnt font. info checks the
 * version tag and finds the name, OS/2 and head tables through one table directory. It refuses
 * files whose licence bits forbid embedding. It then fills in the names, style bits, weight,
 * PANOSE, Unicode and code-page ranges, the head checksum adjustment and, when a post table is
 * present, fixed pitch. name picks one string per name ID by ranking each record's platform,
 * encoding and language, and decodes it either from UTF-16BE or byte by byte.
 */
#include "fonts/font_info.hpp"

#include <algorithm>

#include "core/base/utf8.hpp"

namespace velmora::fonts {

namespace {

Refusal unsupported(std::string reason) { return {Refusal::Kind::unsupported, std::move(reason)}; }

// UTF-16BE with unpaired surrogates as U+FFFD; an odd last byte is dropped.
std::string from_utf16be(ByteView bytes) {
    std::string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = be16(bytes, i);
        // A high surrogate pairs only with a following low one, so D83D DE00 gives U+1F600. A lone
        // surrogate becomes U+FFFD, and the loop stops before an odd trailing byte.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = be16(bytes, i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                core::push_code_point(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
                i += 2;
                continue;
            }
        }
        core::push_code_point(unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit, out);
    }
    return out;
}

// How well a record's platform and encoding serve, or -1 for not at all.
int priority(std::uint16_t platform, std::uint16_t encoding, std::uint16_t language) {
    // Platform 3 with encoding 1 or 10 ranks highest, and within it language 0x0409 ranks above
    // the rest. Ranks 1 to 3 are decoded as UTF-16BE in name(), while rank 0 is read one byte at a
    // time.
    if (platform == 3 && (encoding == 1 || encoding == 10)) return language == 0x0409 ? 3 : 2;
    if (platform == 0) return 1;
    if (platform == 1 && encoding == 0) return 0;
    return -1;
}

// An `OS/2` field that the table may be too short to hold reads as 0.
std::uint32_t field32(ByteView table, std::size_t at) { return at + 4 <= table.size() ? be32(table, at) : 0; }
// A missing field reads as 0 instead of refusing the file.
std::uint16_t field16(ByteView table, std::size_t at) { return at + 2 <= table.size() ? be16(table, at) : 0; }

}  // namespace

std::optional<ByteView> table(ByteView font, std::uint32_t wanted) {
    return find_table(font, table_directory(font), wanted);
}

std::optional<std::string> name(ByteView names, std::uint16_t name_id) {
    if (names.size() < 6) return std::nullopt;
    // The record count is at offset 2 and the string storage offset at 4. Records of 12 bytes
    // start at 6, and each string offset is relative to the storage offset.
    const std::size_t count = be16(names, 2), storage = be16(names, 4);
    int best_priority = -1;
    std::string best;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + 12 * i;
        // A record or string that runs past the table's end makes the whole lookup give nothing,
        // even when a match was already found.
        if (at + 12 > names.size()) return std::nullopt;
        if (be16(names, at + 6) != name_id) continue;
        const std::size_t length = be16(names, at + 8), offset = storage + be16(names, at + 10);
        if (offset + length > names.size()) return std::nullopt;
        const int rank = priority(be16(names, at), be16(names, at + 2), be16(names, at + 4));
        // Only a strictly higher rank replaces the best, so among equal ranks the first record
        // wins.
        if (rank <= best_priority) continue;
        best_priority = rank;
        const ByteView text = names.subspan(offset, length);
        // Rank 0 maps each byte to the code point of the same value.
        if (rank == 0) {
            best.clear();
            for (const std::uint8_t byte : text) core::push_code_point(byte, best);
        } else {
            best = from_utf16be(text);
        }
    }
    // Nothing when no record with this ID has a ranked platform.
    if (best_priority < 0) return std::nullopt;
    return best;
}

Inspected<FontInfo> info(ByteView font) {
    if (font.size() < 4) return std::unexpected(unsupported("file too short"));
    const std::uint32_t version = be32(font, 0);
    if (version == tag("ttcf")) return std::unexpected(unsupported("font collections are not supported"));
    if (version != 0x00010000 && version != tag("OTTO") && version != tag("true")) {
        return std::unexpected(unsupported("not a TrueType or OpenType font"));
    }
    const std::vector<TableRecord> directory = table_directory(font);
    const auto names = find_table(font, directory, tag("name"));
    if (!names) return std::unexpected(unsupported("no name table"));
    const auto os2 = find_table(font, directory, tag("OS/2"));
    if (!os2) return std::unexpected(unsupported("no OS/2 table"));
    const auto head = find_table(font, directory, tag("head"));
    if (!head) return std::unexpected(unsupported("no head table"));

    FontInfo out;
    // Fetched before the licence check so that a refusal can name the font; the name is empty when
    // the font has no full name.
    const auto full_name = name(*names, 4);
    if (os2->size() < 10) return std::unexpected(unsupported("OS/2 table too short"));
    // fs_type needs only 10 bytes of OS/2, so the licence refusal comes before the longer length
    // checks. Only the low four bits are compared.
    out.fs_type = be16(*os2, 8);
    // A restricted licence forbids embedding; preview, editable and
    // installable ones allow it.
    if ((out.fs_type & 0xF) == 2) {
        return std::unexpected(Refusal{Refusal::Kind::not_embeddable, full_name.value_or("")});
    }
    if (os2->size() < 42) return std::unexpected(unsupported("OS/2 table too short"));
    // head needs 46 bytes so mac_style at 44 can be read; OS/2 needs 42 bytes for the weight and
    // the PANOSE bytes at 32 to 41.
    if (head->size() <= 45) return std::unexpected(unsupported("head table too short"));
    auto family = name(*names, 16);
    // Name ID 16 is preferred, then 1. The subfamily likewise takes 17, then 2, then "Regular",
    // and the full name falls back to the family.
    if (!family) family = name(*names, 1);
    if (!family) return std::unexpected(unsupported("no family name"));
    out.family = std::move(*family);
    out.full_name = full_name.value_or(out.family);
    out.subfamily = name(*names, 17).value_or(name(*names, 2).value_or("Regular"));
    out.version = name(*names, 5).value_or("");

    const std::uint16_t selection = field16(*os2, 62);
    const std::uint16_t mac_style = be16(*head, 44);
    // Either source sets a style: OS/2 selection bit 0x20 or head bit 0 for bold, and 0x01 or head
    // bit 1 for italic. A short OS/2 gives a selection of 0, which leaves head alone to decide.
    out.bold = (selection & 0x20) || (mac_style & 1);
    out.italic = (selection & 0x01) || (mac_style & 2);
    out.weight = be16(*os2, 4);
    std::copy_n(os2->begin() + 32, 10, out.panose.begin());
    for (std::size_t i = 0; i < 4; ++i) out.unicode_ranges[i] = field32(*os2, 42 + 4 * i);
    // Code-page ranges need a non-zero OS/2 version and 86 bytes to cover offsets 78 to 85;
    // otherwise they stay zero.
    if (be16(*os2, 0) != 0 && os2->size() > 85) {
        out.code_page_ranges = {be32(*os2, 78), be32(*os2, 82)};
    }
    out.checksum_adjustment = be32(*head, 8);
    // Without a post table of at least 16 bytes, fixed_pitch stays false.
    if (const auto post = find_table(font, directory, tag("post")); post && post->size() >= 16) {
        out.fixed_pitch = be32(*post, 12) != 0;
    }
    return out;
}

}  // namespace velmora::fonts
