/*
 * Compares the looks of two slide masters, and maps between a master's layout relationships and
 * the layout parts they point to. same_look checks four things in order: the master bytes, the
 * bytes of the theme each master links to, the count of layout links, and then that each layout
 * link of the first master has a link of the same id in the second whose target has equal bytes.
 * layout_link goes from a layout part to its relationship id, and linked_layout goes from an id to
 * the part.
 */
#include "write/edit/look.hpp"

#include <algorithm>

namespace velmora::write::edit {

namespace {

bool is_layout_link(const Relation& relation) {
    return !relation.external && type_name(relation.type) == "slideLayout";
}

const SourcePart* theme_of(const Source& source, const SourcePart& master) {
    const auto link = std::ranges::find_if(master.rels, [](const Relation& relation) {
        return !relation.external && type_name(relation.type) == "theme";
    });
    return link == master.rels.end() ? nullptr : source.find(link->target);
}

// Two absent parts count as the same; an absent part and a present one never do.
bool same_bytes(const SourcePart* a, const SourcePart* b) { return a && b ? a->bytes == b->bytes : a == b; }

}  // namespace

bool same_look(const Source& a, const SourcePart& master_a, const Source& b, const SourcePart& master_b) {
    if (master_a.bytes != master_b.bytes || !same_bytes(theme_of(a, master_a), theme_of(b, master_b))) return false;
    const auto layouts = [](const SourcePart& master) {
        return std::ranges::count_if(master.rels, is_layout_link);
    };
    // The walk below only looks up a's ids in b, so without this count check a master b with extra
    // layout links would still pass.
    if (layouts(master_a) != layouts(master_b)) return false;
    return std::ranges::all_of(master_a.rels, [&](const Relation& relation) {
        if (!is_layout_link(relation)) return true;
        const SourcePart* theirs = linked_layout(b, master_b, relation.id);
        return theirs && same_bytes(a.find(relation.target), theirs);
    });
}

std::string layout_link(const Source& source, const SourcePart& master, std::string_view layout) {
    const SourcePart* wanted = source.find(layout);
    for (const Relation& relation : master.rels) {
        // Compares the parts found rather than the target strings. When `layout` itself is not
        // found, no relationship matches and "" is returned.
        if (wanted && is_layout_link(relation) && source.find(relation.target) == wanted) return relation.id;
    }
    return {};
}

const SourcePart* linked_layout(const Source& source, const SourcePart& master, std::string_view rel_id) {
    const auto link = std::ranges::find_if(
        master.rels, [&](const Relation& relation) { return relation.id == rel_id && is_layout_link(relation); });
    return link == master.rels.end() ? nullptr : source.find(link->target);
}

}  // namespace velmora::write::edit
