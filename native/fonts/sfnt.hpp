// The sfnt container of TrueType and OpenType fonts: big-endian fields and
// the table directory.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velmora::fonts {

using ByteView = std::span<const std::uint8_t>;

inline std::uint16_t be16(ByteView b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}
inline std::int16_t be16s(ByteView b, std::size_t at) { return static_cast<std::int16_t>(be16(b, at)); }
inline std::uint32_t be32(ByteView b, std::size_t at) {
    return (std::uint32_t{be16(b, at)} << 16) | be16(b, at + 2);
}

inline void push16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}
inline void push32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    push16(out, value >> 16);
    push16(out, value);
}

struct TableRecord {
    std::uint32_t tag = 0;
    std::uint32_t checksum = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    // The table lies inside the file.
    bool usable = false;
};

constexpr std::uint32_t tag(std::string_view name) {
    return (std::uint32_t(std::uint8_t(name[0])) << 24) | (std::uint32_t(std::uint8_t(name[1])) << 16) |
           (std::uint32_t(std::uint8_t(name[2])) << 8) | std::uint32_t(std::uint8_t(name[3]));
}

// The records whose 16 bytes lie inside the file, in directory order; a
// file shorter than 6 bytes has none.
std::vector<TableRecord> table_directory(ByteView font);

// Whether all `numTables` records lie inside the file.
bool directory_complete(ByteView font);

// The data of the first usable record with the tag.
std::optional<ByteView> find_table(ByteView font, std::span<const TableRecord> directory, std::uint32_t tag);

}  // namespace velmora::fonts
