// Reads the input as Markdown into a deck and writes it. Checks that every
// paragraph holds one run at a level from 0 to 8, that each line starts at
// most one slide, that stripping inline markers twice changes nothing more,
// and that the deck writes or is refused with a message.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "write/markdown_import.hpp"

using namespace velmora;

namespace {

void check_paragraphs(const std::vector<write::Paragraph>& paragraphs) {
    for (const write::Paragraph& paragraph : paragraphs) {
        if (paragraph.runs.size() != 1 || paragraph.level > 8) __builtin_trap();
        const std::string& text = paragraph.runs.front().text;
        if (paragraph.bullet && write::markdown::strip_inline(text) != text) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const write::Presentation deck = write::markdown::from_markdown(text, {}, *write::Theme::preset("office"));
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (deck.slides.size() > lines) __builtin_trap();
    for (const write::Slide& slide : deck.slides) check_paragraphs(slide.body);
    const std::string stripped = write::markdown::strip_inline(text);
    if (write::markdown::strip_inline(stripped) != stripped) __builtin_trap();
    if (size < 4096) {
        const auto bytes = deck.to_bytes();
        if (!bytes && bytes.error().to_string().empty()) __builtin_trap();
    }
    return 0;
}
