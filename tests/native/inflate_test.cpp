#include <gtest/gtest.h>

#include <random>

#include "core/archive/inflate.hpp"
#include "fixtures.hpp"

#include <zlib.h>

namespace velmora::testing {
namespace {

using core::inflate;

// The declared size and its margin alone bound the output.
const core::InflateLimits unlimited{std::nullopt, std::nullopt};

// Fixed-code helpers: literal/length symbol codes of RFC 1951 3.2.6.
void fixed_symbol(BitWriter& out, unsigned symbol) {
    if (symbol < 144) out.code(0x30 + symbol, 8);
    else if (symbol < 256) out.code(0x190 + symbol - 144, 9);
    else if (symbol < 280) out.code(symbol - 256, 7);
    else out.code(0xC0 + symbol - 280, 8);
}

void fixed_header(BitWriter& out, bool final_block = true) {
    out.bits(final_block, 1);
    out.bits(1, 2);
}

std::string inflate_error(const Bytes& input, std::uint64_t expected = 100) {
    Bytes out;
    auto result = inflate(input, expected, out);
    return result ? std::string("ok") : result.error().to_string();
}

// A dynamic block with an incomplete literal code: 'a' is 0, end-of-block 10,
// and 11 matches nothing.
Bytes incomplete_code_stream(bool use_unassigned_code) {
    std::vector<std::uint8_t> literals(257, 0);
    literals['a'] = 1;
    literals[256] = 2;
    BitWriter out;
    dynamic_header(out, true, literals, {1});
    out.code(0, 1);
    out.code(0, 1);
    out.code(use_unassigned_code ? 3 : 2, 2);
    out.bits(0, 32);
    return out.finish();
}

struct ErrorCase {
    const char* what;
    Bytes input;
    const char* message;
};

std::vector<ErrorCase> error_cases() {
    std::vector<ErrorCase> cases;
    cases.push_back({"empty input", {}, "inflate: truncated deflate stream"});
    cases.push_back({"reserved block type", {0x07}, "inflate: reserved deflate block type"});
    cases.push_back({"stored length check", {0x01, 0x00, 0x00, 0x00, 0x00}, "inflate: stored block length check failed"});
    cases.push_back({"stored block cut", {0x01, 0x05, 0x00, 0xFA, 0xFF, 'a'}, "inflate: truncated deflate stream"});
    cases.push_back({"stored header cut", {0x01, 0x05, 0x00}, "inflate: truncated deflate stream"});
    // A dynamic block header with raw HLIT and HDIST fields.
    auto counts_header = [](unsigned hlit, unsigned hdist) {
        BitWriter out;
        out.bits(1, 1);
        out.bits(2, 2);
        out.bits(hlit, 5);
        out.bits(hdist, 5);
        out.bits(0, 32);
        return out.finish();
    };
    cases.push_back({"HLIT above 29", counts_header(30, 0), "inflate: too many literal or distance codes"});
    cases.push_back({"HDIST above 29", counts_header(0, 30), "inflate: too many literal or distance codes"});
    {
        BitWriter out;
        dynamic_header(out, true, 257, 1, {{16, 0}});
        out.bits(0, 32);
        cases.push_back({"repeat first", out.finish(), "inflate: code length repeat with no previous length"});
    }
    {
        BitWriter out;
        dynamic_header(out, true, 257, 1, {{18, 127}, {18, 127}});
        out.bits(0, 32);
        cases.push_back({"repeat past table", out.finish(), "inflate: code length repeat runs past the table"});
    }
    {
        BitWriter out;
        dynamic_header(out, true, 257, 1, {{18, 127}, {18, 109}});
        out.bits(0, 32);
        cases.push_back({"no end of block", out.finish(), "inflate: no end-of-block code"});
    }
    {
        BitWriter out;
        dynamic_header(out, true, std::vector<std::uint8_t>(257, 1), {1});
        out.bits(0, 32);
        cases.push_back({"over-subscribed literals", out.finish(), "inflate: over-subscribed huffman code"});
    }
    {
        BitWriter out;  // every code-length code of length 1
        out.bits(1, 1);
        out.bits(2, 2);
        out.bits(0, 5);
        out.bits(0, 5);
        out.bits(15, 4);
        for (int i = 0; i < 19; ++i) out.bits(1, 3);
        out.bits(0, 32);
        cases.push_back({"over-subscribed code lengths", out.finish(), "inflate: over-subscribed huffman code"});
    }
    cases.push_back({"unassigned code", incomplete_code_stream(true), "inflate: invalid huffman code"});
    {
        BitWriter out;
        fixed_header(out);
        fixed_symbol(out, 'a');
        fixed_symbol(out, 257);
        out.code(30, 5);  // the fixed distance code has no symbol 30
        out.bits(0, 32);
        cases.push_back({"fixed distance 30", out.finish(), "inflate: invalid huffman code"});
    }
    {
        BitWriter out;
        fixed_header(out);
        fixed_symbol(out, 286);
        out.bits(0, 32);
        cases.push_back({"length symbol 286", out.finish(), "inflate: invalid length code"});
    }
    {
        BitWriter out;
        fixed_header(out);
        fixed_symbol(out, 257);
        out.code(0, 5);
        out.bits(0, 32);
        cases.push_back({"distance before start", out.finish(), "inflate: distance reaches before the start of output"});
    }
    {
        // 'a' then end-of-block (seven zero bits) needs 18 bits; cut to 16
        // bits, the missing bits would be zero, yet the stream is cut.
        BitWriter out;
        fixed_header(out);
        fixed_symbol(out, 'a');
        fixed_symbol(out, 256);
        Bytes bytes = out.finish();
        bytes.resize(2);
        cases.push_back({"cut inside end of block", bytes, "inflate: truncated deflate stream"});
    }
    {
        Bytes text;
        for (int i = 0; i < 4000; ++i) text.push_back(static_cast<std::uint8_t>("velmora deck "[i % 13] + i % 7));
        Bytes stream = zlib_deflate(text);
        stream.resize(stream.size() / 2);
        cases.push_back({"zlib stream cut in half", stream, "inflate: truncated deflate stream"});
    }
    return cases;
}

TEST(Inflate, ErrorsNameTheProblem) {
    for (const ErrorCase& c : error_cases()) EXPECT_EQ(inflate_error(c.input), c.message) << c.what;
}

TEST(Inflate, OverSubscribedTableIsRefused) {
    core::Huffman table;
    const std::uint8_t lengths[3] = {1, 1, 1};
    std::array<std::uint16_t, 16> counts{};
    counts[1] = 3;
    auto built = core::build_counted(table, lengths, counts, 9);
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error().to_string(), "inflate: over-subscribed huffman code");
}

struct DecodeCase {
    const char* what;
    Bytes input;
    std::string expected;
};

std::vector<DecodeCase> decode_cases() {
    std::vector<DecodeCase> cases;
    cases.push_back({"empty stored final block", {0x01, 0x00, 0x00, 0xFF, 0xFF}, ""});
    cases.push_back({"trailing input ignored", {0x01, 0x00, 0x00, 0xFF, 0xFF, 0xDE, 0xAD, 0x07}, ""});
    {
        BitWriter out;
        fixed_header(out);
        fixed_symbol(out, 'a');
        fixed_symbol(out, 285);  // length 258
        out.code(0, 5);          // distance 1
        fixed_symbol(out, 256);
        cases.push_back({"match 258 at distance 1", out.finish(), std::string(259, 'a')});
    }
    {
        // A fixed block, then a stored block: the bytes left in the bit
        // buffer at the alignment must go back to the input.
        BitWriter out;
        fixed_header(out, false);
        fixed_symbol(out, 'x');
        fixed_symbol(out, 256);
        out.bits(1, 1);
        out.bits(0, 2);
        out.align();
        for (std::uint8_t b : Bytes{0x03, 0x00, 0xFC, 0xFF, 'a', 'b', 'c'}) out.byte(b);
        cases.push_back({"stored after fixed", out.finish(), "xabc"});
    }
    {
        BitWriter out;
        fixed_header(out);
        for (char c : std::string("abcdefghijklmnop")) fixed_symbol(out, static_cast<unsigned char>(c));
        fixed_symbol(out, 265);  // length 11 + 1 extra bit
        out.bits(1, 1);
        out.code(4, 5);  // distance 5 + 1 extra bit
        out.bits(0, 1);
        fixed_symbol(out, 256);
        cases.push_back({"short distance overlap", out.finish(), "abcdefghijklmnoplmnoplmnoplm"});
    }
    cases.push_back({"incomplete code decodes", incomplete_code_stream(false), "aa"});
    return cases;
}

TEST(Inflate, DecodesHandWrittenStreams) {
    for (const DecodeCase& c : decode_cases()) {
        Bytes out;
        auto result = inflate(c.input, c.expected.size(), out);
        ASSERT_TRUE(result) << c.what << ": " << result.error().to_string();
        EXPECT_EQ(text_of(out), c.expected) << c.what;
    }
}

TEST(Inflate, AppendsToExistingBytes) {
    Bytes out = bytes_of("head:");
    ASSERT_TRUE(inflate(zlib_deflate(bytes_of("tail")), 4, out));
    EXPECT_EQ(text_of(out), "head:tail");
}

// Bytes already in the buffer are not the entry's: a match may not copy them.
TEST(Inflate, MatchesDoNotReachIntoBytesAlreadyThere) {
    BitWriter out;
    fixed_header(out);
    for (int i = 0; i < 40; ++i) fixed_symbol(out, 'x');
    fixed_symbol(out, 257);  // length 3
    out.code(10, 5);         // distance 33 + 4 extra bits: 41, one byte before the entry's first
    out.bits(8, 4);
    fixed_symbol(out, 256);
    for (int i = 0; i < 8; ++i) out.bits(0, 32);  // input to spare, as in a longer entry
    Bytes produced = bytes_of("head:");
    auto result = inflate(out.finish(), 100, produced);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(), "inflate: distance reaches before the start of output");
    EXPECT_EQ(text_of(produced), "head:" + std::string(40, 'x'));
}

// Codes longer than the tables look up directly (11 bits for literals and
// lengths, 8 for distances) are decoded from the code ranges instead.
TEST(Inflate, CodesLongerThanTheDirectLookupDecode) {
    struct Case {
        const char* what;
        std::uint8_t literal_b;    // code length of the literal 'b'
        std::uint8_t length_3;     // of the length 3
        std::uint8_t distance_4;   // of the distance 4
    };
    const Case cases[] = {
        {"all short", 3, 3, 2},
        {"literal just past the lookup", 12, 3, 2},
        {"longest literal", 15, 3, 2},
        {"long length", 3, 15, 2},
        {"distance just past the lookup", 3, 3, 9},
        {"longest distance", 3, 3, 15},
        {"all long", 15, 15, 15},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> literals(258, 0);
        literals['a'] = 1;
        literals[256] = 2;
        literals['b'] = c.literal_b;
        literals[257] = c.length_3;
        const std::vector<std::uint8_t> distances = {1, 0, 0, c.distance_4};  // distances 1 and 4
        const auto literal_codes = canonical_codes(literals);
        const auto distance_codes = canonical_codes(distances);
        auto literal = [&](unsigned symbol, BitWriter& out) { out.code(literal_codes[symbol], literals[symbol]); };
        BitWriter out;
        dynamic_header(out, true, literals, distances);
        std::string expected;
        for (int round = 0; round < 100; ++round) {
            for (char ch : std::string("abab")) literal(static_cast<unsigned char>(ch), out);
            for (unsigned distance : {3u, 0u}) {  // symbols of distances 4 and 1
                literal(257, out);
                out.code(distance_codes[distance], distances[distance]);
            }
            expected += "abab" "aba" "aaa";
        }
        literal(256, out);
        const Bytes stream = out.finish();
        Bytes kept;
        ASSERT_TRUE(inflate(stream, expected.size(), kept)) << c.what;
        EXPECT_EQ(text_of(kept), expected) << c.what;
        Bytes streamed;
        ASSERT_TRUE(core::inflate_chunks(stream, expected.size(), [&](core::ByteView chunk) {
            streamed.insert(streamed.end(), chunk.begin(), chunk.end());
        })) << c.what;
        EXPECT_EQ(streamed, kept) << c.what;
    }
}

// Decoding switches to checking every symbol near the end of the input and of
// the output buffer; entries of every length up to a few hundred bytes move
// both points across every kind of symbol, with the buffer sized exactly,
// too small, and streamed.
TEST(Inflate, EveryShortLengthDecodes) {
    std::mt19937 random(5);
    Bytes text;
    const std::string words[] = {"<a:t>", "slide ", "deck", "</a:t>", " velmora", "\n"};
    while (text.size() < 700) {
        if (random() % 3 == 0) text.push_back(static_cast<std::uint8_t>(random()));
        const std::string& word = words[random() % 6];
        text.insert(text.end(), word.begin(), word.end());
    }
    for (std::size_t size = 0; size <= text.size(); ++size) {
        const Bytes data(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size));
        const Bytes stream = zlib_deflate(data);
        for (std::uint64_t declared : {std::uint64_t{size}, std::uint64_t{0}}) {
            Bytes kept;
            ASSERT_TRUE(inflate(stream, declared, kept)) << size << "/" << declared;
            ASSERT_EQ(kept, data) << size << "/" << declared;
        }
        Bytes streamed;
        ASSERT_TRUE(core::inflate_chunks(stream, size, [&](core::ByteView chunk) {
            streamed.insert(streamed.end(), chunk.begin(), chunk.end());
        })) << size;
        ASSERT_EQ(streamed, data) << size;
    }
}

TEST(Inflate, AbsurdDeclaredSizeDoesNotDriveAllocation) {
    Bytes data(100, 'z');
    const Bytes stream = zlib_deflate(data);
    Bytes out;
    ASSERT_TRUE(inflate(stream, 10'000'000'000ull, out, unlimited));
    EXPECT_EQ(out, data);
    EXPECT_LT(out.capacity(), 128u * 1024);
}

TEST(Inflate, DeclaredSizeTooSmallStillGivesEverything) {
    Bytes data;
    std::mt19937 random(7);
    for (int i = 0; i < 300000; ++i) data.push_back(static_cast<std::uint8_t>('a' + random() % 4));
    Bytes out;
    ASSERT_TRUE(inflate(zlib_deflate(data), 10, out));
    EXPECT_EQ(out, data);
}

TEST(Inflate, FailureKeepsOnlyTheBytesProduced) {
    BitWriter out;
    fixed_header(out);
    fixed_symbol(out, 'q');
    fixed_symbol(out, 286);
    Bytes produced;
    EXPECT_FALSE(inflate(out.finish(), 1000, produced));
    EXPECT_EQ(text_of(produced), "q");
}

// A stream of `chunks` × 1 MiB of zeros: one compressed chunk repeated, which
// a full flush makes independent of what came before.
Bytes zero_bomb(unsigned chunks) {
    const Bytes chunk = zlib_deflate(Bytes(1 << 20), 9, Z_DEFAULT_STRATEGY, Z_FULL_FLUSH);
    Bytes stream;
    for (unsigned i = 0; i < chunks; ++i) stream.insert(stream.end(), chunk.begin(), chunk.end());
    stream.push_back(0x03);  // a final fixed-code block holding only its end code
    stream.push_back(0x00);
    return stream;
}

constexpr std::uint64_t margin = std::uint64_t{64} << 20;

TEST(Inflate, OutputPastTheDeclaredSizeAndMarginFails) {
    const Bytes bomb = zero_bomb(100);
    struct Case {
        std::uint64_t declared;
        bool succeeds;
    };
    for (const Case c : {Case{1000, false}, Case{margin - 1, false}, Case{100u << 20, true}}) {
        Bytes out;
        auto result = inflate(bomb, c.declared, out, unlimited);
        EXPECT_EQ(bool(result), c.succeeds) << c.declared;
        if (c.succeeds) continue;
        EXPECT_EQ(result.error().to_string(), "inflate: output exceeds the declared size");
        EXPECT_LE(out.size(), margin + 272);
        EXPECT_LE(out.capacity(), margin + 512);
    }
}

TEST(Inflate, StoredBlocksStopAtTheCeilingToo) {
    // 1,025 stored blocks of 65,535 bytes: a little over 64 MiB, said to be 1,000.
    Bytes stream;
    for (int i = 0; i < 1025; ++i) {
        stream.insert(stream.end(), {0x00, 0xFF, 0xFF, 0x00, 0x00});
        stream.insert(stream.end(), 65535, 'x');
    }
    stream.insert(stream.end(), {0x01, 0x00, 0x00, 0xFF, 0xFF});
    Bytes out;
    auto result = inflate(stream, 1000, out);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().to_string(), "inflate: output exceeds the declared size");
    EXPECT_TRUE(inflate(stream, 1025 * 65535, out));
}

// Past its first 4 MiB, output may be at most `max_ratio` times the input
// read so far, and never more than `max_part_size`, whatever is declared;
// kept or streamed, an entry refused costs a few MiB, not its declared size.
TEST(Inflate, LimitsRefuseBombsEarly) {
    const Bytes bomb = zero_bomb(64);  // 64 MiB at about 1000:1
    const std::string ratio = "inflate: compression ratio above 100:1, a suspected decompression bomb";
    struct Case {
        const char* what;
        core::InflateLimits limits;
        std::uint64_t declared;
        std::string message;  // empty: the whole output
    };
    const std::vector<Case> cases{
        {"ratio, declared honestly", {}, 64u << 20, ratio},
        {"ratio, declared small", {}, 1000, ratio},
        {"ratio of 12.5", {12.5, std::nullopt}, 64u << 20,
         "inflate: compression ratio above 12.5:1, a suspected decompression bomb"},
        {"ratio high enough", {2000.0, std::nullopt}, 64u << 20, ""},
        {"size declared too large", {std::nullopt, 32u << 20}, 64u << 20,
         "inflate: part larger than the limit of 33554432 bytes"},
        {"size declared small", {std::nullopt, 32u << 20}, 1000,
         "inflate: part larger than the limit of 33554432 bytes"},
        {"size just enough", {std::nullopt, 64u << 20}, 64u << 20, ""},
    };
    for (const Case& c : cases) {
        Bytes out;
        auto kept = inflate(bomb, c.declared, out, c.limits);
        std::uint64_t streamed_bytes = 0;
        auto streamed = core::inflate_chunks(
            bomb, c.declared, [&](core::ByteView chunk) { streamed_bytes += chunk.size(); }, c.limits);
        if (c.message.empty()) {
            EXPECT_TRUE(kept && streamed) << c.what;
            EXPECT_EQ(out.size(), 64u << 20) << c.what;
            EXPECT_EQ(streamed_bytes, 64u << 20) << c.what;
            continue;
        }
        ASSERT_FALSE(kept) << c.what;
        ASSERT_FALSE(streamed) << c.what;
        EXPECT_EQ(kept.error().to_string(), c.message) << c.what;
        EXPECT_EQ(streamed.error().to_string(), c.message) << c.what;
        if (c.limits.max_ratio) {
            EXPECT_LE(out.capacity(), std::size_t{9} << 20) << c.what;
        }
    }
}

// The ratio is checked at positions of the output, so whether the output is
// kept in a buffer sized to the declared size or streamed through a window,
// an entry is refused at the same write or not at all. Here 6 MiB of zeros
// come first and 60,000 stored bytes last: about 96:1 in all, but far more
// when the first checkpoint is passed.
TEST(Inflate, KeptAndStreamedOutputsRefuseAlike) {
    Bytes stream = zero_bomb(6);
    stream.resize(stream.size() - 2);  // drop the final empty block
    stream.insert(stream.end(), {0x01, 0x60, 0xEA, 0x9F, 0x15});  // a final stored block of 60,000 bytes
    stream.insert(stream.end(), 60000, 'x');
    const std::uint64_t declared = (6u << 20) + 60000;
    Bytes out;
    const auto kept = inflate(stream, declared, out);
    std::uint64_t streamed_bytes = 0;
    const auto streamed =
        core::inflate_chunks(stream, declared, [&](core::ByteView chunk) { streamed_bytes += chunk.size(); });
    ASSERT_FALSE(kept);
    ASSERT_FALSE(streamed);
    EXPECT_EQ(kept.error(), streamed.error());
    EXPECT_EQ(kept.error().to_string(), "inflate: compression ratio above 100:1, a suspected decompression bomb");
    out.clear();
    EXPECT_TRUE(inflate(stream, declared, out, unlimited));
    EXPECT_EQ(out.size(), declared);
}

TEST(Inflate, RatioLimitSparesTheFirstMebibytes) {
    const Bytes bomb = zero_bomb(4);
    Bytes out;
    ASSERT_TRUE(inflate(bomb, 4u << 20, out));
    EXPECT_EQ(out.size(), 4u << 20);
}

// The streamed output is the kept output, in chunks no larger than the window.
TEST(Inflate, ChunksEqualTheWholeOutput) {
    std::mt19937 random(99);
    Bytes data(5'000'000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = i % 40000 < 20000 ? static_cast<std::uint8_t>(random()) : data[i - 20000 + random() % 7];
    for (int level : {0, 6}) {
        const Bytes stream = zlib_deflate(data, level);
        Bytes joined;
        std::size_t largest = 0;
        ASSERT_TRUE(core::inflate_chunks(stream, data.size(), [&](core::ByteView chunk) {
            joined.insert(joined.end(), chunk.begin(), chunk.end());
            largest = std::max(largest, chunk.size());
        }));
        EXPECT_EQ(joined, data) << level;
        EXPECT_LE(largest, std::size_t{1} << 20);
    }
}

TEST(Inflate, ChunksHonourTheCeilingAndReportErrors) {
    std::uint64_t seen = 0;
    auto count = [&seen](core::ByteView chunk) { seen += chunk.size(); };
    auto bomb = core::inflate_chunks(zero_bomb(100), 1000, count, unlimited);
    ASSERT_FALSE(bomb);
    EXPECT_EQ(bomb.error().to_string(), "inflate: output exceeds the declared size");
    EXPECT_LE(seen, margin);

    seen = 0;
    ASSERT_TRUE(core::inflate_chunks(zero_bomb(100), 100u << 20, count, unlimited));
    EXPECT_EQ(seen, 100u << 20);

    Bytes cut = zlib_deflate(Bytes(3'000'000, 'a'));
    cut.resize(cut.size() / 2);
    auto truncated = core::inflate_chunks(cut, 3'000'000, count);
    ASSERT_FALSE(truncated);
    EXPECT_EQ(truncated.error().to_string(), "inflate: truncated deflate stream");
}

// zlib is the reference: every stream it writes, at every level and
// strategy, over data from incompressible to highly repetitive.
TEST(Inflate, AgreesWithZlib) {
    std::mt19937 random(1234);
    const std::vector<std::size_t> sizes = {0, 1, 7, 64, 1000, 65536, 300000};
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (std::size_t size : sizes) {
        for (int alphabet : {2, 16, 256}) {
            Bytes data(size);
            for (auto& b : data) b = static_cast<std::uint8_t>(random() % alphabet);
            // Make some of it repeat, with distances near and far.
            for (std::size_t i = 300; i < size; i += 997) data[i] = data[i - 1 - random() % 290];
            for (int level : {0, 1, 6, 9}) {
                for (int strategy : strategies) {
                    const Bytes stream = zlib_deflate(data, level, strategy);
                    Bytes out;
                    auto result = inflate(stream, size, out);
                    ASSERT_TRUE(result) << size << "/" << level << "/" << strategy;
                    ASSERT_EQ(out, data) << size << "/" << level << "/" << strategy;
                }
            }
        }
    }
}

}  // namespace
}  // namespace velmora::testing
