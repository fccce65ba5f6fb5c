// The fixed layout of ZIP records that both the directory reader and the
// recovery scan rely on: signatures, sizes and the extra field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/archive/zip.hpp"
#include "core/base/bytes.hpp"

namespace velmora::core {

inline constexpr std::uint32_t local_signature = 0x04034B50;
inline constexpr std::uint32_t central_signature = 0x02014B50;
inline constexpr std::uint32_t end_signature = 0x06054B50;
inline constexpr std::uint32_t zip64_end_signature = 0x06064B50;
inline constexpr std::uint32_t zip64_locator_signature = 0x07064B50;
inline constexpr std::uint32_t descriptor_signature = 0x08074B50;

inline constexpr std::size_t local_header_size = 30;
inline constexpr std::uint32_t max32 = 0xFFFFFFFF;

// Every offset in `bytes` where `signature` begins, ascending.
std::vector<std::uint64_t> signature_positions(ByteView bytes, std::uint32_t signature);

// Whether four bytes open one of the records an archive is made of.
bool is_record_signature(std::uint32_t signature);

// Records every block id of an extra field in `entry` and takes the 64-bit
// values of its Zip64 block for the 32-bit fields that are saturated, in the
// block's order: uncompressed size, compressed size, local header offset.
void walk_extra_field(ByteView extra, std::uint32_t compressed32, std::uint32_t uncompressed32,
                      std::uint32_t offset32, Entry& entry);

}  // namespace velmora::core
