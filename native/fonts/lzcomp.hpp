// LZCOMP, the compressor of MicroType Express: LZ77 over a history that
// begins with a fixed preload, coded with three adaptive Huffman trees, with
// an optional run-length pass in front. Every copy is weighed against what
// its bytes would cost as literals.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fonts/bit_writer.hpp"
#include "fonts/huffman.hpp"

namespace velmora::fonts::lzcomp {

// Inputs this long or longer have no stream: the length field has 24 bits.
inline constexpr std::size_t too_long = std::size_t{1} << 24;

// The stream of `bytes`, or nothing when they are too long.
std::optional<std::vector<std::uint8_t>> pack(std::span<const std::uint8_t> bytes);

// A copy: its length, its distance code (1 to the distance limit), what it
// saves against literals and what it costs per byte, in 1/65536 bit.
struct Match {
    std::uint32_t length = 0;
    std::uint32_t distance = 0;
    std::int64_t gain = 0;
    std::int64_t cost_per_byte = 0;
};

class Encoder {
public:
    Encoder(std::span<const std::uint8_t> input, bool run_length);

    // Codes the whole input and returns the stream.
    std::vector<std::uint8_t> encode() &&;

    Match find_match(std::size_t position);
    // The bits of a copy's symbol and further length chunks.
    std::int64_t length_cost(std::uint32_t length, std::uint32_t distance, std::uint32_t chunks) const;

private:
    std::int64_t copy_cost(std::uint32_t length, std::uint32_t distance) const;
    std::int64_t literal_cost(std::uint8_t byte) const { return symbols_.cost(byte); }
    void insert(std::size_t position);
    void code_byte(std::size_t position);
    void code_copy(std::uint32_t length, std::uint32_t distance);

    std::vector<std::uint8_t> history_;  // the preload, then the input
    std::size_t input_size_;
    std::uint32_t chunks_;               // distance chunks c
    std::uint64_t limit_;                // 8^c
    std::vector<std::int32_t> newest_;   // bucket -> newest position, -1 when empty
    std::vector<std::int32_t> older_;    // position -> next older in its bucket
    Huffman symbols_;
    Huffman lengths_;
    Huffman distances_;
    BitWriter out_;
};

}  // namespace velmora::fonts::lzcomp
