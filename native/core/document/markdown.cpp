#include "core/document/markdown.hpp"

#include <algorithm>

#include "core/base/utf8.hpp"
#include "core/document/text.hpp"

namespace velmora::core {
namespace {

bool needs_escape(char c) {
    switch (c) {
        case '*': case '<': case '>': case '[': case '\\': case ']': case '_': case '`': return true;
        default: return false;
    }
}

bool has_text(const std::vector<std::string>& row) {
    return std::ranges::any_of(row, [](const std::string& cell) { return !cell.empty(); });
}

void append_row(std::string& out, const std::vector<std::string>& row, std::size_t width) {
    out += "| ";
    for (std::size_t i = 0; i < width; ++i) {
        if (i > 0) out += " | ";
        if (i < row.size()) out += row[i];
    }
    out += " |";
}

}  // namespace

void append_escaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (needs_escape(c)) out += '\\';
        out += c;
    }
}

std::string escape_inline(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text);
    return out;
}

std::string collapse_whitespace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool pending_space = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, length] = decode_code_point(text, i);
        if (is_white_space(c)) {
            pending_space = !out.empty();
        } else {
            if (pending_space) out += ' ';
            pending_space = false;
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::string spaces_encoded(std::string_view target) {
    std::string out;
    out.reserve(target.size());
    for (const char c : target) {
        if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out;
}

std::string table_cell(std::string_view text) {
    std::string out;
    for (const char c : escape_inline(collapse_whitespace(text))) {
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

std::optional<std::string> gfm_table(const std::vector<std::vector<std::string>>& rows) {
    if (!std::ranges::any_of(rows, has_text)) return std::nullopt;
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.size());
    std::string out;
    append_row(out, rows.front(), width);
    out += "\n|";
    for (std::size_t i = 0; i < width; ++i) out += "---|";
    for (std::size_t r = 1; r < rows.size(); ++r) {
        out += '\n';
        append_row(out, rows[r], width);
    }
    return out;
}

std::string cell_text(const Cell& cell) {
    std::string out;
    bool first = true;
    for (const Paragraph& paragraph : cell.body.paragraphs) {
        if (!has_words(paragraph)) continue;
        if (!first) out += "<br>";
        first = false;
        out += table_cell(paragraph.text());
    }
    return out;
}

}  // namespace velmora::core
