// Plain text of a shape tree for search and indexing: shapes in z-order or reading order,
// paragraphs one per line, table cells joined by a separator, and only what
// the deck says in words.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/base/function_ref.hpp"
#include "core/model/content.hpp"

namespace velmora::core {

struct TextOptions {
    std::string cell_separator = "\t";  // between the cells of a table row or a chart row
    bool furniture = false;             // date, slide number, footer and header placeholders
    bool hidden_shapes = false;
    bool hidden_slides = true;
    bool notes = false;
    bool alt_text = false;  // a shape's description when it yields no text
    bool comments = false;
    bool charts = true;
    bool diagrams = true;
    ShapeOrder order = ShapeOrder::document;
};

// A shape that gave text, and where its text lies in the output.
struct ShapeSpan {
    const Shape* shape = nullptr;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Appends the text of a chart or diagram frame, or nothing.
using FrameText = FunctionRef<void(const Shape& frame, std::string& out)>;

// Whether any run of the paragraph(s) has text or is a line break.
bool has_words(const Paragraph& paragraph);
bool has_words(const std::vector<Paragraph>& paragraphs);

// The date, slide number, footer and header placeholders.
bool is_furniture(std::optional<PlaceholderKind> placeholder);

// Appends the text of the shape tree to `out`, each shape that yields text
// on a line of its own. Charts and diagrams get their text from `frame_text`.
// With `spans`, each shape that wrote text is added to it with its place.
void write_content_text(std::span<const Shape> shapes, const TextOptions& options, FrameText frame_text,
                        std::string& out, std::vector<ShapeSpan>* spans = nullptr);
// The same with no text for charts and diagrams.
void write_content_text(std::span<const Shape> shapes, const TextOptions& options, std::string& out);

}  // namespace velmora::core
