// Slide parsing throughput over every slide-family part of the corpus (MB/s
// and parts/s), and optionally the parts themselves for a rival to parse the
// same bytes (slide_bench.py times lxml on them in the same run).
//   slide_bench [corpus-dir] [seconds] [parts-file]
// The parts file holds each part as an 8-byte little-endian length and its
// bytes.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/opc/package.hpp"
#include "core/model/content_type.hpp"
#include "core/pptx/slide.hpp"
#include "throughput.hpp"

using namespace velmora::core;
namespace fs = std::filesystem;

namespace {

// The parts that parse, so both parsers spend their time on the same work.
std::vector<std::string> slide_parts(const fs::path& root) {
    std::vector<fs::path> decks;
    for (const auto& item : fs::recursive_directory_iterator(root))
        if (item.is_regular_file()) decks.push_back(item.path());
    std::sort(decks.begin(), decks.end());
    std::vector<std::string> parts;
    for (const fs::path& deck : decks) {
        auto package = Package::open_path(deck.string());
        if (!package) continue;
        for (const Part& part : package->parts()) {
            const auto content_type = package->content_type_of(part.name);
            if (!content_type || !content_type::is_slide_family(*content_type)) continue;
            auto bytes = package->read_part(part.name);
            if (!bytes) continue;
            std::string text(as_chars(**bytes));
            if (parse_slide(text)) parts.push_back(std::move(text));
        }
    }
    return parts;
}

void write_parts(const std::string& path, const std::vector<std::string>& parts) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& part : parts) {
        const std::uint64_t size = part.size();
        out.write(reinterpret_cast<const char*>(&size), sizeof size);  // little-endian hosts only
        out.write(part.data(), static_cast<std::streamsize>(part.size()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path root = argc > 1 ? argv[1] : VELMORA_CORPUS_DIR;
    const double seconds = argc > 2 ? std::stod(argv[2]) : 3.0;
    const auto parts = slide_parts(root);
    if (argc > 3) write_parts(argv[3], parts);
    std::size_t total = 0;
    for (const auto& part : parts) total += part.size();
    std::printf("%zu slide-family parts, %.1f MB\n", parts.size(), total / 1e6);
    if (parts.empty()) return 1;

    volatile std::size_t sink = 0;
    const double mb_per_second = throughput(
        parts, seconds, [](const std::string& part) { return part.size(); },
        [&](const std::string& part) { sink = sink + parse_slide(part)->first.shapes.size(); });
    const double parts_per_second =
        mb_per_second * 1e6 / static_cast<double>(total) * static_cast<double>(parts.size());
    std::printf("velmora parse_slide  %8.1f MB/s  %8.0f parts/s\n", mb_per_second, parts_per_second);
}
