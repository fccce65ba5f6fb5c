// Opens arbitrary bytes as a deck to edit and does what editors do with one:
// saves it unchanged, then duplicates, moves, removes and adds slides and
// imports the deck into itself. Every save must be deterministic, and every
// saved package must open again with the slides the edit left.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/document/document.hpp"
#include "write/edit/deck.hpp"
#include "write/model/model.hpp"

using namespace velmora;

namespace {

// Decks with more slides are cut to this many, to keep each run short.
constexpr std::size_t most_slides = 16;

void saves_and_reopens(const write::Presentation& deck) {
    const auto bytes = deck.to_bytes();
    if (!bytes) return;
    if (deck.to_bytes() != bytes) __builtin_trap();
    auto reopened = core::Document::from_source(std::make_shared<core::MemorySource>(*bytes));
    if (!reopened || reopened->slide_count() != deck.slides.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto opened = write::edit::Deck::open(std::make_shared<core::MemorySource>(core::Bytes(data, data + size)));
    if (!opened) return 0;
    write::Presentation deck{(*opened)->size(), {}, (*opened)->theme(), {}, *opened};
    for (const write::edit::SlideInfo& info : (*opened)->slides()) {
        if (deck.slides.size() == most_slides) break;
        write::Slide slide;
        slide.carried = write::CarriedSlide{*opened, info.part};
        deck.slides.push_back(std::move(slide));
    }
    saves_and_reopens(deck);

    const std::vector<write::Slide> own = deck.slides;
    if (!deck.slides.empty()) {
        deck.slides.insert(deck.slides.begin() + 1, deck.slides.front());
        std::rotate(deck.slides.begin(), deck.slides.begin() + 1, deck.slides.end());
        deck.slides.pop_back();
    }
    write::Slide added;
    added.title = "Added";
    added.notes = "Notes";
    write::Run run;
    run.text = "text";
    added.body.emplace_back().runs.push_back(run);
    deck.slides.push_back(added);
    deck.slides.insert(deck.slides.end(), own.begin(), own.end());
    saves_and_reopens(deck);
    return 0;
}
