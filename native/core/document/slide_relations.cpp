// A slide's relationships and what they lead to: notes, graphic frames'
// charts and diagrams, comments and hyperlinks.
#include <algorithm>
#include <iterator>
#include <unordered_map>

#include "core/document/document.hpp"
#include "core/document/parse_part.hpp"

namespace velmora::core {
namespace {

// Notes text is looked for first in body placeholders.
bool is_notes_body(const Shape& shape) { return shape.placeholder == PlaceholderKind::Body; }

// The slide-image placeholder joins the date, number, footer and header placeholders as shapes
// left out of the fallback.
bool is_notes_furniture(const Shape& shape) {
    return is_furniture(shape.placeholder) || shape.placeholder == PlaceholderKind::SldImg;
}

// The body placeholder's paragraphs when it is a text shape; else the
// paragraphs of every text shape but the furniture and the slide image.
TextBody notes_of(const SlideContent& notes_slide) {
    // Only the first body placeholder in walk order decides. If it has a text body, that body is
    // returned whole, even without words. If not, the loop stops and the fallback runs.
    ShapeWalk walk = notes_slide.walk();
    for (const Shape* shape = walk.next(); shape; shape = walk.next()) {
        if (!is_notes_body(*shape)) continue;
        if (const TextBody* body = shape->text_body()) return *body;
        break;
    }
    TextBody notes;
    // The walk is restarted for the fallback, which appends paragraphs in walk order.
    walk = notes_slide.walk();
    for (const Shape* shape = walk.next(); shape; shape = walk.next()) {
        const TextBody* body = shape->text_body();
        if (body && !is_notes_furniture(*shape)) std::ranges::copy(body->paragraphs, std::back_inserter(notes.paragraphs));
    }
    return notes;
}

// frame_part fails first for a legacy deck, so the package is only dereferenced when one exists.
template <class Parse>
auto parse_frame(const Slide& slide, std::string_view rel_id, Parse parse) -> std::invoke_result_t<Parse&, std::string_view> {
    auto part = slide.frame_part(rel_id);
    if (!part) return fail(part.error());
    return parse_part(*slide.document->package(), *part, parse);
}

// (shape id, parsed frame) for every frame of kind Ref with a relationship
// id; a part that several frames name is parsed once.
template <class Ref, class Data, class Get>
Result<std::vector<std::pair<std::uint32_t, Data>>> parse_frames(const Slide& slide, Get get) {
    std::vector<std::pair<std::uint32_t, Data>> frames;
    // The keys view ids held in the slide's content, which outlives this call.
    std::unordered_map<std::string_view, std::size_t> first_with;
    ShapeWalk walk = slide.content->walk();
    for (const Shape* shape = walk.next(); shape; shape = walk.next()) {
        const Ref* ref = std::get_if<Ref>(&shape->content);
        if (!ref || !ref->rel_id) continue;
        if (const auto seen = first_with.find(*ref->rel_id); seen != first_with.end()) {
            // The data is copied out first because emplace_back may reallocate frames and leave a
            // reference into it dangling.
            Data copy = frames[seen->second].second;
            frames.emplace_back(shape->id, std::move(copy));
            continue;
        }
        auto data = get(*ref->rel_id);
        if (!data) return fail(data.error());
        // frames.size() before the push is the index the new entry gets.
        first_with.emplace(*ref->rel_id, frames.size());
        frames.emplace_back(shape->id, std::move(*data));
    }
    return frames;
}

}  // namespace

// Without a package, an empty set whose source is the slide's part is returned, so lookups find
// nothing instead of failing.
Result<std::shared_ptr<const opc::Relationships>> Slide::rels() const {
    if (Package* package = document->package()) return package->rels(part);
    auto none = std::make_shared<opc::Relationships>();
    none->source = part;
    return std::shared_ptr<const opc::Relationships>(std::move(none));
}

// Returns the first internal relationship of that kind in stored order, resolved. External ones
// are skipped, and none found gives an empty optional.
Result<std::optional<std::string>> Slide::related_part(RelKind kind) const {
    auto relationships = rels();
    if (!relationships) return fail(relationships.error());
    for (const opc::Relationship& relationship : (*relationships)->relationships)
        if (rel_kind_of(relationship.type) == kind && !relationship.external)
            return (*relationships)->resolve(relationship);
    return std::optional<std::string>();
}

// For a legacy deck the name is made up from the 1-based index, so slide 0 gives the presentation
// part plus "/notes1". It exists only when the deck has notes for the slide's id.
Result<std::optional<std::string>> Slide::notes_part() const {
    if (const LegacyDeck* deck = document->legacy()) {
        const std::uint32_t id = deck->slides()[index].slide_id;
        if (!deck->notes_by_slide().contains(id)) return std::optional<std::string>();
        return std::string(legacy_presentation_part).append("/notes").append(std::to_string(index + 1));
    }
    return related_part(RelKind::NotesSlide);
}

// A legacy deck hands back the notes paragraphs directly. A package parses the notes part as slide
// content and picks its text with notes_of.
Result<std::optional<TextBody>> Slide::notes() const {
    if (const LegacyDeck* deck = document->legacy()) {
        auto paragraphs = deck->notes(index);
        if (!paragraphs) return fail(paragraphs.error());
        if (!*paragraphs) return std::optional<TextBody>();
        return TextBody{std::move(**paragraphs)};
    }
    auto name = notes_part();
    if (!name) return fail(name.error());
    if (!*name) return std::optional<TextBody>();
    auto notes_slide = document->slide_part(**name);
    if (!notes_slide) return fail(notes_slide.error());
    return notes_of(*notes_slide);
}

// Gives nothing when the notes are absent or lack words; a paragraph holding only a line break
// still counts as words.
Result<std::optional<std::string>> Slide::notes_text() const {
    auto body = notes();
    if (!body) return fail(body.error());
    if (!*body || !has_words((*body)->paragraphs)) return std::optional<std::string>();
    return (*body)->text();
}

// An unknown id and a target that existing_target does not find in the package both end as a
// missing-relationship error.
Result<std::string> Slide::frame_part(std::string_view rel_id) const {
    Package* package = document->package();
    if (!package) return fail(legacy_has_no_parts());
    auto relationships = rels();
    if (!relationships) return fail(relationships.error());
    if (const opc::Relationship* relationship = (*relationships)->get(rel_id))
        if (auto name = existing_target(*package, **relationships, *relationship)) return std::move(*name);
    return fail(Error::missing_relationship(std::string(rel_id), part));
}

Result<ChartData> Slide::chart(std::string_view rel_id) const {
    return parse_frame(*this, rel_id, parse_chart);
}

Result<DiagramData> Slide::diagram(std::string_view rel_id) const {
    return parse_frame(*this, rel_id, parse_diagram);
}

Result<std::vector<std::pair<std::uint32_t, ChartData>>> Slide::charts() const {
    return parse_frames<ChartRef, ChartData>(*this, [this](std::string_view id) { return chart(id); });
}

Result<std::vector<std::pair<std::uint32_t, DiagramData>>> Slide::diagrams() const {
    return parse_frames<DiagramRef, DiagramData>(*this, [this](std::string_view id) { return diagram(id); });
}

// Modern comments win. Classic ones are tried only when the modern lookup succeeded and found
// nothing, so an error from the modern lookup is returned without trying classic.
Result<std::vector<Comment>> Slide::comments() const {
    if (const LegacyDeck* deck = document->legacy()) return deck->comments(index);
    auto name = related_part(RelKind::ModernComments);
    if (name && !*name) name = related_part(RelKind::Comments);
    if (!name) return fail(name.error());
    if (!*name) return std::vector<Comment>();
    const AuthorIndex& authors = document->comment_authors();
    return parse_part(*document->package(), **name,
                      [&authors](std::string_view text) { return parse_comments(text, authors); });
}

// An unknown id gives nothing. An external one gives its raw target. An internal one gives its
// resolved name, or an empty string when resolving fails, so a present id never comes back as
// nothing.
Result<std::optional<std::string>> Slide::hyperlink_target(std::string_view rel_id) const {
    auto relationships = rels();
    if (!relationships) return fail(relationships.error());
    const opc::Relationship* relationship = (*relationships)->get(rel_id);
    if (!relationship) return std::optional<std::string>();
    if (relationship->external) return std::optional<std::string>(relationship->target);
    return std::optional<std::string>((*relationships)->resolve(*relationship).value_or(""));
}

// Unknown graphics go in one by one, element counts add without overflowing, and a slide with any
// over-deep nesting is listed once.
void Slide::merge_parse_report(ExtractReport& into) const {
    for (const std::string& uri : report.unknown_graphics) into.add_unknown_graphic(uri);
    add_saturating(into.unknown_elements, report.unknown_elements);
    if (report.too_deep != 0) into.nested_too_deep.push_back(index);
}

}  // namespace velmora::core
