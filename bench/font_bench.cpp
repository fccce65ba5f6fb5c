// Font compression against zlib: LZCOMP (as MicroType Express packing uses
// it) and deflate at level 9 over the same font files, in MB/s of font data,
// with the compressed size of each as a share of the input.
//   font_bench [font files...]   (default: the DejaVu fonts and the corpus's .ttf files)
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fonts/lzcomp.hpp"
#include "fonts/mtx.hpp"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<fs::path> default_fonts() {
    std::vector<fs::path> out;
    for (const fs::path folder : {fs::path("/usr/share/fonts/truetype/dejavu"),
                                  fs::path(VELMORA_CORPUS_DIR)}) {
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.path().extension() == ".ttf") out.push_back(entry.path());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Seconds for one pass of `work` over every font, and the bytes it made.
template <class Work>
std::pair<double, std::size_t> timed(const std::vector<Bytes>& fonts, Work work) {
    std::size_t made = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const Bytes& font : fonts) made += work(font);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), made};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> paths(argv + 1, argv + argc);
    if (paths.empty()) paths = default_fonts();
    std::vector<Bytes> fonts;
    std::size_t total = 0;
    for (const fs::path& path : paths) {
        fonts.push_back(read(path));
        total += fonts.back().size();
    }
    if (total == 0) {
        std::fprintf(stderr, "no fonts\n");
        return 1;
    }
    const auto lzcomp = timed(fonts, [](const Bytes& font) { return velmora::fonts::lzcomp::pack(font)->size(); });
    const auto mtx = timed(fonts, [](const Bytes& font) {
        const auto packed = velmora::fonts::mtx::compress(font);
        return packed ? packed->size() : font.size();
    });
    const auto deflate = timed(fonts, [](const Bytes& font) {
        uLongf size = compressBound(font.size());
        Bytes out(size);
        compress2(out.data(), &size, font.data(), font.size(), 9);
        return static_cast<std::size_t>(size);
    });
    const double mb = static_cast<double>(total) / 1e6;
    std::printf("%zu fonts, %.1f MB\n", fonts.size(), mb);
    std::printf("%-22s %8.2f MB/s  size %5.1f %%\n", "LZCOMP", mb / lzcomp.first, 100.0 * lzcomp.second / total);
    std::printf("%-22s %8.2f MB/s  size %5.1f %%\n", "MicroType Express", mb / mtx.first, 100.0 * mtx.second / total);
    std::printf("%-22s %8.2f MB/s  size %5.1f %%\n", "zlib deflate level 9", mb / deflate.first,
                100.0 * deflate.second / total);
    std::printf("LZCOMP against deflate: %.2fx the speed, %.3fx the size\n", deflate.first / lzcomp.first,
                static_cast<double>(lzcomp.second) / deflate.second);
}
