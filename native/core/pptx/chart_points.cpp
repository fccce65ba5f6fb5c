#include <algorithm>

#include "core/pptx/chart_points.hpp"

namespace velmora::core::chart_xml {

std::vector<std::string> in_index_order(std::vector<IndexedText> points, Blanks kept, Budget& budget) {
    std::stable_sort(points.begin(), points.end(),
                     [](const IndexedText& a, const IndexedText& b) { return a.index < b.index; });
    std::vector<std::string> texts;
    if (points.empty()) return texts;
    const std::uint64_t slots = std::uint64_t{points.back().index} + 1;
    std::uint64_t distinct = 0;
    for (std::size_t i = 0; i < points.size(); ++i) distinct += i == 0 || points[i].index != points[i - 1].index;
    const std::uint64_t blanks = slots - distinct;
    const bool fill = kept == Blanks::kept && points.back().index < budget.part_size() &&
                      budget.spend(static_cast<std::size_t>(blanks));
    texts.reserve(points.size() + (fill ? static_cast<std::size_t>(blanks) : 0));
    std::uint64_t next = 0;
    for (IndexedText& point : points) {
        for (; fill && next < point.index; ++next) texts.emplace_back();
        texts.push_back(std::move(point.text));
        next = std::max<std::uint64_t>(next, std::uint64_t{point.index} + 1);
    }
    return texts;
}

}  // namespace velmora::core::chart_xml
