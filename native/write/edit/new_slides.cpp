#include "write/edit/new_slides.hpp"

#include <algorithm>
#include <utility>

#include "write/edit/layout_choice.hpp"
#include "write/package/parts.hpp"

namespace velmora::write::edit {

namespace {

using core::PlaceholderKind;

// A placeholder's rectangle, or that of the master's placeholder it inherits from.
std::optional<Rect> rect_of(const Deck& deck, const LayoutInfo& layout, const Placeholder* placeholder) {
    if (!placeholder) return std::nullopt;
    if (placeholder->rect && placeholder->rect->w > 0 && placeholder->rect->h > 0) return placeholder->rect;
    const MasterInfo* master = deck.master(layout.master);
    if (!master) return std::nullopt;
    const Placeholder* inherited = is_title(*placeholder) ? find(master->placeholders, is_title)
                                                          : find_kind(master->placeholders, PlaceholderKind::Body);
    if (!inherited || !inherited->rect || inherited->rect->w <= 0 || inherited->rect->h <= 0) return std::nullopt;
    return inherited->rect;
}

parts::LayoutFit fit_of(const Deck& deck, const LayoutInfo& layout) {
    parts::LayoutFit fit{Geometry(deck.size())};
    const Placeholder* title = find(layout.placeholders, is_title);
    const Placeholder* body = find(layout.placeholders, is_body);
    const Placeholder* subtitle = find_kind(layout.placeholders, PlaceholderKind::SubTitle);
    if (auto rect = rect_of(deck, layout, title)) fit.geometry.title = fit.geometry.centred_title = *rect;
    if (auto rect = rect_of(deck, layout, body)) fit.geometry.body = fit.geometry.untitled_body = *rect;
    if (auto rect = rect_of(deck, layout, subtitle)) fit.geometry.subtitle = *rect;
    if (title) fit.centred_title = title->kind == PlaceholderKind::CtrTitle;
    if (body) fit.body_index = body->index;
    if (subtitle) fit.subtitle_index = subtitle->index;
    return fit;
}

// The theme with the sizes the layout's placeholders give their text, so
// that text is measured as the layout sets it.
Theme sized_for(const Theme& theme, const LayoutInfo& layout, Layout kind) {
    Theme out = theme;
    const auto points = [](std::uint32_t hundredths) { return std::clamp<std::uint32_t>(hundredths / 100, 1, 4000); };
    const auto size_of = [&](bool (*wanted)(const Placeholder&)) -> std::optional<std::uint32_t> {
        const Placeholder* placeholder = find(layout.placeholders, wanted);
        if (!placeholder || !placeholder->size) return std::nullopt;
        return points(*placeholder->size);
    };
    if (auto size = size_of(is_title)) (kind == Layout::title ? out.display : out.title) = *size;
    if (auto size = size_of(is_body)) {
        out.body = *size;
        out.minimum = std::min(out.minimum, *size);
    }
    if (const Placeholder* subtitle = find_kind(layout.placeholders, PlaceholderKind::SubTitle); subtitle && subtitle->size)
        out.subtitle = points(*subtitle->size);
    return out;
}

}  // namespace

Result<std::shared_ptr<const Source>> build_slide(const Deck& deck, const Slide& slide, const Theme& theme,
                                                  const Metadata& metadata, const LayoutInfo& layout) {
    Slide placed = slide;
    placed.layout = kind_of(layout);
    placed.layout_name.reset();
    const Presentation single{deck.size(), metadata, sized_for(theme, layout, *placed.layout), {std::move(placed)}, {}};
    const parts::LayoutFit fit = fit_of(deck, layout);
    auto parts = parts::build(single, {}, &fit);
    if (!parts) return std::unexpected(std::move(parts.error()));
    return Source::from_parts(*parts);
}

}  // namespace velmora::write::edit
