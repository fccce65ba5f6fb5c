#include "write/layout/table_columns.hpp"

#include <algorithm>

namespace velmora::write {

namespace {

// Each column's `base` plus its share of `room` by `weight` (equal shares
// when every weight is zero), rounded down.
template <class Base, class Weight>
std::vector<Emu> shared(std::size_t count, Emu room, Base base, Weight weight) {
    __int128 total = 0;
    for (std::size_t i = 0; i < count; ++i) total += weight(i);
    std::vector<Emu> widths(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const __int128 share = total > 0 ? __int128{room} * weight(i) / total : room / static_cast<Emu>(count);
        widths[i] = static_cast<Emu>(base(i) + share);
    }
    return widths;
}

}  // namespace

std::vector<Emu> share_columns(std::span<const ColumnExtent> columns, Emu width) {
    const std::size_t count = columns.size();
    if (count == 0) return {};
    width = std::max<Emu>(width, 0);
    __int128 minimum = 0, maximum = 0;
    for (const ColumnExtent& column : columns) {
        minimum += std::max<Emu>(column.minimum, 0);
        maximum += std::max(column.maximum, column.minimum);
    }
    const auto least = [&](std::size_t i) { return std::max<Emu>(columns[i].minimum, 0); };
    const auto most = [&](std::size_t i) { return std::max(columns[i].maximum, least(i)); };
    std::vector<Emu> widths;
    if (maximum <= width) {
        widths = shared(count, width, [](std::size_t) { return 0; }, most);
    } else if (minimum <= width) {
        widths = shared(count, static_cast<Emu>(width - minimum), least,
                        [&](std::size_t i) { return most(i) - least(i); });
    } else {
        widths = shared(count, width, [](std::size_t) { return 0; }, least);
    }
    // Rounding down leaves at most a few EMU over; the last column takes them.
    __int128 sum = 0;
    for (const Emu w : widths) sum += w;
    widths.back() += static_cast<Emu>(width - sum);
    return widths;
}

}  // namespace velmora::write
