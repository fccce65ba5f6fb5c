// What the chart readers share: indexed points put in index order with
// blanks where indexes are missing or declared beyond the last point, and
// the budget that keeps what a chart yields proportional to its part's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/pptx/chart.hpp"
#include "core/xml/mc.hpp"

namespace velmora::core::chart_xml {

struct IndexedText {
    std::uint32_t index;
    std::string text;
    bool general = false;  // in a number cache whose format is General
};

// Categories or values in index order, with their General flags by position.
struct Cells {
    std::vector<std::string> texts;
    std::vector<bool> general;
};

// Strings a chart may add beyond what its part spells out (blank cells,
// copies of shared data), counted in strings plus characters.
class Budget {
public:
    explicit Budget(std::size_t part_size) : part_size_(part_size), left_(4 * part_size + 4096) {}
    std::size_t part_size() const { return part_size_; }
    bool spend(std::size_t cost) {
        if (cost > left_) return false;
        left_ -= cost;
        return true;
    }

private:
    std::size_t part_size_;
    std::size_t left_;
};

// Whether missing indexes become blank cells: in categories and values they
// keep the later cells in their places; names and titles join only what is there.
enum class Blanks { kept, dropped };

// The points sorted stably by index. A spreadsheet writes no point for a
// blank cell, so with `Blanks::kept` each missing index below the largest
// one, and below the `declared` point count (a cache's ptCount), becomes an
// empty string; unless the largest index is not below the part's size or
// the budget is spent. A count above the part's size declares nothing.
Cells in_index_order(std::vector<IndexedText> points, Blanks blanks, std::uint32_t declared, Budget& budget);

// The extended (2014) chart format, read from its root's children.
xml::XmlStatus read_extended_chart(xml::Reader& reader, ChartData& chart, Budget& budget);

}  // namespace velmora::core::chart_xml
