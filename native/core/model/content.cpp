/*
 * Gives the slide content model its out-of-line behaviour: name tables for its enums, plain-text
 * extraction from paragraphs, bodies and tables, the group-aware Shape destructor and the shape
 * walker. ShapeWalk keeps a stack of shape pointers and expands a group when it pops it, so
 * members follow their group and come before its later siblings. SlideContent::title uses that
 * walk to find the first title placeholder. The pointers the walk returns point into the walked
 * shapes, which must outlive it.
 */
#include "core/model/content.hpp"

#include <algorithm>
#include <array>

#include "core/model/reading_order.hpp"

namespace velmora::core {
namespace {

// Indexed by PlaceholderKind, so this order must match the enum's; the last entry is the name
// shown for Other.
constexpr std::array<std::string_view, 17> placeholder_names = {
    "title", "body", "ctrTitle", "subTitle", "dt",  "sldNum", "ftr",    "hdr",   "obj",
    "chart", "tbl",  "clipArt",  "dgm",      "media", "pic",  "sldImg", "other",
};

// Counts space, tab, line feed, vertical tab, form feed and carriage return; an empty text counts
// as only space.
bool only_space(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

}  // namespace

PlaceholderKind parse_placeholder_kind(std::string_view value) {
    // The loop stops before the last entry, so any value that matches none of the named kinds,
    // "other" included, reaches the Other fallback.
    for (std::size_t i = 0; i + 1 < placeholder_names.size(); ++i)
        if (placeholder_names[i] == value) return static_cast<PlaceholderKind>(i);
    return PlaceholderKind::Other;
}

std::string_view placeholder_name(PlaceholderKind kind) { return placeholder_names[static_cast<std::size_t>(kind)]; }

std::string_view run_kind_name(RunKind kind) {
    static constexpr std::string_view names[] = {"text", "line_break", "field"};
    return names[static_cast<std::size_t>(kind)];
}

std::string_view bullet_kind_name(Bullet::Kind kind) {
    static constexpr std::string_view names[] = {"inherited", "none", "char", "auto_number", "picture"};
    return names[static_cast<std::size_t>(kind)];
}

std::string_view content_kind_name(const Content& content) {
    static constexpr std::string_view names[] = {"text",    "picture", "group",     "table",        "chart",
                                                 "diagram", "ole",     "connector", "content_part", "unknown"};
    // Ties the table's length to the variant's; the names must also follow the order of the
    // alternatives, because the index selects them.
    static_assert(std::size(names) == std::variant_size_v<Content>);
    return names[content.index()];
}

void Paragraph::write_text(std::string& out) const {
    // A line break adds "\n" whatever its text holds, and text and field runs both add their text.
    for (const Run& run : runs) {
        if (run.kind == RunKind::LineBreak)
            out += '\n';
        else
            out += run.text;
    }
}

std::string Paragraph::text() const {
    std::string out;
    write_text(out);
    return out;
}

void TextBody::write_text(std::string& out) const {
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) out += '\n';
        paragraphs[i].write_text(out);
    }
}

std::string TextBody::text() const {
    std::string out;
    write_text(out);
    return out;
}

std::vector<std::vector<std::string>> Table::text_rows() const {
    std::vector<std::vector<std::string>> texts;
    texts.reserve(rows.size());
    for (const Row& row : rows) {
        std::vector<std::string>& cells = texts.emplace_back();
        // Cells covered by a merge are skipped, so rows can differ in length and an all-merged row
        // yields an empty list.
        for (const Cell& cell : row.cells)
            if (cell.is_origin()) cells.push_back(cell.body.text());
    }
    return texts;
}

bool Group::operator==(const Group& other) const { return shapes == other.shapes; }

Shape::~Shape() {
    auto* group = std::get_if<Group>(&content);
    if (!group || group->shapes.empty()) return;
    // The children move into a local list. Each popped group has its own children moved onto that
    // list and cleared before `last` is destroyed, so its destructor finds an empty group and
    // returns at once. Recursion stays one level deep however deep the tree.
    std::vector<Shape> pending = std::move(group->shapes);
    while (!pending.empty()) {
        Shape last = std::move(pending.back());
        pending.pop_back();
        if (auto* inner = std::get_if<Group>(&last.content)) {
            std::move(inner->shapes.begin(), inner->shapes.end(), std::back_inserter(pending));
            inner->shapes.clear();
        }
    }
}

ShapeWalk::ShapeWalk(std::span<const Shape> shapes, ShapeOrder order) : order_(order) {
    push_reversed(shapes, true);
}

void ShapeWalk::push_reversed(std::span<const Shape> shapes, bool top_level) {
    if (order_ == ShapeOrder::visual) {
        const std::vector<const Shape*> ordered = reading_order(shapes, top_level);
        // Pushed last-first so that stack_.back() is the first shape in order.
        stack_.insert(stack_.end(), ordered.rbegin(), ordered.rend());
        return;
    }
    for (auto shape = shapes.rbegin(); shape != shapes.rend(); ++shape) stack_.push_back(&*shape);
}

const Shape* ShapeWalk::next() {
    if (stack_.empty()) return nullptr;
    const Shape* shape = stack_.back();
    stack_.pop_back();
    // A group's members go on top of the stack, so all of them come out before the group's later
    // siblings: for [A, G(B, C), D] the walk gives A, G, B, C, D.
    if (const auto* group = std::get_if<Group>(&shape->content)) push_reversed(group->shapes, false);
    return shape;
}

ShapeWalk SlideContent::walk(ShapeOrder order) const { return ShapeWalk(shapes, order); }

std::optional<std::string> SlideContent::title() const {
    ShapeWalk shapes = walk();
    for (const Shape* shape = shapes.next(); shape; shape = shapes.next()) {
        // Only the first title or centred-title placeholder counts: if it has no text body, or
        // only white space, the result is nothing and the search stops.
        if (!shape->placeholder || !is_title(*shape->placeholder)) continue;
        const TextBody* body = shape->text_body();
        if (!body) return std::nullopt;
        std::string text = body->text();
        if (only_space(text)) return std::nullopt;
        return text;
    }
    return std::nullopt;
}

}  // namespace velmora::core
