/*
 * Checks lzcomp::pack by decoding its streams with the test decoder lzcomp_decode, which returns
 * the rebuilt bytes along with the coded byte stream, the list of coded items and whether a
 * run-length pass was used. Inputs come from seeded generators, so every run sees the same data,
 * and from font files when the machine has them. packed() turns a failed pack into a recorded
 * failure plus an empty vector, so the comparisons that follow report a mismatch instead of
 * reading an empty optional. The tests cover round trips, the input size limit, how the run-length
 * escape is chosen and the bounds on copy lengths and distances.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "fonts/lzcomp.hpp"
#include "lzcomp_decoder.hpp"

namespace velmora::fonts {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::Coded;
using testing::lzcomp_decode;

// Seeded, so a seed always yields the same bytes. Each byte is random() % alphabet, so alphabet 4
// gives only values 0 to 3 and many short repeats, while the default 256 gives data with few
// useful matches.
Bytes random_bytes(std::size_t size, std::uint32_t seed, unsigned alphabet = 256) {
    std::mt19937 random(seed);
    Bytes out(size);
    for (auto& b : out) b = static_cast<std::uint8_t>(random() % alphabet);
    return out;
}

// Words from a small vocabulary: long repeats at every distance.
Bytes words(std::size_t size) {
    static const char* const vocabulary[] = {"glyph ", "contour ", "point ", "outline ", "hinting ", "kerning "};
    // A fixed seed keeps the text the same from run to run.
    std::mt19937 random(7);
    Bytes out;
    while (out.size() < size) {
        const std::string_view word = vocabulary[random() % 6];
        out.insert(out.end(), word.begin(), word.end());
    }
    // The last word usually overshoots the target, so the result is cut to exactly size bytes,
    // possibly in the middle of a word.
    out.resize(size);
    return out;
}

Bytes file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode keeps every byte as it is; callers check that the file exists before calling.
    return {std::istreambuf_iterator<char>(in), {}};
}

Bytes packed(const Bytes& input) {
    auto out = lzcomp::pack(input);
    // EXPECT rather than ASSERT, because a helper that returns a value cannot use ASSERT; the
    // empty fallback then makes the caller's comparison fail.
    EXPECT_TRUE(out.has_value());
    return out.value_or(Bytes{});
}

TEST(Lzcomp, EmptyInputIsFourZeroBytes) { EXPECT_EQ(packed({}), (Bytes{0, 0, 0, 0})); }

TEST(Lzcomp, RoundTrips) {
    // The cases sit just below and just above eight bytes. They cover random data that barely
    // compresses, data with long repeats (a small alphabet, words, a mebibyte of zeros), a run of
    // 0xFF bytes, and every byte value in ascending order.
    const struct {
        const char* name;
        Bytes input;
    } cases[] = {
        {"one byte", {42}},
        {"two bytes", {1, 2}},
        {"eight bytes", {'a', 'b', 'a', 'b', 'a', 'b', 'a', 'b'}},
        {"nine bytes", {1, 2, 3, 1, 2, 3, 1, 2, 3}},
        {"random 1 KiB", random_bytes(1024, 1)},
        {"random 64 KiB", random_bytes(65536, 2)},
        {"small alphabet", random_bytes(200000, 3, 4)},
        {"words", words(300000)},
        {"zeros", Bytes(1 << 20, 0)},
        {"escape bytes", Bytes(5000, 0xFF)},
        {"the preload itself", [] {
             Bytes out;
             // Each value from 0 to 255 four times in a row, 1024 bytes in all.
             for (int b = 0; b < 256; ++b) out.insert(out.end(), 4, static_cast<std::uint8_t>(b));
             return out;
         }()},
    };
    for (const auto& c : cases) {
        const auto decoded = lzcomp_decode(packed(c.input));
        // ASSERT ends the test at the first case that does not decode; the streamed name
        // identifies that case.
        ASSERT_TRUE(decoded.has_value()) << c.name;
        EXPECT_EQ(decoded->bytes, c.input) << c.name;
    }
}

TEST(Lzcomp, RoundTripsFontFiles) {
    std::size_t tried = 0;
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"}) {
        if (!std::filesystem::exists(path)) continue;
        const Bytes font = file_bytes(path);
        const Bytes stream = packed(font);
        // The stream must be smaller than three fifths of the font, computed in integers: a
        // 700,000-byte font must pack to under 420,000 bytes.
        EXPECT_LT(stream.size(), font.size() * 3 / 5) << path;
        const auto decoded = lzcomp_decode(stream);
        ASSERT_TRUE(decoded.has_value()) << path;
        EXPECT_EQ(decoded->bytes, font) << path;
        ++tried;
    }
    // The test skips only when neither file exists, so one installed font is enough for it to
    // count.
    if (tried == 0) GTEST_SKIP() << "DejaVu fonts are not installed (Debian fonts-dejavu-core)";
}

// The largest input has a stream; one byte more has none.
TEST(Lzcomp, InputsUpTo16MiB) {
    // too_long - 1 is the longest accepted input; appending one byte reaches too_long, which pack
    // must refuse.
    Bytes largest = words(lzcomp::too_long - 1);
    const auto decoded = lzcomp_decode(packed(largest));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->bytes, largest);
    largest.push_back(0);
    EXPECT_FALSE(lzcomp::pack(largest).has_value());
}

// For 1000 copies of one byte, the coded stream starts with the chosen escape and then holds runs
// as escape, count, byte, each count at most 255: 255 + 255 + 255 + 235 = 1000. The escape differs
// from the repeated byte: byte 7 gets escape 0 and byte 0 gets escape 1.
TEST(Lzcomp, RunLengthPass) {
    const struct {
        std::uint8_t byte;
        std::uint8_t escape;
    } cases[] = {{7, 0}, {0, 1}};
    for (const auto& c : cases) {
        const auto decoded = lzcomp_decode(packed(Bytes(1000, c.byte)));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(decoded->run_length);
        const std::uint8_t e = c.escape, b = c.byte;
        EXPECT_EQ(decoded->coded, (Bytes{e, e, 255, b, e, 255, b, e, 255, b, e, 235, b}));
    }
    // Every value equally often: the lowest, 0, escapes.
    Bytes runs;
    // 256 values times 8 copies gives 2048 bytes with every value equally common.
    for (int b = 0; b < 256; ++b) runs.insert(runs.end(), 8, static_cast<std::uint8_t>(b));
    const auto decoded = lzcomp_decode(packed(runs));
    ASSERT_TRUE(decoded.has_value());
    ASSERT_TRUE(decoded->run_length);
    EXPECT_EQ(decoded->coded[0], 0);
    EXPECT_EQ(decoded->bytes, runs);
    // Text that the pass would not shorten by a quarter is coded as it is.
    EXPECT_FALSE(lzcomp_decode(packed(words(5000)))->run_length);
}

TEST(Lzcomp, CopiesStayWithinTheirLimits) {
    // Up to 8 bytes, distances stay within 8 (one 3-bit chunk).
    for (const Bytes& input : {Bytes{'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b'}, Bytes(8, 'x'), words(8)}) {
        const auto decoded = lzcomp_decode(packed(input));
        ASSERT_TRUE(decoded.has_value());
        for (const Coded& item : decoded->items) {
            if (item.kind == Coded::copy) {
                // With at most eight bytes of input, no copy can reach further back than the input
                // itself.
                EXPECT_LE(item.distance, 8u);
            }
        }
    }
    // A two-byte repeat 512 or more back is never a copy.
    const auto decoded = lzcomp_decode(packed(random_bytes(100000, 9)));
    ASSERT_TRUE(decoded.has_value());
    std::size_t copies = 0;
    for (const Coded& item : decoded->items) {
        if (item.kind != Coded::copy) continue;
        ++copies;
        // Every copy is at least two bytes long, and a two-byte copy never reaches 512 or more
        // bytes back.
        EXPECT_FALSE(item.length == 2 && item.distance >= 512);
        EXPECT_GE(item.length, 2u);
    }
    // Random data still yields some copies, so the checks in the loop are not empty.
    EXPECT_GT(copies, 0u);
}

}  // namespace
}  // namespace velmora::fonts
