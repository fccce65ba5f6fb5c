/*
 * Slide::layout reaches the slide's layout part through its relationships and loads it, with the
 * layout's first readable master, once per deck through the shared LayoutCache. It then hands
 * slide, layout and master to inherited_frames. That function walks the slide's placeholders that
 * state no frame and looks each one up in the layout, then in the master. A missing package, a
 * missing layout relationship or a dangling layout target gives no info rather than an error. A
 * layout that fails to parse is an error, and a master that cannot be read only removes the master
 * fallback.
 */
#include "core/document/slide_layout.hpp"

#include "core/document/document.hpp"

namespace velmora::core {

namespace {

// The master placeholder a placeholder of `kind` falls back on: date,
// footer, slide number and header have their own; titles take the title,
// and everything else the body.
PlaceholderKind master_kind(PlaceholderKind kind) {
    switch (kind) {
        case PlaceholderKind::Title:
        case PlaceholderKind::CtrTitle:
            return PlaceholderKind::Title;
        case PlaceholderKind::Dt:
        case PlaceholderKind::Ftr:
        case PlaceholderKind::SldNum:
        case PlaceholderKind::Hdr:
            return kind;
        default:
            return PlaceholderKind::Body;
    }
}

// Only called on placeholders, whose kind is always set.
PlaceholderKind kind_of(const Shape& shape) { return shape.placeholder.value_or(PlaceholderKind::Obj); }

// Roles compare through master_kind, so a slide Obj placeholder with index 1 matches a layout Body
// placeholder with index 1, but not a layout Title placeholder with that index.
bool same_role(PlaceholderKind a, PlaceholderKind b) { return master_kind(a) == master_kind(b); }

template <class Wanted>
const Shape* find_placeholder(const SlideContent& content, Wanted&& wanted) {
    ShapeWalk walk(content.shapes);
    while (const Shape* shape = walk.next()) {
        if (shape->placeholder && wanted(*shape)) return shape;
    }
    return nullptr;
}

const Shape* layout_placeholder(const SlideContent& layout, const Shape& placeholder) {
    const PlaceholderKind kind = kind_of(placeholder);
    // The index match comes first, but only within the same role. Without one, the first layout
    // placeholder of exactly the same kind in walk order is taken, so there CtrTitle does not
    // match Title.
    if (const Shape* by_index = find_placeholder(layout, [&](const Shape& candidate) {
            return candidate.placeholder_index == placeholder.placeholder_index && same_role(kind_of(candidate), kind);
        }))
        return by_index;
    return find_placeholder(layout, [&](const Shape& candidate) { return kind_of(candidate) == kind; });
}

const Shape* master_placeholder(const SlideContent& master, PlaceholderKind kind) {
    // The lookup goes through master_kind, so a layout CtrTitle finds the master's Title.
    const PlaceholderKind wanted = master_kind(kind);
    return find_placeholder(master, [&](const Shape& candidate) { return kind_of(candidate) == wanted; });
}

// The master a layout is on; a master that cannot be read leaves the
// layout's own frames.
std::optional<SlideContent> master_of(const Document& document, Package& package, const std::string& layout) {
    auto rels = package.rels(layout);
    if (!rels) return std::nullopt;
    // The first internal SlideMaster relationship decides the result: a target that is missing or
    // does not parse returns nothing rather than trying later relationships.
    for (const opc::Relationship& relationship : (*rels)->relationships) {
        if (rel_kind_of(relationship.type) != RelKind::SlideMaster || relationship.external) continue;
        const auto target = (*rels)->resolve(relationship);
        if (!target || !package.has(*target)) return std::nullopt;
        auto parsed = document.slide_part(*target);
        if (!parsed) return std::nullopt;
        return std::move(*parsed);
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::pair<std::uint32_t, Frame>> inherited_frames(const SlideContent& slide, const SlideContent& layout,
                                                              const SlideContent* master) {
    std::vector<std::pair<std::uint32_t, Frame>> frames;
    ShapeWalk walk(slide.shapes);
    while (const Shape* shape = walk.next()) {
        // Only placeholders without a frame of their own inherit one.
        if (!shape->placeholder || shape->frame) continue;
        const Shape* from_layout = layout_placeholder(layout, *shape);
        if (from_layout && from_layout->frame) {
            frames.emplace_back(shape->id, *from_layout->frame);
            continue;
        }
        // A layout placeholder found without a frame passes its own kind to the master lookup. For
        // example, a slide Obj matched to a layout Body by index looks for the master's Body.
        const Shape* from_master =
            master ? master_placeholder(*master, from_layout ? kind_of(*from_layout) : kind_of(*shape)) : nullptr;
        if (from_master && from_master->frame) frames.emplace_back(shape->id, *from_master->frame);
    }
    return frames;
}

Result<std::optional<SlideLayoutInfo>> Slide::layout() const {
    Package* package = document->package();
    // With no package there is no layout to read, which is no info rather than an error.
    if (!package) return std::optional<SlideLayoutInfo>();
    auto name = related_part(RelKind::SlideLayout);
    if (!name) return fail(name.error());
    if (!*name || !package->has(**name)) return std::optional<SlideLayoutInfo>();
    // Both the parse result and its error are cached, so every slide on a broken layout fails with
    // the same error. Two threads may both load the same layout, and the entry inserted first is
    // kept.
    const auto entry = document->shared()->layouts.get(**name, [&] {
        return LayoutCache::Entry{document->slide_part(**name), master_of(*document, *package, **name)};
    });
    if (!entry->layout) return fail(entry->layout.error());
    const SlideContent* master = entry->master ? &*entry->master : nullptr;
    return SlideLayoutInfo{**name, entry->layout->name, inherited_frames(*content, *entry->layout, master)};
}

}  // namespace velmora::core
