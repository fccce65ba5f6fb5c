#include <gtest/gtest.h>

#include "write/layout/engine.hpp"
#include "write/layout/table_columns.hpp"

namespace velmora::write {
namespace {

TEST(WriteTableColumns, SharesTheWidthByContent) {
    const struct {
        std::string_view name;
        std::vector<ColumnExtent> columns;
        Emu width;
        std::vector<Emu> expected;
    } cases[] = {
        // Every line fits unwrapped: the widest lines, scaled up to the width.
        {"fits", {{100, 200}, {100, 300}}, 1000, {400, 600}},
        {"fits exactly", {{100, 200}, {100, 300}}, 500, {200, 300}},
        // Each column gets its widest word; the rest goes by how much wider
        // its lines are than that.
        {"needs distributing", {{100, 300}, {200, 1000}}, 700, {180, 520}},
        {"a column of one word keeps it", {{400, 400}, {100, 2000}}, 1000, {400, 600}},
        // Even the words do not fit: they are scaled down to the width.
        {"overflows", {{300, 300}, {700, 900}}, 500, {150, 350}},
        // An empty column is its cell margins wide, and gets nothing more
        // while other columns wrap.
        {"empty column", {{182880, 182880}, {500000, 5000000}}, 3000000, {182880, 2817120}},
        {"empty columns that fit", {{182880, 182880}, {182880, 182880}}, 1000000, {500000, 500000}},
        {"one column", {{100, 200}}, 1000, {1000}},
        {"one column too wide", {{2000, 3000}}, 1000, {1000}},
        {"no columns", {}, 1000, {}},
        // Rounding down leaves a remainder for the last column.
        {"remainder", {{1, 1}, {1, 1}, {1, 1}}, 10, {3, 3, 4}},
        {"nothing measured", {{0, 0}, {0, 0}, {0, 0}}, 10, {3, 3, 4}},
        {"no width", {{100, 200}, {100, 300}}, 0, {0, 0}},
        {"a width below zero is none", {{100, 200}, {100, 300}}, -5, {0, 0}},
        {"huge extents", {{INT64_MAX, INT64_MAX}, {INT64_MAX, INT64_MAX}}, 1000, {500, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Emu> widths = share_columns(c.columns, c.width);
        EXPECT_EQ(widths, c.expected);
    }
}

// Monospace at 10 pt: every character 6 pt, 76200 EMU, wide.
TEST(WriteTableColumns, TextExtentsAreTheWidestWordAndLine) {
    constexpr Emu ch = 76200;
    const struct {
        std::string_view name;
        std::string text;
        TextExtent expected;
    } cases[] = {
        {"words", "ab cd", {2 * ch, 5 * ch}},
        {"spaces at the ends are left out", "  ab  ", {2 * ch, 2 * ch}},
        {"lines", "ab cde\nabcd", {4 * ch, 6 * ch}},
        {"carriage return and line feed", "abc\r\nab ab", {3 * ch, 5 * ch}},
        {"empty", "", {0, 0}},
        {"spaces only", "   ", {0, 0}},
    };
    const auto mono = [](const write::Run&) { return RunMetrics{10, {Face::monospace}, false}; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<write::Run> runs = {write::Run{.text = c.text}};
        EXPECT_EQ(text_extent(runs, mono), c.expected);
    }
    // A word runs on across runs of different metrics.
    const std::vector<write::Run> split = {write::Run{.text = "ab"}, write::Run{.text = "cd ef", .bold = true}};
    const auto by_bold = [](const write::Run& run) { return RunMetrics{run.bold ? 20u : 10u, {Face::monospace}, false}; };
    EXPECT_EQ(text_extent(split, by_bold), (TextExtent{2 * ch + 4 * ch, 2 * ch + 10 * ch}));
}

TEST(WriteTableColumns, AShortKeyColumnLeavesRoomToTheDescriptions) {
    const Theme theme = *Theme::preset("office");
    const Engine engine(theme, SlideSize{});
    const Emu width = engine.geometry().body.w;
    const Rows rows = {{"Key", "Description"},
                       {"id", "The identifier every record carries, unique within its table and never reused"},
                       {"created", "When the record was first written, in UTC, to the second"}};
    const std::vector<Emu> widths = engine.column_widths(rows, true, width, 100);
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_EQ(widths[0] + widths[1], width);
    EXPECT_GT(widths[1], 2 * widths[0]);
    // The key column holds its longest word, "created", on one line.
    EXPECT_EQ(engine.table_rows(rows, true, width, 100)[2],
              engine.row_height(std::vector<Text>{"created", "x"}, false, widths, 100));
}

}  // namespace
}  // namespace velmora::write
