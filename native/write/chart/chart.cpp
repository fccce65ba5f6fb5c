/*
 * Builds a chart part of DrawingML as one string. chart_xml writes the title, the plot area from
 * plot_xml and the legend, then the text colour and the link to the embedded workbook. plot_xml
 * takes the plot element from plot_of, writes each series through series_xml and, except for pies,
 * the two axes. Every series refers to workbook cells: column A holds categories or x values, and
 * series i uses column i+1, with the name in row 1 and data from row 2. Each reference carries a
 * cache of its values. Colours cycle through `chart.colors`, or else accent1 to accent6.
 */
#include "write/chart/chart.hpp"

#include <array>
#include <charconv>

#include "write/xml/fragments.hpp"
#include "write/xml/text.hpp"

namespace velmora::write {

namespace charts {

namespace {

// The plot element, its grouping and the bar direction of a kind.
struct Plot {
    // Views of string literals; `direction` is "col" or "bar" for bar charts and empty otherwise.
    std::string_view element;
    std::string_view grouping;  // "" where the element has none
    std::string_view direction;  // bar charts only
};

// The return after the switch covers a value outside the enum and falls back to a clustered
// column.
Plot plot_of(ChartKind kind) {
    switch (kind) {
        case ChartKind::column: return {"barChart", "clustered", "col"};
        case ChartKind::bar: return {"barChart", "clustered", "bar"};
        case ChartKind::column_stacked: return {"barChart", "stacked", "col"};
        case ChartKind::bar_stacked: return {"barChart", "stacked", "bar"};
        case ChartKind::column_stacked_percent: return {"barChart", "percentStacked", "col"};
        case ChartKind::bar_stacked_percent: return {"barChart", "percentStacked", "bar"};
        case ChartKind::line: return {"lineChart", "standard", ""};
        case ChartKind::area: return {"areaChart", "standard", ""};
        case ChartKind::area_stacked: return {"areaChart", "stacked", ""};
        case ChartKind::area_stacked_percent: return {"areaChart", "percentStacked", ""};
        case ChartKind::pie: return {"pieChart", "", ""};
        case ChartKind::doughnut: return {"doughnutChart", "", ""};
        case ChartKind::scatter: return {"scatterChart", "", ""};
    }
    return {"barChart", "clustered", "col"};
}

// `value` is inserted without escaping, so callers pass only literals or numbers.
std::string val(std::string_view element, std::string_view value) {
    return "<c:" + std::string(element) + " val=\"" + std::string(value) + "\"/>";
}

// Without custom colours, index 7 takes accent1 + 7 % 6, i.e. accent2, assuming the six accent
// slots are consecutive in SchemeColor. With three custom colours, index 4 takes colors[1].
std::string fill_of(const Chart& chart, std::size_t index, bool inverted) {
    const Color color = chart.colors.empty()
                            ? Color{SchemeColor{static_cast<SchemeColor::Slot>(SchemeColor::accent1 + index % 6)}}
                            : chart.colors[index % chart.colors.size()];
    return "<a:solidFill>" + style::color_xml(color, inverted) + "</a:solidFill>";
}

// The cells of one column of data rows, "Sheet1!$B$2:$B$9".
std::string range(std::size_t column, std::size_t count) {
    // Row 1 holds the names, so the data runs from row 2 to count + 1.
    const std::string letters = column_letters(column);
    std::string out = "Sheet1!$";
    out.append(letters).append("$2:$").append(letters).append("$").append(std::to_string(count + 1));
    return out;
}

// ptCount and each idx follow vector positions; texts are escaped, while the formula is written as
// given.
std::string text_cache(std::string_view formula, const std::vector<std::string_view>& texts) {
    std::string out = "<c:strRef><c:f>" + std::string(formula) + "</c:f><c:strCache><c:ptCount val=\"" +
                      std::to_string(texts.size()) + "\"/>";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out.append("<c:pt idx=\"").append(std::to_string(i)).append("\"><c:v>");
        out.append(xml::text(texts[i])).append("</c:v></c:pt>");
    }
    return out + "</c:strCache></c:strRef>";
}

// Takes doubles or optional doubles alike by converting each to optional<double>. A gap writes no
// point but still counts in ptCount: {1, gap, 3} gives ptCount 3 with points 0 and 2, matching
// dispBlanksAs "gap" in chart_xml.
template <class Value>
std::string number_cache(std::string_view formula, std::string_view format, const std::vector<Value>& values) {
    std::string out = "<c:numRef><c:f>" + std::string(formula) + "</c:f><c:numCache><c:formatCode>" +
                      xml::text(format) + "</c:formatCode><c:ptCount val=\"" + std::to_string(values.size()) + "\"/>";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::optional<double> value = values[i];
        if (!value) continue;  // a gap
        out.append("<c:pt idx=\"").append(std::to_string(i)).append("\"><c:v>");
        out.append(number_text(*value)).append("</c:v></c:pt>");
    }
    return out + "</c:numCache></c:numRef>";
}

// Labels show the values only.
std::string labels_xml() {
    return "<c:dLbls>" + val("showLegendKey", "0") + val("showVal", "1") + val("showCatName", "0") +
           val("showSerName", "0") + val("showPercent", "0") + val("showBubbleSize", "0") + "</c:dLbls>";
}

// Series 0 takes its name from Sheet1!$B$1 and its values from column B. Widths are in EMU, at
// 12700 per point: 28575 is 2.25 pt for lines, and 19050 is 1.5 pt for scatter, whose line has no
// fill, so only markers show.
std::string series_xml(const Chart& chart, std::size_t index, bool inverted) {
    const ChartSeries& series = chart.series[index];
    const std::size_t count = point_count(chart);
    const std::string format = chart.number_format.value_or("General");
    std::string column = "$";
    column.append(column_letters(index + 1)).append("$1");
    std::string out = "<c:ser>" + val("idx", std::to_string(index)) + val("order", std::to_string(index)) +
                      "<c:tx>" + text_cache("Sheet1!" + column, {cell_text(series.name)}) + "</c:tx>";
    const ChartKind kind = chart.kind;
    if (kind == ChartKind::line) {
        out += "<c:spPr><a:ln w=\"28575\" cap=\"rnd\">" + fill_of(chart, index, inverted) +
               "<a:round/></a:ln></c:spPr><c:marker><c:symbol val=\"none\"/></c:marker>";
    } else if (kind == ChartKind::scatter) {
        out += "<c:spPr><a:ln w=\"19050\"><a:noFill/></a:ln></c:spPr><c:marker><c:symbol val=\"circle\"/>"
               "<c:size val=\"7\"/><c:spPr>" + fill_of(chart, index, inverted) + "</c:spPr></c:marker>";
    } else if (!is_pie(kind)) {
        out += "<c:spPr>" + fill_of(chart, index, inverted) + "</c:spPr>";
    }
    // Only bar plots take invertIfNegative.
    if (plot_of(kind).element == "barChart") out += val("invertIfNegative", "0");
    // For pies the colour index is the point, not the series, so slices cycle through the colours.
    if (is_pie(kind)) {
        // Each slice takes a colour of its own.
        for (std::size_t point = 0; point < count; ++point) {
            out += "<c:dPt>" + val("idx", std::to_string(point)) + val("bubble3D", "0") + "<c:spPr>" +
                   fill_of(chart, point, inverted) + "</c:spPr></c:dPt>";
        }
    }
    // Scatter x values are numbers in column A with format General; other kinds use the category
    // texts there, cut by cell_text.
    if (kind == ChartKind::scatter) {
        out += "<c:xVal>" + number_cache(range(0, count), "General", chart.x_values) + "</c:xVal><c:yVal>" +
               number_cache(range(index + 1, count), format, series.values) + "</c:yVal>" + val("smooth", "0");
    } else {
        std::vector<std::string_view> categories;
        for (const std::string& category : chart.categories) categories.push_back(cell_text(category));
        out += "<c:cat>" + text_cache(range(0, count), categories) + "</c:cat><c:val>" +
               number_cache(range(index + 1, count), format, series.values) + "</c:val>";
        if (kind == ChartKind::line) out += val("smooth", "0");
    }
    return out + "</c:ser>";
}

// Lines in the slide's text colour, faint: they read on light and dark
// backgrounds alike.
std::string faint_line(std::string_view alpha) {
    // DrawingML alpha is in thousandths of a percent: 20000 is 20 % opacity, used for gridlines,
    // and 45000 is 45 %, used for axis lines.
    return "<c:spPr><a:ln w=\"9525\"><a:solidFill><a:schemeClr val=\"tx1\"><a:alpha val=\"" + std::string(alpha) +
           "\"/></a:schemeClr></a:solidFill></a:ln></c:spPr>";
}

// These two ids must match the axId and crossAx values written in axes_xml.
std::string axis_ids() { return val("axId", "500000001") + val("axId", "500000002"); }

// An axis shows numbers in `format`, or, when `linked`, in its values' own.
std::string axis_xml(std::string_view element, std::string_view id, std::string_view crossing,
                     std::string_view position, bool gridlines, std::string_view format, bool linked = true) {
    // The axis type, category or value, decides the children after crossAx: label layout for
    // catAx, crossBetween for valAx.
    std::string out = "<c:" + std::string(element) + ">" + val("axId", id) +
                      "<c:scaling><c:orientation val=\"minMax\"/></c:scaling>" + val("delete", "0") +
                      val("axPos", position);
    if (gridlines) out += "<c:majorGridlines>" + faint_line("20000") + "</c:majorGridlines>";
    out += "<c:numFmt formatCode=\"" + xml::attr(format) + "\" sourceLinked=\"" + (linked ? "1" : "0") + "\"/>" +
           val("majorTickMark", "out") + val("minorTickMark", "none") + val("tickLblPos", "nextTo") +
           faint_line("45000") + val("crossAx", crossing) + val("crosses", "autoZero");
    if (element == "catAx") {
        out += val("auto", "1") + val("lblAlgn", "ctr") + val("lblOffset", "100") + val("noMultiLvlLbl", "0");
    } else {
        out += val("crossBetween", "between");
    }
    return out + "</c:" + std::string(element) + ">";
}

// Scatter has two value axes: x at the bottom without gridlines in General, and y on the left with
// gridlines in the chart's format.
std::string axes_xml(const Chart& chart) {
    const Plot plot = plot_of(chart.kind);
    const std::string format = chart.number_format.value_or("General");
    if (chart.kind == ChartKind::scatter) {
        return axis_xml("valAx", "500000001", "500000002", "b", false, "General") +
               axis_xml("valAx", "500000002", "500000001", "l", true, format);
    }
    // Horizontal bars swap the sides: categories on the left, values at the bottom.
    const bool across = plot.direction == "bar";
    // A 100% stacked chart's value axis runs over shares of each category's
    // total, from 0 to 1, whatever the values' own format: it reads as percents.
    const bool shares = plot.grouping == "percentStacked";
    return axis_xml("catAx", "500000001", "500000002", across ? "l" : "b", false, "General") +
           axis_xml("valAx", "500000002", "500000001", across ? "b" : "l", true, shares ? "0%" : format, !shares);
}

std::string plot_xml(const Chart& chart, bool inverted) {
    const Plot plot = plot_of(chart.kind);
    // Children are appended in the order the chart schema's sequence requires, so a new element
    // must go in its place there.
    std::string out = "<c:" + std::string(plot.element) + ">";
    if (!plot.direction.empty()) out += val("barDir", plot.direction);
    if (chart.kind == ChartKind::scatter) out += val("scatterStyle", "lineMarker");
    if (!plot.grouping.empty()) out += val("grouping", plot.grouping);
    out += val("varyColors", is_pie(chart.kind) ? "1" : "0");
    for (std::size_t i = 0; i < chart.series.size(); ++i) out += series_xml(chart, i, inverted);
    if (chart.labels) out += labels_xml();
    if (plot.element == "barChart") {
        out += val("gapWidth", "150");
        // Stacked bars overlap fully, so the bars of a category form one column.
        if (plot.grouping != "clustered") out += val("overlap", "100");
    }
    if (plot.element == "lineChart") out += val("marker", "1");
    if (is_pie(chart.kind)) out += val("firstSliceAng", "0");
    if (chart.kind == ChartKind::doughnut) out += val("holeSize", "50");
    // Pies have no axes: no axis ids inside the plot and no axis elements after it.
    if (!is_pie(chart.kind)) out += axis_ids();
    out += "</c:" + std::string(plot.element) + ">";
    if (!is_pie(chart.kind)) out += axes_xml(chart);
    return out;
}

}  // namespace

// Counts code points, not bytes. With 32768 ASCII letters, the loop reaches i = 32767 with 32767
// characters counted and returns the first 32767 bytes. A cut never splits a UTF-8 sequence,
// because it falls only where a character starts.
std::string_view cell_text(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Characters start at every byte but UTF-8 continuation bytes.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (characters++ == longest_cell) return text.substr(0, i);
    }
    return text;
}

std::string column_letters(std::size_t column) {
    std::string out;
    // Bijective base 26: column 0 gives n = 1, "A"; 25 gives n = 26, "Z"; 26 gives n = 27, "A"
    // then n = 1, "A", so "AA".
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
    return out;
}

std::string number_text(double value) {
    std::array<char, 32> buffer{};
    // Without a format, to_chars writes the shortest round-trip form; "0" is written only if the
    // buffer is too small.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc()) return "0";
    return {buffer.data(), end};
}

// `workbook_id` is inserted without escaping. Title sizes are in hundredths of a point, so 1800 is
// 18 pt and the default text, 1200, is 12 pt.
std::string chart_xml(const Chart& chart, bool inverted, const std::optional<Color>& text, std::string_view workbook_id) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<c:chartSpace "
        "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
        val("date1904", "0") + val("roundedCorners", "0") + "<c:chart>";
    if (chart.title) {
        out += "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1800\" b=\"0\"/></a:pPr>"
               "<a:r><a:rPr lang=\"en-US\" sz=\"1800\" b=\"0\"/><a:t>" + xml::text(*chart.title) +
               "</a:t></a:r></a:p></c:rich></c:tx>" + val("overlay", "0") + "</c:title>" +
               val("autoTitleDeleted", "0");
    } else {
        // Without a title, autoTitleDeleted 1 keeps readers from showing a title of their own.
        out += val("autoTitleDeleted", "1");
    }
    out += "<c:plotArea><c:layout/>" + plot_xml(chart, inverted) + "<c:spPr><a:noFill/><a:ln><a:noFill/></a:ln>"
           "</c:spPr></c:plotArea>";
    // The legend sits to the right for pies and at the bottom otherwise.
    if (chart.legend) out += "<c:legend>" + val("legendPos", is_pie(chart.kind) ? "r" : "b") + val("overlay", "0") + "</c:legend>";
    // The chart lies on the slide's background, its text in the slide's text colour.
    out += val("plotVisOnly", "1") + val("dispBlanksAs", "gap") +
           "</c:chart><c:spPr><a:noFill/><a:ln><a:noFill/></a:ln></c:spPr><c:txPr><a:bodyPr/><a:lstStyle/><a:p>"
           "<a:pPr><a:defRPr sz=\"1200\"><a:solidFill>" +
           (text ? style::color_xml(*text, inverted) : std::string("<a:schemeClr val=\"tx1\"/>")) +
           "</a:solidFill></a:defRPr></a:pPr><a:endParaRPr lang=\"en-US\"/></a:p></c:txPr><c:externalData r:id=\"" +
           std::string(workbook_id) + "\">" + val("autoUpdate", "0") + "</c:externalData></c:chartSpace>";
    return out;
}

}  // namespace charts

}  // namespace velmora::write
