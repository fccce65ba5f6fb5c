// Compresses the input with LZCOMP and decodes the stream with the decoder
// the tests use, which shares no code with the encoder: the bytes must come
// back unchanged.
#include <cstdint>
#include <span>

#include "fonts/lzcomp.hpp"
#include "lzcomp_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const auto stream = velmora::fonts::lzcomp::pack(input);
    if (!stream) __builtin_trap();
    const auto decoded = velmora::fonts::testing::lzcomp_decode(*stream);
    if (!decoded || !std::equal(input.begin(), input.end(), decoded->bytes.begin(), decoded->bytes.end())) {
        __builtin_trap();
    }
    return 0;
}
