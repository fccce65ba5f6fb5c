/*
 * Chooses the deck layout a new slide is placed on. A layout named exactly wins outright.
 * Otherwise a key from the table, a requested Layout kind, or the kind the writer's engine plans
 * for the slide goes through one rule: first a layout of the key's type, then one with a usual
 * name for that key, then the layout able to hold the slide's title, subtitle and body that leaves
 * the fewest content placeholders empty. When nothing fits, the refusal names each layout and what
 * it holds.
 */
#include "write/edit/layout_choice.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "core/opc/opc.hpp"
#include "write/layout/engine.hpp"

namespace velmora::write::edit {

namespace {

using core::PlaceholderKind;

struct Key {
    std::string_view key;
    std::string_view type;
    // The names PowerPoint, LibreOffice and the common template galleries
    // give a layout of that type, compared without case.
    std::array<std::string_view, 3> names;
};

// key_of dereferences its lookup unchecked, so every Layout's layout_name must appear here as a
// key. "title_and_content" and "content" share a type and names.
constexpr std::array<Key, 12> keys = {{
    {"title", "title", {"Title Slide"}},
    {"title_and_content", "obj", {"Title and Content", "Title, Content"}},
    {"content", "obj", {"Title and Content", "Title, Content"}},
    {"title_only", "titleOnly", {"Title Only"}},
    {"blank", "blank", {"Blank", "Blank Slide"}},
    {"section", "secHead", {"Section Header", "Section Title", "Section"}},
    {"two_content", "twoObj", {"Two Content", "Title, 2 Content"}},
    {"comparison", "twoTxTwoObj", {"Comparison"}},
    {"content_with_caption", "objTx", {"Content with Caption"}},
    {"picture_with_caption", "picTx", {"Picture with Caption"}},
    {"vertical_text", "vertTx", {"Title and Vertical Text"}},
    {"vertical_title_and_text", "vertTitleAndTx", {"Vertical Title and Text"}},
}};

// A placeholder that holds a slide's text or content, as opposed to the
// date, number, footer and header ones every layout may carry.
bool holds_content(const Placeholder& placeholder) {
    // An untyped placeholder is a body one, so it holds content.
    if (!placeholder.kind) return true;
    switch (*placeholder.kind) {
        case PlaceholderKind::Dt:
        case PlaceholderKind::SldNum:
        case PlaceholderKind::Ftr:
        case PlaceholderKind::Hdr:
        case PlaceholderKind::SldImg:
            return false;
        default:
            return true;
    }
}

bool is_subtitle(const Placeholder& placeholder) { return placeholder.kind == PlaceholderKind::SubTitle; }

// A layout made for a title slide: of that type, or with a title and a
// subtitle but no body. Some templates centre every title, so a centred
// title alone does not make one.
bool is_title_slide(const LayoutInfo& layout) { return kind_of(layout) == Layout::title; }

// A name as a layout key's names are compared: without case, and without
// the "1_" PowerPoint puts before the name of a layout copied in.
bool usual_name(std::string_view name, const Key& key) {
    // "1_Title Slide" and "12_Blank" lose the prefix; a name with no digits before an underscore,
    // or one made only of digits, is left whole.
    const std::size_t digits = name.find_first_not_of("0123456789");
    if (digits != std::string_view::npos && digits > 0 && name[digits] == '_') name.remove_prefix(digits + 1);
    const std::string lowered = core::opc::ascii_lowercase(name);
    return std::ranges::any_of(key.names, [&](std::string_view usual) {
        // Unused slots in `names` are empty and are skipped, so a layout with an empty name
        // matches no key.
        return !usual.empty() && lowered == core::opc::ascii_lowercase(usual);
    });
}

// The placeholders a slide's content needs.
struct Needs {
    bool title = false;
    bool subtitle = false;
    bool body = false;
};

Needs needs_of(const Slide& slide) {
    // The body is needed when the slide has body text or blocks.
    return {slide.title.has_value(), slide.subtitle.has_value(), !slide.body.empty() || !slide.blocks.empty()};
}

// How many content placeholders the layout has that the slide leaves
// empty, or nothing when the layout cannot show the slide's content.
std::optional<std::size_t> misfit(const LayoutInfo& layout, Needs needs) {
    const auto& placeholders = layout.placeholders;
    if (needs.title && !find(placeholders, is_title)) return std::nullopt;
    // A title slide layout is refused for a body even when it has a body placeholder.
    if (needs.body && (!find(placeholders, is_body) || is_title_slide(layout))) return std::nullopt;
    // A subtitle may go into a body placeholder when the layout has no subtitle one.
    if (needs.subtitle && !find(placeholders, is_subtitle) && !find(placeholders, is_body)) return std::nullopt;
    // Example: a slide needing only a title, on a layout with title, body, date and number
    // placeholders, counts 2 content placeholders against 1 used, giving 1 empty. More needs than
    // placeholders gives 0, not an underflow.
    const std::size_t used = std::size_t(needs.title) + std::size_t(needs.body) + std::size_t(needs.subtitle);
    const auto content = static_cast<std::size_t>(std::ranges::count_if(placeholders, holds_content));
    return content > used ? content - used : 0;
}

const LayoutInfo* best_fit(const Deck& deck, Needs needs) {
    const LayoutInfo* best = nullptr;
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    for (const LayoutInfo& layout : deck.layouts()) {
        const auto empty = misfit(layout, needs);
        // Strict less-than keeps the earliest layout on a tie, in the order masters list their
        // layouts.
        if (empty && *empty < fewest) {
            best = &layout;
            fewest = *empty;
        }
    }
    return best;
}

// "title, body", "nothing": what a layout shows, as a refusal lists it.
std::string holdings(const LayoutInfo& layout) {
    std::string out;
    const auto add = [&](std::string_view what) { out += (out.empty() ? "" : ", ") + std::string(what); };
    if (is_title_slide(layout)) add("a title slide");
    for (const Placeholder& placeholder : layout.placeholders) {
        if (!holds_content(placeholder)) continue;
        if (is_title(placeholder)) add("title");
        else if (is_subtitle(placeholder)) add("subtitle");
        else if (is_body(placeholder)) add("body");
        else add(core::placeholder_name(*placeholder.kind));
    }
    return out.empty() ? "nothing" : out;
}

std::string what_is_needed(Needs needs) {
    std::string out;
    const auto add = [&](std::string_view what) { out += (out.empty() ? "" : " and ") + std::string(what); };
    if (needs.title) add("a title");
    if (needs.body) add("a body (not on a title slide)");
    if (needs.subtitle) add("a subtitle or body");
    return out.empty() ? "anything" : out;
}

Error no_fit(const Deck& deck, const Key& key, Needs needs) {
    std::string names;
    for (std::string_view name : key.names) {
        if (!name.empty()) names += (names.empty() ? "\"" : " or \"") + std::string(name) + "\"";
    }
    std::string layouts;
    for (const LayoutInfo& layout : deck.layouts())
        layouts += (layouts.empty() ? "\"" : ", \"") + layout.name + "\" (" + holdings(layout) + ")";
    return Error::invalid("the deck has no layout for \"" + std::string(key.key) + "\": none has the type \"" +
                          std::string(key.type) + "\" or is named " + names + ", and none has placeholders for " +
                          what_is_needed(needs) + " as the slide needs; its layouts are " + layouts +
                          ", and naming one places the slide on it as it is");
}

Result<const LayoutInfo*> by_rule(const Deck& deck, const Key& key, const Slide& slide) {
    const auto& layouts = deck.layouts();
    // The type match is case-sensitive, and neither the type nor the name match checks that the
    // layout can hold the slide's content.
    if (auto typed = std::ranges::find(layouts, key.type, &LayoutInfo::type); typed != layouts.end()) return &*typed;
    const auto named = std::ranges::find_if(layouts, [&](const LayoutInfo& layout) { return usual_name(layout.name, key); });
    if (named != layouts.end()) return &*named;
    const Needs needs = needs_of(slide);
    if (const LayoutInfo* fitting = best_fit(deck, needs)) return fitting;
    return fail(no_fit(deck, key, needs));
}

const Key& key_of(Layout kind) {
    return *std::ranges::find(keys, layout_name(kind), &Key::key);
}

}  // namespace

// An untyped placeholder is never a title.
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

Layout kind_of(const LayoutInfo& layout) {
    const bool title = find(layout.placeholders, is_title) != nullptr;
    const bool body = find(layout.placeholders, is_body) != nullptr;
    // The title test comes first, because a title slide layout with a body would otherwise be
    // taken for title and content.
    if (layout.type == "title" || (title && !body && find_kind(layout.placeholders, PlaceholderKind::SubTitle)))
        return Layout::title;
    if (title && body) return Layout::title_and_content;
    if (title) return Layout::title_only;
    return Layout::blank;
}

std::string layout_keys() {
    std::string out;
    for (const Key& key : keys) out += (out.empty() ? "" : ", ") + std::string(key.key);
    return out;
}

Result<const LayoutInfo*> layout_for(const Deck& deck, const Slide& slide, const Theme& theme) {
    if (deck.layouts().empty()) return fail(Error::invalid("the deck has no slide layouts to add a slide on"));
    if (slide.layout_name) {
        // An exact, case-sensitive layout name is tried before the keys, so a layout literally
        // named "blank" wins over the "blank" key.
        const auto named = std::ranges::find(deck.layouts(), *slide.layout_name, &LayoutInfo::name);
        if (named != deck.layouts().end()) return &*named;
        const auto key = std::ranges::find(keys, *slide.layout_name, &Key::key);
        if (key != keys.end()) return by_rule(deck, *key, slide);
        std::string names;
        for (const LayoutInfo& layout : deck.layouts()) names += (names.empty() ? "\"" : ", \"") + layout.name + "\"";
        return fail(Error::invalid("the deck has no layout named \"" + *slide.layout_name + "\"; its layouts are " +
                                   names + ", and the keys " + layout_keys() + " choose one by its type"));
    }
    if (slide.layout) return by_rule(deck, key_of(*slide.layout), slide);
    // The engine's choice, made as it would be on the writer's own layouts.
    Presentation probe{deck.size(), {}, theme, {slide}, {}};
    auto planned = plan(probe);
    if (!planned) return std::unexpected(std::move(planned.error()));
    return by_rule(deck, key_of(planned->empty() ? Layout::blank : planned->front().layout), slide);
}

}  // namespace velmora::write::edit
