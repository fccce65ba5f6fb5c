// Text bodies as Markdown: list markers from bullets, runs merged into
// segments by their formatting and link, hard line breaks, and a backslash
// before text that would start a block of its own.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/base/utf8.hpp"
#include "core/document/markdown.hpp"
#include "core/document/text.hpp"

namespace velmora::core {
namespace {

struct Segment {
    std::string text;
    bool bold = false;
    bool italic = false;
    std::optional<std::string_view> link;
};

constexpr std::string_view line_break = "\n";

std::string_view marker(const Paragraph& paragraph, bool list_placeholder) {
    switch (paragraph.bullet.kind) {
        case Bullet::Kind::Char:
        case Bullet::Kind::Picture: return "- ";
        case Bullet::Kind::AutoNumber: return "1. ";
        case Bullet::Kind::None: return "";
        case Bullet::Kind::Inherited: return list_placeholder ? "- " : "";
    }
    return "";
}

std::vector<Segment> segments(const Paragraph& paragraph, LinkTarget link) {
    std::vector<Segment> out;
    for (const Run& run : paragraph.runs) {
        if (run.kind == RunKind::LineBreak) {
            out.push_back({std::string(line_break), false, false, std::nullopt});
            continue;
        }
        if (run.text.empty()) continue;
        Segment segment{{}, run.props.bold == true, run.props.italic == true, std::nullopt};
        if (run.props.hyperlink) segment.link = link(*run.props.hyperlink);
        if (!out.empty()) {
            Segment& last = out.back();
            if (last.text != line_break && last.bold == segment.bold && last.italic == segment.italic &&
                last.link == segment.link) {
                last.text += run.text;
                continue;
            }
        }
        segment.text = run.text;
        out.push_back(std::move(segment));
    }
    return out;
}

// The white space at the start of `text` and where the rest ends.
std::pair<std::size_t, std::size_t> core_bounds(std::string_view text) {
    const std::string_view trimmed = trim_white_space(text);
    if (trimmed.empty()) return {text.size(), text.size()};
    const std::size_t begin = static_cast<std::size_t>(trimmed.data() - text.data());
    return {begin, begin + trimmed.size()};
}

void render_segment(const Segment& segment, std::string_view break_indent, std::string& out) {
    if (segment.text == line_break) {
        out.append("  \n").append(break_indent);
        return;
    }
    const auto [begin, end] = core_bounds(segment.text);
    if (begin == end) {
        out += segment.text;
        return;
    }
    const std::string_view text = segment.text;
    out.append(text.substr(0, begin));
    std::string core = escape_inline(text.substr(begin, end - begin));
    if (segment.bold) core = "**" + core + "**";
    if (segment.italic) core = "*" + core + "*";
    if (segment.link) {
        out.append("[").append(core).append("](").append(spaces_encoded(*segment.link)).append(")");
    } else {
        out += core;
    }
    out.append(text.substr(end));
}

// Where a backslash keeps a line of plain text from opening a heading,
// list, quote or fenced code block: before the marker, or before the '.' or
// ')' that follows digits (a backslash before a digit would be printed).
// A line inside a paragraph also must not end it with a setext underline
// or a table row.
std::optional<std::size_t> block_escape(std::string_view line, bool inside_paragraph) {
    if (line.empty()) return std::nullopt;
    const char first = line[0];
    if (first == '#' || first == '+' || first == '-' || first == '>' || line.starts_with("~~~")) return 0;
    if (inside_paragraph && (first == '=' || first == '|')) return 0;
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits > 0 && digits < line.size() && (line[digits] == '.' || line[digits] == ')')) return digits;
    return std::nullopt;
}

void escape_block_start(std::string& text, std::size_t start, bool inside_paragraph) {
    if (const auto at = block_escape(std::string_view(text).substr(start), inside_paragraph))
        text.insert(start + *at, 1, '\\');
}

// The same for every line after the first (a hard break, or a newline in
// the text).
void escape_line_starts(std::string& text) {
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        const std::size_t start = text.find_first_not_of(" \t", at + 1);
        if (start != std::string::npos) escape_block_start(text, start, true);
    }
}

}  // namespace

std::string paragraphs_markdown(const TextBody& body, bool list_placeholder, LinkTarget link) {
    std::string block;
    bool previous_was_item = false;
    // The deepest an item may be indented: two columns into the content of
    // the item before it, or two columns with none; deeper, Markdown could
    // read code.
    constexpr std::size_t nesting_step = 2;
    std::size_t item_indent_limit = nesting_step;
    for (const Paragraph& paragraph : body.paragraphs) {
        if (!has_words(paragraph)) continue;
        const std::string_view list_marker = marker(paragraph, list_placeholder);
        const bool item = !list_marker.empty();
        const std::size_t indent = item ? std::min<std::size_t>(2 * paragraph.level, item_indent_limit) : 0;
        const std::string break_indent = item ? std::string(indent + 2, ' ') : std::string();
        std::string text;
        for (const Segment& segment : segments(paragraph, link)) render_segment(segment, break_indent, text);
        // Leading white space means nothing to Markdown but an indented
        // code block, which would take the text for code.
        text.erase(0, core_bounds(text).first);
        escape_line_starts(text);

        if (item) {
            if (!block.empty()) block += previous_was_item ? "\n" : "\n\n";
            block.append(indent, ' ').append(list_marker).append(text);
            item_indent_limit = indent + list_marker.size() + nesting_step;
        } else {
            if (!block.empty()) block += "\n\n";
            escape_block_start(text, 0, false);
            block += text;
            item_indent_limit = nesting_step;
        }
        previous_was_item = item;
    }
    return block;
}

}  // namespace velmora::core
