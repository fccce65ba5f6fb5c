// DrawingML charts (c:chartSpace), the dispatch between both chart formats,
// and the chart as rows of text.
#include "core/pptx/chart.hpp"

#include <algorithm>

#include "core/base/limits.hpp"
#include "core/model/attribute_values.hpp"
#include "core/model/part_root.hpp"
#include "core/pptx/chart_points.hpp"
#include "core/pptx/general_number.hpp"
#include "core/pptx/slide_parser.hpp"

namespace velmora::core {
namespace chart_xml {
namespace {

using xml::Event;
using xml::Reader;
using xml::XmlStatus;

// Text made only of whitespace counts as blank, so a title or series name that is all spaces is
// treated as absent.
bool is_blank(std::string_view text) { return trim_space(text).empty(); }

// The texts are joined with single spaces: ["Q1", "2024"] gives "Q1 2024", and an empty list gives
// an empty string.
std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += ' ';
        out += texts[i];
    }
    return out;
}

// The points under a reference or literal, at its deepest level, with the
// count its cache declares. In a number cache each point is General when its
// own formatCode is, or, without one, when the cache's c:formatCode is (or
// is missing): the schema puts c:formatCode before the points.
class PointCollector {
public:
    explicit PointCollector(bool numeric) : numeric_(numeric) {}

    // collect recurses into every chart-namespace child except pt, lvl, formatCode, ptCount, f and
    // extLst, so points wrapped in a numCache or strCache are still reached. The depth check stops
    // runaway nesting. level_seen is local to each call, so each element keeps only its own first
    // lvl.
    XmlStatus collect(Reader& reader) {
        bool level_seen = false;
        return xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
            if (child.name.ns != xml::chart || inner.depth() > max_nesting_depth) return {};
            const std::string_view local = child.name.local();
            if (local == "f" || local == "extLst") return {};
            if (local == "formatCode") return inner.text_content(format_code_);
            if (local == "ptCount") {
                // A missing or unparsable val counts as 0 declared points, and a later ptCount
                // overwrites an earlier one.
                declared_ = parse_u32(plain_attr(inner, child, "val").value_or("")).value_or(0);
                return {};
            }
            if (local == "pt") return point(inner, child);
            if (local != "lvl") return collect(inner);
            // A multi-level cache lists the leaf labels first, then their
            // groupings: only the first level of a list is kept.
            if (level_seen) return {};
            level_seen = true;
            // The first time a deeper lvl is entered, the points kept at shallower levels are
            // discarded, so only the deepest level survives. For example, points read outside any
            // lvl are cleared once an lvl takes depth_ from 0 to 1.
            if (++depth_ > deepest_) {
                deepest_ = depth_;
                points_.clear();
            }
            auto read = collect(inner);
            --depth_;
            return read;
        });
    }

    std::vector<IndexedText> take() { return std::move(points_); }
    std::uint32_t declared() const { return declared_; }

private:
    // A point with no usable idx takes the count of points kept so far as its index. Its own
    // formatCode wins over format_code_, which holds whatever c:formatCode was read before this
    // pt.
    XmlStatus point(Reader& reader, const Event& start) {
        IndexedText read{parse_u32(plain_attr(reader, start, "idx").value_or(""))
                             .value_or(static_cast<std::uint32_t>(points_.size())),
                         {}};
        const auto own_format = plain_attr(reader, start, "formatCode");
        read.general = numeric_ && is_general_format(own_format.value_or(format_code_));
        auto walked = xml::children_inner(reader, [&read](Reader& inner, const Event& child) -> XmlStatus {
            if (child.name.is(xml::chart, "v")) return inner.text_content(read.text);
            return {};
        });
        // A point is kept only when its children read without error and it lies at the deepest lvl
        // reached so far.
        if (walked && depth_ == deepest_) points_.push_back(std::move(read));
        return walked;
    }

    bool numeric_;
    std::string format_code_;
    std::uint32_t declared_ = 0;
    // depth_ is the current lvl nesting while collect runs; deepest_ is the greatest nesting
    // reached, and it decides which points are kept.
    std::uint32_t depth_ = 0;
    std::uint32_t deepest_ = 0;
    std::vector<IndexedText> points_;
};

// Texts and general flags are appended together, so index i in each list still refers to the same
// cell.
void append(Cells& to, Cells&& more) {
    std::ranges::move(more.texts, std::back_inserter(to.texts));
    to.general.insert(to.general.end(), more.general.begin(), more.general.end());
}

// Each reference or literal gets its own collector, so its declared count and format code do not
// carry over to the next one. Its points then go through in_index_order with that declared count,
// the blank handling and the budget, and are appended to out.
XmlStatus points_of(Reader& reader, bool numeric, Blanks blanks, Budget& budget, Cells& out) {
    PointCollector collector(numeric);
    if (auto read = collector.collect(reader); !read) return read;
    append(out, in_index_order(collector.take(), blanks, collector.declared(), budget));
    return {};
}

// c:tx, c:cat, c:val and the like: their references, literals and values.
XmlStatus data_strings(Reader& reader, Blanks blanks, Budget& budget, Cells& out) {
    return xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.ns != xml::chart) return {};
        const std::string_view local = child.name.local();
        if (local == "numRef" || local == "numLit") return points_of(inner, true, blanks, budget, out);
        if (local == "strRef" || local == "strLit" || local == "multiLvlStrRef")
            return points_of(inner, false, blanks, budget, out);
        // A bare c:v gives one cell that is never General.
        if (local != "v") return {};
        out.general.push_back(false);
        return inner.text_content(out.texts.emplace_back());
    });
}

// Each c:tx of a title is read. Inside it, a strRef's points are joined with spaces and a c:rich
// body is written out as plain text. A blank result leaves title as it was, and a later non-blank
// one replaces an earlier one.
XmlStatus title_text(Reader& reader, Budget& budget, std::optional<std::string>& title) {
    return xml::children_inner(reader, [&](Reader& tx_reader, const Event& tx) -> XmlStatus {
        if (!tx.name.is(xml::chart, "tx")) return {};
        return xml::children_inner(tx_reader, [&](Reader& inner, const Event& child) -> XmlStatus {
            std::string text;
            if (child.name.is(xml::chart, "strRef")) {
                Cells points;
                if (auto read = points_of(inner, false, Blanks::dropped, budget, points); !read) return read;
                text = joined(points.texts);
            } else if (child.name.is(xml::chart, "rich")) {
                TextBody body;
                if (auto read = slide_xml::Parser::text_body(inner, body); !read) return read;
                body.write_text(text);
            }
            if (!is_blank(text)) title = std::move(text);
            return {};
        });
    });
}

// Blank points are dropped for the name but kept for categories and values. If a series has
// several tx, cat or val children, the last one read wins. The xVal and yVal of scatter charts
// fill the same fields as cat and val.
XmlStatus series(Reader& reader, Budget& budget, Series& read) {
    return xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.ns != xml::chart) return {};
        const std::string_view local = child.name.local();
        Cells cells;
        if (local == "tx") {
            if (auto status = data_strings(inner, Blanks::dropped, budget, cells); !status) return status;
            std::string name = joined(cells.texts);
            read.name = is_blank(name) ? std::nullopt : std::optional(std::move(name));
        } else if (local == "cat" || local == "xVal") {
            if (auto status = data_strings(inner, Blanks::kept, budget, cells); !status) return status;
            read.categories = std::move(cells.texts);
            read.general_categories = std::move(cells.general);
        } else if (local == "val" || local == "yVal") {
            if (auto status = data_strings(inner, Blanks::kept, budget, cells); !status) return status;
            read.values = std::move(cells.texts);
            read.general_values = std::move(cells.general);
        }
        return {};
    });
}

// Each c:title resets the candidate, so the last title element decides, even when it is blank. It
// fills axis_title only while that is still empty, so the first axis of that kind that has a title
// wins.
XmlStatus axis(Reader& reader, Budget& budget, std::optional<std::string>& axis_title) {
    std::optional<std::string> title;
    auto read = xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (!child.name.is(xml::chart, "title")) return {};
        title.reset();
        return title_text(inner, budget, title);
    });
    if (read && !axis_title) axis_title = std::move(title);
    return read;
}

XmlStatus plot_area(Reader& reader, Budget& budget, ChartData& chart) {
    return xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.ns != xml::chart) return {};
        const std::string_view local = child.name.local();
        // Any chart-namespace element longer than 4 characters that ends in "Chart", such as
        // barChart or pie3DChart, counts as a plot. Each plot adds one kind and one layout, and
        // its series all go into the single shared chart.series list.
        if (local.size() > 4 && local.ends_with("Chart")) {
            chart.kinds.emplace_back(local);
            PlotLayout& layout = chart.layouts.emplace_back();
            return xml::children_inner(inner, [&](Reader& plot, const Event& element) -> XmlStatus {
                if (element.name.is(xml::chart, "barDir")) {
                    layout.bar_direction = plain_attr(plot, element, "val").value_or("");
                    return {};
                }
                if (element.name.is(xml::chart, "grouping")) {
                    layout.grouping = plain_attr(plot, element, "val").value_or("");
                    return {};
                }
                if (!element.name.is(xml::chart, "ser")) return {};
                return series(plot, budget, chart.series.emplace_back());
            });
        }
        // Category, date and series axes all feed category_axis_title, and value axes feed
        // value_axis_title.
        if (local == "catAx" || local == "dateAx" || local == "serAx")
            return axis(inner, budget, chart.category_axis_title);
        if (local == "valAx") return axis(inner, budget, chart.value_axis_title);
        return {};
    });
}

// c:chart: the title and the plot area.
XmlStatus chart_element(Reader& reader, Budget& budget, ChartData& chart) {
    return xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.is(xml::chart, "title")) {
            std::optional<std::string> title;
            // A title that reads without error but is blank sets chart.title to nothing, replacing
            // any earlier title.
            if (auto read = title_text(inner, budget, title); !read) return read;
            chart.title = std::move(title);
        } else if (child.name.is(xml::chart, "plotArea")) {
            return plot_area(inner, budget, chart);
        }
        return {};
    });
}

// The part's root chooses the reader. A root in the chartex namespace goes to the extended reader,
// and a bare c:chart root is read directly. Any other root, such as c:chartSpace, is searched one
// level down for its c:chart children.
XmlStatus read_root(Reader& reader, const Event& root, Budget& budget, ChartData& chart) {
    if (root.name.ns == xml::chartex) return read_extended_chart(reader, chart, budget);
    if (root.name.is(xml::chart, "chart")) return chart_element(reader, budget, chart);
    return xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (!child.name.is(xml::chart, "chart")) return {};
        return chart_element(inner, budget, chart);
    });
}

}  // namespace
}  // namespace chart_xml

namespace {

// An index past the texts gives an empty cell. A General cell is shown as general_number's result
// when that function gives one; otherwise, and for every cell that is not General, the stored text
// is shown.
std::string shown(const std::vector<std::string>& texts, const std::vector<bool>& general, std::size_t i) {
    if (i >= texts.size()) return {};
    if (i < general.size() && general[i])
        if (auto number = general_number(texts[i])) return std::move(*number);
    return texts[i];
}

}  // namespace

std::string Series::shown_category(std::size_t i) const { return shown(categories, general_categories, i); }
std::string Series::shown_value(std::size_t i) const { return shown(values, general_values, i); }

// When every series has the same non-empty categories, the chart becomes a table. A header row
// with an empty corner and the series names comes first, and only when some series has a name.
// Then there is one row per category, with each series' value. Example: series A and B over
// categories x and y give ["", A, B], [x, a1, b1], [y, a2, b2]. Otherwise each series is one row
// led by its name, holding either its values or "category: value" pairs.
std::vector<std::vector<std::string>> ChartData::rows() const {
    std::vector<std::vector<std::string>> rows;
    if (series.empty()) return rows;
    const Series& first = series.front();
    const bool shared = !first.categories.empty() && std::ranges::all_of(series, [&first](const Series& s) {
        return s.categories == first.categories;
    });
    if (shared) {
        if (std::any_of(series.begin(), series.end(), [](const Series& s) { return s.name.has_value(); })) {
            std::vector<std::string>& header = rows.emplace_back(1);
            for (const Series& s : series) header.push_back(s.name.value_or(""));
        }
        for (std::size_t i = 0; i < first.categories.size(); ++i) {
            std::vector<std::string>& row = rows.emplace_back(1, first.shown_category(i));
            for (const Series& s : series) row.push_back(s.shown_value(i));
        }
        return rows;
    }
    for (const Series& s : series) {
        std::vector<std::string>& row = rows.emplace_back(1, s.name.value_or(""));
        if (s.categories.empty()) {
            for (std::size_t i = 0; i < s.values.size(); ++i) row.push_back(s.shown_value(i));
            continue;
        }
        for (std::size_t i = 0; i < s.categories.size(); ++i)
            row.push_back(s.shown_category(i) + ": " + s.shown_value(i));
    }
    return rows;
}

// The rows follow the trimmed title, one per line, with their cells joined by separator. A newline
// is written only when this call has already added text, so text that was in out before the call
// never causes a leading newline.
void ChartData::write_text(std::string_view separator, std::string& out) const {
    const std::size_t start = out.size();
    if (title) out += trim_space(*title);
    for (const auto& row : rows()) {
        if (out.size() > start) out += '\n';
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) out += separator;
            out += row[i];
        }
    }
}

// The budget is sized from the part's byte length and shared by every point read in this part. On
// a read failure only the error is returned, and the partly filled chart is dropped.
Result<ChartData> parse_chart(std::string_view bytes) {
    ChartData chart;
    chart_xml::Budget budget(bytes.size());
    auto read = read_part_root(
        bytes,
        [&](xml::Reader& reader, const xml::Event& root) { return chart_xml::read_root(reader, root, budget, chart); },
        EmptyPart::is_empty);
    if (!read) return fail(std::move(read.error()));
    return chart;
}

}  // namespace velmora::core
