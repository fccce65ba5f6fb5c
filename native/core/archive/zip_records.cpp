/*
 * Finds where a four-byte record signature occurs in a buffer, tells whether a 32-bit value is one
 * of the six ZIP record signatures, and walks an entry's extra field. The walk records each block
 * id and passes the Zip64 block to a reader that fills only the size and offset fields whose
 * 32-bit value is saturated.
 */
#include "core/archive/zip_records.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace velmora::core {
namespace {

constexpr std::uint16_t zip64_block_id = 0x0001;

void read_zip64_block(ByteView block, std::uint32_t compressed32, std::uint32_t uncompressed32,
                      std::uint32_t offset32, Entry& entry) {
    std::size_t at = 0;
    // A field that is not saturated takes no bytes, so with only compressed32 and offset32 at
    // max32 the first 8 bytes give the compressed size and the next 8 the offset. A block too
    // short leaves the 32-bit value in place.
    auto take = [&](std::uint32_t field, std::uint64_t& target) {
        if (field != max32 || block.size() - at < 8) return;
        target = le64(block.data() + at);
        at += 8;
    };
    take(uncompressed32, entry.uncompressed_size);
    take(compressed32, entry.compressed_size);
    take(offset32, entry.local_header_offset);
}

}  // namespace

std::vector<std::uint64_t> signature_positions(ByteView bytes, std::uint32_t signature) {
    char needle_bytes[4];
    // The copy lays out the signature's bytes in host order, which on a little-endian host matches
    // their order in the file.
    std::memcpy(needle_bytes, &signature, 4);
    const std::string_view needle(needle_bytes, 4);
    const std::string_view text = as_chars(bytes);
    std::vector<std::uint64_t> positions;
    // The search restarts one byte on, so occurrences that overlap are each found.
    for (std::size_t at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1))
        positions.push_back(at);
    return positions;
}

bool is_record_signature(std::uint32_t signature) {
    switch (signature) {
        case local_signature:
        case central_signature:
        case end_signature:
        case zip64_end_signature:
        case zip64_locator_signature:
        case descriptor_signature: return true;
        default: return false;
    }
}

void walk_extra_field(ByteView extra, std::uint32_t compressed32, std::uint32_t uncompressed32,
                      std::uint32_t offset32, Entry& entry) {
    std::size_t at = 0;
    while (extra.size() - at >= 4) {
        const std::uint16_t id = le16(extra.data() + at);
        const std::size_t declared = le16(extra.data() + at + 2);
        const std::size_t available = extra.size() - at - 4;
        // A block whose declared length runs past the field is cut to what remains; with 6 bytes
        // left and 20 declared, its id is still recorded and its 6 bytes read before the walk
        // stops.
        const ByteView block = extra.subspan(at + 4, std::min(declared, available));
        entry.extra_ids.push_back(id);
        if (id == zip64_block_id) read_zip64_block(block, compressed32, uncompressed32, offset32, entry);
        if (declared > available) break;
        at += 4 + declared;
    }
}

}  // namespace velmora::core
