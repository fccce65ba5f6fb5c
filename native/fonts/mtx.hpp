// MicroType Express: a TrueType or OpenType font taken apart into three
// streams, each compressed with LZCOMP, in the three-block container that
// Embedded OpenType files announce with flag 4.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "fonts/sfnt.hpp"

namespace velmora::fonts::mtx {

// The container, or nothing when the font cannot be packed (it is then
// stored as it is): a table outside the file, a missing or short `head` or
// `maxp`, a glyph that is truncated or inconsistent, or a block of 16 MiB.
std::optional<std::vector<std::uint8_t>> compress(ByteView font);

// The `cvt ` table as MicroType Express codes it: the count, then the
// differences between neighbouring entries.
std::vector<std::uint8_t> encode_cvt(ByteView cvt);

}  // namespace velmora::fonts::mtx
