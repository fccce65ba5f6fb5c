// The adaptive Huffman tree of LZCOMP: nodes numbered from 1 (the root) with
// weights that never increase with the number; coding a symbol adds one to
// the weights on its path, swapping nodes to keep that order.
#pragma once

#include <cstdint>
#include <vector>

#include "fonts/bit_writer.hpp"

namespace velmora::fonts {

class Huffman {
public:
    // A tree over `symbols` symbols with its head start.
    explicit Huffman(std::uint32_t symbols);

    // Writes the symbol's path from the root, then counts it.
    void write(BitWriter& out, std::uint32_t symbol);
    // The bits the symbol costs now, in 1/65536 bit.
    std::uint32_t cost(std::uint32_t symbol) const;

    // Adds one to the weights from `node` up, keeping the order.
    void update(std::uint32_t node);
    // Points a position's symbol or children back at it.
    void relink(std::uint32_t node);
    // Sets the inner weights below `node` to the sums of their children's.
    std::uint32_t sum_weights(std::uint32_t node);

private:
    struct Node {
        bool leaf = false;
        std::uint16_t symbol = 0;
        std::uint32_t parent = 0;
        std::uint32_t left = 0;
        std::uint32_t right = 0;
        std::uint32_t weight = 0;
    };

    std::vector<Node> nodes_;         // index 0 unused
    std::vector<std::uint32_t> leaf_; // symbol -> its leaf's position
    std::vector<bool> path_;          // scratch for `write`
    // Costs stay valid until the next update; encoders ask for many between two.
    std::uint64_t generation_ = 1;
    mutable std::vector<std::uint32_t> cost_;
    mutable std::vector<std::uint64_t> cost_generation_;
};

}  // namespace velmora::fonts
