/*
 * Wraps one inspected font file as an Embedded OpenType file, and groups font parts into the
 * families a deck lists. font_part runs info on the file and tries mtx::compress. It then passes
 * eot either the compressed data with flag 4 or the file itself with flag 0. eot lays out the
 * fixed header, the four name fields written by push_name, and then the data. embedded_families
 * walks the parts in order, keyed by family name and style slot, and takes each family's PANOSE
 * digits and pitch-and-family byte from its first part.
 */
#include "fonts/embedding.hpp"

#include <algorithm>

#include "core/base/bytes.hpp"
#include "core/base/quote.hpp"
#include "core/base/utf8.hpp"
#include "fonts/mtx.hpp"

namespace velmora::fonts {

namespace {

constexpr std::uint32_t eot_version = 0x00020002;
constexpr std::uint32_t mtx_compressed = 4;
constexpr std::uint16_t magic_number = 0x504C;
// The checksum of an empty root string.
constexpr std::uint32_t empty_root_checksum = 0x50475342;
constexpr std::uint32_t western_code_page = 1252;

std::vector<std::uint8_t> eot(const FontInfo& info, ByteView data, bool compressed) {
    std::vector<std::uint8_t> out;
    core::append_le32(out, 0);  // the total size, filled in at the end
    // The size of the data as stored, which is the compressed size when flag 4 is set, not the
    // size of the original font.
    core::append_le32(out, static_cast<std::uint32_t>(data.size()));
    core::append_le32(out, eot_version);
    core::append_le32(out, compressed ? mtx_compressed : 0);
    out.insert(out.end(), info.panose.begin(), info.panose.end());
    out.push_back(0);  // charset
    out.push_back(info.italic ? 1 : 0);
    core::append_le32(out, info.weight);
    core::append_le16(out, info.fs_type);
    core::append_le16(out, magic_number);
    for (const std::uint32_t range : info.unicode_ranges) core::append_le32(out, range);
    for (const std::uint32_t range : info.code_page_ranges) core::append_le32(out, range);
    core::append_le32(out, info.checksum_adjustment);
    out.insert(out.end(), 16, 0);  // reserved
    // The four names always go in this order, each as its own length-prefixed field from
    // push_name.
    for (const std::string* text : {&info.family, &info.subfamily, &info.version, &info.full_name}) push_name(out, *text);
    core::append_le16(out, 0);  // padding
    core::append_le16(out, 0);  // no root string
    core::append_le32(out, empty_root_checksum);
    core::append_le32(out, western_code_page);
    core::append_le16(out, 0);  // padding
    core::append_le16(out, 0);  // no signature
    core::append_le32(out, 0);  // EUDC flags
    core::append_le32(out, 0);  // no EUDC font
    // The font data comes after every header field, so the header's length depends only on the
    // name lengths.
    out.insert(out.end(), data.begin(), data.end());
    const auto total = static_cast<std::uint32_t>(out.size());
    // Writes the total into the first four bytes, least significant first like append_le32: a
    // 1000-byte file starts E8 03 00 00.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(total >> (8 * i));
    return out;
}

// Two uppercase digits per byte, high nibble first: 0x2B becomes "2B".
std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Fixed pitch with the modern family; else variable pitch (2) with the
// family the PANOSE kind and serif style give.
std::uint8_t pitch_family(const FontInfo& info) {
    if (info.fixed_pitch) return 49;
    const std::uint8_t kind = info.panose[0], serif = info.panose[1];
    std::uint8_t family = 0;
    // Example: PANOSE kind 2 with serif style 5 takes 16 and returns 18. A kind outside 2 to 4, or
    // kind 2 with a serif style outside 2 to 15, keeps 0 and returns 2.
    if (kind == 2 && serif >= 2 && serif <= 10) family = 16;
    if (kind == 2 && serif >= 11 && serif <= 15) family = 32;
    if (kind == 3) family = 64;
    if (kind == 4) family = 80;
    return static_cast<std::uint8_t>(2 + family);
}

// Indexed by StyleSlot's numeric value, and used only in the refusal message.
constexpr std::string_view slot_names[] = {"regular", "bold", "italic", "bold italic"};

}  // namespace

void push_name(std::vector<std::uint8_t>& out, std::string_view text) {
    std::vector<std::uint8_t> utf16;
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, length] = core::decode_code_point(text, i);
        i += length;
        // Code points above U+FFFF become a surrogate pair: U+1F600 gives v = 0xF600, so D83D then
        // DE00.
        if (c >= 0x10000) {
            const char32_t v = c - 0x10000;
            core::append_le16(utf16, 0xD800 + (v >> 10));
            core::append_le16(utf16, 0xDC00 + (v & 0x3FF));
        } else {
            core::append_le16(utf16, c);
        }
    }
    // The padding word comes before the size, and the size counts bytes, so a three-letter ASCII
    // name records 6.
    core::append_le16(out, 0);
    core::append_le16(out, static_cast<std::uint32_t>(utf16.size()));
    out.insert(out.end(), utf16.begin(), utf16.end());
}

Inspected<FontPart> font_part(ByteView font) {
    auto inspected = info(font);
    if (!inspected) return std::unexpected(std::move(inspected.error()));
    FontPart part{std::move(*inspected), {}, false};
    // When compression gives nothing, the font is wrapped as it stands with flag 0, so every part
    // has bytes once info succeeds.
    if (const auto packed = mtx::compress(font)) {
        part.bytes = eot(part.info, *packed, true);
        part.compressed = true;
    } else {
        part.bytes = eot(part.info, font, false);
    }
    return part;
}

StyleSlot style_slot(const FontInfo& info) {
    // Bold adds 1 and italic adds 2, matching the enumerator order, so bold italic is 3.
    return static_cast<StyleSlot>((info.bold ? 1 : 0) + (info.italic ? 2 : 0));
}

std::expected<std::vector<EmbeddedFamily>, std::string> embedded_families(std::span<const FontPart> parts) {
    std::vector<EmbeddedFamily> families;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const FontInfo& info = parts[i].info;
        // A linear search by exact family name keeps families in order of first appearance.
        auto family = std::ranges::find(families, info.family, &EmbeddedFamily::name);
        if (family == families.end()) {
            families.push_back({info.family, {}, hex(info.panose), pitch_family(info)});
            family = families.end() - 1;
        }
        const auto slot = static_cast<std::size_t>(style_slot(info));
        // The slot holds the earlier part's index, and the first conflict ends the whole grouping.
        // If parts 0 and 2 are both regular, the message names files 1 and 3.
        if (const auto taken = family->slots[slot]) {
            return std::unexpected("font files " + std::to_string(*taken + 1) + " and " + std::to_string(i + 1) +
                                   " both fill the " + std::string(slot_names[slot]) + " style of the family " +
                                   core::quoted(info.family));
        }
        family->slots[slot] = i;
    }
    return families;
}

}  // namespace velmora::fonts
