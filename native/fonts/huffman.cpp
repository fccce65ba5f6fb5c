/*
 * Builds an adaptive Huffman code in an array shaped like a heap: the root at 1, inner positions
 * below `symbols`, and one leaf per symbol after them. `write` sends a symbol's root-to-leaf path
 * and then `update` counts it, so the code shifts after every symbol. `cost` prices a symbol by
 * its current depth and caches the answer until the next `update` bumps the generation.
 */
#include "fonts/huffman.hpp"

#include <utility>

namespace velmora::fonts {

namespace {

constexpr std::uint32_t root = 1;

}  // namespace

Huffman::Huffman(std::uint32_t symbols)
    : nodes_(2 * symbols), leaf_(symbols), cost_(symbols), cost_generation_(symbols, 0) {
    // Inner position i gets children 2i and 2i+1. With 4 symbols the root 1 has children 2 and 3,
    // and positions 4 to 7 are the leaves of symbols 0 to 3.
    for (std::uint32_t i = 1; i < symbols; ++i) {
        nodes_[i].left = 2 * i;
        nodes_[i].right = 2 * i + 1;
    }
    for (std::uint32_t j = 2; j < 2 * symbols; ++j) nodes_[j].parent = j / 2;
    for (std::uint32_t s = 0; s < symbols; ++s) {
        Node& leaf = nodes_[symbols + s];
        leaf.leaf = true;
        leaf.symbol = static_cast<std::uint16_t>(s);
        leaf.weight = 1;
        leaf_[s] = symbols + s;
    }
    sum_weights(root);
    if (symbols >= 257 && symbols <= 511) {
        // The symbol tree starts out favouring short copies and the
        // two-back and four-back repeats.
        update(leaf_[256]);
        update(leaf_[257]);
        for (int i = 0; i < 12; ++i) update(leaf_[symbols - 3]);
        for (int i = 0; i < 6; ++i) update(leaf_[symbols - 2]);
    } else {
        for (int round = 0; round < 2; ++round) {
            // Any other tree, such as the eight-symbol length and distance trees of LZCOMP, counts
            // every symbol twice.
            for (std::uint32_t s = 0; s < symbols; ++s) update(leaf_[s]);
        }
    }
}

std::uint32_t Huffman::sum_weights(std::uint32_t node) {
    Node& n = nodes_[node];
    if (!n.leaf) n.weight = sum_weights(n.left) + sum_weights(n.right);
    return n.weight;
}

void Huffman::relink(std::uint32_t node) {
    const Node& n = nodes_[node];
    if (n.leaf) {
        leaf_[n.symbol] = node;
    } else {
        nodes_[n.left].parent = node;
        nodes_[n.right].parent = node;
    }
}

void Huffman::update(std::uint32_t node) {
    ++generation_;
    while (node != root) {
        const std::uint32_t weight = nodes_[node].weight;
        // When earlier positions share this weight, the node trades places with the
        // lowest-numbered of them, never the root, so raising it by one cannot put a heavier node
        // after a lighter one. Weights are not swapped because both positions hold the same one.
        if (nodes_[node - 1].weight == weight) {
            std::uint32_t first = node - 1;
            while (first > root && nodes_[first - 1].weight == weight) --first;
            if (first != root) {
                // Swap everything but the parents, which stay with the positions.
                std::swap(nodes_[node].leaf, nodes_[first].leaf);
                std::swap(nodes_[node].symbol, nodes_[first].symbol);
                std::swap(nodes_[node].left, nodes_[first].left);
                std::swap(nodes_[node].right, nodes_[first].right);
                relink(node);
                relink(first);
                node = first;
            }
        }
        nodes_[node].weight = weight + 1;
        node = nodes_[node].parent;
    }
    nodes_[root].weight += 1;
}

void Huffman::write(BitWriter& out, std::uint32_t symbol) {
    const std::uint32_t leaf = leaf_[symbol];
    // The path is found leaf first and written root first; it is no longer
    // than the number of inner nodes.
    path_.clear();
    for (std::uint32_t node = leaf; node != root; node = nodes_[node].parent) {
        // Bit 1 means the node is its parent's right child.
        path_.push_back(nodes_[nodes_[node].parent].right == node);
    }
    for (auto bit = path_.rbegin(); bit != path_.rend(); ++bit) out.bit(*bit);
    update(leaf);
}

std::uint32_t Huffman::cost(std::uint32_t symbol) const {
    if (cost_generation_[symbol] != generation_) {
        std::uint32_t depth = 0;
        for (std::uint32_t node = leaf_[symbol]; node != root; node = nodes_[node].parent) ++depth;
        // Each level is one bit, kept in 1/65536 units, so a leaf at depth 9 costs 589824.
        cost_[symbol] = depth * 65536;
        cost_generation_[symbol] = generation_;
    }
    return cost_[symbol];
}

}  // namespace velmora::fonts
