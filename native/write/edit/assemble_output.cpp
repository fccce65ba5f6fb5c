/*
 * Writes the outputs that depend on every part being placed. write_presentation rebuilds the main
 * part's relationships and slide list, update_app_properties_part refreshes docProps/app.xml,
 * conform converts parts of other origin to the deck's conformance class, and finish serialises
 * the content types and each part with its .rels. Where unchanged_slide_list and same_parts find
 * nothing altered, the stored presentation XML, its relationships and [Content_Types].xml are kept
 * byte for byte.
 */
#include <algorithm>

#include "core/pptx/slide.hpp"
#include "write/edit/app_properties.hpp"
#include "write/edit/assembler.hpp"
#include "write/edit/package_xml.hpp"
#include "write/edit/presentation_part.hpp"

namespace velmora::write::edit::assembly {

std::string Assembler::fresh_rel_id(std::unordered_set<std::string>& used) {
    // Skips every id already in used and records the one it returns. next_rel_ only moves forward,
    // so later calls resume from there.
    for (;; ++next_rel_) {
        std::string id = "rId" + std::to_string(next_rel_);
        if (used.insert(id).second) return id;
    }
}

bool Assembler::unchanged_slide_list() const {
    // True only when the output slides are the base slides in the same order with their original
    // slide and relationship ids, and no master or notes master was added.
    if (slides_.size() != base_.slides().size() || !new_masters_.empty() || notes_master_added_ ||
        !base_.slide_list_sound())
        return false;
    for (std::size_t i = 0; i < slides_.size(); ++i) {
        if (slides_[i].name != base_.slides()[i].part || !slides_[i].origin || slides_[i].id != *slides_[i].origin ||
            slides_[i].rel_id != base_.slides()[i].rel_id)
            return false;
    }
    return true;
}

Result<void> Assembler::write_presentation() {
    const SourcePart* main = base_source_.find(base_.main());
    const auto found = main ? out_index_.find(lower(main->name)) : out_index_.end();
    if (found == out_index_.end()) return fail(Error::invalid("the deck has no presentation part"));
    const std::size_t main_index = found->second;

    std::unordered_set<std::string> used_ids;
    for (const Relation& relation : main->rels) used_ids.insert(relation.id);
    // New slides take the lowest ids no slide of the opened deck had.
    std::unordered_set<std::uint32_t> taken_ids = used_slide_ids_;
    for (const SlideInfo& info : base_.slides()) {
        if (info.id) taken_ids.insert(*info.id);
    }
    // New slide ids start at 256. Master ids start past every id in the main part's lists and the
    // base masters: for example, a largest id of 2147483660 makes new masters start at 2147483661.
    std::uint32_t next_id = 256;
    std::uint32_t next_master = 2147483648u;
    for (std::uint32_t id : list_ids(XmlText(main->bytes).view())) {
        if (id >= 2147483648u) next_master = std::max(next_master, id + 1);
    }
    for (const MasterInfo& master : base_.masters()) {
        for (std::uint32_t id : list_ids(XmlText(base_source_.find(master.part)->bytes).view()))
            next_master = std::max(next_master, id + 1);
    }

    std::vector<Relation> rels;
    for (const Relation& relation : main->rels) {
        const std::string_view type = type_name(relation.type);
        // Old slide links, and the macro project when macros are off, are left out; every other
        // relationship keeps its id.
        if (type == "slide" || (type == "vbaProject" && !flavor_.macros)) continue;
        rels.push_back(relation);
    }
    PresentationEdit edit;
    for (std::size_t index : new_masters_) {
        OutPart& master = out_[index];
        // Each imported master gets its layout ids renumbered, a fresh relationship and the next
        // master id.
        master.bytes = bytes_of(renumber_layouts(XmlText(master.bytes).view(), next_master));
        const std::string id = fresh_rel_id(used_ids);
        rels.push_back({id, relationship_type(*main, "slideMaster", conformance_), master.name, false});
        edit.new_masters.push_back({next_master++, id});
    }
    if (notes_master_added_) {
        edit.new_notes_master = fresh_rel_id(used_ids);
        rels.push_back({*edit.new_notes_master, relationship_type(*main, "notesMaster", conformance_), *notes_master_, false});
    }
    for (const SlideInfo& info : base_.slides()) {
        // A base slide whose relationship id no output slide kept is listed as gone.
        if (std::ranges::none_of(slides_, [&](const OutSlide& slide) { return slide.rel_id == info.rel_id; }))
            edit.gone_slides.push_back(info.rel_id);
    }
    // A slide keeps its relationship id unless another relationship has it
    // (a damaged slide list may name the theme's, or one id twice).
    std::unordered_set<std::string> taken_rel_ids;
    for (const Relation& relation : rels) taken_rel_ids.insert(relation.id);
    for (OutSlide& slide : slides_) {
        if (!slide.rel_id.empty() && !taken_rel_ids.insert(slide.rel_id).second) slide.rel_id.clear();
        // Takes the next valid id that no base slide or earlier output slide holds. For example,
        // with 256 and 257 taken, a new slide gets 258.
        while (slide.id == 0 && valid_slide_id(next_id)) {
            if (taken_ids.insert(next_id).second) slide.id = next_id;
            ++next_id;
        }
        if (slide.id == 0) return fail(Error::invalid("the deck has run out of slide ids"));
        // Ids of slides that were removed stay unused: custom shows may name them.
        if (slide.rel_id.empty()) slide.rel_id = fresh_rel_id(used_ids);
        rels.push_back({slide.rel_id, relationship_type(*main, "slide", conformance_), slide.name, false});
        edit.slides.push_back({slide.id, slide.rel_id});
        edit.origins.push_back(slide.origin);
    }
    const std::size_t rel_count = rels.size();
    write_list(authors_.numbered_list(), "commentAuthors", "/ppt/commentAuthors.xml",
               "application/vnd.openxmlformats-officedocument.presentationml.commentAuthors+xml",
               relationship_type(*main, "commentAuthors", conformance_), rels, used_ids);
    write_list(authors_.threaded_list(), "authors", "/ppt/authors.xml",
               "application/vnd.ms-powerpoint.authors+xml",
               "http://schemas.microsoft.com/office/2018/10/relationships/authors", rels, used_ids);
    // rel_count is taken before the author lists, so a new author list makes the slide list count
    // as changed.
    const bool same_list = unchanged_slide_list() && rels.size() == rel_count;
    OutPart& out = out_[main_index];
    out.content_type = std::string(flavor_.main_content_type());
    if (!same_list) out.bytes = bytes_of(rewrite_presentation(XmlText(main->bytes).view(), edit));
    out.rels = std::move(rels);
    const bool targets_kept = std::ranges::all_of(main->rels, [&](const Relation& relation) {
        return relation.external || !base_source_.find(relation.target) || out_index_.contains(lower(relation.target));
    });
    // The stored .rels bytes are reused only when the list is unchanged, no macro was dropped, the
    // bytes were readable, and every internal target either still exists in the output or never
    // had a part.
    if (same_list && !dropped_macros_ && main->rels_readable && targets_kept) out.carried_rels = main->rels_bytes;
    return {};
}

void Assembler::update_app_properties_part() {
    if (unchanged_slide_list()) return;
    // The part is found through the package relationship of type extended-properties; a deck
    // without one is left as it is.
    const auto properties = related(base_source_.package(), "extended-properties");
    const auto found = properties ? out_index_.find(lower(*properties)) : out_index_.end();
    if (found == out_index_.end()) return;
    SlideFacts facts;
    facts.slides = slides_.size();
    for (const OutSlide& slide : slides_) {
        const OutPart& part = out_[out_index_.at(lower(slide.name))];
        // A slide counts as having notes when its output relationships link a notes slide. A slide
        // that fails to parse counts as shown, with an empty title.
        if (std::ranges::any_of(part.rels, [](const Relation& rel) { return type_name(rel.type) == "notesSlide"; }))
            ++facts.notes;
        auto parsed = core::parse_slide(XmlText(part.bytes).view());
        if (parsed && !parsed->first.show) ++facts.hidden;
        facts.titles.push_back(parsed ? parsed->first.title().value_or("") : "");
    }
    OutPart& app = out_[found->second];
    app.bytes = bytes_of(update_app_properties(XmlText(app.bytes).view(), facts));
}

bool Assembler::same_parts() const {
    // The stored content types are reused only when the output has exactly the base parts, with
    // case-exact names and the same content types.
    if (base_source_.content_types().bytes().empty() || out_.size() != base_source_.parts().size()) return false;
    return std::ranges::all_of(out_, [&](const OutPart& part) {
        const SourcePart* stored = base_source_.find(part.name);
        return stored && stored->name == part.name && stored->content_type == part.content_type;
    });
}

void Assembler::conform() {
    for (OutPart& part : out_) {
        if (!part.foreign) continue;
        // Only XML parts of other origin are rewritten, and every relationship type of such a part
        // is mapped to conformance_.
        if (part.content_type.ends_with("xml")) {
            if (auto text = in_class(XmlText(part.bytes).view(), conformance_)) part.bytes = bytes_of(*text);
        }
        for (Relation& relation : part.rels) relation.type = relationship_type_in(relation.type, conformance_);
    }
}

std::vector<PartOut> Assembler::finish() const {
    std::vector<PartOut> parts;
    // Each part may add one .rels entry, plus one each for the content types and the package
    // relationships.
    parts.reserve(out_.size() * 2 + 2);
    if (same_parts()) {
        const auto stored = base_source_.content_types().bytes();
        parts.push_back({"[Content_Types].xml", {stored.begin(), stored.end()}, true});
    } else {
        parts.push_back(content_types_xml(out_, base_source_.defaults()));
    }
    const OutPart package{"/", {}, {}, base_source_.package().rels, base_source_.package().rels_bytes};
    parts.push_back(rels_xml(package));
    for (const OutPart& part : out_) {
        const auto bytes = part.bytes.bytes();
        parts.push_back({part.name.substr(1), {bytes.begin(), bytes.end()}, !is_media_type(part.content_type)});
        // A .rels entry is written when there are relationships or carried bytes.
        if (!part.rels.empty() || !part.carried_rels.bytes().empty()) parts.push_back(rels_xml(part));
    }
    return parts;
}

void Assembler::write_list(const std::optional<AuthorMerge::List>& list, std::string_view relation,
                std::string_view like, std::string_view content_type, std::string relation_type,
                std::vector<Relation>& rels, std::unordered_set<std::string>& used_ids) {
    if (!list) return;
    // An existing list part is overwritten in place. A new list gets a fresh name modelled on the
    // given path, a new relationship, and foreign set to true.
    if (!list->is_new) {
        out_[out_index_.at(lower(presentation_related(base_source_, relation)->name))].bytes = bytes_of(list->xml);
        return;
    }
    const std::string name = names_.fresh(like);
    out_index_.emplace(lower(name), out_.size());
    out_.push_back({name, bytes_of(list->xml), std::string(content_type), {}, {}, true});
    rels.push_back({fresh_rel_id(used_ids), std::move(relation_type), name, false});
}

}  // namespace velmora::write::edit::assembly
