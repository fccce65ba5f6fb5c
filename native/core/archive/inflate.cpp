#include "core/archive/inflate.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>

namespace velmora::core {
namespace {

constexpr std::uint16_t length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t distance_base[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                             33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t distance_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::uint8_t code_length_order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr unsigned literal_fast_bits = 11;
constexpr unsigned distance_fast_bits = 8;
constexpr unsigned code_length_fast_bits = 7;
static_assert(literal_fast_bits <= Huffman::most_fast_bits);

// A table entry packs what a code decodes to with the bits it takes, so that
// decoding a symbol and its extra bits needs no second lookup:
//   bits 0-7    the bits of the code and its extra bits together
//   bits 8-11   the bits of the code alone: its extra bits follow them
//   bits 12-15  what the symbol is: the flags below, or none for a plain number
//   bits 16-31  the literal byte, the base of a length or distance, or the
//               symbol's number (code length symbols)
// The bits outside the two counts are a symbol's meaning; adding its code
// length to both counts makes the entry.
constexpr std::uint32_t literal_flag = 1u << 12;
constexpr std::uint32_t match_flag = 1u << 13;  // a length, or a distance
constexpr std::uint32_t end_of_block_flag = 1u << 14;
// A symbol an alphabet names but DEFLATE leaves unused: lengths 286 and 287,
// distances 30 and 31.
constexpr std::uint32_t unused_flag = 1u << 15;

constexpr unsigned total_bits(std::uint32_t entry) { return entry & 0xFF; }
constexpr unsigned code_bits(std::uint32_t entry) { return (entry >> 8) & 15; }
constexpr unsigned extra_bits(std::uint32_t entry) { return total_bits(entry) - code_bits(entry); }
constexpr unsigned value_of(std::uint32_t entry) { return entry >> 16; }
constexpr std::uint32_t entry_of(std::uint32_t meaning, unsigned code_length) { return meaning + code_length * 0x101; }

// The extra bits that follow the entry's code in `bits`.
inline unsigned extra_value(std::uint32_t entry, std::uint64_t bits) {
    return static_cast<unsigned>((bits & ((std::uint64_t{1} << total_bits(entry)) - 1)) >> code_bits(entry));
}

constexpr auto literal_length_meanings = [] {
    std::array<std::uint32_t, 288> meanings{};
    for (std::uint32_t symbol = 0; symbol < 256; ++symbol) meanings[symbol] = symbol << 16 | literal_flag;
    meanings[256] = end_of_block_flag;
    for (unsigned i = 0; i < 29; ++i)
        meanings[257 + i] = std::uint32_t{length_base[i]} << 16 | match_flag | length_extra[i];
    meanings[286] = meanings[287] = unused_flag;
    return meanings;
}();

constexpr auto distance_meanings = [] {
    std::array<std::uint32_t, 32> meanings{};
    for (unsigned i = 0; i < 30; ++i)
        meanings[i] = std::uint32_t{distance_base[i]} << 16 | match_flag | distance_extra[i];
    meanings[30] = meanings[31] = unused_flag;
    return meanings;
}();

const char* const truncated_message = "truncated deflate stream";

// Output beyond the declared size is accepted up to this margin, so archives
// whose directory understates a size still read, while a bomb stops early.
constexpr std::uint64_t size_margin = std::uint64_t{64} << 20;

Error too_long() { return invalid("output exceeds the declared size"); }

constexpr auto reversed_bytes = [] {
    std::array<std::uint8_t, 256> reversed{};
    for (unsigned byte = 0; byte < 256; ++byte)
        for (unsigned bit = 0; bit < 8; ++bit)
            if (byte & (1u << bit)) reversed[byte] |= static_cast<std::uint8_t>(0x80 >> bit);
    return reversed;
}();

// Huffman codes are packed most significant bit first, so the input's next
// `n` bits hold the code reversed.
std::uint32_t reverse_bits(std::uint32_t code, unsigned n) {
    const std::uint32_t reversed = std::uint32_t{reversed_bytes[code & 0xFF]} << 8 | reversed_bytes[(code >> 8) & 0xFF];
    return reversed >> (16 - n);
}

// A 64-bit little-endian bit buffer. Past the end of the input it supplies
// zero bytes and counts them, so that truncation is noticed at the next
// decision point rather than on every read.
class BitReader {
public:
    explicit BitReader(ByteView input)
        : begin_(input.data()), p_(input.data()), end_(input.data() + input.size()) {}

    // Afterwards at least 56 bits are buffered. Bits above `count_` may hold
    // copies of bytes not yet taken; the next load ORs identical bits there.
    void refill() {
        if (remaining() >= 8)
            refill_from_word();
        else
            refill_slow();
    }
    // The same, for callers that know 8 input bytes remain. All 64 bits of
    // the buffer then hold input.
    void refill_from_word() {
        buffer_ |= le64(p_) << count_;
        p_ += (63 - count_) >> 3;
        count_ |= 56;
    }

    std::uint64_t peek() const { return buffer_; }
    void consume(unsigned n) {
        buffer_ >>= n;
        count_ -= n;
    }
    std::uint32_t take(unsigned n) {
        const auto value = static_cast<std::uint32_t>(buffer_ & ((std::uint64_t{1} << n) - 1));
        consume(n);
        return value;
    }

    // Some of the zero padding past the end of the input has been consumed.
    bool overran() const { return count_ < overrun_ * 8; }

    // Drops the bits up to the next byte boundary and gives the whole bytes
    // still buffered back to the input; false if padding had been used.
    bool align_to_byte() {
        consume(count_ & 7);
        if (overran()) return false;
        p_ -= count_ / 8 - overrun_;
        buffer_ = 0;
        count_ = 0;
        overrun_ = 0;
        return true;
    }

    const std::uint8_t* position() const { return p_; }
    std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
    // Input bytes loaded so far, up to 8 more than the bits decoded.
    std::size_t loaded() const { return static_cast<std::size_t>(p_ - begin_); }
    void skip(std::size_t n) { p_ += n; }

private:
    void refill_slow() {
        while (count_ <= 56) {
            if (p_ < end_)
                buffer_ |= std::uint64_t{*p_++} << count_;
            else
                ++overrun_;
            count_ += 8;
        }
    }

    const std::uint8_t* begin_;
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    std::uint64_t buffer_ = 0;
    unsigned count_ = 0;
    unsigned overrun_ = 0;
};

// Copies a match of `length` bytes from `distance` bytes back to `dst`, in
// whole 16- or 8-byte chunks where the distance is at least the chunk, so
// bytes up to `match_overrun` past the match's end may be written.
constexpr std::size_t match_overrun = 16;

inline void copy_match(std::uint8_t* dst, std::size_t distance, std::size_t length) {
    const std::uint8_t* src = dst - distance;
    std::uint8_t* const stop = dst + length;
    if (distance >= 16) {
        do {
            std::memcpy(dst, src, 16);
            dst += 16;
            src += 16;
        } while (dst < stop);
    } else if (distance >= 8) {
        do {
            std::memcpy(dst, src, 8);
            dst += 8;
            src += 8;
        } while (dst < stop);
    } else if (distance == 1) {
        std::memset(dst, *src, length);
    } else {
        for (std::size_t i = 0; i < length; ++i) dst[i] = src[i];
    }
}

// Where decoded bytes go. Kept whole, they grow a zero-filled buffer with
// slack, so match copies may move whole 8- or 16-byte chunks past the match
// end. Streamed, they pass through a fixed window: whenever it fills, all but
// the last 32 KiB (the farthest a match reaches back) go to the consumer.
// Either way nothing is written past the ceiling, and at checkpoints of the
// output (past the ratio grace, every MiB) its ratio to the input read so far
// is checked. The checkpoints are positions of the output, not of the buffer,
// so keeping and streaming an entry refuse it at the same write. A write that
// would break either rule fails, `refusal()` says why, and the caller stops
// decoding.
class Output {
public:
    struct Bounds {
        std::uint64_t ceiling;
        bool ceiling_is_part_limit;  // else the declared size with its margin
        std::optional<double> max_ratio;
    };

    // A streamed output uses all of `out` as its window, which keeps its
    // size from call to call: zero-filling a fresh window would cost more
    // than decoding a small part.
    Output(Bytes& out, std::size_t reserve, const Bounds& bounds, const BitReader& input,
           const ChunkConsumer* consumer)
        : out_(out),
          start_(consumer ? 0 : out.size()),
          ceiling_(bounds.ceiling),
          bounds_(bounds),
          input_(input),
          consumer_(consumer),
          next_check_(bounds.max_ratio ? InflateLimits::ratio_grace : no_check) {
        if (!consumer)
            out_.resize(start_ + reserve);
        else if (out_.size() < window_capacity)
            out_.resize(window_capacity);
        rebase(start_);
    }
    ~Output() {
        if (!consumer_) out_.resize(position());
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    std::uint64_t produced() const { return handed_on_ + (position() - start_); }
    bool exceeded() const { return produced() > ceiling_; }
    // Why a write failed.
    Error refusal() const {
        if (ratio_broken_) return ratio_exceeded(*bounds_.max_ratio);
        return bounds_.ceiling_is_part_limit ? part_size_exceeded(ceiling_) : too_long();
    }

    // Each write takes the slow path when its end passes `limit_`: the end
    // of the buffer less its slack, or the next checkpoint if nearer.
    [[nodiscard]] bool literal(std::uint8_t byte) {
        if (cursor_ >= limit_) [[unlikely]] {
            if (!make_room(1, 257)) return false;
        }
        *cursor_++ = byte;
        return true;
    }

    [[nodiscard]] bool match(std::size_t distance, std::size_t length) {
        if (cursor_ + length + match_overrun > limit_) [[unlikely]] {
            if (!make_room(length, 272)) return false;
        }
        copy_match(cursor_, distance, length);
        cursor_ += length;
        return true;
    }

    // The part of the buffer a caller may write without the checks above:
    // from `cursor` up to `limit`, where every write would need them, with
    // matches reaching back as far as `start`. It hands its new cursor back
    // with `advance_to`.
    struct Stretch {
        std::uint8_t* cursor;
        const std::uint8_t* limit;
        const std::uint8_t* start;

        // Whether `bytes` more may be written, as `literal` and `match` check it.
        bool fits(std::size_t bytes) const { return cursor + bytes <= limit; }
        std::size_t reach() const { return static_cast<std::size_t>(cursor - start); }
    };
    Stretch stretch() const { return {cursor_, limit_, out_.data() + start_}; }
    void advance_to(std::uint8_t* cursor) { cursor_ = cursor; }

    [[nodiscard]] bool copy(const std::uint8_t* bytes, std::size_t length) {
        if (cursor_ + length > limit_ && !make_room(length, 256)) return false;
        if (length) std::memcpy(cursor_, bytes, length);
        cursor_ += length;
        return true;
    }

    // Hands the rest of a streamed output to its consumer.
    void finish() {
        if (!consumer_) return;
        (*consumer_)(ByteView(out_.data() + start_, position() - start_));
        handed_on_ += position() - start_;
        rebase(start_);
    }

private:
    // A streamed window: room for the 32 KiB that matches may reach back,
    // the longest stored block, and plenty more between hand-overs.
    static constexpr std::size_t window_capacity = std::size_t{1} << 20;
    static constexpr std::size_t match_reach = 32768;

    static constexpr std::uint64_t no_check = UINT64_MAX;
    static constexpr std::uint64_t check_interval = std::uint64_t{1} << 20;

    std::size_t position() const { return static_cast<std::size_t>(cursor_ - out_.data()); }
    void rebase(std::size_t position) {
        cursor_ = out_.data() + position;
        limit_ = out_.data() + out_.size();
        // The next checkpoint, where it lies within the buffer.
        const std::uint64_t produced_here = handed_on_ + (position - start_);
        if (next_check_ - produced_here < static_cast<std::uint64_t>(limit_ - cursor_))
            limit_ = cursor_ + (next_check_ - produced_here);
    }

    // Whether the output may grow to `wanted` bytes: within the ceiling and,
    // at each checkpoint it passes, within the ratio.
    bool allowed(std::uint64_t wanted) {
        if (wanted > ceiling_) return false;
        for (; wanted > next_check_; next_check_ += check_interval) {
            if (static_cast<double>(wanted) > *bounds_.max_ratio * static_cast<double>(input_.loaded())) {
                ratio_broken_ = true;
                return false;
            }
        }
        return true;
    }

    // Room for `length` more bytes and `slack` bytes of chunk overrun. Every
    // write that might pass a checkpoint comes here (with its chunk copies,
    // a match may come from up to 16 bytes before one), so every write that
    // does pass one is checked, kept or streamed alike.
    bool make_room(std::size_t length, std::size_t slack) {
        if (!allowed(produced() + length)) return false;
        if (position() + length + slack <= out_.size()) {
            rebase(position());
            return true;
        }
        if (consumer_) {
            hand_on_all_but_reach();
            return true;
        }
        const std::size_t at = position();
        // Never more than the ceiling allows, so a lying size costs no memory.
        const std::uint64_t most = start_ + ceiling_ + slack;
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(2 * out_.size(), at + length + slack), most));
        out_.reserve(size);  // exactly: the vector's own growth would double past the ceiling
        out_.resize(size);
        rebase(at);
        return true;
    }

    void hand_on_all_but_reach() {
        const std::size_t held = position() - start_;
        if (held <= match_reach) return;
        const std::size_t handed = held - match_reach;
        (*consumer_)(ByteView(out_.data() + start_, handed));
        handed_on_ += handed;
        std::memmove(out_.data() + start_, out_.data() + start_ + handed, match_reach);
        rebase(start_ + match_reach);
    }

    Bytes& out_;
    std::size_t start_;
    std::uint64_t ceiling_;
    Bounds bounds_;
    const BitReader& input_;
    const ChunkConsumer* consumer_;
    std::uint64_t next_check_;  // the output size at which the ratio is next checked
    bool ratio_broken_ = false;
    std::uint64_t handed_on_ = 0;
    std::uint8_t* cursor_;
    std::uint8_t* limit_;
};

// Fills the direct lookup from the meanings of the codes in canonical order.
// A code of length L fills the slot of its reversed bits among the first 2^L;
// doubling those slots after each length repeats it for every value of the
// bits that follow. Slots no code reaches stay 0: a longer code, or none.
void fill_fast(Huffman& table, const std::uint32_t* in_code_order) {
    std::uint32_t* const fast = table.fast.data();
    fast[0] = fast[1] = 0;  // the first doubling starts from two empty slots
    std::uint32_t code = 0;
    for (unsigned length = 1; length <= table.fast_bits; ++length) {
        for (unsigned i = 0; i < table.counts[length]; ++i)
            fast[reverse_bits(code++, length)] = entry_of(*in_code_order++, length);
        code <<= 1;
        if (length < table.fast_bits) std::memcpy(fast + (1u << length), fast, sizeof(*fast) << length);
    }
}

// The entry of a code longer than the table's fast bits, or 0 if the next
// 15 bits start no code.
std::uint32_t decode_long(std::uint64_t bits, const Huffman& table) {
    std::uint32_t code = reverse_bits(static_cast<std::uint32_t>(bits & table.mask), table.fast_bits);
    for (unsigned length = table.fast_bits + 1; length <= 15; ++length) {
        code = (code << 1) | static_cast<std::uint32_t>((bits >> (length - 1)) & 1);
        const std::uint32_t index = code - table.first[length];
        if (index < table.counts[length]) return entry_of(table.sorted[table.offsets[length] + index], length);
    }
    return 0;
}

// The entry of the next code, or 0 if there is none; consumes nothing.
// Needs at least 15 buffered bits.
inline std::uint32_t lookup(const BitReader& in, const Huffman& table) {
    const std::uint32_t entry = table.fast[in.peek() & table.mask];
    if (entry != 0) [[likely]]
        return entry;
    return decode_long(in.peek(), table);
}

// A failure detected while padding was in use is reported as the truncation it follows.
std::unexpected<Error> fail_at(const BitReader& in, const char* message) {
    return fail(invalid(in.overran() ? truncated_message : message));
}

// A table's direct lookup, held apart from the table so that it can stay in
// registers while output bytes, which might alias the table, are written.
struct DirectLookup {
    const std::uint32_t* entries;
    std::uint64_t mask;

    explicit DirectLookup(const Huffman& table) : entries(table.fast.data()), mask(table.mask) {}
    std::uint32_t operator()(std::uint64_t bits) const { return entries[bits & mask]; }
};

// A round of the fast loop refills up to twice, each time reading 8 bytes and
// moving up to 7, and writes up to two literals; a match's room is checked
// on its own.
constexpr std::size_t fast_input_margin = 7 + 8;
constexpr std::size_t fast_output_margin = 2;

// Refills the bits for another round of the fast loop, if the input and the
// output have room for one.
inline bool start_round(BitReader& bits, const Output::Stretch& run) {
    if (bits.remaining() < fast_input_margin || !run.fits(fast_output_margin)) return false;
    bits.refill_from_word();
    return true;
}

// Decodes symbols of a block while the input needs no bounds checks, and
// stops before the first one it cannot take on without the careful loop: the
// end of the block, a code longer than the table's fast bits or no code at
// all, a match reaching before the buffer or one the output would have to
// make room for. It works on a copy of the bit reader, which the compiler may
// keep in registers, as the bytes written might otherwise alias it.
void decode_fast(BitReader& in, const Huffman& literals, const Huffman& distances, Output& out) {
    const DirectLookup literal_lookup(literals);
    const DirectLookup distance_lookup(distances);
    BitReader bits = in;
    Output::Stretch run = out.stretch();
    if (!start_round(bits, run)) return;
    // Each entry is looked up as soon as the bits before it are consumed,
    // ahead of the writes of the symbol before. A refill leaves all 64 bits
    // of the buffer holding input, and at most 48 of them are consumed before
    // the next lookup, so its bits are there even before the next refill.
    std::uint32_t entry = literal_lookup(bits.peek());
    auto take_literal = [&] {
        bits.consume(total_bits(entry));
        const auto literal = static_cast<std::uint8_t>(value_of(entry));
        entry = literal_lookup(bits.peek());
        *run.cursor++ = literal;
    };
    do {
        if (entry & literal_flag) {
            take_literal();
            if (entry & literal_flag) {
                take_literal();
                continue;
            }
            bits.refill_from_word();
        }
        if (!(entry & match_flag)) break;
        // A length and a distance with their extra bits take at most 48 bits.
        const std::uint64_t after_length = bits.peek() >> total_bits(entry);
        const std::uint32_t distance_entry = distance_lookup(after_length);
        if (!(distance_entry & match_flag)) break;
        const std::size_t length = value_of(entry) + extra_value(entry, bits.peek());
        const std::size_t distance = value_of(distance_entry) + extra_value(distance_entry, after_length);
        if (distance > run.reach() || !run.fits(length + match_overrun)) break;
        bits.consume(total_bits(entry) + total_bits(distance_entry));
        entry = literal_lookup(bits.peek());
        copy_match(run.cursor, distance, length);
        run.cursor += length;
    } while (start_round(bits, run));
    in = bits;
    out.advance_to(run.cursor);
}

Status decode_block(BitReader& in, const Huffman& literals, const Huffman& distances, Output& out) {
    for (;;) {
        decode_fast(in, literals, distances, out);
        in.refill();
        const std::uint32_t entry = lookup(in, literals);
        if (entry == 0) return fail_at(in, "invalid huffman code");
        in.consume(code_bits(entry));
        if (in.overran()) return fail(invalid(truncated_message));
        if (entry & literal_flag) {
            if (!out.literal(static_cast<std::uint8_t>(value_of(entry)))) return fail(out.refusal());
            continue;
        }
        if (entry & end_of_block_flag) return {};
        if (entry & unused_flag) return fail(invalid("invalid length code"));
        const std::size_t length = value_of(entry) + in.take(extra_bits(entry));
        const std::uint32_t distance_entry = lookup(in, distances);
        if (distance_entry == 0) return fail_at(in, "invalid huffman code");
        in.consume(code_bits(distance_entry));
        if (distance_entry & unused_flag) return fail_at(in, "invalid distance code");
        const std::size_t distance = value_of(distance_entry) + in.take(extra_bits(distance_entry));
        if (in.overran()) return fail(invalid(truncated_message));
        if (distance > out.produced()) return fail(invalid("distance reaches before the start of output"));
        if (!out.match(distance, length)) return fail(out.refusal());
    }
}

Status stored_block(BitReader& in, Output& out) {
    if (!in.align_to_byte() || in.remaining() < 4) return fail(invalid(truncated_message));
    const std::uint8_t* header = in.position();
    const std::uint16_t length = le16(header);
    if ((length ^ le16(header + 2)) != 0xFFFF) return fail(invalid("stored block length check failed"));
    in.skip(4);
    if (in.remaining() < length) return fail(invalid(truncated_message));
    if (!out.copy(in.position(), length)) return fail(out.refusal());
    in.skip(length);
    return {};
}

struct DynamicTables {
    Huffman code_lengths;
    Huffman literals;
    Huffman distances;
};

DynamicTables& thread_tables() {
    thread_local std::unique_ptr<DynamicTables> tables;
    if (!tables) tables = std::make_unique<DynamicTables>();
    return *tables;
}

// How many symbols have a code of each length (at 0, how many have none).
std::array<std::uint16_t, 16> count_lengths(std::span<const std::uint8_t> lengths) {
    std::array<std::uint16_t, 16> counts{};
    for (const std::uint8_t length : lengths) ++counts[length];
    return counts;
}

// Decodes the code lengths of a dynamic block's two alphabets, coded with
// the code length code. It works on a copy of the bit reader, which the
// compiler may keep in registers, as the lengths written might otherwise
// alias it.
Status read_code_lengths(BitReader& in, const Huffman& code_lengths, std::span<std::uint8_t> lengths) {
    BitReader bits = in;
    std::size_t filled = 0;
    while (filled < lengths.size()) {
        bits.refill();
        const std::uint32_t entry = lookup(bits, code_lengths);
        if (entry == 0) return fail_at(bits, "invalid huffman code");
        bits.consume(code_bits(entry));
        const unsigned symbol = value_of(entry);
        if (symbol < 16) {
            lengths[filled++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        std::uint8_t value = 0;
        unsigned times;
        if (symbol == 16) {
            if (filled == 0) return fail_at(bits, "code length repeat with no previous length");
            value = lengths[filled - 1];
            times = 3 + bits.take(2);
        } else if (symbol == 17) {
            times = 3 + bits.take(3);
        } else if (symbol == 18) {
            times = 11 + bits.take(7);
        } else {
            return fail_at(bits, "invalid code length symbol");
        }
        if (filled + times > lengths.size()) return fail_at(bits, "code length repeat runs past the table");
        std::memset(lengths.data() + filled, value, times);
        filled += times;
    }
    if (bits.overran()) return fail(invalid(truncated_message));
    in = bits;
    return {};
}

Status read_dynamic_tables(BitReader& in, DynamicTables& tables) {
    in.refill();
    const unsigned literal_count = in.take(5) + 257;
    const unsigned distance_count = in.take(5) + 1;
    const unsigned code_length_count = in.take(4) + 4;
    if (literal_count > 286 || distance_count > 30) return fail_at(in, "too many literal or distance codes");

    std::uint8_t code_length_lengths[19] = {};
    for (unsigned i = 0; i < code_length_count; ++i) {
        in.refill();
        code_length_lengths[code_length_order[i]] = static_cast<std::uint8_t>(in.take(3));
    }
    if (auto built = build_counted(tables.code_lengths, code_length_lengths, count_lengths(code_length_lengths),
                                   code_length_fast_bits);
        !built)
        return fail_at(in, "over-subscribed huffman code");

    std::uint8_t lengths[286 + 30];
    if (auto read = read_code_lengths(in, tables.code_lengths, std::span(lengths, literal_count + distance_count));
        !read)
        return read;
    if (lengths[256] == 0) return fail(invalid("no end-of-block code"));
    const std::span literal_lengths(lengths, literal_count);
    const std::span distance_lengths(lengths + literal_count, distance_count);
    if (auto built = build_counted(tables.literals, literal_lengths, count_lengths(literal_lengths), literal_fast_bits,
                                   literal_length_meanings);
        !built)
        return built;
    return build_counted(tables.distances, distance_lengths, count_lengths(distance_lengths), distance_fast_bits,
                         distance_meanings);
}

}  // namespace

Error invalid(const char* message) { return Error::inflate(message); }

Status build_counted(Huffman& table, std::span<const std::uint8_t> lengths, std::array<std::uint16_t, 16> counts,
                     unsigned fast_bits, std::span<const std::uint32_t> meanings) {
    int left = 1;
    std::uint32_t code = 0;
    std::array<std::uint16_t, 17> starts{};  // where each length's symbols start in canonical code order
    for (unsigned length = 1; length <= 15; ++length) {
        left = 2 * left - counts[length];
        if (left < 0) return fail(invalid("over-subscribed huffman code"));
        table.first[length] = code;
        code = 2 * (code + counts[length]);
        starts[length + 1] = static_cast<std::uint16_t>(starts[length] + counts[length]);
    }
    table.counts = counts;
    table.fast_bits = fast_bits;
    table.mask = (1u << fast_bits) - 1;
    const unsigned first_long = starts[fast_bits + 1];
    const unsigned end = starts[16];
    for (unsigned length = fast_bits + 1; length <= 15; ++length)
        table.offsets[length] = static_cast<std::uint16_t>(starts[length] - first_long);

    std::array<std::uint32_t, 288> in_code_order;
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        if (lengths[symbol] == 0) continue;
        in_code_order[starts[lengths[symbol]]++] =
            meanings.empty() ? static_cast<std::uint32_t>(symbol) << 16 : meanings[symbol];
    }
    fill_fast(table, in_code_order.data());
    std::copy(in_code_order.begin() + first_long, in_code_order.begin() + end, table.sorted.begin());
    return {};
}

const FixedCodes& fixed_codes() {
    static const FixedCodes codes = [] {
        FixedCodes built;
        std::uint8_t lengths[288];
        std::array<std::uint16_t, 16> counts{};
        for (unsigned s = 0; s < 288; ++s) {
            lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
            ++counts[lengths[s]];
        }
        (void)build_counted(built.literal, lengths, counts, literal_fast_bits, literal_length_meanings);
        std::uint8_t distance_lengths[30];
        std::fill_n(distance_lengths, 30, std::uint8_t{5});
        std::array<std::uint16_t, 16> distance_counts{};
        distance_counts[5] = 30;
        (void)build_counted(built.distance, distance_lengths, distance_counts, distance_fast_bits, distance_meanings);
        return built;
    }();
    return codes;
}

namespace {

// The ceiling of an entry's output: its declared size with the margin, or
// the part size limit when that is lower.
Output::Bounds bounds_of(std::uint64_t expected_size, const InflateLimits& limits) {
    const std::uint64_t declared = std::max(expected_size, size_margin);
    const bool limited = limits.max_part_size && *limits.max_part_size < declared;
    return {limited ? *limits.max_part_size : declared, limited, limits.max_ratio};
}

// The first output buffer: the declared size, unless the input could not
// hold it or the ratio limit would refuse it, whose buffer grows from the
// grace amount instead, so a bomb declaring its size honestly costs no memory.
std::uint64_t first_buffer(ByteView input, std::uint64_t expected_size, const Output::Bounds& bounds) {
    std::uint64_t hint = std::min({expected_size, std::uint64_t{input.size()} * 1032 + 64, bounds.ceiling});
    if (bounds.max_ratio && static_cast<double>(hint) > static_cast<double>(InflateLimits::ratio_grace) &&
        static_cast<double>(hint) > *bounds.max_ratio * static_cast<double>(input.size()))
        hint = InflateLimits::ratio_grace;
    return std::max<std::uint64_t>(hint, 64) + 64;
}

Status decode(ByteView input, std::uint64_t expected_size, Bytes& out, const ChunkConsumer* consumer,
              const InflateLimits& limits) {
    if (limits.max_part_size && expected_size > *limits.max_part_size)
        return fail(part_size_exceeded(*limits.max_part_size));
    const Output::Bounds bounds = bounds_of(expected_size, limits);
    BitReader in(input);
    Output output(out, static_cast<std::size_t>(first_buffer(input, expected_size, bounds)), bounds, in, consumer);
    for (;;) {
        in.refill();
        const bool final_block = in.take(1) != 0;
        const unsigned type = in.take(2);
        if (in.overran()) return fail(invalid(truncated_message));
        Status done;
        switch (type) {
            case 0: done = stored_block(in, output); break;
            case 1: done = decode_block(in, fixed_codes().literal, fixed_codes().distance, output); break;
            case 2: {
                DynamicTables& tables = thread_tables();
                done = read_dynamic_tables(in, tables);
                if (done) done = decode_block(in, tables.literals, tables.distances, output);
                break;
            }
            default: return fail(invalid("reserved deflate block type"));
        }
        if (!done) return done;
        if (final_block) break;
    }
    // Writes between room checks may pass the ceiling by a few bytes.
    if (output.exceeded()) return fail(output.refusal());
    output.finish();
    return {};
}

}  // namespace

Status inflate(ByteView input, std::uint64_t expected_size, Bytes& out, const InflateLimits& limits) {
    return decode(input, expected_size, out, nullptr, limits);
}

Status inflate_chunks(ByteView input, std::uint64_t expected_size, ChunkConsumer consume,
                      const InflateLimits& limits) {
    // One window per thread, reused by every streamed entry.
    thread_local Bytes window;
    return decode(input, expected_size, window, &consume, limits);
}

Error ratio_exceeded(double max_ratio) {
    // The shortest form that reads back as the limit: 100, 12.5.
    std::array<char, 32> text{};
    char* end = std::to_chars(text.data(), text.data() + text.size(), max_ratio).ptr;
    return Error::inflate("compression ratio above " + std::string(text.data(), end) +
                          ":1, a suspected decompression bomb");
}

Error part_size_exceeded(std::uint64_t max_part_size) {
    return Error::inflate("part larger than the limit of " + std::to_string(max_part_size) + " bytes");
}

}  // namespace velmora::core
