/*
 * Builds the list of output parts for a saved deck on top of a base deck, which is either the
 * opened deck or a package written from the presentation without its slides. Assembler::run fixes
 * the order of work: reserve every existing name, add the shared non-slide parts, record the base
 * slides' names, place each slide, then rewrite the shared parts' relationships and write the
 * presentation part, the app properties and the conformance changes. place adds a part at most
 * once per scope, or once per source for deck-level parts, and queues it in pending_. process
 * rewrites that part's relationships, which can place further parts, so drain loops until the
 * queue is empty.
 */
#include <algorithm>

#include "core/opc/opc.hpp"
#include "write/edit/assemble.hpp"
#include "write/edit/assembler.hpp"
#include "write/edit/layout_choice.hpp"
#include "write/edit/new_slides.hpp"
#include "write/package/parts.hpp"
#include "write/package/writer.hpp"
#include "write/xml/constants.hpp"

namespace velmora::write::edit {

namespace assembly {

Result<std::vector<PartOut>> Assembler::run() {
    // Names the deck's parts have, and names its links lead to without
    // a part there, are not given to new parts.
    if (const SourcePart* main = base_source_.find(base_.main())) conformance_ = conformance_of(XmlText(main->bytes).view());
    // Every part name, and every internal target even when it leads to no part, is reserved so
    // that names_.fresh never hands it out.
    for (const SourcePart& part : base_source_.parts()) {
        names_.take(part.name);
        for (const Relation& relation : part.rels) {
            if (!relation.external) names_.take(relation.target);
        }
    }
    // Shared parts are added under their own names before any slide is placed. place then finds
    // them in shared_ and links to them instead of copying.
    const std::vector<const SourcePart*> shared = shared_parts();
    for (const SourcePart* part : shared) add(part->name, *part, false);
    // The opened deck's slides keep their names in their first places,
    // so links between them hold whichever comes first.
    for (const Slide& slide : deck_.slides) {
        // Only slides carried from the base deck itself are recorded. try_emplace keeps the first
        // entry per lower-cased name, and map_target uses these entries to send links between base
        // slides to the kept names.
        if (!slide.carried || slide.carried->deck.get() != &base_) continue;
        if (const SourcePart* part = base_source_.find(slide.carried->part))
            base_slide_out_.try_emplace(lower(part->name), part->name);
    }
    for (const Slide& slide : deck_.slides) {
        // Carried slides go through carry and new ones through add_new. The first failure ends the
        // run.
        if (auto placed = slide.carried ? carry(slide) : add_new(slide); !placed) return std::unexpected(placed.error());
    }
    // deck_scope must stay alive until the drain below finishes, because queue entries hold a
    // pointer to it. The main part is skipped because write_presentation sets its relationships.
    Scope deck_scope{&base_source_};
    for (const SourcePart* part : shared) {
        if (lower(part->name) != lower(base_.main())) process(*part, out_index_.at(lower(part->name)), deck_scope);
    }
    drain();
    link_look_layouts();
    if (auto written = write_presentation(); !written) return std::unexpected(written.error());
    update_app_properties_part();
    conform();
    return finish();
}

// Visits internal links breadth-first, starting from the package relationships. walk keeps no
// visited set, so follow must refuse parts it has already seen, or the walk can loop.
template <class Follow>
void Assembler::walk(Follow&& follow) const {
    std::deque<const SourcePart*> queue;
    const auto visit = [&](const std::vector<Relation>& rels) {
        for (const Relation& relation : rels) {
            const SourcePart* part = relation.external ? nullptr : base_source_.find(relation.target);
            if (part && follow(relation, *part)) queue.push_back(part);
        }
    };
    visit(base_source_.package().rels);
    while (!queue.empty()) {
        const SourcePart* part = queue.front();
        queue.pop_front();
        visit(part->rels);
    }
}

std::vector<const SourcePart*> Assembler::shared_parts() {
    std::vector<const SourcePart*> order;
    // First pass: collects parts reachable without passing through a slide, a notes slide or a
    // dropped macro project, in breadth-first order. shared_ admits each name once.
    walk([&](const Relation& relation, const SourcePart& part) {
        if (type_name(relation.type) == "slide" || has_type(part.content_type, "slide") ||
            has_type(part.content_type, "notesSlide"))
            return false;
        if (type_name(relation.type) == "vbaProject" && !flavor_.macros) {
            dropped_macros_ = true;
            return false;
        }
        if (!shared_.insert(lower(part.name)).second) return false;
        order.push_back(&part);
        return true;
    });
    // Second pass: reaches every part linked from anywhere, including through slides. Only parts
    // that nothing reaches are added as shared, after the reachable ones.
    std::unordered_set<std::string> reached;
    walk([&](const Relation&, const SourcePart& part) { return reached.insert(lower(part.name)).second; });
    for (const SourcePart& part : base_source_.parts()) {
        const std::string key = lower(part.name);
        if (!reached.contains(key) && shared_.insert(key).second) order.push_back(&part);
    }
    return order;
}

// Registers the part in out_ and out_index_. emplace keeps an earlier index when the lower-cased
// name repeats. Shareable content is indexed by a hash of its bytes for same_content.
std::size_t Assembler::add(std::string name, const SourcePart& part, bool foreign) {
    const std::size_t index = out_.size();
    out_index_.emplace(lower(name), index);
    out_.push_back({std::move(name), part.bytes, part.content_type, {}, {}, foreign});
    if (is_shareable(part.content_type)) shareable_.emplace(std::hash<std::string_view>{}(text_of(part.bytes)), index);
    return index;
}

std::optional<std::string> Assembler::same_content(const SharedBytes& bytes) const {
    // Equal hashes only make candidates; the bytes are compared in full before a name is returned.
    const auto [first, last] = shareable_.equal_range(std::hash<std::string_view>{}(text_of(bytes)));
    for (auto it = first; it != last; ++it) {
        if (out_[it->second].bytes == bytes) return out_[it->second].name;
    }
    return std::nullopt;
}

std::optional<std::string> Assembler::place(Scope& scope, std::string_view name) {
    const SourcePart* part = scope.source->find(name);
    // nullopt tells map_target that the scope's source has no such part.
    if (!part) return std::nullopt;
    const std::string key = lower(part->name);
    const bool own = scope.source == &base_source_;
    if (own && shared_.contains(key)) return part->name;
    // What two of the opened deck's slides used, they still share;
    // only a notes slide is one slide's alone.
    if (own && scope.claim && claimed_.contains(key) && !has_type(part->content_type, "notesSlide"))
        return part->name;
    // Parts accepted by is_deck_level are memoised per source for the whole save; all other parts
    // are memoised per scope. So each slide scope gets its own copy of an ordinary part, but only
    // one copy per source of a deck-level part.
    const bool deck_level = is_deck_level(part->content_type);
    const auto memo_key = std::make_pair(scope.source, key);
    if (deck_level) {
        if (auto found = deck_level_.find(memo_key); found != deck_level_.end()) return found->second;
    } else if (auto found = scope.copies.find(key); found != scope.copies.end()) {
        return found->second;
    }
    // Pictures, media and OLE objects of other decks and of copies are
    // stored once; the opened deck's own slides keep theirs as they were.
    if (is_shareable(part->content_type) && !(own && scope.claim)) {
        if (auto same = same_content(part->bytes)) return scope.copies[key] = *same;
    }
    // The original name is kept only for the base deck's own part, used by a slide in its first
    // place or at deck level, and only the first time. For example, a chart keeps its name for
    // slide 2's first place, but a duplicate of slide 2 gets a fresh chart name.
    std::string out_name = own && (scope.claim || deck_level) && claimed_.insert(key).second
                               ? part->name
                               : names_.fresh(part->name);
    (deck_level ? deck_level_[memo_key] : scope.copies[key]) = out_name;
    const std::size_t index = add(out_name, *part, !own);
    if (has_type(part->content_type, "slideMaster") && !own) new_masters_.push_back(index);
    // Comments coming from another deck or from a copy have their authors rewritten by authors_
    // against the source they came from.
    if (has_type(part->content_type, "comments") && !(own && scope.claim))
        out_[index].bytes = bytes_of(authors_.adopt(XmlText(part->bytes).view(), *scope.source));
    if (part->content_type == threaded_comments_type && !own) authors_.add_threaded(*scope.source);
    // The first notes master placed while none is known becomes the target of every notes-master
    // link. It is also flagged for a relationship from the presentation part.
    if (has_type(part->content_type, "notesMaster") && !notes_master_) {
        notes_master_ = out_name;
        notes_master_added_ = true;
    }
    // drain rewrites this part's relationships later with the same scope, so the scope must
    // outlive the queue entry.
    pending_.push_back({part, index, &scope});
    return out_name;
}

void Assembler::process(const SourcePart& part, std::size_t index, Scope& scope) {
    std::vector<Relation> rels;
    std::unordered_set<std::string> ids;
    // A part that keeps its name keeps what it had, and a copy within
    // the deck keeps links to parts the deck lacks as its original has
    // them. An imported part keeps such a link dangling as it was, under a
    // name no part here has (the old one may be taken), so that what its
    // XML refers to still names a relationship. Copies lose relationships
    // whose ids repeat.
    const bool imported = scope.source != &base_source_;
    const bool renamed = imported || out_[index].name != part.name;
    // A look's master brings no layouts itself: only those its slides use come over.
    const bool layouts_later = imported && is_look_master(scope.source, part);
    // same tracks whether the stored .rels bytes can be carried over unchanged. It starts false
    // when those bytes could not be read.
    bool same = part.rels_readable;
    for (const Relation& relation : part.rels) {
        // The layout links of a look's first master are left out here; link_look_layouts adds back
        // the ones whose layouts were placed.
        if (layouts_later && !relation.external && type_name(relation.type) == "slideLayout") continue;
        Relation rel = relation;
        const bool found = relation.external || map_target(part, relation, scope, rel);
        if (!found && imported) rel.target = names_.fresh(relation.target);
        // A repeated relationship id is dropped only for a renamed or imported part. A part that
        // keeps its name keeps its duplicates as they were.
        if (!ids.insert(relation.id).second && renamed) {
            same = false;
            continue;
        }
        same = same && rel.target == relation.target && rel.external == relation.external;
        rels.push_back(std::move(rel));
    }
    // Links a part cannot do without, when its relationships lack them.
    const auto require = [&](std::string_view type, const std::string& target) {
        // Does nothing when the target is empty or a link of that type already exists. Otherwise
        // it takes the lowest free rIdN: for example, rId3 when rId1 and rId2 are used.
        if (target.empty() || std::ranges::any_of(rels, [&](const Relation& rel) { return type_name(rel.type) == type; }))
            return;
        unsigned long long number = 1;
        while (ids.contains("rId" + std::to_string(number))) ++number;
        ids.insert("rId" + std::to_string(number));
        rels.push_back({"rId" + std::to_string(number), relationship_type_in(xml::rel_type(type), conformance_), target, false});
        same = false;
    };
    // The slide itself must link its chosen layout, a notes slide must link the notes master and
    // its slide, and a base layout must link its master.
    if (lower(part.name) == lower(scope.slide_part)) require("slideLayout", scope.layout_out);
    if (has_type(part.content_type, "notesSlide")) {
        require("notesMaster", notes_master_.value_or(""));
        require("slide", scope.slide_out);
    }
    if (const LayoutInfo* layout = scope.source == &base_source_ ? base_.layout(part.name) : nullptr)
        require("slideMaster", layout->master);
    OutPart& out = out_[index];
    // The stored bytes are carried only when the part kept its name and no target, external flag,
    // id or count changed. Adding a required link clears same.
    same = same && !renamed && rels.size() == part.rels.size();
    out.rels = std::move(rels);
    if (same) out.carried_rels = part.rels_bytes;
}

bool Assembler::map_target(const SourcePart& part, const Relation& relation, Scope& scope, Relation& rel) {
    const std::string_view type = type_name(relation.type);
    // The slide's layout link goes to the layout chosen in carry or add_new, whatever the source
    // pointed at.
    if (type == "slideLayout" && !scope.layout_out.empty() && lower(part.name) == lower(scope.slide_part)) {
        rel.target = scope.layout_out;
        return true;
    }
    if (type == "slide") {
        const std::string key = lower(relation.target);
        // Within a slide's scope, a notes slide's slide link and the slide's link to itself both
        // resolve to the slide's output name.
        if (!scope.slide_out.empty() && (has_type(part.content_type, "notesSlide") || key == lower(scope.slide_part))) {
            rel.target = scope.slide_out;
        } else if (auto found = base_slide_out_.find(key); scope.source == &base_source_ && found != base_slide_out_.end()) {
            rel.target = found->second;
        } else {
            // The slide it leads to is not in the deck: the link is kept
            // as an external one, so no part is left without its target.
            rel.external = true;
            rel.target = relative_target(part.name, relation.target);
        }
        return true;
    }
    // Once a notes master is known, every notes-master link goes to it.
    if (type == "notesMaster" && notes_master_) {
        rel.target = *notes_master_;
        return true;
    }
    // Any other link places its target in this scope; nullopt means the source lacks that target.
    auto placed = place(scope, relation.target);
    if (!placed) return false;
    rel.target = std::move(*placed);
    return true;
}

void Assembler::drain() {
    while (!pending_.empty()) {
        // The entry is copied before the pop because pop destroys it, and process may queue more
        // entries.
        const Pending next = pending_.front();
        pending_.pop_front();
        process(*next.part, next.index, *next.scope);
    }
}

std::string Assembler::layout_of_own(const SourcePart& slide) const {
    const auto layout = related(slide, "slideLayout");
    // An empty result keeps the slide's own layout link. Only a slide whose layout is missing from
    // the deck falls back to the first layout, and a deck without layouts gives empty as well.
    if ((layout && base_source_.find(*layout)) || base_.layouts().empty()) return {};
    return base_.layouts().front().part;
}

std::string Assembler::layout_of_import(const Deck& from, Formatting formatting, const SourcePart& slide,
                                        Scope& scope) {
    const auto layout = related(slide, "slideLayout");
    const LayoutInfo* theirs = layout ? from.layout(*layout) : nullptr;
    // With source formatting the layout comes with its look. Otherwise the order is: a base layout
    // with the same name and type, then a copy of theirs, then the base deck's first layout.
    if (theirs && formatting == Formatting::source) return layout_in_source_look(from, *theirs, scope);
    if (theirs) {
        for (const LayoutInfo& ours : base_.layouts()) {
            if (ours.name == theirs->name && ours.type == theirs->type) return ours.part;
        }
    }
    if (layout) {
        if (auto placed = place(scope, *layout)) return *placed;
    }
    return base_.layouts().empty() ? std::string() : base_.layouts().front().part;
}

Result<void> Assembler::carry(const Slide& slide) {
    const Deck& from = *slide.carried->deck;
    const SourcePart* part = from.source()->find(slide.carried->part);
    if (!part) return fail(Error::invalid("slide part " + slide.carried->part + " is missing from its deck"));
    const bool own = from.source().get() == &base_source_;
    Scope scope{from.source().get(), part->name};
    std::optional<std::uint32_t> origin;
    // Only the first placement of a base slide claims its names and its original id. A later copy
    // of the same slide gets fresh names and no origin.
    if (own && first_places_.insert(lower(part->name)).second) {
        scope.claim = true;
        claimed_.insert(lower(part->name));
        const auto info = std::ranges::find(base_.slides(), part->name, &SlideInfo::part);
        if (info != base_.slides().end()) origin = info->id;
    }
    scope.layout_out = own ? layout_of_own(*part) : layout_of_import(from, slide.carried->formatting, *part, scope);
    // keep_ holds a shared reference to the source so that parts placed from it stay alive while
    // assembly goes on.
    keep_.push_back(from.source());
    place_slide(scope, *part, origin);
    return {};
}

Result<void> Assembler::add_new(const Slide& slide) {
    auto layout = layout_for(base_, slide, deck_.theme);
    if (!layout) return std::unexpected(layout.error());
    auto built = build_slide(base_, slide, deck_.theme, deck_.metadata, **layout);
    if (!built) return std::unexpected(built.error());
    keep_.push_back(*built);
    // One built slide may fill several parts, numbered from slide1.xml with no gaps. place_slide
    // drains before it returns, so the scope local to the loop is no longer referenced afterwards.
    for (std::size_t number = 1;; ++number) {
        const SourcePart* part = (*built)->find("/ppt/slides/slide" + std::to_string(number) + ".xml");
        if (!part) break;
        Scope scope{built->get(), part->name};
        scope.layout_out = (*layout)->part;
        place_slide(scope, *part, std::nullopt);
    }
    return {};
}

void Assembler::place_slide(Scope& scope, const SourcePart& part, std::optional<std::uint32_t> origin) {
    // A damaged deck may have brought this part over already in another
    // role (another slide's notes, the theme): each name is written once.
    const bool own_name = scope.claim && !out_index_.contains(lower(part.name));
    const std::string name = own_name ? part.name : names_.fresh(part.name);
    scope.slide_out = name;
    const std::size_t index = add(name, part, scope.source != &base_source_);
    // Draining right away finishes all of this slide's parts while the caller's scope still
    // exists.
    pending_.push_back({&part, index, &scope});
    drain();
    OutSlide slide{name, 0, {}, origin};
    // The original id is reused only when it is valid and no earlier slide took it. Otherwise the
    // id stays 0 and write_presentation assigns one.
    if (origin && valid_slide_id(*origin) && used_slide_ids_.insert(*origin).second) slide.id = *origin;
    if (origin) {
        const auto info = std::ranges::find(base_.slides(), part.name, &SlideInfo::part);
        // Restores the slide's relationship id from the presentation part, which lets
        // unchanged_slide_list recognise an untouched list.
        if (info != base_.slides().end() && !info->rel_id.empty()) slide.rel_id = info->rel_id;
    }
    slides_.push_back(std::move(slide));
}

}  // namespace assembly

namespace {

// A new deck that takes slides from others is saved as an edit of its own
// package without slides.
Result<std::shared_ptr<const Deck>> own_package(const Presentation& deck) {
    // The copy keeps everything except the slides. Its written archive is reopened from memory as
    // the base deck.
    Presentation empty = deck;
    empty.slides.clear();
    auto parts = parts::build(empty);
    if (!parts) return std::unexpected(parts.error());
    auto bytes = write_archive(*parts);
    if (!bytes) return std::unexpected(bytes.error());
    return Deck::open(std::make_shared<core::MemorySource>(std::move(*bytes)));
}

// The deck whose layouts new slides go on: the opened one, or the
// writer's own package.
Result<std::shared_ptr<const Deck>> base_of(const Presentation& deck) {
    if (deck.opened) return deck.opened;
    return own_package(deck);
}

}  // namespace

Result<std::vector<PartOut>> assemble(const Presentation& deck, Flavor flavor) {
    auto base = base_of(deck);
    if (!base) return std::unexpected(base.error());
    return assembly::Assembler(deck, **base, flavor).run();
}

Result<std::vector<std::size_t>> written_counts(const Presentation& deck) {
    auto base = base_of(deck);
    if (!base) return std::unexpected(base.error());
    std::vector<std::size_t> counts;
    counts.reserve(deck.slides.size());
    for (const Slide& slide : deck.slides) {
        if (slide.carried) {
            counts.push_back(1);
            continue;
        }
        // Built as saving builds it, on the layout saving chooses.
        auto layout = layout_for(**base, slide, deck.theme);
        if (!layout) return std::unexpected(layout.error());
        auto built = build_slide(**base, slide, deck.theme, deck.metadata, **layout);
        if (!built) return std::unexpected(built.error());
        std::size_t count = 0;
        while ((*built)->find("/ppt/slides/slide" + std::to_string(count + 1) + ".xml")) ++count;
        counts.push_back(count);
    }
    return counts;
}

}  // namespace velmora::write::edit
