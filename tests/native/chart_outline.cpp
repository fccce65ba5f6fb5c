// Prints what the chart and diagram parsers make of every chart part (classic
// and extended) and every diagram data part of a deck, one record per line,
// for charts_against_python_pptx.py to compare:
//   chart    <part> <content type>
//   title    <title>                  only when the chart has one
//   kind     <kind>
//   axis     category|value <title>   only for the axis titles present
//   series   [<name>]                 the name field only when the series has one
//   cat      <category> ...           the series' categories, one field each
//   val      <value> ...              the series' values, one field each
//   diagram  <part>
//   item     <level> <text>
//   error    <part> <message>
// Fields are tab-separated; backslash, tab, CR, LF, VT and other control
// characters in texts are written as \\ \t \r \n \v \xNN.
//   chart_outline deck.pptx
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/opc/package.hpp"
#include "core/pptx/chart.hpp"
#include "core/pptx/diagram.hpp"
#include "outline_lines.hpp"

using namespace velmora::core;
using velmora::outline::put_error;
using velmora::outline::put_escaped;

namespace {

enum class PartKind { Chart, Diagram };

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<PartKind> kind_of(std::string_view content_type) {
    for (const std::string_view chart : {"application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
                                         "application/vnd.ms-office.chartex+xml"})
        if (equal_ignoring_ascii_case(content_type, chart)) return PartKind::Chart;
    if (equal_ignoring_ascii_case(content_type,
                                  "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml"))
        return PartKind::Diagram;
    return std::nullopt;
}

void put_record(std::string& out, std::string_view record, const std::vector<std::string>& fields) {
    out += record;
    for (const std::string& field : fields) {
        out += '\t';
        put_escaped(out, field);
    }
    out += '\n';
}

void put_chart(std::string& out, const ChartData& chart) {
    if (chart.title) put_record(out, "title", {*chart.title});
    for (const std::string& kind : chart.kinds) put_record(out, "kind", {kind});
    if (chart.category_axis_title) put_record(out, "axis", {"category", *chart.category_axis_title});
    if (chart.value_axis_title) put_record(out, "axis", {"value", *chart.value_axis_title});
    for (const Series& series : chart.series) {
        put_record(out, "series", series.name ? std::vector{*series.name} : std::vector<std::string>{});
        put_record(out, "cat", series.categories);
        put_record(out, "val", series.values);
    }
}

void put_diagram(std::string& out, const DiagramData& diagram) {
    for (const DiagramItem& item : diagram.items) put_record(out, "item", {std::to_string(item.level), item.text});
}

void put_part(std::string& out, Package& package, std::string_view name, std::string_view content_type,
              PartKind kind) {
    auto bytes = package.read_part(name);
    if (!bytes) {
        put_error(out, name, bytes.error().to_string());
        return;
    }
    const std::string_view text = as_chars(**bytes);
    if (kind == PartKind::Chart) {
        if (auto chart = parse_chart(text); !chart) {
            put_error(out, name, chart.error().to_string());
        } else {
            put_record(out, "chart", {std::string(name), std::string(content_type)});
            put_chart(out, *chart);
        }
    } else if (auto diagram = parse_diagram(text); !diagram) {
        put_error(out, name, diagram.error().to_string());
    } else {
        put_record(out, "diagram", {std::string(name)});
        put_diagram(out, *diagram);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: chart_outline deck.pptx\n");
        return 2;
    }
    auto package = velmora::outline::open_package(argv[1]);
    if (!package) return 1;
    std::string out;
    for (const Part& part : package->parts()) {
        const auto content_type = package->content_type_of(part.name);
        const auto kind = content_type ? kind_of(*content_type) : std::nullopt;
        if (!kind) continue;
        out.clear();
        put_part(out, *package, part.name, *content_type, *kind);
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return 0;
}
