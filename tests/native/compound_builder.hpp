// Compound files (OLE2 structured storage) built in the tests: streams and
// storages by path, each laid out contiguously. For hostile variants, build
// with `compound_image`, then edit the image through the facts it records
// (the chain of every entry, the table and directory sectors).
//
//   Bytes file = build_compound({{"PP97_DUALSTORAGE/PowerPoint Document", data}});
//
//   CompoundImage image = compound_image({{"s", Bytes(2000, 'x')}});
//   image.set_fat(image.entry("s").chain.back(), image.entry("s").chain.front());  // a loop
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/bytes.hpp"

namespace velmora::testing {

using core::Bytes;

inline constexpr std::uint32_t difat_sector = 0xFFFFFFFC;
inline constexpr std::uint32_t fat_sector = 0xFFFFFFFD;
inline constexpr std::uint32_t end_of_chain = 0xFFFFFFFE;
inline constexpr std::uint32_t no_sector = 0xFFFFFFFF;  // FREESECT, and "no entry" in sibling links

// Byte offsets of header fields.
namespace compound_header {
inline constexpr std::size_t major_version = 26;
inline constexpr std::size_t sector_shift = 30;
inline constexpr std::size_t fat_sectors = 44;
inline constexpr std::size_t first_directory = 48;
inline constexpr std::size_t mini_stream_cutoff = 56;
inline constexpr std::size_t first_mini_fat = 60;
inline constexpr std::size_t mini_fat_sectors = 64;
inline constexpr std::size_t first_difat = 68;
inline constexpr std::size_t difat_sectors = 72;
inline constexpr std::size_t difat = 76;  // 109 entries
}  // namespace compound_header

// Byte offsets of fields within a 128-byte directory entry.
namespace compound_entry {
inline constexpr std::size_t name_length = 64;
inline constexpr std::size_t type = 66;
inline constexpr std::size_t left = 68;
inline constexpr std::size_t right = 72;
inline constexpr std::size_t child = 76;
inline constexpr std::size_t start = 116;
inline constexpr std::size_t size = 120;
}  // namespace compound_entry

struct CompoundStream {
    std::string path;  // "/"-separated; missing parent storages are made
    Bytes data;
    bool storage = false;  // an empty storage; `data` is ignored
};

struct CompoundLayout {
    std::uint16_t major_version = 3;
    std::uint16_t sector_shift = 0;  // 0: 9 for version 3, 12 for version 4; sectors are 2^shift bytes
    // Written as is; streams shorter than it (but not empty) go to the mini stream.
    std::uint32_t mini_stream_cutoff = 4096;
    std::size_t header_difat = 109;  // FAT sectors listed in the header, the rest in DIFAT sectors
};

struct CompoundImage {
    struct Placed {
        std::string path;  // "" for the root
        std::vector<std::uint32_t> chain;  // its sectors, mini sectors when `mini`; the root's is the mini stream
        bool mini = false;
    };

    Bytes bytes;
    std::uint32_t sector_size = 512;
    std::vector<Placed> entries;  // in directory order
    std::vector<std::uint32_t> fat_sectors, difat_sectors, directory_sectors, mini_fat_sectors;

    const Placed& entry(std::string_view path) const;
    std::uint32_t index_of(std::string_view path) const;
    // Where sector n starts: (n + 1) × sector size.
    std::size_t sector_offset(std::uint32_t sector) const;
    // Where directory entry `index` starts.
    std::size_t entry_offset(std::uint32_t index) const;

    void set32(std::size_t offset, std::uint32_t value);
    void set_header32(std::size_t field, std::uint32_t value) { set32(field, value); }
    void set_entry32(std::uint32_t index, std::size_t field, std::uint32_t value);
    void set_entry_size(std::uint32_t index, std::uint64_t size);
    void set_fat(std::uint32_t sector, std::uint32_t next);
    void set_mini_fat(std::uint32_t mini_sector, std::uint32_t next);
    // Appends a sector holding `contents` (zero-padded) and returns its number;
    // no FAT entry is made for it.
    std::uint32_t append_sector(core::ByteView contents);
};

CompoundImage compound_image(const std::vector<CompoundStream>& streams, const CompoundLayout& layout = {});
Bytes build_compound(const std::vector<CompoundStream>& streams, const CompoundLayout& layout = {});

// A 128-byte directory entry; `type` 1 storage, 2 stream, 5 root.
Bytes directory_entry(std::string_view name, std::uint8_t type, std::uint32_t left = no_sector,
                      std::uint32_t right = no_sector, std::uint32_t child = no_sector, std::uint32_t start = 0,
                      std::uint64_t size = 0);

// `values` as 32-bit little-endian entries.
Bytes sector_of(const std::vector<std::uint32_t>& values);

}  // namespace velmora::testing
