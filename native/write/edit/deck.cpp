/*
 * Opens a presentation package for editing and builds a Deck from it. Opening refuses legacy decks
 * and packages whose content types cannot be read, then copies the parts into a Source. It records
 * the slide list once per part name and the notes master. It walks the masters in list order,
 * recording each master's placeholders and the layouts it links to, and takes the type sizes,
 * fonts and colours from the first master it keeps and that master's theme.
 */
#include "write/edit/deck.hpp"

#include <algorithm>
#include <unordered_map>

#include "core/document/document.hpp"
#include "core/opc/opc.hpp"
#include "core/opc/package.hpp"
#include "core/pptx/slide.hpp"
#include "write/edit/part_scan.hpp"
#include "write/edit/xml_text.hpp"

namespace velmora::write::edit {

namespace {

constexpr std::string_view layout_content_type =
    "application/vnd.openxmlformats-officedocument.presentationml.slidelayout+xml";

// An internal relationship of `part` with this id, or null; an external target names no part in
// the package, so it never resolves.
const Relation* relation(const SourcePart& part, std::string_view id) {
    const auto found = std::ranges::find(part.rels, id, &Relation::id);
    return found == part.rels.end() || found->external ? nullptr : &*found;
}

struct Parsed {
    std::string name;
    std::vector<Placeholder> placeholders;
};

// A part that core::parse_slide cannot read gives an empty name and no placeholders. Each kept
// shape is paired with the first scanned list-style entry of the same type and index; an unmatched
// one gets no size and an empty colour.
Parsed parse_placeholders(const SourcePart& part) {
    Parsed out;
    const XmlText text(part.bytes);
    auto parsed = core::parse_slide(text.view());
    if (!parsed) return out;
    const core::SlideContent& content = parsed->first;
    out.name = content.name.value_or("");
    const std::vector<PlaceholderSize> sizes = scan_placeholder_sizes(text.view());
    for (const core::Shape& shape : content.shapes) {
        // A typed placeholder is always kept; a shape without a type is kept only when it has a
        // non-zero index and a text body.
        if (!shape.placeholder && shape.placeholder_index == 0) continue;
        if (!shape.placeholder && !shape.text_body()) continue;
        std::optional<Rect> rect;
        if (shape.frame) rect = Rect{shape.frame->x, shape.frame->y, shape.frame->cx, shape.frame->cy};
        // A placeholder without a type is an object placeholder.
        const std::string_view type = shape.placeholder ? core::placeholder_name(*shape.placeholder) : "obj";
        // Scanned entries without a type read as "obj" too, so an untyped placeholder with index 1
        // matches an untyped entry with index 1.
        const auto sized = std::ranges::find_if(sizes, [&](const PlaceholderSize& each) {
            return (each.type.empty() ? "obj" : std::string_view(each.type)) == type &&
                   each.index == shape.placeholder_index;
        });
        const bool found = sized != sizes.end();
        out.placeholders.push_back({shape.placeholder, shape.placeholder_index, rect,
                                    found ? sized->size : std::nullopt, found ? sized->color : std::string()});
    }
    return out;
}

// The writer's type scale, moved to the master's title and body sizes.
void take_sizes(Theme& theme, const MasterFacts& facts) {
    // Hundredths of a point to whole points, truncated and clamped to 1..4000: 4400 gives 44, and
    // 50 gives 0, raised to 1.
    const auto points = [](std::uint32_t hundredths) { return std::clamp<std::uint32_t>(hundredths / 100, 1, 4000); };
    if (facts.title_size) {
        theme.title = points(*facts.title_size);
        // Display keeps the ratio 54:44 to the title in integer arithmetic: a 44-point title gives
        // 54, and a 36-point title gives 44.
        theme.display = theme.title * 54 / 44;
    }
    if (facts.body_size) {
        theme.body = points(*facts.body_size);
        // Subtitle is 24/28 of the body, at least 1: body 28 gives 24, body 18 gives 15.
        theme.subtitle = std::max<std::uint32_t>(theme.body * 24 / 28, 1);
        // The minimum only ever drops, to the body size when the body is smaller.
        theme.minimum = std::min(theme.minimum, theme.body);
    }
}

void take_theme(Theme& theme, const ThemeFacts& facts) {
    // Empty font names and names beginning with '+' leave the writer's font as it was.
    if (!facts.major_font.empty() && !facts.major_font.starts_with('+')) theme.major_font = facts.major_font;
    if (!facts.minor_font.empty() && !facts.minor_font.starts_with('+')) theme.minor_font = facts.minor_font;
    for (std::size_t i = 0; i < facts.colors.size(); ++i) {
        // Only the colour slots the theme fills overwrite the same slot; the others keep their
        // values.
        if (facts.colors[i]) theme.colors[i] = *facts.colors[i];
    }
}

}  // namespace

std::optional<std::string> related(const SourcePart& part, std::string_view name) {
    for (const Relation& relation : part.rels) {
        // External relationships are skipped, and the first match in relationship order wins.
        if (!relation.external && type_name(relation.type) == name) return relation.target;
    }
    return std::nullopt;
}

const LayoutInfo* Deck::layout(std::string_view part) const {
    // Exact match on the part name, unlike the lower-cased comparisons `open` uses for slides.
    const auto found = std::ranges::find(layouts_, part, &LayoutInfo::part);
    return found == layouts_.end() ? nullptr : &*found;
}

const MasterInfo* Deck::master(std::string_view part) const {
    const auto found = std::ranges::find(masters_, part, &MasterInfo::part);
    return found == masters_.end() ? nullptr : &*found;
}

Result<std::shared_ptr<const Deck>> Deck::open(core::SourcePtr bytes, const core::InflateLimits& limits) {
    auto document = core::Document::from_source(std::move(bytes), limits);
    if (!document) return fail(Error::invalid(document.error().to_string()));
    if (document->is_legacy())
        return fail(Error::invalid("a legacy .ppt deck cannot be edited; save it as .pptx first"));
    const core::PackageDefects& defects = document->package()->defects();
    const core::ParsedContentTypes& types = document->package()->content_types();
    // Without content types no part's type can be checked, and layouts are recognised by theirs.
    if (defects.content_types_missing || types.parse_error || types.read_error)
        return fail(Error::invalid("the deck's content types stream is missing or unreadable, so its parts' types are unknown"));
    auto source = Source::from_package(*document->package());
    if (!source) return std::unexpected(std::move(source.error()));

    // The constructor is private, so the Deck is built with `new` here rather than by
    // std::make_shared.
    std::shared_ptr<Deck> deck(new Deck());
    deck->source_ = std::move(*source);
    deck->main_ = document->presentation_part();
    // The list starts sound only when the reader resolved every entry and did not fall back to the
    // relationships; a duplicate below also clears it.
    deck->slide_list_sound_ =
        document->defects().unresolved_slides.empty() && !document->defects().slides_recovered_from_rels;
    // A slide listed again is kept once, in its first place: saving it as
    // a full copy for each entry could multiply a deck's size.
    std::unordered_map<std::string, std::size_t> listed;
    for (const core::SlideRef& ref : document->slide_refs()) {
        // Keys are lower-cased part names, so two entries that differ only in case count as one
        // slide; the count starts at 1.
        const auto [first, added] = listed.try_emplace(core::opc::ascii_lowercase(ref.part), 1);
        if (added) {
            deck->slides_.push_back({ref.part, ref.rel_id, ref.id});
        } else {
            ++first->second;
            deck->slide_list_sound_ = false;
        }
    }
    // Warnings are made after all counting, so a slide listed three times gets one line saying "3
    // times".
    for (const SlideInfo& slide : deck->slides_) {
        const std::size_t times = listed.at(core::opc::ascii_lowercase(slide.part));
        if (times > 1)
            deck->warnings_.push_back("slide " + slide.part + " is listed " + std::to_string(times) +
                                      " times in the slide list; it is kept once");
    }
    const core::Presentation& presentation = document->presentation();
    // Without a size in the presentation part, the default 9144000 by 6858000 is kept.
    if (presentation.slide_size) deck->size_ = {presentation.slide_size->cx, presentation.slide_size->cy};

    const Source& parts = *deck->source_;
    const SourcePart* main = parts.find(deck->main_);
    if (!main) return fail(Error::invalid("the deck has no presentation part"));
    if (presentation.notes_master) {
        // Recorded only when the relationship resolves to a part in the package.
        if (const Relation* notes = relation(*main, *presentation.notes_master); notes && parts.find(notes->target))
            deck->notes_master_ = parts.find(notes->target)->name;
    }
    bool first_master = true;
    for (const core::MasterId& entry : presentation.masters) {
        const Relation* link = relation(*main, entry.rel_id);
        const SourcePart* master = link ? parts.find(link->target) : nullptr;
        // A master that does not resolve, or one already listed, is passed over.
        if (!master || deck->master(master->name)) continue;
        // Its layouts are found through its relationships, so unreadable ones fail the whole open.
        if (!master->rels_readable)
            return fail(Error::invalid("the relationships of the slide master " + master->name + " are unreadable"));
        const MasterFacts facts = scan_master(XmlText(master->bytes).view());
        deck->masters_.push_back({master->name, parse_placeholders(*master).placeholders, facts.body_color,
                                  facts.color_map});
        // A layout is a part both its relationship and its content type call
        // one, so that a damaged master linking to itself or to a slide
        // lends no slide the wrong part.
        const auto is_layout_link = [](const Relation& each) {
            return !each.external && type_name(each.type) == "slideLayout";
        };
        std::vector<std::string> layout_parts;
        // Layouts come in the order the master lists them, keeping only ids that resolve to layout
        // relationships.
        for (const std::string& id : facts.layout_rel_ids) {
            if (const Relation* each = relation(*master, id); each && is_layout_link(*each))
                layout_parts.push_back(each->target);
        }
        // When the master's list yields none, every layout relationship of the master is taken
        // instead.
        if (layout_parts.empty()) {
            for (const Relation& each : master->rels) {
                if (is_layout_link(each)) layout_parts.push_back(each.target);
            }
        }
        for (const std::string& name : layout_parts) {
            const SourcePart* layout = parts.find(name);
            // A layout already taken under an earlier master stays with that master.
            if (!layout || deck->layout(layout->name)) continue;
            // The content type is lower-cased before it is compared.
            if (core::opc::ascii_lowercase(layout->content_type) != layout_content_type) continue;
            Parsed parsed = parse_placeholders(*layout);
            deck->layouts_.push_back({layout->name, std::move(parsed.name), root_attribute(XmlText(layout->bytes).view(), "type"),
                                      master->name, std::move(parsed.placeholders)});
        }
        // Only the first master kept sets sizes and theme; with no resolvable theme, the fonts and
        // colours keep their defaults.
        if (first_master) {
            take_sizes(deck->theme_, facts);
            if (auto theme = related(*master, "theme"); theme && parts.find(*theme))
                take_theme(deck->theme_, scan_theme(XmlText(parts.find(*theme)->bytes).view()));
            first_master = false;
        }
    }
    return std::shared_ptr<const Deck>(std::move(deck));
}

}  // namespace velmora::write::edit
