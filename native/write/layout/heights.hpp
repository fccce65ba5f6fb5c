// Measured heights of the paragraphs and table rows a slide's items view,
// cached per width and scale as prefix sums, so that planning a long text or
// table costs time linear in its length however many slides it spreads over.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "write/layout/engine.hpp"

namespace velmora::write {

class Heights {
public:
    explicit Heights(const Engine& engine) : engine_(engine) {}

    // The paragraph heights of `lines`, one by one and summed.
    Emu paragraph(const Item::Lines& lines, std::size_t index, Emu width, std::uint32_t scale);
    Emu paragraphs(const Item::Lines& lines, Emu width, std::uint32_t scale);

    // The heights of a table item's rows (its header copy first), one by one
    // and summed over [from, to).
    Emu row(const Item::Table& table, std::size_t index, Emu width, std::uint32_t scale);
    Emu rows(const Item::Table& table, std::size_t from, std::size_t to, Emu width, std::uint32_t scale);
    // The widths of the table's columns, measured over all its rows.
    const std::vector<Emu>& column_widths(const Item::Table& table, Emu width, std::uint32_t scale);

private:
    // Sums of up to 2^64 heights of at most 2^63 each stay exact.
    using Sums = std::vector<__int128>;
    // The measured source (its first paragraph or its table), the width, the
    // scale and, for paragraphs, their count.
    using Key = std::tuple<const void*, Emu, std::uint32_t, std::size_t>;

    const Sums& paragraph_sums(const Item::Lines& lines, Emu width, std::uint32_t scale);
    const Sums& row_sums(const Item::Table& table, Emu width, std::uint32_t scale);
    // The source row an item row stands for.
    static std::size_t source_row(const Item::Table& table, std::size_t index);

    const Engine& engine_;
    std::map<Key, Sums> sums_;
    std::map<std::tuple<const void*, Emu, std::uint32_t>, std::vector<Emu>> widths_;
};

}  // namespace velmora::write
