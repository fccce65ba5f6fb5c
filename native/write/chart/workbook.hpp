// The embedded workbook of a chart, which "Edit Data" opens: Sheet1 holds
// the categories (or x values) in column A from row 2 and each series'
// name in row 1 above its values. Built with libxlsxwriter, the one file
// that includes it; the bytes depend on the data alone.
#pragma once

#include <cstdint>
#include <vector>

#include "write/error.hpp"
#include "write/model/model.hpp"

namespace velmora::write::charts {

Result<std::vector<std::uint8_t>> workbook(const Chart& chart);

}  // namespace velmora::write::charts
