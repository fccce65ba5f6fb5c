/*
 * Decodes LZCOMP streams. The stream starts with a run-length flag bit and a 24-bit output length.
 * Symbols then come from an adaptive tree: literals, short DUP copies, or copies whose length and
 * distance digits come from two more 8-symbol trees. Output builds on a history preloaded with
 * fixed bytes, so early copies can reach into it. The result keeps the coded bytes, each coded
 * item and the bytes after the optional run-length pass. Running out of bits or any inconsistency
 * yields nullopt.
 */
#include "lzcomp_decoder.hpp"

#include <stdexcept>

namespace velmora::fonts::testing {

namespace {

class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // Reads the most significant bit of each byte first. Going past the end throws runtime_error,
    // which lzcomp_decode turns into nullopt.
    unsigned bit() {
        if (at_ / 8 >= bytes_.size()) throw std::runtime_error("stream ends early");
        const unsigned value = (bytes_[at_ / 8] >> (7 - at_ % 8)) & 1;
        ++at_;
        return value;
    }
    // The first bit read ends up highest, so the bits 1, 0, 1 give 5.
    std::uint32_t bits(unsigned count) {
        std::uint32_t value = 0;
        while (count-- > 0) value = value << 1 | bit();
        return value;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// The adaptive tree as the format defines it: node 1 the root, children of
// i at 2i and 2i + 1 to start with, leaf k + s for symbol s, and after each
// symbol its weight and its ancestors' grow by one, a node first trading
// places with the lowest-numbered node of its weight.
class Tree {
public:
    // The arrays hold 2k slots with index 0 unused. Internal nodes are 1 to k-1 and leaves are k
    // to 2k-1.
    explicit Tree(unsigned symbols) : k_(symbols), kids_(2 * symbols), up_(2 * symbols), w_(2 * symbols),
                                      sym_(2 * symbols, -1), where_(symbols) {
        for (unsigned i = 1; i < k_; ++i) kids_[i] = {2 * i, 2 * i + 1};
        for (unsigned j = 2; j < 2 * k_; ++j) up_[j] = j / 2;
        for (unsigned s = 0; s < k_; ++s) {
            sym_[k_ + s] = static_cast<int>(s);
            where_[s] = k_ + s;
            w_[k_ + s] = 1;
        }
        // Runs from the highest index down, because children always have higher indices than their
        // parent.
        for (unsigned i = k_ - 1; i >= 1; --i) w_[i] = w_[kids_[i].first] + w_[kids_[i].second];
        // Only the main symbol tree falls in this size range and gets fixed extra bumps. The
        // 8-symbol trees get two bumps per symbol.
        if (k_ >= 257 && k_ <= 511) {
            bump(256);
            bump(257);
            for (int i = 0; i < 12; ++i) bump(k_ - 3);
            for (int i = 0; i < 6; ++i) bump(k_ - 2);
        } else {
            for (int twice = 0; twice < 2; ++twice)
                for (unsigned s = 0; s < k_; ++s) bump(s);
        }
    }

    unsigned read(BitReader& in) {
        unsigned node = 1;
        while (sym_[node] < 0) node = in.bit() ? kids_[node].second : kids_[node].first;
        const auto symbol = static_cast<unsigned>(sym_[node]);
        bump(symbol);
        return symbol;
    }

private:
    // Assumes weights do not rise with the index, so equal weights sit together and a scan down
    // finds the lowest-numbered node of that weight. The root is never swapped.
    void bump(unsigned symbol) {
        unsigned a = where_[symbol];
        while (a != 1) {
            const std::uint32_t weight = w_[a];
            unsigned b = a;
            while (b > 1 && w_[b - 1] == weight) --b;
            if (b != a && b != 1) {
                std::swap(kids_[a], kids_[b]);
                std::swap(sym_[a], sym_[b]);
                // Swapping kids_ and sym_ moves whole subtrees. The leaf's where_ or the
                // children's up_ must then point at the new slot, while up_ of a and b stays with
                // the slot.
                for (const unsigned x : {a, b}) {
                    if (sym_[x] >= 0) {
                        where_[static_cast<unsigned>(sym_[x])] = x;
                    } else {
                        up_[kids_[x].first] = x;
                        up_[kids_[x].second] = x;
                    }
                }
                a = b;
            }
            w_[a] = weight + 1;
            a = up_[a];
        }
        // The loop stops at the root, so the root is incremented here.
        ++w_[1];
    }

    unsigned k_;
    std::vector<std::pair<unsigned, unsigned>> kids_;
    std::vector<unsigned> up_;
    std::vector<std::uint32_t> w_;
    // Holds -1 for an internal node, otherwise the symbol of the leaf.
    std::vector<int> sym_;
    // Holds the leaf index of each symbol, which is where bump starts.
    std::vector<unsigned> where_;
};

// Produces 32 × 96 byte pairs (6144 bytes) and then each byte value four times (1024 bytes). The
// caller drops these 7168 bytes from the output using `start`.
std::vector<std::uint8_t> preload() {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 96; ++j) {
            out.push_back(static_cast<std::uint8_t>(i));
            out.push_back(static_cast<std::uint8_t>(j));
        }
    for (int b = 0; b < 256; ++b)
        for (int r = 0; r < 4; ++r) out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// The first byte is the escape. The escape then 0 stands for the escape byte itself, and the
// escape, a count n and a byte b stand for n copies of b. With escape FF, the sequence FF 03 41
// gives three 0x41 bytes.
std::vector<std::uint8_t> undo_run_length(const std::vector<std::uint8_t>& coded) {
    if (coded.empty()) throw std::runtime_error("no escape byte");
    const std::uint8_t escape = coded[0];
    std::vector<std::uint8_t> out;
    for (std::size_t i = 1; i < coded.size();) {
        if (coded[i] != escape) {
            out.push_back(coded[i++]);
            continue;
        }
        if (i + 1 >= coded.size()) throw std::runtime_error("escape at the end");
        if (coded[i + 1] == 0) {
            out.push_back(escape);
            i += 2;
            continue;
        }
        if (i + 2 >= coded.size()) throw std::runtime_error("run cut short");
        out.insert(out.end(), coded[i + 1], coded[i + 2]);
        i += 3;
    }
    return out;
}

}  // namespace

std::optional<Decoded> lzcomp_decode(std::span<const std::uint8_t> stream) {
    try {
        BitReader in(stream);
        Decoded out;
        out.run_length = in.bit();
        const std::uint32_t n = in.bits(24);
        unsigned c = 1;
        while ((std::uint64_t{1} << (3 * c)) < n) ++c;
        // The main tree holds 256 literals, 8c copy symbols and three DUP symbols.
        Tree symbols(259 + 8 * c), lengths(8), distances(8);
        std::vector<std::uint8_t> history = preload();
        const std::size_t start = history.size();
        while (history.size() - start < n) {
            const unsigned s = symbols.read(in);
            if (s < 256) {
                history.push_back(static_cast<std::uint8_t>(s));
                out.items.push_back({Coded::literal});
            } else if (s >= 256 + 8 * c) {
                // The three DUP symbols repeat the byte 2, 4 or 6 back.
                const unsigned back = 2 * (s - 256 - 8 * c + 1);
                history.push_back(history[history.size() - back]);
                out.items.push_back({Coded::dup, 1, back});
            } else {
                // A copy symbol gives d, the count of base-8 distance digits (1 to c), and its low
                // 2 bits as the first length digit. Bit 2 of each chunk asks for one more 2-bit
                // digit from the lengths tree.
                const unsigned d = (s - 256) / 8 + 1;
                unsigned chunk = (s - 256) % 8;
                std::uint32_t value = chunk & 3;
                while (chunk & 4) {
                    chunk = lengths.read(in);
                    value = value << 2 | (chunk & 3);
                }
                std::uint32_t u = 0;
                for (unsigned i = 0; i < d; ++i) u = u << 3 | distances.read(in);
                u += 1;
                // The minimum length is 2, or 3 once u reaches 512.
                const std::uint32_t length = value + (u >= 512 ? 3 : 2);
                // The copy starts u + length - 1 bytes back, and that distance may reach into the
                // preload but no further.
                const std::size_t diff = u + length - 1;
                if (diff > history.size()) return std::nullopt;
                const std::size_t from = history.size() - diff;
                // Copies byte by byte, so a copy overlapping its own output repeats the earlier
                // bytes.
                for (std::uint32_t i = 0; i < length; ++i) history.push_back(history[from + i]);
                out.items.push_back({Coded::copy, length, u});
            }
        }
        // A copy that overshoots n makes the stream malformed.
        if (history.size() - start != n) return std::nullopt;
        out.coded.assign(history.begin() + static_cast<std::ptrdiff_t>(start), history.end());
        out.bytes = out.run_length ? undo_run_length(out.coded) : out.coded;
        return out;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

}  // namespace velmora::fonts::testing
