/*
 * Caches prefix sums of heights, so the height of any run of paragraphs or table rows is one
 * subtraction. Sums are built on first use for a key of source, width and scale, and cover the
 * whole source: every paragraph of the list an item views, and every row of the table including
 * its header. Items split from one source therefore share one entry. Table column widths are
 * cached apart and fed into the row sums.
 */
#include "write/layout/heights.hpp"

#include <algorithm>
#include <limits>

namespace velmora::write {

namespace {

// Sums are 128-bit, so a difference can exceed Emu; it is capped at the largest Emu.
Emu difference(__int128 to, __int128 from) {
    return static_cast<Emu>(std::min<__int128>(to - from, std::numeric_limits<Emu>::max()));
}

}  // namespace

const Heights::Sums& Heights::paragraph_sums(const Item::Lines& lines, Emu width, std::uint32_t scale) {
    // Tables use count zero; paragraph lists also key on their count, so the same start with a
    // different length is a separate entry.
    auto [entry, added] = sums_.try_emplace(Key{lines.all.data(), width, scale, lines.all.size()});
    if (added) {
        Sums& sums = entry->second;
        sums.reserve(lines.all.size() + 1);
        sums.push_back(0);
        for (const Paragraph& paragraph : lines.all) {
            sums.push_back(sums.back() + engine_.paragraph_height(paragraph, width, scale));
        }
    }
    return entry->second;
}

Emu Heights::paragraph(const Item::Lines& lines, std::size_t index, Emu width, std::uint32_t scale) {
    const Sums& sums = paragraph_sums(lines, width, scale);
    return difference(sums[lines.begin + index + 1], sums[lines.begin + index]);
}

Emu Heights::paragraphs(const Item::Lines& lines, Emu width, std::uint32_t scale) {
    const Sums& sums = paragraph_sums(lines, width, scale);
    return difference(sums[lines.end], sums[lines.begin]);
}

const Heights::Sums& Heights::row_sums(const Item::Table& table, Emu width, std::uint32_t scale) {
    auto [entry, added] = sums_.try_emplace(Key{table.table, width, scale, 0});
    if (added) {
        const Rows& rows = table.table->rows;
        const std::vector<Emu>& widths = column_widths(table, width, scale);
        Sums& sums = entry->second;
        sums.reserve(rows.size() + 1);
        sums.push_back(0);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const bool bold = table.table->header && r == 0;
            sums.push_back(sums.back() + engine_.row_height(rows[r], bold, widths, scale));
        }
    }
    return entry->second;
}

const std::vector<Emu>& Heights::column_widths(const Item::Table& table, Emu width, std::uint32_t scale) {
    auto [entry, added] = widths_.try_emplace({table.table, width, scale});
    if (added) entry->second = engine_.column_widths(table.table->rows, table.table->header, width, scale);
    return entry->second;
}

std::size_t Heights::source_row(const Item::Table& table, std::size_t index) {
    // With a header, item row 0 is the header copy, which is source row 0, and item row i maps to
    // first + i - 1: with first 10, item rows 1 and 3 are source rows 10 and 12.
    if (table.table->header) return index == 0 ? 0 : table.first + index - 1;
    return table.first + index;
}

Emu Heights::row(const Item::Table& table, std::size_t index, Emu width, std::uint32_t scale) {
    const Sums& sums = row_sums(table, width, scale);
    const std::size_t source = source_row(table, index);
    return difference(sums[source + 1], sums[source]);
}

Emu Heights::rows(const Item::Table& table, std::size_t from, std::size_t to, Emu width, std::uint32_t scale) {
    if (from >= to) return 0;
    const Sums& sums = row_sums(table, width, scale);
    __int128 total = 0;
    // The header copy is not next to the remaining rows in the source.
    if (table.table->header && from == 0) {
        total += sums[1];
        from = 1;
    }
    // The remaining rows are contiguous in the source: with first 10, from 1 and to 4 this takes
    // sums[13] - sums[10], which covers source rows 10 to 12.
    if (from < to) total += sums[source_row(table, to - 1) + 1] - sums[source_row(table, from)];
    return difference(total, 0);
}

}  // namespace velmora::write
