// Parses arbitrary bytes as each deck-level XML part the content parsers
// read: a slide-family part (its tree walked, titled, copied, compared and
// destroyed), the presentation part and both document properties parts.
#include <string>
#include <variant>

#include "core/model/presentation.hpp"
#include "core/model/properties.hpp"
#include "core/pptx/slide.hpp"

using namespace velmora::core;

namespace {

void use_slide(const SlideContent& slide, const SlideReport& report) {
    std::string text;
    ShapeWalk walk = slide.walk();
    while (const Shape* shape = walk.next()) {
        if (const TextBody* body = shape->text_body()) body->write_text(text);
        if (const Table* table = std::get_if<Table>(&shape->content))
            for (const auto& row : table->text_rows()) text.append(row.size(), ' ');
        if (text.size() > 1 << 16) text.clear();
    }
    (void)slide.title();
    (void)report.warnings();
    const SlideContent copy = slide;
    if (!(copy == slide)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto parsed = parse_slide(bytes)) use_slide(parsed->first, parsed->second);
    (void)Presentation::parse(bytes);
    (void)CoreProperties::parse(bytes);
    (void)AppProperties::parse(bytes);
    return 0;
}
