// Reads the input as Markdown into a deck and writes it. Checks that every
// paragraph is at a level from 0 to 8, that each line starts at most one
// slide, that every table row is as wide as its table, and that the deck
// writes or is refused with a message.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "write/markdown/import.hpp"

using namespace velmora;

namespace {

void check_paragraphs(const std::vector<write::Paragraph>& paragraphs) {
    for (const write::Paragraph& paragraph : paragraphs) {
        if (paragraph.level > 8) __builtin_trap();
    }
}

void check_blocks(const std::vector<write::Block>& blocks) {
    for (const write::Block& block : blocks) {
        if (const auto* lines = std::get_if<write::Block::Lines>(&block.content)) check_paragraphs(*lines);
        if (const auto* table = std::get_if<write::Table>(&block.content)) {
            for (const auto& row : table->rows) {
                if (row.size() != table->rows.front().size() || row.empty()) __builtin_trap();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Pictures are looked up in a folder that does not exist.
    const auto imported =
        write::markdown::from_markdown(text, {}, *write::Theme::preset("office"), "/nonexistent-velmora-fuzz");
    if (!imported) __builtin_trap();
    const write::Presentation& deck = imported->deck;
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (deck.slides.size() > lines) __builtin_trap();
    for (const write::Slide& slide : deck.slides) {
        check_paragraphs(slide.body);
        check_blocks(slide.blocks);
    }
    if (size < 4096) {
        const auto bytes = deck.to_bytes();
        if (!bytes && bytes.error().to_string().empty()) __builtin_trap();
    }
    return 0;
}
