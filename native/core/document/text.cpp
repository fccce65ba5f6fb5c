/*
 * Turns a shape tree into plain text. write_content_text walks the shapes in the order the options
 * ask for, skips hidden shapes and furniture unless allowed, and lets write_shape_text append each
 * shape's paragraphs or table rows. Chart and diagram frames get their text through the FrameText
 * callback. A shape that writes nothing leaves no line, and the optional span list records where
 * each writing shape's text lies in the output.
 */
#include "core/document/text.hpp"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "core/base/utf8.hpp"

namespace velmora::core {
namespace {

// Rows on lines of their own, written cells joined by the separator; merged
// continuation cells are not written. A row of nothing but continuations
// still takes a line, a row of one empty cell does not.
void write_table_text(const Table& table, std::string_view separator, std::string& out) {
    // With cells A="x", a continuation and B="y", a row writes "x<sep>y". A row of two empty cells
    // keeps its separator and so its line, while a row of one empty cell takes its break back and
    // leaves first_row unchanged.
    bool first_row = true;
    for (const Row& row : table.rows) {
        const bool lead = !first_row;
        if (lead) out.push_back('\n');
        const std::size_t body = out.size();
        std::size_t written = 0;
        for (const Cell& cell : row.cells) {
            if (!cell.is_origin()) continue;
            if (written++ != 0) out.append(separator);
            if (has_words(cell.body.paragraphs)) cell.body.write_text(out);
        }
        // written is zero only for a row of nothing but continuations, and that row keeps its
        // line.
        if (written != 0 && out.size() == body) {
            if (lead) out.pop_back();
            continue;
        }
        first_row = false;
    }
}

// Only text bodies, tables and chart or diagram frames write anything. Frames write nothing when
// there is no callback.
void write_shape_text(const Shape& shape, const TextOptions& options, FrameText* frame_text, std::string& out) {
    std::visit(
        [&](const auto& content) {
            using Kind = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<Kind, TextBody>) {
                if (has_words(content.paragraphs)) content.write_text(out);
            } else if constexpr (std::is_same_v<Kind, Table>) {
                write_table_text(content, options.cell_separator, out);
            } else if constexpr (std::is_same_v<Kind, ChartRef> || std::is_same_v<Kind, DiagramRef>) {
                if (frame_text) (*frame_text)(shape, out);
            }
        },
        shape.content);
}

// Groups and connectors never fall back to their description.
bool may_use_description(const Shape& shape) {
    return !std::holds_alternative<Group>(shape.content) && !std::holds_alternative<Connector>(shape.content);
}

void write_tree_text(std::span<const Shape> shapes, const TextOptions& options, FrameText* frame_text,
                     std::string& out, std::vector<ShapeSpan>* spans) {
    bool wrote_before = false;
    ShapeWalk walk(shapes, options.order);
    for (const Shape* shape = walk.next(); shape; shape = walk.next()) {
        if (shape->hidden && !options.hidden_shapes) continue;
        if (!options.furniture && is_furniture(shape->placeholder)) continue;
        // The line break goes in first and is taken back when the shape
        // writes nothing, so the text never moves.
        if (wrote_before) out.push_back('\n');
        const std::size_t start = out.size();
        write_shape_text(*shape, options, frame_text, out);
        // The description is used only when the shape's own content wrote nothing, and it is
        // trimmed of white space.
        if (out.size() == start && options.alt_text && shape->description && may_use_description(*shape))
            out.append(trim_white_space(*shape->description));
        if (out.size() == start) {
            if (wrote_before) out.pop_back();
            continue;
        }
        if (spans) spans->push_back({shape, start, out.size()});
        wrote_before = true;
    }
}

}  // namespace

// A line-break run counts even without text; a paragraph of empty text runs has no words.
bool has_words(const Paragraph& paragraph) {
    return std::ranges::any_of(paragraph.runs,
                               [](const Run& run) { return run.kind == RunKind::LineBreak || !run.text.empty(); });
}

bool has_words(const std::vector<Paragraph>& paragraphs) {
    return std::ranges::any_of(paragraphs, [](const Paragraph& paragraph) { return has_words(paragraph); });
}

bool is_furniture(std::optional<PlaceholderKind> placeholder) {
    // A shape that is not a placeholder is never furniture.
    if (!placeholder) return false;
    switch (*placeholder) {
        case PlaceholderKind::Dt:
        case PlaceholderKind::SldNum:
        case PlaceholderKind::Ftr:
        case PlaceholderKind::Hdr: return true;
        default: return false;
    }
}

// frame_text is held by value here, so its address stays valid for the whole walk.
void write_content_text(std::span<const Shape> shapes, const TextOptions& options, FrameText frame_text,
                        std::string& out, std::vector<ShapeSpan>* spans) {
    write_tree_text(shapes, options, &frame_text, out, spans);
}

void write_content_text(std::span<const Shape> shapes, const TextOptions& options, std::string& out) {
    write_tree_text(shapes, options, nullptr, out, nullptr);
}

}  // namespace velmora::core
