// The assembly of an edited deck's package: which parts come over under
// which names, and the presentation part, relationships, extended
// properties and content types written to match. Internal to the editor.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/opc/opc.hpp"
#include "write/edit/author_merge.hpp"
#include "write/edit/conformance.hpp"
#include "write/edit/deck.hpp"
#include "write/edit/output.hpp"
#include "write/edit/part_names.hpp"
#include "write/edit/xml_text.hpp"
#include "write/error.hpp"
#include "write/model/model.hpp"
#include "write/xml/constants.hpp"
#include "write/xml/part_out.hpp"

namespace velmora::write::edit::assembly {

inline std::string lower(std::string_view name) { return core::opc::ascii_lowercase(name); }

// Slide ids run from 256 to 2147483647.
inline bool valid_slide_id(std::uint32_t id) { return id >= 256 && id < 2147483648u; }

inline std::string_view text_of(const SharedBytes& bytes) {
    const auto view = bytes.bytes();
    return {reinterpret_cast<const char*>(view.data()), view.size()};
}

inline SharedBytes bytes_of(const std::string& text) { return SharedBytes(std::vector<std::uint8_t>(text.begin(), text.end())); }

inline bool has_type(std::string_view content_type, std::string_view kind) {
    return content_type.ends_with("presentationml." + std::string(kind) + "+xml");
}

// Parts that belong to a whole deck rather than to one slide: a source's
// layout, master, theme or notes master comes over once, whichever slide
// brings it.
inline bool is_deck_level(std::string_view content_type) {
    return has_type(content_type, "slideLayout") || has_type(content_type, "slideMaster") ||
           has_type(content_type, "notesMaster") || has_type(content_type, "handoutMaster") ||
           content_type.ends_with(".theme+xml");
}

constexpr std::string_view threaded_comments_type = "application/vnd.ms-powerpoint.comments+xml";

// Pictures, sounds, videos, 3D models and OLE objects: stored once however
// many slides show them, as nothing in a deck changes them in place.
inline bool is_shareable(std::string_view content_type) {
    return is_media_type(content_type) || content_type.starts_with("model/") ||
           content_type == "application/vnd.openxmlformats-officedocument.oleObject";
}

// The relationship type the deck itself uses for `name`, else that of its class.
inline std::string relationship_type(const SourcePart& part, std::string_view name, Conformance conformance) {
    for (const Relation& relation : part.rels) {
        if (type_name(relation.type) == name) return relation.type;
    }
    return relationship_type_in(xml::rel_type(name), conformance);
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

    Result<std::vector<PartOut>> run();

private:
    // Breadth first from the package's relationships, into each target
    // `follow` accepts.
    template <class Follow>
    void walk(Follow&& follow) const;
    // Everything the package reaches without passing through a slide, and
    // parts nothing reaches at all; macros only when the flavor keeps them.
    std::vector<const SourcePart*> shared_parts();
    // `foreign`: from another package or written anew, so put in the deck's class.
    std::size_t add(std::string name, const SourcePart& part, bool foreign);
    std::optional<std::string> same_content(const SharedBytes& bytes) const;
    // The output name of a part a slide uses, bringing it over when it is not there yet.
    std::optional<std::string> place(Scope& scope, std::string_view name);
    // The relationships of a part brought over, their targets mapped to the output.
    void process(const SourcePart& part, std::size_t index, Scope& scope);
    bool map_target(const SourcePart& part, const Relation& relation, Scope& scope, Relation& rel);
    void drain();
    // An opened deck's slide stays on its layout; one whose layout is
    // missing goes on the deck's first layout.
    std::string layout_of_own(const SourcePart& slide) const;
    // An imported slide goes on the deck's layout of the same name and type,
    // or brings its own layout, with its master, along; with its source's
    // formatting it keeps its own layout.
    std::string layout_of_import(const Deck& from, Formatting formatting, const SourcePart& slide, Scope& scope);
    // A layout of `from` for a slide that keeps its source's look: the
    // deck's own layout where a master of the deck has that look, one
    // brought over before for a deck of the same look, or the layout
    // brought over now, with its master and theme.
    std::string layout_in_source_look(const Deck& from, const LayoutInfo& theirs, Scope& scope);
    // Whether `master` is the first of a look brought over, whose layout
    // links are made when every slide is placed.
    bool is_look_master(const Source* source, const SourcePart& master) const;
    // Each look's master linking to, and listing, just the layouts brought over.
    void link_look_layouts();
    Result<void> carry(const Slide& slide);
    Result<void> add_new(const Slide& slide);
    void place_slide(Scope& scope, const SourcePart& part, std::optional<std::uint32_t> origin);
    std::string fresh_rel_id(std::unordered_set<std::string>& used);
    bool unchanged_slide_list() const;
    Result<void> write_presentation();
    void update_app_properties_part();
    // Whether the package has the opened deck's parts, no others, each of
    // its content type: its content types stream then stays as it was.
    bool same_parts() const;
    // Parts from elsewhere, and their relationships, in the deck's class.
    void conform();
    std::vector<PartOut> finish() const;
    // An author list of the deck written anew, or added with a relationship
    // from the presentation part.
    void write_list(const std::optional<AuthorMerge::List>& list, std::string_view relation,
                    std::string_view like, std::string_view content_type, std::string relation_type,
                    std::vector<Relation>& rels, std::unordered_set<std::string>& used_ids);

    // A look brought over with a slide that keeps its source's formatting:
    // the master as written, and each source master of that look, the one
    // copied first.
    struct ImportedLook {
        std::string master_out;
        std::vector<std::pair<const Source*, const SourcePart*>> masters;
    };

    struct Pending {
        const SourcePart* part;
        std::size_t index;
        Scope* scope;
    };

    const Presentation& deck_;
    const Deck& base_;
    const Source& base_source_;
    Flavor flavor_;
    Conformance conformance_ = Conformance::transitional;
    std::vector<OutPart> out_;
    std::unordered_map<std::string, std::size_t> out_index_;
    PartNames names_;
    std::unordered_set<std::string> shared_;
    std::unordered_set<std::string> claimed_;
    std::map<std::pair<const Source*, std::string>, std::string> deck_level_;
    std::unordered_multimap<std::size_t, std::size_t> shareable_;
    std::deque<Pending> pending_;
    std::vector<std::size_t> new_masters_;
    std::vector<ImportedLook> looks_;
    std::optional<std::string> notes_master_ = base_.notes_master();
    AuthorMerge authors_{base_source_};
    bool notes_master_added_ = false;
    bool dropped_macros_ = false;
    std::unordered_map<std::string, std::string> base_slide_out_;
    std::unordered_set<std::string> first_places_;
    std::unordered_set<std::uint32_t> used_slide_ids_;
    std::vector<OutSlide> slides_;
    std::vector<std::shared_ptr<const Source>> keep_;
    unsigned long long next_rel_ = 1;
};

}  // namespace velmora::write::edit::assembly
