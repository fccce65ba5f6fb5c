#include "write/markdown/table_row.hpp"

#include "core/base/utf8.hpp"

namespace velmora::write::markdown {

namespace {

// The pieces of `line` between unescaped pipes, "\|" unescaped.
std::vector<std::string> pieces(std::string_view line) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
            out.back() += '|';
            ++i;
        } else if (line[i] == '|') {
            out.emplace_back();
        } else {
            out.back() += line[i];
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> cells_past(std::string_view tail, std::size_t later_cells) {
    std::vector<std::string> cells = pieces(tail);
    // The first piece ends the known cell; a blank last one follows the
    // closing pipe.
    if (!cells.empty() && core::trim_white_space(cells.back()).empty()) cells.pop_back();
    const std::size_t known = 1 + later_cells;
    if (cells.size() <= known) return {};
    std::vector<std::string> out;
    for (std::size_t i = known; i < cells.size(); ++i) out.emplace_back(core::trim_white_space(cells[i]));
    return out;
}

}  // namespace velmora::write::markdown
