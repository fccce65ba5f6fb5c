#include "write/edit/new_slides.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "write/layout/engine.hpp"
#include "write/package/parts.hpp"

namespace velmora::write::edit {

namespace {

using core::PlaceholderKind;

struct Key {
    std::string_view key;
    std::string_view type;
};

constexpr std::array<Key, 12> keys = {{
    {"title", "title"},
    {"title_and_content", "obj"},
    {"content", "obj"},
    {"title_only", "titleOnly"},
    {"blank", "blank"},
    {"section", "secHead"},
    {"two_content", "twoObj"},
    {"comparison", "twoTxTwoObj"},
    {"content_with_caption", "objTx"},
    {"picture_with_caption", "picTx"},
    {"vertical_text", "vertTx"},
    {"vertical_title_and_text", "vertTitleAndTx"},
}};

bool is_title(const Placeholder& placeholder) { return placeholder.kind && core::is_title(*placeholder.kind); }

bool is_body(const Placeholder& placeholder) {
    return !placeholder.kind || *placeholder.kind == PlaceholderKind::Body || *placeholder.kind == PlaceholderKind::Obj;
}

const Placeholder* find(const std::vector<Placeholder>& placeholders, bool (*wanted)(const Placeholder&)) {
    const auto found = std::ranges::find_if(placeholders, wanted);
    return found == placeholders.end() ? nullptr : &*found;
}

const Placeholder* find_kind(const std::vector<Placeholder>& placeholders, PlaceholderKind kind) {
    const auto found = std::ranges::find_if(placeholders, [&](const Placeholder& p) { return p.kind == kind; });
    return found == placeholders.end() ? nullptr : &*found;
}

// What the layout engine plans a slide on this layout as.
Layout kind_of(const LayoutInfo& layout) {
    const bool title = find(layout.placeholders, is_title) != nullptr;
    const bool body = find(layout.placeholders, is_body) != nullptr;
    if (layout.type == "title" || (title && !body && find_kind(layout.placeholders, PlaceholderKind::SubTitle)))
        return Layout::title;
    if (title && body) return Layout::title_and_content;
    if (title) return Layout::title_only;
    return Layout::blank;
}

const LayoutInfo* of_type(const Deck& deck, std::string_view type) {
    const auto found = std::ranges::find(deck.layouts(), type, &LayoutInfo::type);
    return found == deck.layouts().end() ? nullptr : &*found;
}

const LayoutInfo* of_kind(const Deck& deck, Layout kind) {
    const auto found = std::ranges::find_if(deck.layouts(), [&](const LayoutInfo& l) { return kind_of(l) == kind; });
    return found == deck.layouts().end() ? nullptr : &*found;
}

// The layout for a kind: the usual type for it, else the usual name (drawn
// layouts often have no type), else any layout planned as it, else the
// first layout.
const LayoutInfo* for_kind(const Deck& deck, Layout kind) {
    static constexpr std::array<std::string_view, 4> types = {"title", "obj", "titleOnly", "blank"};
    static constexpr std::array<std::string_view, 4> names = {"Title Slide", "Title and Content", "Title Only", "Blank"};
    const auto which = static_cast<std::size_t>(kind);
    if (const LayoutInfo* layout = of_type(deck, types[which])) return layout;
    const auto named = std::ranges::find(deck.layouts(), names[which], &LayoutInfo::name);
    if (named != deck.layouts().end()) return &*named;
    if (const LayoutInfo* layout = of_kind(deck, kind)) return layout;
    return deck.layouts().empty() ? nullptr : &deck.layouts().front();
}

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

std::string layout_keys() {
    std::string out;
    for (const Key& key : keys) out += (out.empty() ? "" : ", ") + std::string(key.key);
    return out;
}

Result<const LayoutInfo*> layout_for(const Deck& deck, const Slide& slide, const Theme& theme) {
    if (deck.layouts().empty()) return fail(Error::invalid("the deck has no slide layouts to add a slide on"));
    if (slide.layout_name) {
        const auto named = std::ranges::find(deck.layouts(), *slide.layout_name, &LayoutInfo::name);
        if (named != deck.layouts().end()) return &*named;
        const auto key = std::ranges::find(keys, *slide.layout_name, &Key::key);
        if (key != keys.end()) {
            if (const LayoutInfo* layout = of_type(deck, key->type)) return layout;
            if (auto kind = parse_layout(key->key)) return for_kind(deck, *kind);
        }
        std::string names;
        for (const LayoutInfo& layout : deck.layouts()) names += (names.empty() ? "\"" : ", \"") + layout.name + "\"";
        return fail(Error::invalid("the deck has no layout named \"" + *slide.layout_name + "\"; its layouts are " +
                                   names + ", and the keys " + layout_keys() + " choose one by its type"));
    }
    if (slide.layout) return for_kind(deck, *slide.layout);
    // The engine's choice, made as it would be on the writer's own layouts.
    Presentation probe{deck.size(), {}, theme, {slide}, {}};
    auto planned = plan(probe);
    if (!planned) return std::unexpected(std::move(planned.error()));
    return for_kind(deck, planned->empty() ? Layout::blank : planned->front().layout);
}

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
