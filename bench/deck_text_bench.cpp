// Whole-deck text extraction: open each deck from its file and take the text
// of every slide, as Document.text() does, with one worker and with every
// core, and with one worker over shapes and tables alone. Prints decks/s and
// MB/s (of deck files) for each, then the seconds one deck takes with one
// worker, deck by deck ("deck <index> <seconds>").
//   deck_text_bench decks-file [seconds]
// The decks file names one deck per line; deck_text_bench.py picks the decks
// and times python-pptx on the same ones.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/document/document.hpp"
#include "throughput.hpp"

using namespace velmora::core;

namespace {

struct Deck {
    std::string path;
    std::size_t size;
};

std::size_t extract(const Deck& deck, std::uint64_t threads, const TextOptions& options) {
    auto source = FileSource::open(deck.path);
    if (!source) return 0;
    auto document = Document::from_source(std::move(*source));
    if (!document) return 0;
    document->set_threads(threads);
    const auto text = document->text_reporting(options);
    return text ? text->first.size() : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: deck_text_bench decks-file [seconds]\n");
        return 2;
    }
    const double seconds = argc > 2 ? std::stod(argv[2]) : 3.0;
    std::vector<Deck> decks;
    std::ifstream list(argv[1]);
    for (std::string path; std::getline(list, path);)
        if (!path.empty()) decks.push_back({path, std::filesystem::file_size(path)});
    if (decks.empty()) return 1;

    std::size_t bytes = 0;
    for (const Deck& deck : decks) bytes += deck.size;
    const double decks_per_byte = static_cast<double>(decks.size()) / static_cast<double>(bytes);
    std::size_t characters = 0;
    struct Run {
        const char* label;
        std::uint64_t threads;
        TextOptions options;
    };
    // The last run does what the python-pptx side does: shapes and tables, no charts or diagrams.
    const Run runs[] = {{"1 worker", 1, {}},
                        {"all cores", 0, {}},
                        {"shapes only", 1, {.charts = false, .diagrams = false}}};
    for (const Run& run : runs) {
        const double mb_per_second =
            throughput(decks, seconds, [](const Deck& deck) { return deck.size; },
                       [&](const Deck& deck) { characters += extract(deck, run.threads, run.options); });
        std::printf("velmora %-11s %8.1f MB/s %9.1f decks/s\n", run.label, mb_per_second,
                    mb_per_second * 1e6 * decks_per_byte);
    }
    const double per_deck = seconds / static_cast<double>(decks.size());
    for (std::size_t i = 0; i < decks.size(); ++i) {
        const std::vector<Deck> one{decks[i]};
        const double mb_per_second = throughput(one, per_deck, [](const Deck& deck) { return deck.size; },
                                                [&](const Deck& deck) { characters += extract(deck, 1, {}); });
        std::printf("deck %zu %.9f\n", i, static_cast<double>(decks[i].size) / 1e6 / mb_per_second);
    }
    return characters == 0;
}
