// Charts of data as the deck model holds them: their kinds by name, and the
// checks a chart must pass before it is laid out or written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "write/model/model.hpp"

namespace velmora::write::charts {

// Series a chart may hold, and points a series may hold (a worksheet's rows
// but the header's).
inline constexpr std::size_t most_series = 255;
inline constexpr std::size_t most_points = 1048575;

// Pies and doughnuts: one series, a colour a point.
bool is_pie(ChartKind kind);

// The points of each series: the categories, or the x values of a scatter.
std::size_t point_count(const Chart& chart);

// Why a chart cannot be written, or nothing.
std::optional<std::string> refusal(const Chart& chart);

}  // namespace velmora::write::charts
