#include "write/edit/assemble.hpp"

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "core/opc/opc.hpp"
#include "core/pptx/slide.hpp"
#include "write/edit/app_properties.hpp"
#include "write/edit/comment_authors.hpp"
#include "write/edit/deck.hpp"
#include "write/edit/new_slides.hpp"
#include "write/edit/package_xml.hpp"
#include "write/edit/part_names.hpp"
#include "write/edit/presentation_part.hpp"
#include "write/package_parts.hpp"
#include "write/package_writer.hpp"
#include "write/xml_constants.hpp"

namespace velmora::write::edit {

namespace {

std::string lower(std::string_view name) { return core::opc::ascii_lowercase(name); }

// Slide ids run from 256 to 2147483647.
bool valid_slide_id(std::uint32_t id) { return id >= 256 && id < 2147483648u; }

std::string_view text_of(const SharedBytes& bytes) {
    const auto view = bytes.bytes();
    return {reinterpret_cast<const char*>(view.data()), view.size()};
}

SharedBytes bytes_of(const std::string& text) { return SharedBytes(std::vector<std::uint8_t>(text.begin(), text.end())); }

bool has_type(std::string_view content_type, std::string_view kind) {
    return content_type.ends_with("presentationml." + std::string(kind) + "+xml");
}

// Parts that belong to a whole deck rather than to one slide: a source's
// layout, master, theme or notes master comes over once, whichever slide
// brings it.
bool is_deck_level(std::string_view content_type) {
    return has_type(content_type, "slideLayout") || has_type(content_type, "slideMaster") ||
           has_type(content_type, "notesMaster") || has_type(content_type, "handoutMaster") ||
           content_type.ends_with(".theme+xml");
}

constexpr std::string_view threaded_comments_type = "application/vnd.ms-powerpoint.comments+xml";

// Pictures, sounds, videos and OLE objects: stored once however many
// slides show them, as nothing in a deck changes them in place.
bool is_shareable(std::string_view content_type) {
    return is_media_type(content_type) || content_type == "application/vnd.openxmlformats-officedocument.oleObject";
}

// The relationship type the deck itself uses for `name`, strict or transitional.
std::string relationship_type(const SourcePart& part, std::string_view name) {
    for (const Relation& relation : part.rels) {
        if (type_name(relation.type) == name) return relation.type;
    }
    return xml::rel_type(name);
}

// What one slide brings with it, and the names its parts took.
struct Scope {
    explicit Scope(const Source* from, std::string slide = {}) : source(from), slide_part(std::move(slide)) {}

    const Source* source;
    std::string slide_part;  // in its source
    std::string slide_out;
    std::string layout_out;
    // The opened deck's own slide in its first place: its parts keep their names.
    bool claim = false;
    std::unordered_map<std::string, std::string> copies;  // lowercased source name → output name
};

struct OutSlide {
    std::string name;
    std::uint32_t id = 0;
    std::string rel_id;
    std::optional<std::uint32_t> origin;
};

class Assembler {
public:
    Assembler(const Presentation& deck, const Deck& base, Flavor flavor)
        : deck_(deck), base_(base), base_source_(*base.source()), flavor_(flavor) {}

    Result<std::vector<PartOut>> run() {
        // Names the deck's parts have, and names its links lead to without
        // a part there, are not given to new parts.
        for (const SourcePart& part : base_source_.parts()) {
            names_.take(part.name);
            for (const Relation& relation : part.rels) {
                if (!relation.external) names_.take(relation.target);
            }
        }
        const std::vector<const SourcePart*> shared = shared_parts();
        for (const SourcePart* part : shared) add(part->name, *part);
        // The opened deck's slides keep their names in their first places,
        // so links between them hold whichever comes first.
        for (const Slide& slide : deck_.slides) {
            if (!slide.carried || slide.carried->deck.get() != &base_) continue;
            if (const SourcePart* part = base_source_.find(slide.carried->part))
                base_slide_out_.try_emplace(lower(part->name), part->name);
        }
        for (const Slide& slide : deck_.slides) {
            if (auto placed = slide.carried ? carry(slide) : add_new(slide); !placed) return std::unexpected(placed.error());
        }
        Scope deck_scope{&base_source_};
        for (const SourcePart* part : shared) {
            if (lower(part->name) != lower(base_.main())) process(*part, out_index_.at(lower(part->name)), deck_scope);
        }
        drain();
        if (auto written = write_presentation(); !written) return std::unexpected(written.error());
        update_app_properties_part();
        return finish();
    }

private:
    // Breadth first from the package's relationships, into each target
    // `follow` accepts.
    template <class Follow>
    void walk(Follow&& follow) const {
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

    // Everything the package reaches without passing through a slide, and
    // parts nothing reaches at all; macros only when the flavor keeps them.
    std::vector<const SourcePart*> shared_parts() {
        std::vector<const SourcePart*> order;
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
        std::unordered_set<std::string> reached;
        walk([&](const Relation&, const SourcePart& part) { return reached.insert(lower(part.name)).second; });
        for (const SourcePart& part : base_source_.parts()) {
            const std::string key = lower(part.name);
            if (!reached.contains(key) && shared_.insert(key).second) order.push_back(&part);
        }
        return order;
    }

    std::size_t add(std::string name, const SourcePart& part) {
        const std::size_t index = out_.size();
        out_index_.emplace(lower(name), index);
        out_.push_back({std::move(name), part.bytes, part.content_type, {}, {}});
        if (is_shareable(part.content_type)) shareable_.emplace(std::hash<std::string_view>{}(text_of(part.bytes)), index);
        return index;
    }

    std::optional<std::string> same_content(const SharedBytes& bytes) const {
        const auto [first, last] = shareable_.equal_range(std::hash<std::string_view>{}(text_of(bytes)));
        for (auto it = first; it != last; ++it) {
            if (out_[it->second].bytes == bytes) return out_[it->second].name;
        }
        return std::nullopt;
    }

    // The output name of a part a slide uses, bringing it over when it is not there yet.
    std::optional<std::string> place(Scope& scope, std::string_view name) {
        const SourcePart* part = scope.source->find(name);
        if (!part) return std::nullopt;
        const std::string key = lower(part->name);
        const bool own = scope.source == &base_source_;
        if (own && shared_.contains(key)) return part->name;
        // What two of the opened deck's slides used, they still share;
        // only a notes slide is one slide's alone.
        if (own && scope.claim && claimed_.contains(key) && !has_type(part->content_type, "notesSlide"))
            return part->name;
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
        std::string out_name = own && (scope.claim || deck_level) && claimed_.insert(key).second
                                   ? part->name
                                   : names_.fresh(part->name);
        (deck_level ? deck_level_[memo_key] : scope.copies[key]) = out_name;
        const std::size_t index = add(out_name, *part);
        if (has_type(part->content_type, "slideMaster") && !own) new_masters_.push_back(index);
        if (has_type(part->content_type, "comments") && !(own && scope.claim))
            out_[index].bytes = bytes_of(deck_authors().adopt(text_of(part->bytes), authors_of(*scope.source)));
        if (part->content_type == threaded_comments_type && !own) add_threaded_authors(*scope.source);
        if (has_type(part->content_type, "notesMaster") && !notes_master_) {
            notes_master_ = out_name;
            notes_master_added_ = true;
        }
        pending_.push_back({part, index, &scope});
        return out_name;
    }

    // The relationships of a part brought over, their targets mapped to the output.
    void process(const SourcePart& part, std::size_t index, Scope& scope) {
        std::vector<OutRel> rels;
        std::unordered_set<std::string> ids;
        // A part that keeps its name keeps what it had, and a copy within
        // the deck keeps links to parts the deck lacks as its original has
        // them; an imported part loses them, as their names may be taken
        // here. Copies lose relationships whose ids repeat.
        const bool imported = scope.source != &base_source_;
        const bool renamed = imported || out_[index].name != part.name;
        bool same = part.rels_readable;
        for (const Relation& relation : part.rels) {
            OutRel rel{relation.id, relation.type, relation.target, relation.external};
            const bool found = relation.external || map_target(part, relation, scope, rel);
            if ((!found && imported) || (!ids.insert(relation.id).second && renamed)) {
                same = false;
                continue;
            }
            same = same && rel.target == relation.target && rel.external == relation.external;
            rels.push_back(std::move(rel));
        }
        // Links a part cannot do without, when its relationships lack them.
        const auto require = [&](std::string_view type, const std::string& target) {
            if (target.empty() || std::ranges::any_of(rels, [&](const OutRel& rel) { return type_name(rel.type) == type; }))
                return;
            unsigned long long number = 1;
            while (ids.contains("rId" + std::to_string(number))) ++number;
            ids.insert("rId" + std::to_string(number));
            rels.push_back({"rId" + std::to_string(number), xml::rel_type(type), target, false});
            same = false;
        };
        if (lower(part.name) == lower(scope.slide_part)) require("slideLayout", scope.layout_out);
        if (has_type(part.content_type, "notesSlide")) {
            require("notesMaster", notes_master_.value_or(""));
            require("slide", scope.slide_out);
        }
        if (const LayoutInfo* layout = scope.source == &base_source_ ? base_.layout(part.name) : nullptr)
            require("slideMaster", layout->master);
        OutPart& out = out_[index];
        same = same && !renamed && rels.size() == part.rels.size();
        out.rels = std::move(rels);
        if (same) out.carried_rels = part.rels_bytes;
    }

    bool map_target(const SourcePart& part, const Relation& relation, Scope& scope, OutRel& rel) {
        const std::string_view type = type_name(relation.type);
        if (type == "slideLayout" && !scope.layout_out.empty() && lower(part.name) == lower(scope.slide_part)) {
            rel.target = scope.layout_out;
            return true;
        }
        if (type == "slide") {
            const std::string key = lower(relation.target);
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
        if (type == "notesMaster" && notes_master_) {
            rel.target = *notes_master_;
            return true;
        }
        auto placed = place(scope, relation.target);
        if (!placed) return false;
        rel.target = std::move(*placed);
        return true;
    }

    void drain() {
        while (!pending_.empty()) {
            const Pending next = pending_.front();
            pending_.pop_front();
            process(*next.part, next.index, *next.scope);
        }
    }

    // An opened deck's slide stays on its layout; one whose layout is
    // missing goes on the deck's first layout.
    std::string layout_of_own(const SourcePart& slide) const {
        const auto layout = related(slide, "slideLayout");
        if ((layout && base_source_.find(*layout)) || base_.layouts().empty()) return {};
        return base_.layouts().front().part;
    }

    // An imported slide goes on the deck's layout of the same name and type,
    // or brings its own layout, with its master, along.
    std::string layout_of_import(const Deck& from, const SourcePart& slide, Scope& scope) {
        const auto layout = related(slide, "slideLayout");
        if (const LayoutInfo* theirs = layout ? from.layout(*layout) : nullptr) {
            for (const LayoutInfo& ours : base_.layouts()) {
                if (ours.name == theirs->name && ours.type == theirs->type) return ours.part;
            }
        }
        if (layout) {
            if (auto placed = place(scope, *layout)) return *placed;
        }
        return base_.layouts().empty() ? std::string() : base_.layouts().front().part;
    }

    Result<void> carry(const Slide& slide) {
        const Deck& from = *slide.carried->deck;
        const SourcePart* part = from.source()->find(slide.carried->part);
        if (!part) return fail(Error::invalid("slide part " + slide.carried->part + " is missing from its deck"));
        const bool own = from.source().get() == &base_source_;
        Scope scope{from.source().get(), part->name};
        std::optional<std::uint32_t> origin;
        if (own && first_places_.insert(lower(part->name)).second) {
            scope.claim = true;
            claimed_.insert(lower(part->name));
            const auto info = std::ranges::find(base_.slides(), part->name, &SlideInfo::part);
            if (info != base_.slides().end()) origin = info->id;
        }
        scope.layout_out = own ? layout_of_own(*part) : layout_of_import(from, *part, scope);
        keep_.push_back(from.source());
        place_slide(scope, *part, origin);
        return {};
    }

    Result<void> add_new(const Slide& slide) {
        auto layout = layout_for(base_, slide, deck_.theme);
        if (!layout) return std::unexpected(layout.error());
        auto built = build_slide(base_, slide, deck_.theme, deck_.metadata, **layout);
        if (!built) return std::unexpected(built.error());
        keep_.push_back(*built);
        for (std::size_t number = 1;; ++number) {
            const SourcePart* part = (*built)->find("/ppt/slides/slide" + std::to_string(number) + ".xml");
            if (!part) break;
            Scope scope{built->get(), part->name};
            scope.layout_out = (*layout)->part;
            place_slide(scope, *part, std::nullopt);
        }
        return {};
    }

    void place_slide(Scope& scope, const SourcePart& part, std::optional<std::uint32_t> origin) {
        const std::string name = scope.claim ? part.name : names_.fresh(part.name);
        scope.slide_out = name;
        const std::size_t index = add(name, part);
        pending_.push_back({&part, index, &scope});
        drain();
        OutSlide slide{name, 0, {}, origin};
        if (origin && valid_slide_id(*origin) && used_slide_ids_.insert(*origin).second) slide.id = *origin;
        if (origin) {
            const auto info = std::ranges::find(base_.slides(), part.name, &SlideInfo::part);
            if (info != base_.slides().end() && !info->rel_id.empty()) slide.rel_id = info->rel_id;
        }
        slides_.push_back(std::move(slide));
    }

    // The deck's comment authors, read from its author list on first use.
    CommentAuthors& deck_authors() {
        if (!authors_) {
            const SourcePart* main = base_source_.find(base_.main());
            const auto list = main ? related(*main, "commentAuthors") : std::nullopt;
            const SourcePart* part = list ? base_source_.find(*list) : nullptr;
            authors_ = part ? CommentAuthors::parse(text_of(part->bytes)) : CommentAuthors();
        }
        return *authors_;
    }

    // The comment authors of the deck a source holds.
    const CommentAuthors& authors_of(const Source& source) {
        auto [entry, added] = source_authors_.try_emplace(&source);
        if (!added) return entry->second;
        const auto main = related(source.package(), "officeDocument");
        const SourcePart* presentation = main ? source.find(*main) : nullptr;
        const auto list = presentation ? related(*presentation, "commentAuthors") : std::nullopt;
        if (const SourcePart* part = list ? source.find(*list) : nullptr)
            entry->second = CommentAuthors::parse(text_of(part->bytes));
        return entry->second;
    }

    // The threaded comments' authors of another deck, added to this deck's
    // list once, or made its list when it has none.
    void add_threaded_authors(const Source& source) {
        if (!threaded_sources_.insert(&source).second) return;
        const auto part_of = [](const Source& from) -> const SourcePart* {
            const auto main = related(from.package(), "officeDocument");
            const SourcePart* presentation = main ? from.find(*main) : nullptr;
            const auto list = presentation ? related(*presentation, "authors") : std::nullopt;
            return list ? from.find(*list) : nullptr;
        };
        const SourcePart* theirs = part_of(source);
        if (!theirs) return;
        if (!threaded_) {
            const SourcePart* ours = part_of(base_source_);
            threaded_created_ = !ours;
            threaded_.emplace(std::string(text_of((ours ? ours : theirs)->bytes)));
        }
        threaded_->add_from(text_of(theirs->bytes));
    }

    // The threaded comments' author list, written anew or made when imports added to it.
    void write_threaded_authors(const SourcePart& main, std::vector<OutRel>& rels,
                                std::unordered_set<std::string>& used_ids) {
        if (!threaded_ || (!threaded_->changed() && !threaded_created_)) return;
        if (!threaded_created_) {
            out_[out_index_.at(lower(*related(main, "authors")))].bytes = bytes_of(threaded_->xml());
            return;
        }
        const std::string name = names_.fresh("/ppt/authors.xml");
        out_index_.emplace(lower(name), out_.size());
        out_.push_back({name, bytes_of(threaded_->xml()), "application/vnd.ms-powerpoint.authors+xml", {}, {}});
        rels.push_back({fresh_rel_id(used_ids), "http://schemas.microsoft.com/office/2018/10/relationships/authors",
                        name, false});
    }

    // The author list written anew when comments brought new authors or numbers.
    void write_authors(const SourcePart& main, std::vector<OutRel>& rels, std::unordered_set<std::string>& used_ids) {
        if (!authors_ || !authors_->changed()) return;
        const auto list = related(main, "commentAuthors");
        const auto found = list ? out_index_.find(lower(*list)) : out_index_.end();
        if (found != out_index_.end()) {
            out_[found->second].bytes = bytes_of(authors_->xml());
            return;
        }
        const std::string name = names_.fresh("/ppt/commentAuthors.xml");
        out_index_.emplace(lower(name), out_.size());
        out_.push_back({name, bytes_of(authors_->xml()),
                        "application/vnd.openxmlformats-officedocument.presentationml.commentAuthors+xml", {}, {}});
        rels.push_back({fresh_rel_id(used_ids), relationship_type(main, "commentAuthors"), name, false});
    }

    std::string fresh_rel_id(std::unordered_set<std::string>& used) {
        for (;; ++next_rel_) {
            std::string id = "rId" + std::to_string(next_rel_);
            if (used.insert(id).second) return id;
        }
    }

    bool unchanged_slide_list() const {
        if (slides_.size() != base_.slides().size() || !new_masters_.empty() || notes_master_added_ ||
            !base_.slide_list_sound())
            return false;
        for (std::size_t i = 0; i < slides_.size(); ++i) {
            if (slides_[i].name != base_.slides()[i].part || !slides_[i].origin || slides_[i].id != *slides_[i].origin)
                return false;
        }
        return true;
    }

    Result<void> write_presentation() {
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
        std::uint32_t next_id = 256;
        std::uint32_t next_master = 2147483648u;
        for (std::uint32_t id : list_ids(text_of(main->bytes))) {
            if (id >= 2147483648u) next_master = std::max(next_master, id + 1);
        }
        for (const MasterInfo& master : base_.masters()) {
            for (std::uint32_t id : list_ids(text_of(base_source_.find(master.part)->bytes)))
                next_master = std::max(next_master, id + 1);
        }

        std::vector<OutRel> rels;
        for (const Relation& relation : main->rels) {
            const std::string_view type = type_name(relation.type);
            if (type == "slide" || (type == "vbaProject" && !flavor_.macros)) continue;
            rels.push_back({relation.id, relation.type, relation.target, relation.external});
        }
        PresentationEdit edit;
        for (std::size_t index : new_masters_) {
            OutPart& master = out_[index];
            master.bytes = bytes_of(renumber_layouts(text_of(master.bytes), next_master));
            const std::string id = fresh_rel_id(used_ids);
            rels.push_back({id, relationship_type(*main, "slideMaster"), master.name, false});
            edit.new_masters.push_back({next_master++, id});
        }
        if (notes_master_added_) {
            edit.new_notes_master = fresh_rel_id(used_ids);
            rels.push_back({*edit.new_notes_master, relationship_type(*main, "notesMaster"), *notes_master_, false});
        }
        for (const SlideInfo& info : base_.slides()) {
            if (std::ranges::none_of(slides_, [&](const OutSlide& slide) { return slide.rel_id == info.rel_id; }))
                edit.gone_slides.push_back(info.rel_id);
        }
        for (OutSlide& slide : slides_) {
            while (slide.id == 0 && valid_slide_id(next_id)) {
                if (taken_ids.insert(next_id).second) slide.id = next_id;
                ++next_id;
            }
            if (slide.id == 0) return fail(Error::invalid("the deck has run out of slide ids"));
            // Ids of slides that were removed stay unused: custom shows may name them.
            if (slide.rel_id.empty()) slide.rel_id = fresh_rel_id(used_ids);
            rels.push_back({slide.rel_id, relationship_type(*main, "slide"), slide.name, false});
            edit.slides.push_back({slide.id, slide.rel_id});
            edit.origins.push_back(slide.origin);
        }
        const std::size_t rel_count = rels.size();
        write_authors(*main, rels, used_ids);
        write_threaded_authors(*main, rels, used_ids);
        const bool same_list = unchanged_slide_list() && rels.size() == rel_count;
        OutPart& out = out_[main_index];
        out.content_type = std::string(flavor_.main_content_type());
        if (!same_list) out.bytes = bytes_of(rewrite_presentation(text_of(main->bytes), edit));
        out.rels = std::move(rels);
        const bool targets_kept = std::ranges::all_of(main->rels, [&](const Relation& relation) {
            return relation.external || !base_source_.find(relation.target) || out_index_.contains(lower(relation.target));
        });
        if (same_list && !dropped_macros_ && main->rels_readable && targets_kept) out.carried_rels = main->rels_bytes;
        return {};
    }

    void update_app_properties_part() {
        if (unchanged_slide_list()) return;
        const auto properties = related(base_source_.package(), "extended-properties");
        const auto found = properties ? out_index_.find(lower(*properties)) : out_index_.end();
        if (found == out_index_.end()) return;
        SlideFacts facts;
        facts.slides = slides_.size();
        for (const OutSlide& slide : slides_) {
            const OutPart& part = out_[out_index_.at(lower(slide.name))];
            if (std::ranges::any_of(part.rels, [](const OutRel& rel) { return type_name(rel.type) == "notesSlide"; }))
                ++facts.notes;
            auto parsed = core::parse_slide(text_of(part.bytes));
            if (parsed && !parsed->first.show) ++facts.hidden;
            facts.titles.push_back(parsed ? parsed->first.title().value_or("") : "");
        }
        OutPart& app = out_[found->second];
        app.bytes = bytes_of(update_app_properties(text_of(app.bytes), facts));
    }

    // Whether the package has the opened deck's parts, no others, each of
    // its content type: its content types stream then stays as it was.
    bool same_parts() const {
        if (base_source_.content_types().bytes().empty() || out_.size() != base_source_.parts().size()) return false;
        return std::ranges::all_of(out_, [&](const OutPart& part) {
            const SourcePart* stored = base_source_.find(part.name);
            return stored && stored->name == part.name && stored->content_type == part.content_type;
        });
    }

    std::vector<PartOut> finish() const {
        std::vector<PartOut> parts;
        parts.reserve(out_.size() * 2 + 2);
        if (same_parts()) {
            const auto stored = base_source_.content_types().bytes();
            parts.push_back({"[Content_Types].xml", {stored.begin(), stored.end()}, true});
        } else {
            parts.push_back(content_types_xml(out_, base_source_.defaults()));
        }
        OutPart package{"/", {}, {}, {}, base_source_.package().rels_bytes};
        for (const Relation& relation : base_source_.package().rels)
            package.rels.push_back({relation.id, relation.type, relation.target, relation.external});
        parts.push_back(rels_xml(package));
        for (const OutPart& part : out_) {
            const auto bytes = part.bytes.bytes();
            parts.push_back({part.name.substr(1), {bytes.begin(), bytes.end()}, !is_media_type(part.content_type)});
            if (!part.rels.empty() || !part.carried_rels.bytes().empty()) parts.push_back(rels_xml(part));
        }
        return parts;
    }

    struct Pending {
        const SourcePart* part;
        std::size_t index;
        Scope* scope;
    };

    const Presentation& deck_;
    const Deck& base_;
    const Source& base_source_;
    Flavor flavor_;
    std::vector<OutPart> out_;
    std::unordered_map<std::string, std::size_t> out_index_;
    PartNames names_;
    std::unordered_set<std::string> shared_;
    std::unordered_set<std::string> claimed_;
    std::map<std::pair<const Source*, std::string>, std::string> deck_level_;
    std::unordered_multimap<std::size_t, std::size_t> shareable_;
    std::deque<Pending> pending_;
    std::vector<std::size_t> new_masters_;
    std::optional<std::string> notes_master_ = base_.notes_master();
    std::optional<CommentAuthors> authors_;
    std::map<const Source*, CommentAuthors> source_authors_;
    std::optional<ThreadedAuthors> threaded_;
    bool threaded_created_ = false;
    std::unordered_set<const Source*> threaded_sources_;
    bool notes_master_added_ = false;
    bool dropped_macros_ = false;
    std::unordered_map<std::string, std::string> base_slide_out_;
    std::unordered_set<std::string> first_places_;
    std::unordered_set<std::uint32_t> used_slide_ids_;
    std::vector<OutSlide> slides_;
    std::vector<std::shared_ptr<const Source>> keep_;
    unsigned long long next_rel_ = 1;
};

// A new deck that takes slides from others is saved as an edit of its own
// package without slides.
Result<std::shared_ptr<const Deck>> own_package(const Presentation& deck) {
    Presentation empty = deck;
    empty.slides.clear();
    auto parts = parts::build(empty);
    if (!parts) return std::unexpected(parts.error());
    auto bytes = write_archive(*parts);
    if (!bytes) return std::unexpected(bytes.error());
    return Deck::open(std::make_shared<core::MemorySource>(std::move(*bytes)));
}

}  // namespace

Result<std::vector<PartOut>> assemble(const Presentation& deck, Flavor flavor) {
    std::shared_ptr<const Deck> base = deck.opened;
    if (!base) {
        auto own = own_package(deck);
        if (!own) return std::unexpected(own.error());
        base = std::move(*own);
    }
    return Assembler(deck, *base, flavor).run();
}

}  // namespace velmora::write::edit
