/*
 * Compresses a byte string with LZCOMP. `pack` picks between the raw input and its run-length
 * form, and `Encoder` appends it to a 7168-byte preload and walks it once. At each position
 * `find_match` searches the two-byte hash chains, pricing every candidate copy with the current
 * Huffman costs. `encode` then compares neighbouring matches before writing a literal, a repeat
 * symbol or a copy. Positions enter the chains one behind the coding position, and every written
 * symbol changes later costs, so matches are searched in coding order.
 */
#include "fonts/lzcomp.hpp"

#include <algorithm>
#include <array>

namespace velmora::fonts::lzcomp {

namespace {

constexpr std::size_t preload_size = 7168;
constexpr std::uint32_t bucket_count = 65536;
constexpr std::size_t most_candidates = 256;
constexpr std::int64_t one_bit = 65536;

// Pairs (i, j) for i below 32 and j below 96, then every byte value four times.
std::vector<std::uint8_t> preload() {
    std::vector<std::uint8_t> out;
    out.reserve(preload_size);
    for (int i = 0; i < 32; ++i) {
        for (int j = 0; j < 96; ++j) out.insert(out.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(j)});
    }
    for (int b = 0; b < 256; ++b) out.insert(out.end(), 4, static_cast<std::uint8_t>(b));
    return out;
}

std::uint32_t distance_chunks_for(std::uint64_t input_size) {
    std::uint32_t chunks = 1;
    while ((std::uint64_t{1} << (3 * chunks)) < input_size) ++chunks;
    return chunks;
}

// Zero counts as one bit, so distance 1, coded as 0, still takes one chunk.
unsigned bit_length(std::uint32_t value) { return value == 0 ? 1 : 32 - static_cast<unsigned>(__builtin_clz(value)); }

// u − 1 in 3-bit chunks, most significant first.
std::uint32_t distance_chunks(std::uint32_t distance) { return (bit_length(distance - 1) + 2) / 3; }

// Distance 100 codes 99 = 001 100 011 in three chunks, so chunks 0, 1 and 2 are 1, 4 and 3.
std::uint32_t distance_chunk(std::uint32_t distance, std::uint32_t chunks, std::uint32_t i) {
    return ((distance - 1) >> (3 * (chunks - 1 - i))) & 7;
}

// The length value in 2-bit chunks, most significant first, each but the
// last marked with 4.
struct LengthChunks {
    std::array<std::uint32_t, 16> chunk{};
    std::uint32_t count = 0;
};

LengthChunks length_chunks(std::uint32_t length, std::uint32_t distance) {
    // Copies at distance 512 or more are at least three bytes long, so they code one less. Length
    // 9 at distance 10 gives value 7 in two chunks: 5 (1 with the mark) and 3.
    const std::uint32_t value = distance >= 512 ? length - 3 : length - 2;
    LengthChunks out;
    out.count = (bit_length(value) + 1) / 2;
    for (std::uint32_t i = 0; i < out.count; ++i) {
        out.chunk[i] = ((value >> (2 * (out.count - 1 - i))) & 3) | (i + 1 < out.count ? 4 : 0);
    }
    return out;
}

// The run-length pass: the least frequent byte escapes runs of four or more
// and itself.
std::vector<std::uint8_t> run_length(std::span<const std::uint8_t> bytes) {
    std::array<std::size_t, 256> counts{};
    for (const std::uint8_t b : bytes) ++counts[b];
    // Ties go to the lowest byte value.
    const auto escape = static_cast<std::uint8_t>(std::ranges::min_element(counts) - counts.begin());
    std::vector<std::uint8_t> out{escape};
    for (std::size_t i = 0; i < bytes.size();) {
        // A run stops at 255 so its count fits in one byte. Runs of one to three fall through and
        // are coded byte by byte, with the rest of such a run counted again at the next byte.
        std::size_t run = 1;
        while (i + run < bytes.size() && run < 255 && bytes[i + run] == bytes[i]) ++run;
        if (run >= 4) {
            out.insert(out.end(), {escape, static_cast<std::uint8_t>(run), bytes[i]});
            i += run;
            continue;
        }
        if (bytes[i] == escape) {
            // A lone escape byte is followed by 0, a count no run can have.
            out.insert(out.end(), {escape, 0});
        } else {
            out.push_back(bytes[i]);
        }
        ++i;
    }
    return out;
}

}  // namespace

// The symbol tree holds 256 literals, 8 copy symbols per distance chunk count (one per first
// length chunk) and three repeat symbols. The length and distance trees hold the eight chunk
// values.
Encoder::Encoder(std::span<const std::uint8_t> input, bool run_length)
    : history_(preload()), input_size_(input.size()), chunks_(distance_chunks_for(input.size())),
      limit_(std::uint64_t{1} << (3 * chunks_)), newest_(bucket_count, -1),
      older_(preload_size + input.size(), -1), symbols_(259 + 8 * chunks_), lengths_(8), distances_(8) {
    history_.insert(history_.end(), input.begin(), input.end());
    // Preload pairs are chained up to the one ending at its last byte; the pair that spans into
    // the input is added when coding begins.
    for (std::size_t position = 0; position + 1 < preload_size; ++position) insert(position);
    out_.bit(run_length);
}

void Encoder::insert(std::size_t position) {
    // The key is the pair's two bytes, so a chain holds only positions starting with the same two
    // bytes.
    const std::uint32_t key = history_[position] * 256u + history_[position + 1];
    older_[position] = newest_[key];
    newest_[key] = static_cast<std::int32_t>(position);
}

std::int64_t Encoder::length_cost(std::uint32_t length, std::uint32_t distance, std::uint32_t chunks) const {
    const LengthChunks pieces = length_chunks(length, distance);
    // The first length chunk rides in the copy symbol, whose block of eight is picked by the
    // distance chunk count.
    std::int64_t cost = symbols_.cost(256 + 8 * (chunks - 1) + pieces.chunk[0]);
    for (std::uint32_t i = 1; i < pieces.count; ++i) cost += lengths_.cost(pieces.chunk[i]);
    return cost;
}

std::int64_t Encoder::copy_cost(std::uint32_t length, std::uint32_t distance) const {
    const std::uint32_t chunks = distance_chunks(distance);
    std::int64_t cost = length_cost(length, distance, chunks);
    for (std::uint32_t i = 0; i < chunks; ++i) cost += distances_.cost(distance_chunk(distance, chunks, i));
    return cost;
}

Match Encoder::find_match(std::size_t position) {
    Match best;
    const std::size_t end = history_.size();
    if (position + 2 > end) return best;
    // What the next bytes cost as literals, summed over at most 32 and
    // worked out only as far as some candidate reaches.
    std::array<std::int64_t, 33> literals{};
    std::size_t counted = 0;
    const auto literal_value = [&](std::size_t length) {
        const std::size_t wanted = std::min<std::size_t>(length, 32);
        for (; counted < wanted; ++counted) {
            literals[counted + 1] = literals[counted] + literal_cost(history_[position + counted]);
        }
        return length <= 32 ? literals[length]
                            : literals[32] + static_cast<std::int64_t>(length - 32) * (literals[32] / 32);
    };

    std::size_t examined = 0;
    std::int32_t previous = -1;
    const std::uint32_t key = history_[position] * 256u + history_[position + 1];
    for (std::int32_t candidate = newest_[key]; candidate >= 0; candidate = older_[candidate]) {
        // After 256 candidates the chain is cut behind the last one examined, so later searches in
        // this bucket stop there too.
        if (examined == most_candidates) {
            older_[previous] = -1;  // the bucket keeps its newest entries
            break;
        }
        ++examined;
        previous = candidate;
        const std::size_t diff = position - static_cast<std::size_t>(candidate);
        // A copy ends before `position` and before the end of the history. The pair key already
        // guarantees two matching bytes.
        const std::size_t usable = std::min(diff, end - position);
        if (usable < 2) continue;
        std::size_t length = 2;
        while (length < usable && history_[candidate + length] == history_[position + length]) ++length;
        // The distance code is the gap between the copy's end and `position`, plus one: a source
        // 10 back with 4 bytes matched gives 7.
        const std::uint64_t distance = diff - length + 1;
        // At distance 512 or more `length_chunks` codes length − 3, which falls below zero for two
        // bytes.
        if (distance > limit_ || (length == 2 && distance >= 512)) continue;
        const std::uint64_t best_length = best.length, best_distance = best.distance;
        // A candidate no longer than the best and farther away is kept only when it is at most one
        // byte shorter and within 8 times the distance, or as long and within 16 times.
        if (length <= best_length && distance > best_distance &&
            !(best_length <= length + 1 &&
              (distance <= 8 * best_distance || (best_length <= length && distance <= 16 * best_distance)))) {
            continue;
        }
        const std::int64_t value = literal_value(length);
        if (value <= best.gain) continue;
        const auto u = static_cast<std::uint32_t>(distance);
        const auto l = static_cast<std::uint32_t>(length);
        const std::uint32_t chunks = distance_chunks(u);
        const std::int64_t copy_bits = length_cost(l, u, chunks);
        // Each distance chunk costs at least a bit.
        if (value - copy_bits - chunks * one_bit <= best.gain) continue;
        const std::int64_t cost = copy_cost(l, u);
        // The gain is literal cost minus copy cost. A 4-byte copy costing 40 bits stores 10 bits,
        // as 655360, in `cost_per_byte`.
        if (value - cost > best.gain) best = {l, u, value - cost, cost / l};
    }
    return best;
}

void Encoder::code_byte(std::size_t position) {
    const std::uint8_t byte = history_[position];
    const std::uint32_t dup = 256 + 8 * chunks_;
    // Coding starts after the preload, so the bytes two, four and six back always exist.
    if (byte == history_[position - 2]) {
        symbols_.write(out_, dup);
    } else if (byte == history_[position - 4]) {
        symbols_.write(out_, dup + 1);
    } else if (byte == history_[position - 6]) {
        symbols_.write(out_, dup + 2);
    } else {
        symbols_.write(out_, byte);
    }
}

void Encoder::code_copy(std::uint32_t length, std::uint32_t distance) {
    const std::uint32_t chunks = distance_chunks(distance);
    const LengthChunks pieces = length_chunks(length, distance);
    symbols_.write(out_, 256 + 8 * (chunks - 1) + pieces.chunk[0]);
    for (std::uint32_t i = 1; i < pieces.count; ++i) lengths_.write(out_, pieces.chunk[i]);
    for (std::uint32_t i = 0; i < chunks; ++i) distances_.write(out_, distance_chunk(distance, chunks, i));
}

std::vector<std::uint8_t> Encoder::encode() && {
    out_.bits(static_cast<std::uint32_t>(input_size_), 24);
    const std::size_t end = history_.size();
    const std::int64_t dup2_symbol = 256 + 8 * chunks_;
    for (std::size_t p = preload_size; p < end;) {
        Match m1 = find_match(p);
        // Insertion trails by one. `find_match(p)` never sees p − 1, whose diff of 1 leaves no
        // room for a copy. The first call chains the preload's last byte with the first input
        // byte.
        insert(p - 1);
        const auto one_byte = [&] {
            code_byte(p);
            ++p;
        };
        if (m1.gain <= 0) {
            one_byte();
            continue;
        }
        const Match m2 = find_match(p + 1);
        const std::int64_t literal = literal_cost(history_[p]);
        // A match at the next byte that gains as much wins when its cost per byte, spread over a
        // literal for this byte too, stays below this match's.
        if (m2.gain >= m1.gain && (m2.length * m2.cost_per_byte + literal) / (m2.length + 1) < m1.cost_per_byte) {
            one_byte();
            continue;
        }
        if (m1.length > 3) {
            // A copy one shorter may let the next copy start a byte earlier
            // and cost less over both.
            const Match m3 = find_match(p + m1.length);
            if (m3.length > 1) {
                const Match m4 = find_match(p + m1.length - 1);
                if (m4.length > m3.length && m4.cost_per_byte < m3.cost_per_byte && m1.distance + 1 <= limit_) {
                    // The shorter copy keeps its source, so its distance code rises by one.
                    const std::int64_t shorter = copy_cost(m1.length - 1, m1.distance + 1);
                    if ((shorter + m4.cost_per_byte * m4.length) / (m4.length + m1.length - 1) <
                        (m3.cost_per_byte * m3.length + m1.cost_per_byte * m1.length) / (m3.length + m1.length)) {
                        m1 = {m1.length - 1, m1.distance + 1, m1.gain, shorter / (m1.length - 1)};
                    }
                }
            }
        }
        if (m1.length == 2) {
            const std::int64_t dup2 = symbols_.cost(static_cast<std::uint32_t>(dup2_symbol));
            // A two-byte copy against a two-back repeat and a literal.
            if ((history_[p] == history_[p - 2] && dup2 + literal_cost(history_[p + 1]) < 2 * m1.cost_per_byte) ||
                (history_[p + 1] == history_[p - 1] && literal + dup2 < 2 * m1.cost_per_byte)) {
                one_byte();
                continue;
            }
        }
        code_copy(m1.length, m1.distance);
        // Chains receive p to p + length − 2 here; the last copied byte is inserted by the next
        // step's trailing insert.
        for (std::size_t q = p; q + 1 < p + m1.length; ++q) insert(q);
        p += m1.length;
    }
    return std::move(out_).take();
}

std::optional<std::vector<std::uint8_t>> pack(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= too_long) return std::nullopt;
    const std::vector<std::uint8_t> shorter = run_length(bytes);
    // The run-length form is used only below three quarters of the input, so 1000 bytes need it
    // under 750.
    if (shorter.size() < bytes.size() * 3 / 4) return Encoder(shorter, true).encode();
    return Encoder(bytes, false).encode();
}

}  // namespace velmora::fonts::lzcomp
