// Extended charts (the 2014 chartex format: waterfall, funnel, treemap,
// sunburst, histogram, box and whisker): data entries shared by id, series
// that point at them, and their titles.
#include <map>

#include "core/base/limits.hpp"
#include "core/model/attribute_values.hpp"
#include "core/pptx/chart_points.hpp"
#include "core/pptx/general_number.hpp"
#include "core/pptx/slide_parser.hpp"

namespace velmora::core::chart_xml {
namespace {

using xml::Event;
using xml::Reader;
using xml::XmlStatus;

// One cx:data element's categories, which are hierarchy paths without General flags, and the
// values of its first non-empty cx:numDim.
struct DataEntry {
    Cells categories;
    Cells values;
};

struct ExtendedChart {
    std::map<std::string, DataEntry, std::less<>> entries;
    // Gets one id per cx:data read, so a repeated id appears more than once here while `entries`
    // holds only its last data.
    std::vector<std::string> ids;  // in document order
};

bool is_chartex(const Event& child, std::string_view local) { return child.name.is(xml::chartex, local); }

// A cx:lvl: its points in index order, up to its ptCount. The points of a
// number level are General when the level's formatCode is (or is missing).
XmlStatus level(Reader& reader, const Event& start, bool numeric, Budget& budget, Cells& out) {
    // Only number levels can be General; the points of a string level never are.
    const bool general = numeric && is_general_format(plain_attr(reader, start, "formatCode").value_or(""));
    // A missing or unreadable ptCount declares nothing (0), so only the gaps below the largest idx
    // are filled.
    const std::uint32_t declared = parse_u32(plain_attr(reader, start, "ptCount").value_or("")).value_or(0);
    std::vector<IndexedText> points;
    auto read = xml::children_inner(reader, [&](Reader& inner, const Event& point) -> XmlStatus {
        if (!is_chartex(point, "pt")) return {};
        IndexedText& added = points.emplace_back();
        // A point without a readable idx takes its position among the pt elements read so far: the
        // third pt read gets 2.
        added.index = parse_u32(plain_attr(inner, point, "idx").value_or(""))
                          .value_or(static_cast<std::uint32_t>(points.size() - 1));
        added.general = general;
        return inner.text_content(added.text);
    });
    // `out` is assigned only on success; blanks keep later points at their indexes, paid for by
    // the budget.
    if (read) out = in_index_order(std::move(points), Blanks::kept, declared, budget);
    return read;
}

// cx:numDim: the first level's values.
XmlStatus number_dimension(Reader& reader, Budget& budget, Cells& out) {
    bool level_seen = false;
    return xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (!is_chartex(child, "lvl") || level_seen) return {};
        level_seen = true;
        return level(inner, child, true, budget, out);
    });
}

// Each category's path through the levels of a hierarchy (sunburst,
// treemap), outermost first: "Branch 1 / Stem 1 / Leaf 1". The levels come
// leaf first; a category whose leaf sits at a higher level ("Branch 1 /
// Leaf 6") has no point in the levels below it, and its path stops there.
std::vector<std::string> category_paths(const std::vector<Cells>& levels) {
    std::vector<std::string> paths;
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        // Paths grow to the longest level, so a category that is missing from some levels still
        // gets its slot.
        if (level->texts.size() > paths.size()) paths.resize(level->texts.size());
        for (std::size_t i = 0; i < level->texts.size(); ++i) {
            const std::string& label = level->texts[i];
            // Walking outermost first, a branch level {"Branch 1", "Branch 1"} and then a leaf
            // level {"Leaf 1", ""} give "Branch 1 / Leaf 1" and "Branch 1". The empty label adds
            // neither text nor separator.
            if (label.empty()) continue;
            if (!paths[i].empty()) paths[i] += " / ";
            paths[i] += label;
        }
    }
    return paths;
}

// cx:strDim: the categories, each the path to its leaf.
XmlStatus string_dimension(Reader& reader, Budget& budget, Cells& out) {
    std::vector<Cells> levels;
    auto read = xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (!is_chartex(child, "lvl")) return {};
        // Every level is kept, unlike in cx:numDim, where only the first level counts.
        return level(inner, child, false, budget, levels.emplace_back());
    });
    if (read) out = Cells{category_paths(levels), {}};
    return read;
}

XmlStatus data_entry(Reader& reader, const Event& start, Budget& budget, ExtendedChart& chart) {
    std::string id = present_attr(plain_attr(reader, start, "id")).value_or("");
    DataEntry entry;
    auto read = xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        // A later cx:strDim replaces the earlier categories; a later cx:numDim is read only while
        // no values have been found.
        if (is_chartex(child, "strDim")) return string_dimension(inner, budget, entry.categories);
        if (is_chartex(child, "numDim") && entry.values.texts.empty())
            return number_dimension(inner, budget, entry.values);
        return {};
    });
    // On failure the entry is not recorded at all.
    if (!read) return read;
    // A repeated id replaces the earlier entry but is listed again in `ids`.
    chart.entries.insert_or_assign(id, std::move(entry));
    chart.ids.push_back(std::move(id));
    return {};
}

std::optional<std::string> unless_blank(std::string text) {
    // Whitespace-only text counts as none; any other text is kept untrimmed.
    if (trim_space(text).empty()) return std::nullopt;
    return text;
}

// cx:title, cx:tx: each text found replaces the last, a blank one clears it.
XmlStatus extended_text(Reader& reader, std::optional<std::string>& text) {
    return xml::children_inner(reader, [&text](Reader& inner, const Event& child) -> XmlStatus {
        if (is_chartex(child, "tx")) {
            // A cx:tx nested deeper than max_nesting_depth is skipped instead of recursed into,
            // which bounds the recursion.
            if (inner.depth() > max_nesting_depth) return {};
            return extended_text(inner, text);
        }
        if (is_chartex(child, "txData")) {
            return xml::children_inner(inner, [&text](Reader& data, const Event& value) -> XmlStatus {
                if (!is_chartex(value, "v")) return {};
                std::string v;
                if (auto read = data.text_content(v); !read) return read;
                // Each cx:v overrides any earlier text, and a blank one resets the title or name
                // to none.
                text = unless_blank(std::move(v));
                return {};
            });
        }
        if (!is_chartex(child, "rich")) return {};
        TextBody body;
        if (auto read = slide_xml::Parser::text_body(inner, body); !read) return read;
        text = unless_blank(body.text());
        return {};
    });
}

XmlStatus extended_series(Reader& reader, const Event& start, Budget& budget, ExtendedChart& data, ChartData& chart) {
    // Only series with a layoutId add a kind, so `kinds` can be shorter than `series`.
    if (auto layout = present_attr(plain_attr(reader, start, "layoutId"))) chart.kinds.push_back(std::move(*layout));
    // The series is appended before its children are read, so it stays even when it has no data or
    // an unknown dataId.
    Series& added = chart.series.emplace_back();
    std::optional<std::string> data_id;
    auto read = xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (is_chartex(child, "tx")) return extended_text(inner, added.name);
        // With several cx:dataId children, the last one that has a val wins.
        if (is_chartex(child, "dataId")) data_id = present_attr(plain_attr(inner, child, "val"));
        return {};
    });
    if (!read || !data_id) return read;
    const auto entry = data.entries.find(*data_id);
    // An id with no entry yet leaves the series with only its name. This includes a cx:chartData
    // written after cx:chart.
    if (entry == data.entries.end()) return {};
    // Many series may share one entry: its copies come out of the budget.
    const DataEntry& shared = entry->second;
    // The cost counts each string plus its characters: categories {"A", "BB"} and values {"1"}
    // cost 3 + 4 = 7.
    std::size_t cost = shared.categories.texts.size() + shared.values.texts.size();
    for (const auto& text : shared.categories.texts) cost += text.size();
    for (const auto& text : shared.values.texts) cost += text.size();
    // When the budget is spent, the series keeps only its name and reading goes on.
    if (!budget.spend(cost)) return {};
    // The data is copied, not moved, because other series may point at the same entry; the
    // categories get no General flags.
    added.categories = shared.categories.texts;
    added.values = shared.values.texts;
    added.general_values = shared.values.general;
    return {};
}

XmlStatus plot_area(Reader& reader, Budget& budget, ExtendedChart& data, ChartData& chart) {
    return xml::children_inner(reader, [&](Reader& region_reader, const Event& region) -> XmlStatus {
        // Series from every cx:plotAreaRegion are gathered into one list.
        if (!is_chartex(region, "plotAreaRegion")) return {};
        return xml::children_inner(region_reader, [&](Reader& inner, const Event& child) -> XmlStatus {
            if (!is_chartex(child, "series")) return {};
            return extended_series(inner, child, budget, data, chart);
        });
    });
}

XmlStatus chart_element(Reader& reader, Budget& budget, ExtendedChart& data, ChartData& chart) {
    return xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (is_chartex(child, "title")) return extended_text(inner, chart.title);
        if (is_chartex(child, "plotArea")) return plot_area(inner, budget, data, chart);
        return {};
    });
}

}  // namespace

XmlStatus read_extended_chart(Reader& reader, ChartData& chart, Budget& budget) {
    ExtendedChart data;
    // Children are read in document order, so series find entries only from a cx:chartData that
    // comes before cx:chart.
    auto read = xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (is_chartex(child, "chartData")) {
            return xml::children_inner(inner, [&](Reader& entries, const Event& entry) -> XmlStatus {
                if (!is_chartex(entry, "data")) return {};
                return data_entry(entries, entry, budget, data);
            });
        }
        if (is_chartex(child, "chart")) return chart_element(inner, budget, data, chart);
        return {};
    });
    // The fallback runs only when no cx:series was read at all.
    if (!read || !chart.series.empty()) return read;
    // Data without series: one unnamed series per entry, each entry used once.
    for (const std::string& id : data.ids) {
        auto entry = data.entries.find(id);
        if (entry == data.entries.end()) continue;
        Series& added = chart.series.emplace_back();
        // Entries are moved rather than copied, so this path spends no budget.
        added.categories = std::move(entry->second.categories.texts);
        added.values = std::move(entry->second.values.texts);
        added.general_values = std::move(entry->second.values.general);
        // Erasing makes a repeated id in `ids` yield one series, built from that id's last entry
        // and placed at the id's first position.
        data.entries.erase(entry);
    }
    return {};
}

}  // namespace velmora::core::chart_xml
