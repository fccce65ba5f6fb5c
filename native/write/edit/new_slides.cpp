#include "write/edit/new_slides.hpp"

#include <algorithm>
#include <array>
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

// The theme slot a colour of a template's list styles shows, scheme names
// of the text and background kind mapped through the master's colour map;
// an RGB colour as it is; nothing for anything else.
std::optional<Color> shown_color(std::string name, const MasterInfo& master) {
    if (name.starts_with('#')) {
        const auto rgb = Rgb::hex(name);
        return rgb ? std::optional<Color>(*rgb) : std::nullopt;
    }
    static constexpr std::array<std::string_view, 4> mapped = {"bg1", "tx1", "bg2", "tx2"};
    for (std::size_t i = 0; i < mapped.size(); ++i) {
        if (name == mapped[i]) name = master.color_map[i];
    }
    static constexpr std::array<std::string_view, SchemeColor::count> slots = {
        "dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink"};
    const auto slot = std::ranges::find(slots, name);
    if (slot == slots.end()) return std::nullopt;
    return SchemeColor{static_cast<SchemeColor::Slot>(slot - slots.begin())};
}

// The colour the layout's body text shows, when it is not the one the
// slide's text colour (tx1) shows: tables and charts then take it, so that
// their text reads as the placeholders' does over the layout's background.
std::optional<Color> body_text_color(const Deck& deck, const LayoutInfo& layout) {
    const MasterInfo* master = deck.master(layout.master);
    if (!master) return std::nullopt;
    std::string color;
    if (const Placeholder* body = find(layout.placeholders, is_body)) color = body->color;
    if (const Placeholder* body = find_kind(master->placeholders, PlaceholderKind::Body); color.empty() && body)
        color = body->color;
    if (color.empty()) color = master->body_color;
    const auto shown = shown_color(color, *master);
    if (!shown || shown == shown_color("tx1", *master)) return std::nullopt;
    return shown;
}

// The theme with the sizes the layout's placeholders give their text, so
// that text is measured as the layout sets it, and the colour its body text
// shows.
Theme styled_for(const Deck& deck, const Theme& theme, const LayoutInfo& layout, Layout kind) {
    Theme out = theme;
    out.text = body_text_color(deck, layout);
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
    const Presentation single{deck.size(), metadata, styled_for(deck, theme, layout, *placed.layout), {std::move(placed)}, {}};
    const parts::LayoutFit fit = fit_of(deck, layout);
    auto parts = parts::build(single, {}, &fit);
    if (!parts) return std::unexpected(std::move(parts.error()));
    return Source::from_parts(*parts);
}

}  // namespace velmora::write::edit
