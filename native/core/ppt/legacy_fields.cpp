/*
 * Works out what the field runs of a slide or notes page show and appends the date, footer and
 * slide-number placeholders its master allows. page_fields turns one page's headers-and-footers
 * settings and number into plain one-line texts. fill_fields walks the whole shape tree, groups
 * included, and gives each field run the text of its field type. add_footer_placeholders uses the
 * same texts to build new placeholder shapes, skipping any kind the page already shows with text.
 */
#include "core/ppt/legacy_fields.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "core/ppt/legacy_text.hpp"

namespace velmora::core {
namespace {

// Joins the paragraphs with one space each, so paragraphs "Q3" and "Draft" give "Q3 Draft"; an
// absent text gives an empty string.
std::string one_line(const std::optional<std::string>& text) {
    std::string line;
    for (const Paragraph& paragraph : plain_paragraphs(text.value_or(""))) {
        if (!line.empty()) line.push_back(' ');
        line += paragraph.text();
    }
    return line;
}

// Points into `fields` rather than copying; an unknown field type gives null, and such runs keep
// the text they had.
const std::string* field_text(std::string_view type, const PageFields& fields) {
    if (type == field_slide_number) return &fields.slide_number;
    if (type == field_date) return &fields.date;
    if (type == field_header) return &fields.header;
    if (type == field_footer) return &fields.footer;
    return nullptr;
}

void fill_paragraphs(std::vector<Paragraph>& paragraphs, const PageFields& fields) {
    for (Paragraph& paragraph : paragraphs)
        for (Run& run : paragraph.runs)
            if (run.kind == RunKind::Field)
                if (const std::string* text = field_text(run.field_type, fields)) run.text = *text;
}

// False for an empty list and when every paragraph's text is empty.
bool shows_text(const std::vector<Paragraph>& paragraphs) {
    return std::ranges::any_of(paragraphs, [](const Paragraph& paragraph) { return !paragraph.text().empty(); });
}

bool is_placeholder_with_text(const Shape& shape, PlaceholderKind kind) {
    const TextBody* body = shape.text_body();
    return shape.placeholder == kind && body && shows_text(body->paragraphs);
}

// Looks through the nested shapes as well as the top-level ones and stops at the first match.
bool holds_placeholder_with_text(const std::vector<Shape>& shapes, PlaceholderKind kind) {
    ShapeWalk walk(shapes);
    for (const Shape* shape = walk.next(); shape; shape = walk.next())
        if (is_placeholder_with_text(*shape, kind)) return true;
    return false;
}

// Ties a placeholder kind to the HeadersFooters flag that turns it on, the index it takes in a
// package and the name given to the new shape.
struct FooterPlaceholder {
    PlaceholderKind kind;
    std::uint16_t flag;
    std::uint32_t index;
    std::string_view name;
};

// The order here is the order in which the shapes are appended.
constexpr FooterPlaceholder footer_placeholders[] = {
    {PlaceholderKind::Dt, HeadersFooters::has_date, 10, "Date Placeholder"},
    {PlaceholderKind::Ftr, HeadersFooters::has_footer, 11, "Footer Placeholder"},
    {PlaceholderKind::SldNum, HeadersFooters::has_slide_number, 12, "Slide Number Placeholder"},
};

// The paragraphs a placeholder shows: the slide number as its field, the
// other texts as they are stored.
std::vector<Paragraph> placeholder_text(PlaceholderKind kind, const HeadersFooters& settings,
                                        const PageFields& fields) {
    // An automatic date has no fixed text, so this gives no text and the check after the call
    // drops the placeholder.
    if (kind == PlaceholderKind::Dt) return plain_paragraphs(settings.fixed_date().value_or(""));
    if (kind == PlaceholderKind::Ftr) return plain_paragraphs(settings.footer.value_or(""));
    // The slide number stays a field run, already filled with the page's number, so the run is
    // still known as a field.
    Paragraph number;
    number.runs.push_back({.kind = RunKind::Field, .text = fields.slide_number, .props = {},
                           .field_type = std::string(field_slide_number)});
    return {std::move(number)};
}

}  // namespace

// The number is set even without settings, so page 7 always has "7"; date, header and footer stay
// empty then.
PageFields page_fields(const HeadersFooters* settings, std::uint64_t slide_number) {
    PageFields fields;
    fields.slide_number = std::to_string(slide_number);
    if (!settings) return fields;
    fields.date = one_line(settings->fixed_date());
    fields.header = one_line(settings->header);
    fields.footer = one_line(settings->footer);
    return fields;
}

void fill_fields(std::vector<Shape>& shapes, const PageFields& fields) {
    // An explicit stack of shape lists: group nesting costs no recursion.
    std::vector<std::vector<Shape>*> pending{&shapes};
    while (!pending.empty()) {
        std::vector<Shape>& list = *pending.back();
        pending.pop_back();
        for (Shape& shape : list) {
            // Nested lists are pushed by pointer; the walk only changes run texts and never
            // resizes a list, so the pointers stay valid.
            if (auto* group = std::get_if<Group>(&shape.content)) pending.push_back(&group->shapes);
            if (auto* body = std::get_if<TextBody>(&shape.content)) fill_paragraphs(body->paragraphs, fields);
        }
    }
}

void add_footer_placeholders(std::vector<Shape>& shapes, const HeadersFooters& settings, const PageFields& fields,
                             std::uint16_t master) {
    for (const FooterPlaceholder& placeholder : footer_placeholders) {
        // All three gates must pass: a master with flags has_date | has_footer never gets a
        // slide-number placeholder, whatever the settings say.
        if (!settings.shows(placeholder.flag) || (master & placeholder.flag) == 0 ||
            holds_placeholder_with_text(shapes, placeholder.kind))
            continue;
        std::vector<Paragraph> paragraphs = placeholder_text(placeholder.kind, settings, fields);
        if (!shows_text(paragraphs)) continue;
        Shape& shape = shapes.emplace_back();
        shape.name = placeholder.name;
        shape.placeholder = placeholder.kind;
        shape.placeholder_index = placeholder.index;
        shape.content = TextBody{std::move(paragraphs)};
    }
}

}  // namespace velmora::core
