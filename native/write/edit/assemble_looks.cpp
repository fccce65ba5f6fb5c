/*
 * Places slides imported with their source formatting onto a layout of their own look.
 * layout_in_source_look tries, in order: a base master of the same look, then an ImportedLook
 * already made for this master or one of the same look, and only then places the master itself.
 * looks_ records which source masters share each output master. process skips the layout links of
 * a look's first master, and link_look_layouts, run once every part is placed, relinks that master
 * only to layouts that were placed from any master of the look.
 */
#include <algorithm>

#include "write/edit/assembler.hpp"
#include "write/edit/look.hpp"
#include "write/edit/presentation_part.hpp"

namespace velmora::write::edit::assembly {

std::string Assembler::layout_in_source_look(const Deck& from, const LayoutInfo& theirs, Scope& scope) {
    const Source& source = *from.source();
    const SourcePart* master = source.find(theirs.master);
    const std::string link = master ? layout_link(source, *master, theirs.part) : std::string();
    // Without the master, or without a link from it to this layout, the layout is placed as an
    // ordinary part.
    if (link.empty()) return place(scope, theirs.part).value_or("");
    for (const MasterInfo& ours : base_.masters()) {
        const SourcePart* our_master = base_source_.find(ours.part);
        // A base master of the same look that has a layout under the same relationship id supplies
        // that layout under its own name.
        if (!our_master || !same_look(source, *master, base_source_, *our_master)) continue;
        if (const SourcePart* layout = linked_layout(base_source_, *our_master, link)) return layout->name;
    }
    const std::pair<const Source*, const SourcePart*> key{&source, master};
    const auto member = [&](const ImportedLook& look) { return std::ranges::find(look.masters, key) != look.masters.end(); };
    // A master an import on the deck's layouts brought over already keeps its own copy.
    const bool copied = deck_level_.contains({&source, lower(master->name)});
    auto look = std::ranges::find_if(looks_, [&](const ImportedLook& each) {
        const auto& [first_source, first_master] = each.masters.front();
        // A new source master joins an existing look it matches, unless it was already copied at
        // deck level.
        return member(each) || (!copied && same_look(source, *master, *first_source, *first_master));
    });
    if (look == looks_.end()) {
        auto master_out = place(scope, master->name);
        if (!master_out) return place(scope, theirs.part).value_or("");
        looks_.push_back({std::move(*master_out), {key}});
        look = std::prev(looks_.end());
    } else if (!member(*look)) {
        // Another deck of the same look: its layouts join the master brought over.
        look->masters.push_back(key);
        deck_level_.emplace(std::make_pair(&source, lower(master->name)), look->master_out);
    }
    // Returns the first layout, looked up through the same link id in each master of the look,
    // that has already been placed.
    for (const auto& [other, other_master] : look->masters) {
        const SourcePart* layout = linked_layout(*other, *other_master, link);
        const auto found = layout ? deck_level_.find({other, lower(layout->name)}) : deck_level_.end();
        if (found != deck_level_.end()) return found->second;
    }
    // Otherwise the layout is placed now. Its deck-level memo lets later slides of the same look
    // find it.
    return place(scope, theirs.part).value_or("");
}

bool Assembler::is_look_master(const Source* source, const SourcePart& master) const {
    return std::ranges::any_of(looks_, [&](const ImportedLook& look) {
        return look.masters.front() == std::pair<const Source*, const SourcePart*>{source, &master};
    });
}

void Assembler::link_look_layouts() {
    const auto is_layout_link = [](const Relation& relation) {
        return !relation.external && type_name(relation.type) == "slideLayout";
    };
    for (const ImportedLook& look : looks_) {
        OutPart& out = out_[out_index_.at(lower(look.master_out))];
        // All layout links are dropped first, then re-added in the first master's order for each
        // id whose layout was placed from any master of the look. Ids already held by other
        // relationships are skipped.
        std::erase_if(out.rels, is_layout_link);
        std::unordered_set<std::string> ids;
        for (const Relation& relation : out.rels) ids.insert(relation.id);
        std::unordered_set<std::string> kept;
        for (const Relation& relation : look.masters.front().second->rels) {
            if (!is_layout_link(relation) || ids.contains(relation.id)) continue;
            for (const auto& [source, master] : look.masters) {
                const SourcePart* layout = linked_layout(*source, *master, relation.id);
                const auto found = layout ? deck_level_.find({source, lower(layout->name)}) : deck_level_.end();
                if (found == deck_level_.end()) continue;
                ids.insert(relation.id);
                kept.insert(relation.id);
                out.rels.push_back({relation.id, relation.type, found->second, false});
                break;
            }
        }
        out.bytes = bytes_of(keep_layouts(text_of(out.bytes), kept));
        // The relationships changed, so the stored .rels bytes can no longer be carried over.
        out.carried_rels = {};
    }
}

}  // namespace velmora::write::edit::assembly
