// DrawingML charts (c:chartSpace), the dispatch between both chart formats,
// and the chart as rows of text.
#include "core/pptx/chart.hpp"

#include <algorithm>

#include "core/base/limits.hpp"
#include "core/model/attribute_values.hpp"
#include "core/model/part_root.hpp"
#include "core/pptx/chart_points.hpp"
#include "core/pptx/slide_parser.hpp"

namespace velmora::core {
namespace chart_xml {
namespace {

using xml::Event;
using xml::Reader;
using xml::XmlStatus;

bool is_blank(std::string_view text) { return trim_space(text).empty(); }

std::string joined(const std::vector<std::string>& texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += ' ';
        out += texts[i];
    }
    return out;
}

// The points under a reference or literal, at its deepest level.
class PointCollector {
public:
    XmlStatus collect(Reader& reader) {
        bool level_seen = false;
        return xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
            if (child.name.ns != xml::chart || inner.depth() > max_nesting_depth) return {};
            const std::string_view local = child.name.local();
            if (local == "f" || local == "extLst" || local == "ptCount" || local == "formatCode") return {};
            if (local == "pt") return point(inner, child);
            if (local != "lvl") return collect(inner);
            // A multi-level cache lists the leaf labels first, then their
            // groupings: only the first level of a list is kept.
            if (level_seen) return {};
            level_seen = true;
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

private:
    XmlStatus point(Reader& reader, const Event& start) {
        IndexedText read{parse_u32(plain_attr(reader, start, "idx").value_or(""))
                             .value_or(static_cast<std::uint32_t>(points_.size())),
                         {}};
        auto walked = xml::children_inner(reader, [&read](Reader& inner, const Event& child) -> XmlStatus {
            if (child.name.is(xml::chart, "v")) return inner.text_content(read.text);
            return {};
        });
        if (walked && depth_ == deepest_) points_.push_back(std::move(read));
        return walked;
    }

    std::uint32_t depth_ = 0;
    std::uint32_t deepest_ = 0;
    std::vector<IndexedText> points_;
};

XmlStatus points_of(Reader& reader, Blanks blanks, Budget& budget, std::vector<std::string>& out) {
    PointCollector collector;
    if (auto read = collector.collect(reader); !read) return read;
    std::vector<std::string> texts = in_index_order(collector.take(), blanks, budget);
    std::move(texts.begin(), texts.end(), std::back_inserter(out));
    return {};
}

// c:tx, c:cat, c:val and the like: their references, literals and values.
XmlStatus data_strings(Reader& reader, Blanks blanks, Budget& budget, std::vector<std::string>& out) {
    return xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.ns != xml::chart) return {};
        const std::string_view local = child.name.local();
        if (local == "numRef" || local == "numLit" || local == "strRef" || local == "strLit" ||
            local == "multiLvlStrRef")
            return points_of(inner, blanks, budget, out);
        if (local == "v") return inner.text_content(out.emplace_back());
        return {};
    });
}

XmlStatus title_text(Reader& reader, Budget& budget, std::optional<std::string>& title) {
    return xml::children_inner(reader, [&](Reader& tx_reader, const Event& tx) -> XmlStatus {
        if (!tx.name.is(xml::chart, "tx")) return {};
        return xml::children_inner(tx_reader, [&](Reader& inner, const Event& child) -> XmlStatus {
            std::string text;
            if (child.name.is(xml::chart, "strRef")) {
                std::vector<std::string> points;
                if (auto read = points_of(inner, Blanks::dropped, budget, points); !read) return read;
                text = joined(points);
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

XmlStatus series(Reader& reader, Budget& budget, Series& read) {
    return xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.ns != xml::chart) return {};
        const std::string_view local = child.name.local();
        if (local == "tx") {
            std::vector<std::string> texts;
            if (auto status = data_strings(inner, Blanks::dropped, budget, texts); !status) return status;
            std::string name = joined(texts);
            read.name = is_blank(name) ? std::nullopt : std::optional(std::move(name));
        } else if (local == "cat" || local == "xVal") {
            read.categories.clear();
            return data_strings(inner, Blanks::kept, budget, read.categories);
        } else if (local == "val" || local == "yVal") {
            read.values.clear();
            return data_strings(inner, Blanks::kept, budget, read.values);
        }
        return {};
    });
}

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
        if (local.size() > 4 && local.ends_with("Chart")) {
            chart.kinds.emplace_back(local);
            return xml::children_inner(inner, [&](Reader& plot, const Event& element) -> XmlStatus {
                if (!element.name.is(xml::chart, "ser")) return {};
                return series(plot, budget, chart.series.emplace_back());
            });
        }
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
            if (auto read = title_text(inner, budget, title); !read) return read;
            chart.title = std::move(title);
        } else if (child.name.is(xml::chart, "plotArea")) {
            return plot_area(inner, budget, chart);
        }
        return {};
    });
}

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

std::vector<std::vector<std::string>> ChartData::rows() const {
    std::vector<std::vector<std::string>> rows;
    if (series.empty()) return rows;
    const auto& first = series.front().categories;
    const bool shared = !first.empty() && std::all_of(series.begin(), series.end(), [&first](const Series& s) {
        return s.categories == first;
    });
    auto value_at = [](const Series& s, std::size_t i) { return i < s.values.size() ? s.values[i] : std::string(); };
    if (shared) {
        if (std::any_of(series.begin(), series.end(), [](const Series& s) { return s.name.has_value(); })) {
            std::vector<std::string>& header = rows.emplace_back(1);
            for (const Series& s : series) header.push_back(s.name.value_or(""));
        }
        for (std::size_t i = 0; i < first.size(); ++i) {
            std::vector<std::string>& row = rows.emplace_back(1, first[i]);
            for (const Series& s : series) row.push_back(value_at(s, i));
        }
        return rows;
    }
    for (const Series& s : series) {
        std::vector<std::string>& row = rows.emplace_back(1, s.name.value_or(""));
        if (s.categories.empty()) {
            row.insert(row.end(), s.values.begin(), s.values.end());
            continue;
        }
        for (std::size_t i = 0; i < s.categories.size(); ++i) row.push_back(s.categories[i] + ": " + value_at(s, i));
    }
    return rows;
}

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
