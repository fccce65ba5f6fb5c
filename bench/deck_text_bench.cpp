// Whole-deck text extraction: open each deck from its file and take the text
// of every slide, as Document.text() does, beside the floor any reader pays
// (opening the package and inflating every slide part) and what opening the
// document alone costs (the package, its content types and relationships, the
// presentation part and its slide list). Prints, in one run:
//   floor / open / 1 worker / all cores / shapes only: MB/s (of deck files) and decks/s
//   "deck <index> <seconds, 1 worker> <seconds, default workers> <slide XML bytes>"
//     for each deck, the best of alternating rounds;
//   for the decks with more than 1 MB of slide XML, "big <label> <MB/s of slide XML>"
//     with one worker and with two.
//   deck_text_bench decks-file [seconds]
//   deck_text_bench decks-file once floor|open|text
//   deck_text_bench decks-file per-deck seconds
// The second form makes one pass of one kind, for instruction counts under
// callgrind, which are stable on a busy machine where times are not; the
// third prints only the deck lines, `seconds` per deck.
// The decks file names one deck per line; deck_text_bench.py picks the decks,
// times python-pptx on the same ones and prints the ratios.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/document.hpp"
#include "throughput.hpp"

using namespace velmora::core;

namespace {

constexpr std::uint64_t big_deck_slide_bytes = 1'000'000;

bool is_slide_part(std::string_view name) {
    return name.starts_with("/ppt/slides/") && name.ends_with(".xml") &&
           name.find('/', std::string_view("/ppt/slides/").size()) == std::string_view::npos;
}

struct Deck {
    std::string path;
    std::size_t size;
    std::uint64_t slide_bytes;  // uncompressed slide XML
};

// The floor: the package opened and every slide part inflated.
std::size_t read_slide_parts(const Deck& deck, Bytes& buffer) {
    auto package = Package::open_path(deck.path);
    if (!package) return 0;
    std::size_t bytes = 0;
    for (const Part& part : package->parts()) {
        if (!is_slide_part(part.name)) continue;
        buffer.clear();
        if (package->read_part_into(part.name, buffer)) bytes += buffer.size();
    }
    return bytes;
}

std::size_t open_document(const Deck& deck) {
    auto source = FileSource::open(deck.path);
    if (!source) return 0;
    auto document = Document::from_source(std::move(*source));
    return document ? document->slide_count() : 0;
}

std::size_t extract(const Deck& deck, std::uint64_t threads, const TextOptions& options) {
    auto source = FileSource::open(deck.path);
    if (!source) return 0;
    auto document = Document::from_source(std::move(*source));
    if (!document) return 0;
    document->set_threads(threads);
    const auto text = document->text_reporting(options);
    return text ? text->first.size() : 0;
}

double seconds_per_deck(const Deck& deck, double seconds, std::uint64_t threads, std::size_t& characters) {
    const std::vector<Deck> one{deck};
    const double mb_per_second = throughput(one, seconds, [](const Deck& d) { return d.size; },
                                            [&](const Deck& d) { characters += extract(d, threads, {}); });
    return static_cast<double>(deck.size) / 1e6 / mb_per_second;
}

// One pass over the decks: the floor, the document opened, or the text with one worker.
int one_pass(const std::vector<Deck>& decks, std::string_view kind) {
    Bytes buffer;
    std::size_t characters = 0;
    for (const Deck& deck : decks) {
        if (kind == "floor")
            characters += read_slide_parts(deck, buffer);
        else if (kind == "open")
            characters += open_document(deck);
        else
            characters += extract(deck, 1, {});
    }
    return characters == 0;
}

// Each deck timed with one worker and with the default count, in rounds
// that alternate the two, `seconds` per deck in all; the best of each counts,
// since short windows on a busy machine are noisy.
void per_deck(const std::vector<Deck>& decks, double seconds, std::size_t& characters) {
    constexpr int rounds = 5;
    const double window = seconds / (2 * rounds);
    for (std::size_t i = 0; i < decks.size(); ++i) {
        double one = 1e300, automatic = 1e300;
        for (int round = 0; round < rounds; ++round) {
            one = std::min(one, seconds_per_deck(decks[i], window, 1, characters));
            automatic = std::min(automatic, seconds_per_deck(decks[i], window, 0, characters));
        }
        std::printf("deck %zu %.9f %.9f %llu\n", i, one, automatic,
                    static_cast<unsigned long long>(decks[i].slide_bytes));
    }
}

// The whole pass of each kind, then every deck, then the big decks.
void everything(const std::vector<Deck>& decks, double seconds, std::size_t& characters) {
    std::size_t bytes = 0;
    for (const Deck& deck : decks) bytes += deck.size;
    const double decks_per_byte = static_cast<double>(decks.size()) / static_cast<double>(bytes);
    const auto file_size = [](const Deck& deck) { return deck.size; };
    const auto report = [&](const char* label, double mb_per_second) {
        std::printf("velmora %-11s %8.1f MB/s %9.1f decks/s\n", label, mb_per_second,
                    mb_per_second * 1e6 * decks_per_byte);
    };
    Bytes buffer;
    report("floor", throughput(decks, seconds, file_size,
                               [&](const Deck& deck) { characters += read_slide_parts(deck, buffer); }));
    report("open", throughput(decks, seconds, file_size, [&](const Deck& deck) { characters += open_document(deck); }));
    struct Run {
        const char* label;
        std::uint64_t threads;
        TextOptions options;
    };
    // The last run does what the python-pptx side does: shapes and tables, no charts or diagrams.
    const Run runs[] = {{"1 worker", 1, {}},
                        {"all cores", 0, {}},
                        {"shapes only", 1, {.charts = false, .diagrams = false}}};
    for (const Run& run : runs)
        report(run.label, throughput(decks, seconds, file_size, [&](const Deck& deck) {
                   characters += extract(deck, run.threads, run.options);
               }));

    per_deck(decks, seconds / static_cast<double>(decks.size()), characters);

    std::vector<Deck> big;
    for (const Deck& deck : decks)
        if (deck.slide_bytes > big_deck_slide_bytes) big.push_back(deck);
    const auto slide_bytes = [](const Deck& deck) { return deck.slide_bytes; };
    for (const std::uint64_t workers : {1, 2}) {
        if (big.empty()) break;
        const double mb_per_second = throughput(big, seconds, slide_bytes, [&](const Deck& deck) {
            characters += extract(deck, workers, {});
        });
        std::printf("big %llu %zu %.1f\n", static_cast<unsigned long long>(workers), big.size(), mb_per_second);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 3 ? argv[2] : "";
    if (argc < 2 || (argc > 3 && mode != "once" && mode != "per-deck")) {
        std::fprintf(stderr,
                     "usage: deck_text_bench decks-file [seconds]\n"
                     "       deck_text_bench decks-file once floor|open|text\n"
                     "       deck_text_bench decks-file per-deck seconds\n");
        return 2;
    }
    std::vector<Deck> decks;
    std::ifstream list(argv[1]);
    Bytes buffer;
    for (std::string path; std::getline(list, path);) {
        if (path.empty()) continue;
        Deck deck{path, std::filesystem::file_size(path), 0};
        if (mode != "once") deck.slide_bytes = read_slide_parts(deck, buffer);
        decks.push_back(std::move(deck));
    }
    if (decks.empty()) return 1;
    if (mode == "once") return one_pass(decks, argv[3]);

    std::size_t characters = 0;
    if (mode == "per-deck")
        per_deck(decks, std::stod(argv[3]), characters);
    else
        everything(decks, argc > 2 ? std::stod(argv[2]) : 3.0, characters);
    return characters == 0;
}
