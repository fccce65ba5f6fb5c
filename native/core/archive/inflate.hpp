// Raw DEFLATE (RFC 1951) decoding for package entries whose size is known
// from the archive directory.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/base/bytes.hpp"
#include "core/base/error.hpp"
#include "core/base/function_ref.hpp"

namespace velmora::core {

// One decoding table: a direct lookup of the next `fast_bits` input bits, and
// the canonical code ranges of the longer codes. An entry says what its code
// decodes to and how many bits it and its extra bits take (the layout is
// inflate.cpp's); 0 where no code of at most `fast_bits` bits starts.
struct Huffman {
    static constexpr unsigned most_fast_bits = 11;

    std::array<std::uint32_t, std::size_t{1} << most_fast_bits> fast;
    std::array<std::uint32_t, 16> first;     // first canonical code of each length
    std::array<std::uint32_t, 288> sorted;   // what the long codes decode to, by length then symbol
    std::array<std::uint16_t, 16> counts;    // codes of each length
    std::array<std::uint16_t, 16> offsets;   // where each long length starts in `sorted`
    unsigned fast_bits;
    std::uint32_t mask;
};

struct FixedCodes {
    Huffman literal;
    Huffman distance;
};

// Receives decoded bytes in order, a chunk at a time.
using ChunkConsumer = FunctionRef<void(ByteView)>;

// What decoding refuses to produce, whatever an entry declares. Past
// `ratio_grace` bytes of output, more than `max_ratio` output bytes per input
// byte read so far is a suspected decompression bomb (no real part comes
// near it: XML compresses about 10:1 at most); an entry may not grow past
// `max_part_size` bytes in all. Absent: no such limit.
struct InflateLimits {
    static constexpr double default_max_ratio = 100;
    static constexpr std::uint64_t default_max_part_size = std::uint64_t{1} << 30;
    static constexpr std::uint64_t ratio_grace = std::uint64_t{4} << 20;

    std::optional<double> max_ratio = default_max_ratio;
    std::optional<std::uint64_t> max_part_size = default_max_part_size;

    bool operator==(const InflateLimits&) const = default;
};

// The errors of the two limits, as decoding reports them.
Error ratio_exceeded(double max_ratio);
Error part_size_exceeded(std::uint64_t max_part_size);

// Appends the decoded bytes to `out`. `expected_size` sizes the output buffer
// and bounds the output: past the larger of it and a 64 MiB margin, decoding
// fails with "output exceeds the declared size". The limits apply on top.
Status inflate(ByteView input, std::uint64_t expected_size, Bytes& out, const InflateLimits& limits = {});

// The same, handing the output to `consume` through a window of bounded size
// instead of keeping it. On failure some chunks may have been handed on. The
// window is the calling thread's, so `consume` must not stream another entry.
Status inflate_chunks(ByteView input, std::uint64_t expected_size, ChunkConsumer consume,
                      const InflateLimits& limits = {});

// Fills `table` from per-symbol code lengths and how many symbols have each
// length, looking up codes of at most `fast_bits` bits (no more than
// `Huffman::most_fast_bits`) directly. `meanings` gives what each symbol
// decodes to; without them a symbol decodes to its number.
Status build_counted(Huffman& table, std::span<const std::uint8_t> lengths,
                     std::array<std::uint16_t, 16> counts, unsigned fast_bits,
                     std::span<const std::uint32_t> meanings = {});

// The process-wide fixed-code tables, built once.
const FixedCodes& fixed_codes();

Error invalid(const char* message);

}  // namespace velmora::core
