// A decoder for LZCOMP streams, written for the tests from the format's
// description and sharing no code with the encoder, so that round trips
// check the stream rather than the encoder against itself.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmora::fonts::testing {

// One coded item, for tests that look at the encoder's choices.
struct Coded {
    enum Kind { literal, dup, copy } kind;
    std::uint32_t length = 1;    // bytes described
    std::uint32_t distance = 0;  // DUP: 2, 4 or 6; copy: the distance code u
};

struct Decoded {
    bool run_length = false;
    std::vector<std::uint8_t> coded;  // what the symbols describe
    std::vector<std::uint8_t> bytes;  // after undoing the run-length pass
    std::vector<Coded> items;         // of the coded (run-length) input
};

// The decoded stream, or nothing when it is malformed.
std::optional<Decoded> lzcomp_decode(std::span<const std::uint8_t> stream);

}  // namespace velmora::fonts::testing
