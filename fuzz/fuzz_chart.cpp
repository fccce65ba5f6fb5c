// Parses arbitrary bytes as a chart part, classic or extended, checks that
// no series has more General flags than texts, lays the chart out as rows
// and as text, and copies and compares it.
#include <string>

#include "core/pptx/chart.hpp"

using namespace velmora::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto chart = parse_chart(bytes);
    if (!chart) return 0;
    for (const Series& series : chart->series)
        if (series.general_categories.size() > series.categories.size() ||
            series.general_values.size() > series.values.size())
            __builtin_trap();
    (void)chart->rows();
    std::string text;
    chart->write_text(" | ", text);
    const ChartData copy = *chart;
    if (!(copy == *chart)) __builtin_trap();
    return 0;
}
