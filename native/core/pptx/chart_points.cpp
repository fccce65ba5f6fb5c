/*
 * Sorts chart points by index and, when allowed, pads the gaps with blank cells that are paid for
 * out of the chart's budget.
 */
#include <algorithm>

#include "core/pptx/chart_points.hpp"

namespace velmora::core::chart_xml {

Cells in_index_order(std::vector<IndexedText> points, Blanks kept, std::uint32_t declared, Budget& budget) {
    std::stable_sort(points.begin(), points.end(),
                     [](const IndexedText& a, const IndexedText& b) { return a.index < b.index; });
    // Gaps are filled only for `Blanks::kept` and only when the largest index is below the part's
    // size, so a huge idx never asks for a huge fill.
    const bool filling = kept == Blanks::kept && (points.empty() || points.back().index < budget.part_size());
    std::uint64_t slots = points.empty() ? 0 : std::uint64_t{points.back().index} + 1;
    if (filling && declared <= budget.part_size()) slots = std::max<std::uint64_t>(slots, declared);
    std::uint64_t distinct = 0;
    for (std::size_t i = 0; i < points.size(); ++i) distinct += i == 0 || points[i].index != points[i - 1].index;
    // For example, indexes 0, 2, 2 with a declared count of 5 give 5 slots, 2 distinct indexes and
    // 3 blanks.
    const std::uint64_t blanks = slots - distinct;
    // All the blanks are paid for at once. If the budget refuses, none are added and the points
    // just follow one another.
    const bool fill = filling && budget.spend(static_cast<std::size_t>(blanks));
    Cells cells;
    const std::size_t size = points.size() + (fill ? static_cast<std::size_t>(blanks) : 0);
    cells.texts.reserve(size);
    cells.general.reserve(size);
    std::uint64_t next = 0;
    const auto blanks_up_to = [&](std::uint64_t end) {
        for (; fill && next < end; ++next) {
            cells.texts.emplace_back();
            cells.general.push_back(false);
        }
    };
    for (IndexedText& point : points) {
        blanks_up_to(point.index);
        cells.texts.push_back(std::move(point.text));
        cells.general.push_back(point.general);
        // Each duplicate index keeps its point, in document order. For 0, 2, 2 with 5 declared,
        // the result is p0, blank, p2, p2, blank, blank.
        next = std::max<std::uint64_t>(next, std::uint64_t{point.index} + 1);
    }
    blanks_up_to(slots);
    return cells;
}

}  // namespace velmora::core::chart_xml
