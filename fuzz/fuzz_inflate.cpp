// Decodes arbitrary bytes as raw DEFLATE, kept whole and streamed; the first
// two bytes pick the declared size, so absurd and too-small sizes are both
// exercised. Both ways must agree on the bytes and on the outcome.
#include <cstdlib>

#include "core/archive/inflate.hpp"

using namespace velmora::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint64_t declared = std::uint64_t{le16(data)} << (data[0] % 40);
    const ByteView input(data + 2, size - 2);
    Bytes whole;
    const auto kept = inflate(input, declared, whole);
    Bytes joined;
    const auto streamed = inflate_chunks(input, declared, [&joined](ByteView chunk) {
        joined.insert(joined.end(), chunk.begin(), chunk.end());
    });
    if (kept != streamed) std::abort();
    if (kept && joined != whole) std::abort();
    return 0;
}
