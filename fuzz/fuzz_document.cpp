// Opens arbitrary bytes as a document, package or legacy, and does what
// callers do with one: every slide's text with every option, notes,
// comments, charts, diagrams, pictures and embedded objects with their
// bytes, sections and properties. Checks that the text of a slide is the
// same whether taken alone or with the deck, that the deck report is the
// merge of the slides' reports with the package's warnings, that the
// deck's Markdown is made of the slides' Markdown, and that a slide's text
// in reading order is its shapes' texts line by line.
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

#include "core/document/document.hpp"

using namespace velmora::core;

namespace {

constexpr std::size_t most_slides = 64;

// The slide's text in reading order is its shapes' texts, one per line.
void same_text_shape_by_shape(const Slide& slide) {
    const TextOptions visual{.furniture = true, .hidden_shapes = true, .alt_text = true, .order = ShapeOrder::visual};
    ExtractReport ignored;
    std::string joined;
    for (const auto& [shape, text] : slide.shape_texts(visual, ignored)) {
        if (!joined.empty()) joined.push_back('\n');
        joined += text;
    }
    if (joined != slide.text_reporting(visual, ignored)) __builtin_trap();
}

void follow(const Slide& slide) {
    (void)slide.notes_text();
    (void)slide.comments();
    (void)slide.charts();
    (void)slide.diagrams();
    if (const auto images = slide.images())
        for (const ImageRef& image : *images) (void)slide.image_bytes(image);
    if (const auto objects = slide.objects())
        for (const ObjectRef& object : *objects) (void)slide.object_bytes(object);
    ShapeWalk walk = slide.content->walk();
    for (const Shape* shape = walk.next(); shape; shape = walk.next())
        if (shape->hyperlink) (void)slide.hyperlink_target(*shape->hyperlink);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto document = Document::from_source(std::make_shared<MemorySource>(Bytes(data, data + size)));
    if (!document) return 0;
    document->set_threads(1);
    (void)document->sections();
    (void)document->core_properties();
    (void)document->app_properties();
    (void)document->comment_authors();

    const TextOptions every{.furniture = true, .hidden_shapes = true, .notes = true, .alt_text = true,
                            .comments = true};
    std::vector<std::size_t> indexes(std::min(document->slide_count(), most_slides));
    std::iota(indexes.begin(), indexes.end(), std::size_t{0});
    const auto texts = document->slide_texts_at(indexes, every);
    if (!texts) __builtin_trap();

    const MarkdownOptions markdown_options{.notes = true, .comments = true, .hidden_shapes = true,
                                           .furniture = true};
    const auto markdown = document->markdown_at(indexes, markdown_options);
    if (!markdown) __builtin_trap();

    ExtractReport merged;
    std::size_t markdown_size = 0;
    for (const std::size_t index : indexes) {
        const auto slide = document->slide(index);
        ExtractReport own;
        if (!slide) {
            own.failed_slides.emplace_back(index, slide.error().to_string());
            merged.merge(index, own);
            continue;
        }
        if (slide->text_reporting(every, own) != texts->first[index]) __builtin_trap();
        merged.merge(index, own);
        same_text_shape_by_shape(*slide);
        ExtractReport ignored;
        const std::string slide_markdown = slide->markdown(markdown_options, ignored);
        if (!slide_markdown.empty() && markdown->first.find(slide_markdown) == std::string::npos) __builtin_trap();
        markdown_size += slide_markdown.size();
        follow(*slide);
    }
    // The deck report adds what the archive layer worked around, once.
    if (const Package* package = document->package()) merged.add_archive_defects(package->archive());
    if (!(merged == texts->second)) __builtin_trap();
    if (markdown->first.size() < markdown_size) __builtin_trap();
    return 0;
}
