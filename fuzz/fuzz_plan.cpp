// Builds a random deck model from the input and plans it: random slide
// sizes, type scales, texts, tables (ragged ones too), picture headers,
// nested columns and fixed shapes. Checks that planning ends or refuses the
// deck with a message, that each slide plans into at most its paragraphs +
// rows + items + 1 slides, in order, and that every placed rectangle is
// non-negative and on the slide.
#include <cstdint>
#include <string>
#include <vector>

#include "random_deck.hpp"
#include "write/layout/engine.hpp"

using namespace velmora::write;
using velmora::write::fuzzing::random_deck;

namespace {

// What planning one slide may at most produce.
std::size_t most_planned(const Slide& slide) {
    std::size_t count = slide.body.size() + (slide.body.empty() ? 0 : 1) + slide.blocks.size() + 1;
    for (const Block& each : slide.blocks) {
        if (const auto* lines = std::get_if<Block::Lines>(&each.content)) count += lines->size();
        if (const auto* table = std::get_if<Table>(&each.content)) count += table->rows.size();
    }
    return count;
}

bool on_slide(const Rect& r, SlideSize size) {
    return r.x >= 0 && r.y >= 0 && r.w >= 0 && r.h >= 0 && r.x + r.w <= size.cx && r.y + r.h <= size.cy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const Presentation deck = random_deck(in);
    const auto planned = plan(deck);
    if (!planned) {
        if (planned.error().to_string().empty()) __builtin_trap();
        return 0;
    }
    std::size_t source = 0, from_source = 0;
    for (const Planned& each : *planned) {
        // Planned slides follow their sources in order.
        while (source < deck.slides.size() && each.source != &deck.slides[source]) {
            ++source;
            from_source = 0;
        }
        if (source == deck.slides.size()) __builtin_trap();
        if (++from_source > most_planned(deck.slides[source])) __builtin_trap();
        for (const Element& element : each.elements) {
            if (const auto* body = std::get_if<Element::Body>(&element.content)) {
                if (body->rect && !on_slide(*body->rect, deck.size)) __builtin_trap();
            } else if (const auto* box = std::get_if<Element::TextBox>(&element.content)) {
                if (!on_slide(box->rect, deck.size)) __builtin_trap();
            } else if (const auto* picture = std::get_if<Element::Picture>(&element.content)) {
                if (!on_slide(picture->rect, deck.size)) __builtin_trap();
            } else if (const auto* table = std::get_if<Element::Table>(&element.content)) {
                if (!on_slide(table->rect, deck.size) || table->rows.size() != table->row_heights.size()) {
                    __builtin_trap();
                }
            }
        }
    }
    return 0;
}
