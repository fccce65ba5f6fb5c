// GitHub-flavoured Markdown pieces: inline escapes, white space collapsed,
// pipe tables and table cells.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/function_ref.hpp"
#include "core/model/content.hpp"

namespace velmora::core {

// Charts as pipe tables of their data, or as the fenced `chart` blocks that
// Markdown import builds charts from (tables where no block says the same).
enum class ChartForm : std::uint8_t { table, fenced };

struct MarkdownOptions {
    bool headings = true;  // a heading per slide, made from its title
    bool notes = false;
    bool comments = false;
    bool hidden_slides = true;
    bool hidden_shapes = false;
    bool furniture = false;
    bool images = true;  // pictures as image links, else as their alternative text
    ShapeOrder order = ShapeOrder::document;
    ChartForm charts = ChartForm::table;
};

// The text with a backslash before each of * < > [ \ ] _ and the backtick.
std::string escape_inline(std::string_view text);
void append_escaped(std::string& out, std::string_view text);

// Runs of Unicode white space as one space, none at either end.
std::string collapse_whitespace(std::string_view text);

// A link target with every space written %20.
std::string spaces_encoded(std::string_view target);

// Text as a pipe-table cell: white space collapsed, escaped, '|' escaped.
std::string table_cell(std::string_view text);

// A pipe table whose first row is the header; nothing when no cell holds text.
std::optional<std::string> gfm_table(const std::vector<std::vector<std::string>>& rows);

// The external target a click hyperlink's relationship id names, if any.
using LinkTarget = FunctionRef<std::optional<std::string_view>(std::string_view rel_id)>;

// The paragraphs of a text body that hold words, as Markdown paragraphs and
// list items (a list placeholder bullets paragraphs that inherit their
// bullet), with bold, italic and links; empty when none holds words.
std::string paragraphs_markdown(const TextBody& body, bool list_placeholder, LinkTarget link);

// A table cell's paragraphs that hold words, as table cells joined by "<br>".
std::string cell_text(const Cell& cell);

}  // namespace velmora::core
