// A slide or notes page read anew from the document stream: the slide
// container's hidden flag, drawing and name, or the notes page's body text.
#include <algorithm>

#include "core/ppt/legacy_deck.hpp"
#include "core/ppt/legacy_shapes.hpp"
#include "core/ppt/record_types.hpp"

namespace velmora::core {
namespace {

constexpr std::uint16_t slide_name_instance = 3;
constexpr std::uint8_t container_version = 0xF;
// fHidden: bit 2 of byte 10 of the SlideShowSlideInfoAtom, whose 12 bytes
// must all be present.
constexpr std::size_t hidden_byte = 10;
constexpr std::uint8_t hidden_bit = 0x04;
constexpr std::size_t slide_show_info_size = 12;

bool is_notes_furniture(PlaceholderKind kind) {
    return kind == PlaceholderKind::Dt || kind == PlaceholderKind::SldNum || kind == PlaceholderKind::Ftr ||
           kind == PlaceholderKind::Hdr || kind == PlaceholderKind::SldImg;
}

// The notes text of a notes page's shapes: the first Body placeholder's
// paragraphs when it holds text (even none), else the paragraphs of every
// text shape besides the page furniture, in walk order.
std::vector<Paragraph> notes_text(const SlideContent& page) {
    ShapeWalk walk = page.walk();
    for (const Shape* shape = walk.next(); shape; shape = walk.next()) {
        if (shape->placeholder != PlaceholderKind::Body) continue;
        if (const TextBody* body = shape->text_body()) return body->paragraphs;
        break;
    }
    std::vector<Paragraph> out;
    walk = page.walk();
    for (const Shape* shape = walk.next(); shape; shape = walk.next()) {
        const TextBody* body = shape->text_body();
        if (!body || (shape->placeholder && is_notes_furniture(*shape->placeholder))) continue;
        out.insert(out.end(), body->paragraphs.begin(), body->paragraphs.end());
    }
    return out;
}

}  // namespace

Result<SlideContent> LegacyDeck::slide(std::size_t index) const {
    if (index >= slides_.size()) return fail(Error::slide_not_found(index));
    const SlideEntry& entry = slides_[index];
    const auto found = persist_.find(entry.persist_id);
    if (found == persist_.end()) return fail(Error::message("ppt: slide persist id not in the directory"));
    const ByteView stream = document_;
    const auto container = record_at(stream, found->second);
    if (!container || container->type != rt_slide || container->version != container_version)
        return fail(Error::message("ppt: slide container missing"));

    SlideContent slide;
    bool hidden = false;
    OutlineTexts outline(entry.texts, stream.size());
    for (const Rec& child : children(stream, *container)) {
        const ByteView data = record_data(stream, child);
        if (child.type == rt_slide_show_slide_info_atom)
            hidden = data.size() >= slide_show_info_size && (data[hidden_byte] & hidden_bit) != 0;
        else if (child.type == rt_drawing)
            slide.shapes = drawing_shapes(stream, child.offset, child.length, outline);
        else if (child.type == rt_cstring && child.instance == slide_name_instance)
            slide.name = utf16_string(data);
    }
    slide.show = !hidden;
    return slide;
}

Result<std::optional<std::vector<Paragraph>>> LegacyDeck::notes(std::size_t index) const {
    if (index >= slides_.size()) return fail(Error::slide_not_found(index));
    const auto notes_id = notes_by_slide_.find(slides_[index].slide_id);
    if (notes_id == notes_by_slide_.end()) return std::nullopt;
    const auto found = persist_.find(notes_id->second);
    if (found == persist_.end()) return std::nullopt;
    const ByteView stream = document_;
    const auto container = record_at(stream, found->second);
    if (!container || container->type != rt_notes) return std::nullopt;

    const std::vector<Rec> records = children(stream, *container);
    const auto drawing = std::ranges::find(records, rt_drawing, &Rec::type);
    if (drawing == records.end()) return std::nullopt;
    OutlineTexts none;
    SlideContent page;
    page.shapes = drawing_shapes(stream, drawing->offset, drawing->length, none);
    return notes_text(page);
}

}  // namespace velmora::core
