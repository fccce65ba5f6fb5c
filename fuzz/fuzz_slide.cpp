// Parses arbitrary bytes as each deck-level XML part the content parsers
// read: a slide-family part (its tree walked in both orders, titled, copied,
// compared and destroyed), the presentation part and both document
// properties parts.
#include <algorithm>
#include <string>
#include <variant>
#include <vector>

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
    // The reading order is an order of the same shapes: each met once.
    std::vector<const Shape*> in_document, in_reading_order;
    for (ShapeWalk all = slide.walk(); const Shape* shape = all.next();) in_document.push_back(shape);
    for (ShapeWalk all = slide.walk(ShapeOrder::visual); const Shape* shape = all.next();)
        in_reading_order.push_back(shape);
    std::ranges::sort(in_document);
    std::ranges::sort(in_reading_order);
    if (in_document != in_reading_order) __builtin_trap();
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
