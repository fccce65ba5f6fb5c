/*
 * Packs a TrueType font as MicroType Express. `compress` checks the directory and turns the glyph
 * outlines into three streams. `reduced_font` then rebuilds the font around the glyph stream. The
 * rebuilt font, the push stream and the code stream are each packed with LZCOMP as three blocks
 * behind a 10-byte header. `encode_cvt` codes the `cvt ` table as deltas for the rebuilt font, and
 * any step that finds a table missing, too short or too large gives up with nothing.
 */
#include "fonts/mtx.hpp"

#include <algorithm>
#include <bit>

#include "fonts/glyph_streams.hpp"
#include "fonts/lzcomp.hpp"

namespace velmora::fonts::mtx {

namespace {

constexpr std::size_t header_bytes = 10;
constexpr std::uint32_t largest_24_bit = 0xFFFFFF;

// The font rebuilt around the glyph stream: `hdmx` and `VDMX` dropped,
// `loca` left empty, `head` and `cvt ` replaced, checksums kept.
std::optional<std::vector<std::uint8_t>> reduced_font(ByteView font, std::span<const TableRecord> directory,
                                                      ByteView glyph_stream, ByteView head) {
    std::vector<const TableRecord*> kept;
    for (const TableRecord& record : directory) {
        if (record.tag != tag("hdmx") && record.tag != tag("VDMX")) kept.push_back(&record);
    }
    const auto count = static_cast<std::uint32_t>(kept.size());
    // These are the sfnt search fields: 13 tables give selector 3, search range 128 and range
    // shift 16 × 13 − 128 = 80. The max keeps an empty directory from giving a negative selector.
    const unsigned selector = static_cast<unsigned>(std::bit_width(std::max<std::uint32_t>(count, 1)) - 1);
    const std::uint32_t search_range = 16u << selector;

    // The first four bytes, the sfnt version, are kept.
    std::vector<std::uint8_t> out(font.begin(), font.begin() + 4);
    push16(out, count);
    push16(out, search_range);
    push16(out, selector);
    push16(out, 16 * count - search_range);
    // Each table's data, then its record once the offset is known.
    std::vector<std::uint8_t> data;
    // This is declared outside the loop so that `table` still views live bytes when they are
    // copied below.
    std::vector<std::uint8_t> cvt;
    const std::size_t first_offset = 12 + 16 * std::size_t{count};
    for (const TableRecord* record : kept) {
        ByteView table = font.subspan(record->offset, record->length);
        if (record->tag == tag("glyf")) table = glyph_stream;
        if (record->tag == tag("head")) table = head;
        if (record->tag == tag("cvt ")) {
            cvt = encode_cvt(table);
            table = cvt;
        }
        // `loca` keeps its record, with offset and length zero, and contributes no data.
        const bool empty = record->tag == tag("loca");
        const std::size_t offset = empty ? 0 : first_offset + data.size();
        const std::size_t length = empty ? 0 : table.size();
        // Directories that list a table many times could grow without bound.
        if (first_offset + data.size() + length >= lzcomp::too_long) return std::nullopt;
        push32(out, record->tag);
        push32(out, record->checksum);
        push32(out, static_cast<std::uint32_t>(offset));
        push32(out, static_cast<std::uint32_t>(length));
        if (empty) continue;
        data.insert(data.end(), table.begin(), table.end());
        // Tables start on four-byte boundaries, padded with zeros.
        data.resize((data.size() + 3) / 4 * 4, 0);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The coded input length a block's bits 1 to 24 hold.
std::uint32_t coded_length(const std::vector<std::uint8_t>& block) {
    const std::uint32_t bits = (std::uint32_t{block[0]} << 24) | (std::uint32_t{block[1]} << 16) |
                               (std::uint32_t{block[2]} << 8) | block[3];
    return (bits >> 7) & largest_24_bit;
}

void push24(std::vector<std::uint8_t>& out, std::size_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    push16(out, static_cast<std::uint32_t>(value));
}

}  // namespace

std::vector<std::uint8_t> encode_cvt(ByteView cvt) {
    std::vector<std::uint8_t> out;
    // A trailing odd byte is dropped; the count comes first as 16 bits.
    const std::size_t count = cvt.size() / 2;
    push16(out, static_cast<std::uint32_t>(count));
    std::uint16_t previous = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t value = be16(cvt, 2 * i);
        // Each value is coded as its step from the previous one, modulo 65536.
        const std::uint32_t d = static_cast<std::uint16_t>(value - previous);
        previous = value;
        if (d <= 237) {
            out.push_back(static_cast<std::uint8_t>(d));
        } else if (d <= 2141) {
            out.insert(out.end(), {static_cast<std::uint8_t>(247 + d / 238), static_cast<std::uint8_t>(d % 238)});
        } else if (d < 63395) {
            out.push_back(238);
            push16(out, d);
        } else {
            const std::uint32_t m = 65536 - d;  // a small step down
            out.insert(out.end(), {static_cast<std::uint8_t>(239 + m / 238), static_cast<std::uint8_t>(m % 238)});
        }
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> compress(ByteView font) {
    if (!directory_complete(font)) return std::nullopt;
    const std::vector<TableRecord> directory = table_directory(font);
    if (!std::ranges::all_of(directory, &TableRecord::usable)) return std::nullopt;
    const auto head = find_table(font, directory, tag("head"));
    const auto maxp = find_table(font, directory, tag("maxp"));
    // `head` must reach its index-to-loc format at byte 50, and `maxp` its glyph count at byte 4.
    if (!head || head->size() < 52 || !maxp || maxp->size() < 6) return std::nullopt;
    std::vector<std::uint8_t> head_copy(head->begin(), head->end());
    const bool long_offsets = be16(*head, 50) != 0;
    const std::uint16_t glyph_count = be16(*maxp, 4);

    Streams streams;
    const auto loca = find_table(font, directory, tag("loca"));
    const auto glyf = find_table(font, directory, tag("glyf"));
    // Without both tables, or with no glyphs, the streams stay empty, so any `glyf` table present
    // is written with no data.
    if (loca && glyf && glyph_count != 0) {
        const auto predicted = transform_glyphs(streams, *glyf, *loca, long_offsets, glyph_count);
        if (!predicted) return std::nullopt;
        // Rebuilt glyph data beyond what short offsets reach needs long ones.
        if (!long_offsets && *predicted > 131070) {
            head_copy[50] = 0;
            head_copy[51] = 1;
        }
    }
    const auto reduced = reduced_font(font, directory, streams.glyphs, head_copy);
    if (!reduced) return std::nullopt;
    const auto block1 = lzcomp::pack(*reduced);
    const auto block2 = lzcomp::pack(streams.pushes);
    const auto block3 = lzcomp::pack(streams.code);
    if (!block1 || !block2 || !block3) return std::nullopt;
    // Block two's offset is 10 plus block one's size, so block one stays under 0xFFFFF6 for that
    // to fit in 24 bits; block three's offset is checked the same way.
    if (block1->size() >= 0xFFFFF6 || header_bytes + block1->size() + block2->size() >= 0x1000000) return std::nullopt;

    const std::uint32_t largest = std::max({coded_length(*block1), coded_length(*block2), coded_length(*block3)});
    // The header is the byte 3, then 7168 plus the longest coded input capped at 0xFFFFFF, then
    // the offsets of blocks two and three, each 24 bits: 1 + 3 × 3 = 10 bytes.
    std::vector<std::uint8_t> out{3};
    push24(out, std::min<std::uint32_t>(7168 + largest, largest_24_bit));
    push24(out, header_bytes + block1->size());
    push24(out, header_bytes + block1->size() + block2->size());
    for (const auto* block : {&*block1, &*block2, &*block3}) out.insert(out.end(), block->begin(), block->end());
    return out;
}

}  // namespace velmora::fonts::mtx
