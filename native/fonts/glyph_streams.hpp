// The glyph outlines of a TrueType font taken apart for MicroType Express:
// contours, points and composite records go to the glyph stream, the values
// of leading push instructions to the push stream and the rest of each
// glyph program to the code stream.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "fonts/sfnt.hpp"

namespace velmora::fonts::mtx {

// Appends a 16-bit value as a 255UShort.
void push_u255(std::vector<std::uint8_t>& out, std::uint32_t value);

// One point's coordinate-pair code: the flag index (0 to 127) and 1 to 4 bytes.
struct Triplet {
    std::uint8_t flag = 0;
    std::array<std::uint8_t, 4> bytes{};
    std::uint8_t size = 0;
};
Triplet triplet(std::int32_t dx, std::int32_t dy);

struct Streams {
    std::vector<std::uint8_t> glyphs;
    std::vector<std::uint8_t> pushes;
    std::vector<std::uint8_t> code;

    // Splits one glyph program into the streams; returns the size the
    // program will have once rebuilt.
    std::size_t instructions(ByteView program);
    // Encodes one simple glyph; returns its predicted rebuilt size, or
    // nothing when it is truncated or inconsistent.
    std::optional<std::size_t> simple(ByteView glyph);
    // The same for a composite glyph.
    std::optional<std::size_t> composite(ByteView glyph);

    // Whether any stream has reached the largest input LZCOMP codes.
    bool too_large() const;
};

// Transforms every glyph of `glyf` as `loca` lays them out, in glyph order,
// and returns the predicted size of the rebuilt glyph data (each glyph
// rounded up to even), or nothing to give up.
std::optional<std::uint64_t> transform_glyphs(Streams& streams, ByteView glyf, ByteView loca, bool long_offsets,
                                              std::uint32_t glyph_count);

}  // namespace velmora::fonts::mtx
