// Makes the embedded font part of each font file given, for
// fonts_against_libeot.py:
//   font_part_outline FONT PART [BLOCKS]
// writes the Embedded OpenType file to PART and, when the font was packed
// and BLOCKS is given, the three decoded MicroType Express blocks to
// BLOCKS.1, BLOCKS.2 and BLOCKS.3. Prints "packed", "stored" or the refusal.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "fonts/embedding.hpp"
#include "lzcomp_decoder.hpp"

using namespace velmora::fonts;

namespace {

std::vector<std::uint8_t> read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

std::size_t be24(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::size_t{b[at]} << 16) | (std::size_t{b[at + 1]} << 8) | b[at + 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const auto part = font_part(read(argv[1]));
    if (!part) {
        std::printf("refused %s\n", part.error().text.c_str());
        return 0;
    }
    write(argv[2], part->bytes);
    std::printf("%s\n", part->compressed ? "packed" : "stored");
    if (!part->compressed || argc < 4) return 0;
    // The font data ends the part; its three blocks follow a 10-byte header.
    const std::size_t data_size = part->bytes[4] | part->bytes[5] << 8 | part->bytes[6] << 16 |
                                  std::size_t{part->bytes[7]} << 24;
    const auto mtx = std::span<const std::uint8_t>(part->bytes).last(data_size);
    const std::size_t bounds[] = {10, be24(mtx, 4), be24(mtx, 7), mtx.size()};
    for (int block = 0; block < 3; ++block) {
        const auto decoded = testing::lzcomp_decode(mtx.subspan(bounds[block], bounds[block + 1] - bounds[block]));
        if (!decoded) return 1;
        write(std::string(argv[3]) + "." + std::to_string(block + 1), decoded->bytes);
    }
    return 0;
}
