/*
 * Checks the layout engine's arithmetic against EMU values worked out by hand: slide geometry,
 * font scaling, paragraph and table row heights, item measures, column weights and rectangles, the
 * search for a scale and the shrinking of titles. Most tests use the fixture's engine for the
 * office theme and the default slide size. Others build their own Engine from a changed copy of
 * that theme. Several expectations are recomputed here with line_count and line_height, so they
 * follow the same wrapping the engine uses rather than a stored number. The Heights cache is
 * checked only by comparing it with direct Engine calls.
 */
#include <gtest/gtest.h>

#include "write/layout/heights.hpp"
#include "write_deck.hpp"

namespace velmora::write {
namespace {

using namespace testing;

class WriteEngine : public ::testing::Test {
protected:
    // Declared before engine so it is built first: members are initialised in declaration order,
    // and engine is constructed from it.
    Theme theme = *Theme::preset("office");
    Engine engine{theme, SlideSize{}};
    // Box width for the height and measure tests; it equals the default body width expected below.
    const Emu width = 10515600;
};

TEST_F(WriteEngine, GeometryOfTheDefaultSlide) {
    const Geometry& g = engine.geometry();
    EXPECT_EQ(g.margin, 838200);
    EXPECT_EQ(g.column_gap, 304800);
    EXPECT_EQ(g.title, (Rect{838200, 365125, 10515600, 1325563}));
    EXPECT_EQ(g.body, (Rect{838200, 1825625, 10515600, 4351338}));
    EXPECT_EQ(g.centred_title, (Rect{838200, 1143000, 10515600, 2387600}));
    EXPECT_EQ(g.subtitle, (Rect{1524000, 3622675, 9144000, 1655762}));
    EXPECT_EQ(g.untitled_body, (Rect{838200, 457200, 10515600, 5719763}));
}

TEST_F(WriteEngine, ShortSlidesClipTheirRectanglesToTheSlide) {
    // Two inches high: the body below the title has no room at all.
    const Geometry g(SlideSize{12192000, 1828800});
    // The body starts 1825625 EMU down on a slide 1828800 high, and its height is clamped to 0
    // rather than going negative.
    EXPECT_EQ(g.body, (Rect{838200, 1825625, 10515600, 0}));
    const Geometry tiny(SlideSize{914400, 914400});
    // On a one-inch square slide every rectangle must have a non-negative position and size and
    // must end within the slide on both axes.
    for (const Rect& r : {tiny.title, tiny.body, tiny.centred_title, tiny.subtitle, tiny.untitled_body}) {
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_GE(r.w, 0);
        EXPECT_GE(r.h, 0);
        EXPECT_LE(r.x + r.w, 914400);
        EXPECT_LE(r.y + r.h, 914400);
    }
}

TEST_F(WriteEngine, ScalesAndLevelSizes) {
    EXPECT_EQ(engine.minimum_scale(), 64u);
    // scaled rounds to the nearest point: 28 × 64 / 100 = 17.92 gives 18, and 10 × 64 / 100 = 6.4
    // gives 6. A zero size still yields 1, and the largest value at 100 percent comes back
    // unchanged instead of overflowing in the product.
    EXPECT_EQ(Engine::scaled(28, 64), 18u);
    EXPECT_EQ(Engine::scaled(10, 64), 6u);
    EXPECT_EQ(Engine::scaled(0, 50), 1u);
    EXPECT_EQ(Engine::scaled(UINT32_MAX, 100), UINT32_MAX);
    const std::uint32_t sizes[] = {28, 24, 20, 18, 18, 18};
    // Levels step down from the 28 pt body to 24 and 20, then stay at 18 for levels 3 to 5.
    for (std::uint8_t level = 0; level < 6; ++level) EXPECT_EQ(engine.level_size(level), sizes[level]);
    Theme small = theme;
    small.body = 8;
    // With an 8 pt body, level 0 is the body size, and level 3, which would fall below a point, is
    // held at 1.
    EXPECT_EQ(Engine(small, {}).level_size(0), 8u);
    EXPECT_EQ(Engine(small, {}).level_size(3), 1u);
    small.minimum = 40;
    // A minimum above the body size is capped at full scale, 100. With both values zero the scale
    // is 1, never 0.
    EXPECT_EQ(Engine(small, {}).minimum_scale(), 100u);
    small.body = 0;
    small.minimum = 0;
    EXPECT_EQ(Engine(small, {}).minimum_scale(), 1u);
}

TEST_F(WriteEngine, ParagraphHeights) {
    Paragraph spaced = paragraph("Hello");
    // Zeroing both spacings tests the one-point floor on space before in the cases below.
    spaced.space_before = 0;
    spaced.space_after = 0;
    Paragraph big = paragraph("Hello");
    // big mixes a 40 pt Calibri run with a Georgia run at the default size, so the taller run must
    // set the line.
    big.runs[0].size = 40;
    big.runs.push_back(write::Run{.text = " world", .font = "Georgia"});
    const struct {
        Paragraph paragraph;
        std::uint32_t scale;
        Emu height;
    } cases[] = {
        // Calibri 28 pt at 90 % spacing, and 10 pt before.
        {paragraph("Hello"), 100, 390768 + 127000},
        // Level 1: 24 pt and 5 pt before.
        {paragraph("Hello", 1, true), 100, 334944 + 63500},
        // At 64 %: 18 pt and 6 pt before.
        {paragraph("Hello"), 64, 251208 + 76200},
        // Spacing is at least a point.
        {spaced, 100, 390768 + 12700},
        // The tallest run sets the line: Calibri 40 pt over Georgia 28 pt.
        {big, 100, Emu{1221} * 40 * 1143000 / 100000 + 127000},
        // No runs: one line of the body face at the level's size.
        {Paragraph{}, 100, 390768 + 127000},
        // A line feed starts a second line, however wide the box.
        {paragraph("Hello\nworld"), 100, 2 * 390768 + 127000},
    };
    // Worked value: 1221 × 28 × 1143000 / 100000 = 390768 EMU per line, and 127000 EMU is 10 pt of
    // space before. The 64 percent case uses 18 pt lines, 251208 EMU, and 6 pt before, 76200 EMU.
    for (const auto& c : cases) EXPECT_EQ(engine.paragraph_height(c.paragraph, width, c.scale), c.height);

    // Wrapping multiplies the line height; bullets and levels narrow the text.
    const Paragraph long_text = paragraph(std::string(400, 'x'));
    // Counts lines for the long paragraph with the same line_count the engine uses and fixed 28 pt
    // Calibri metrics, so the expectation follows the wrapper.
    const auto lines_at = [&](Emu text_width) {
        return static_cast<Emu>(line_count(long_text.runs, text_width, [](const write::Run&) {
            return RunMetrics{28, {Face::calibri}, false};
        }));
    };
    // 182880 EMU of insets come off the box width before the text wraps.
    EXPECT_EQ(engine.paragraph_height(long_text, width, 100), lines_at(width - 182880) * 390768 + 127000);
    Paragraph indented = long_text;
    indented.level = 2;
    indented.bullet = true;
    // A bulleted level-2 paragraph loses a further 228600 and 914400 EMU of width, uses 20 pt
    // lines and keeps 63500 EMU (5 pt) before.
    EXPECT_EQ(engine.paragraph_height(indented, width, 100),
              static_cast<Emu>(line_count(indented.runs, width - 182880 - 228600 - 914400,
                                          [](const write::Run&) { return RunMetrics{20, {Face::calibri}, false}; })) *
                      (Emu{1221} * 20 * 1143000 / 100000) +
                  63500);
}

TEST_F(WriteEngine, TableRowHeights) {
    // 16 pt at 100 % spacing plus the insets; the header row is bold.
    EXPECT_EQ(engine.table_rows({{"a", "b"}, {"c", "d"}}, true, width, 100), (std::vector<Emu>{339547, 339547}));
    // The tallest cell sets the row, its lines as wide as its column less the margins.
    const std::string long_cell(300, 'w');
    // The long cell in the second row forces wrapping, so its column must come out wider and its
    // row taller.
    const Rows rows = {{"a", "b"}, {"c", long_cell}};
    const std::vector<Emu> widths = engine.column_widths(rows, true, width, 100);
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_GT(widths[1], widths[0]);
    // Lines are counted at the column width less 182880 EMU of cell margins, in 16 pt Calibri.
    const Emu lines = static_cast<Emu>(line_count(long_cell, {16, {Face::calibri}, false}, widths[1] - 182880));
    ASSERT_GT(lines, 1);
    // Row height is the line count × 248107 (1221 × 16 × 1270000 / 100000) plus 91440 EMU of
    // insets. One line plus the insets is the 339547 expected above.
    EXPECT_EQ(engine.table_rows(rows, true, width, 100)[1], lines * 248107 + 91440);
    // A line feed in a cell starts a second line.
    EXPECT_EQ(engine.table_rows({{"a", "b\r\nc"}}, false, width, 100)[0], 2 * 248107 + 91440);
    // Scaled text: 16 pt at 64 % is 10 pt.
    EXPECT_EQ(engine.table_rows({{"a"}}, false, width, 64)[0], Emu{1221} * 10 * 1270000 / 100000 + 91440);
}

TEST_F(WriteEngine, Measures) {
    const std::vector<Paragraph> body = {paragraph("One"), paragraph("Two")};
    // wide has a 2:1 pixel shape and tall has a 1:10 one.
    const Picture wide{png(200, 100), {}}, tall{png(100, 1000), {}};
    const Picture tiff{SharedBytes({0x49, 0x49, 0x2A, 0x00, 1, 2, 3, 4}), {}};
    const Table table{{{"a", "b"}, {"c", "d"}}, true};
    const struct {
        Item item;
        Emu width;
        Measure measure;
    } cases[] = {
        {Item::lines(body), width, {2 * 517768 + 91440, 2 * 517768 + 91440}},
        {Item::lines({}), width, {91440, 91440}},
        {{Item::Picture{&wide}}, 1000000, {500000, 500000}},
        // A picture may shrink to one inch.
        {{Item::Picture{&tall}}, 1000000, {10000000, 914400}},
        // Unknown pixel sizes are taken as 4:3.
        {{Item::Picture{&tiff}}, 1000000, {750000, 750000}},
        {Item::table(table), width, {2 * 339547, 2 * 339547}},
    };
    // For text, preferred and minimum are equal: two paragraphs of 517768 (a 390768 line plus
    // 127000 before) plus 91440 of insets. A 2:1 picture 1000000 wide prefers and needs 500000.
    // The 1:10 picture prefers 10000000 but accepts 914400. A table adds no insets to the sum of
    // its rows.
    for (const auto& c : cases) EXPECT_EQ(engine.measure(c.item, c.width, 100), c.measure);

    // Columns: each child at its column width, the largest of each measure.
    Item::Columns columns;
    columns.items = {Item::lines(body), Item{Item::Picture{&tall}}};
    // The column rectangles come from an area of zero height; only their widths are used here.
    const std::vector<Rect> rects = engine.column_rects(columns.items, {0, 0, width, 0});
    const Measure text = engine.measure(columns.items[0], rects[0].w, 100);
    const Measure picture = engine.measure(columns.items[1], rects[1].w, 100);
    // A columns item measures as the larger child for each of preferred and minimum, not as their
    // sum.
    EXPECT_EQ(engine.measure({columns}, width, 100),
              (Measure{std::max(text.preferred, picture.preferred), std::max(text.minimum, picture.minimum)}));
}

TEST_F(WriteEngine, CachedHeightsAgreeWithDirectOnes) {
    const std::vector<Paragraph> body = lines(40);
    const Table table{numbered_rows(30), true};
    Heights heights(engine);
    // One Heights instance is reused across all three scales, so each query must answer for its
    // own scale.
    for (const std::uint32_t scale : {100u, 80u, 64u}) {
        Emu sum = 0;
        for (const Paragraph& p : body) sum += engine.paragraph_height(p, width, scale);
        // Paragraphs from 5 up to, but not including, 25.
        const Item::Lines middle{body, 5, 25};
        Emu middle_sum = 0;
        for (std::size_t i = 5; i < 25; ++i) middle_sum += engine.paragraph_height(body[i], width, scale);
        EXPECT_EQ(heights.paragraphs(std::get<Item::Lines>(Item::lines(body).content), width, scale), sum);
        EXPECT_EQ(heights.paragraphs(middle, width, scale), middle_sum);
        // A continuation: the header copy, then rows 20 to 29.
        const Item::Table rest{&table, 20, 30};
        Rows rest_rows = {table.rows[0]};
        rest_rows.insert(rest_rows.end(), table.rows.begin() + 20, table.rows.end());
        const std::vector<Emu> direct = engine.table_rows(rest_rows, true, width, scale);
        for (std::size_t i = 0; i < direct.size(); ++i) EXPECT_EQ(heights.row(rest, i, width, scale), direct[i]);
        Emu direct_sum = 0;
        for (const Emu h : direct) direct_sum += h;
        EXPECT_EQ(heights.rows(rest, 0, rest.row_count(), width, scale), direct_sum);
    }
}

TEST_F(WriteEngine, WeightsFollowTheItems) {
    const std::vector<Paragraph> body = {paragraph("Text")};
    const Picture picture{png(10, 10), {}};
    const Item text = Item::lines(body), image{Item::Picture{&picture}};
    const struct {
        std::vector<Item> items;
        std::vector<std::uint32_t> weights;
    } cases[] = {
        {{text, image}, {7, 5}},
        {{image, text}, {5, 7}},
        {{text, text}, {1, 1}},
        {{image, image}, {1, 1}},
        {{text, image, text}, {1, 1, 1}},
        {{text}, {1}},
    };
    // Only a pair of text and picture is weighted, 7 parts for the text and 5 for the picture in
    // either order; every other mix shown is equal.
    for (const auto& c : cases) EXPECT_EQ(engine.weights(c.items), c.weights);

    // Worked split: 10515600 less one 304800 gap leaves 10210800. Five twelfths of that is 4254500
    // for the picture, and the remaining 5956300 goes to the text, which starts after the gap.
    const std::vector<Rect> rects = engine.column_rects(std::vector<Item>{image, text}, {838200, 100, width, 50});
    EXPECT_EQ(rects[0], (Rect{838200, 100, 4254500, 50}));
    EXPECT_EQ(rects[1], (Rect{838200 + 4254500 + 304800, 100, 5956300, 50}));
}

TEST_F(WriteEngine, ColumnsNarrowerThanTheirGapsStayInsideTheArea) {
    const std::vector<Paragraph> body = {paragraph("x")};
    // Fifty columns need 49 gaps of 304800, far more than the 1000000 area, so the widths must
    // clamp at zero and stay inside the area.
    const std::vector<Item> many(50, Item::lines(body));
    const Rect area{1000, 0, 1000000, 10};
    const std::vector<Rect> rects = engine.column_rects(many, area);
    for (const Rect& r : rects) {
        EXPECT_GE(r.w, 0);
        EXPECT_GE(r.x, area.x);
        EXPECT_LE(r.x + r.w, area.x + area.w);
    }
}

TEST_F(WriteEngine, PlaceTakesTheFirstScaleThatFits) {
    const std::vector<Paragraph> body = lines(12);
    const std::vector<Item> items = {Item::lines(body)};
    const auto height_at = [&](std::uint32_t scale) { return engine.measure(items[0], width, scale).minimum; };
    Heights heights(engine);
    const struct {
        Emu height;
        std::optional<std::uint32_t> scale;
    } cases[] = {
        {height_at(100), 100},
        {height_at(100) - 1, 95},
        {height_at(95), 95},
        {height_at(65) - 1, 64},
        {height_at(64), 64},
        {height_at(64) - 1, std::nullopt},
    };
    // Scales are tried downward from 100 through 95 and 65 to the 64 minimum. An area one EMU
    // short of a scale's need lands on the next scale, and below the 64 percent need there is no
    // placement.
    for (const auto& c : cases) {
        const auto placement = engine.place(items, width, c.height, heights);
        ASSERT_EQ(placement.has_value(), c.scale.has_value()) << c.height;
        if (placement) {
            EXPECT_EQ(placement->scale, *c.scale);
        }
    }
    // Two items need the gap between them.
    const std::vector<Item> two = {Item::lines(body), Item::lines(body)};
    // Two items need both heights plus item_gap; one EMU less drops the scale to 95.
    EXPECT_EQ(engine.place(two, width, 2 * height_at(100) + item_gap, heights)->scale, 100u);
    EXPECT_EQ(engine.place(two, width, 2 * height_at(100) + item_gap - 1, heights)->scale, 95u);
}

TEST_F(WriteEngine, TitleSizes) {
    // Short text keeps the starting size: 44 pt on title-only slides and 54 pt on title slides.
    EXPECT_EQ(engine.title_size("Quarterly results", Layout::title_only), (TitleSize{false, 44}));
    EXPECT_EQ(engine.title_size("Quarterly results", Layout::title), (TitleSize{false, 54}));

    // A long title shrinks in 2-point steps to the first size that fits.
    std::string long_title;
    // Fourteen repetitions wrap at 44 pt, enough to force shrinking.
    for (int i = 0; i < 14; ++i) long_title += "Quarterly ";
    const TitleSize shrunk = engine.title_size(long_title, Layout::title_only);
    EXPECT_TRUE(shrunk.shrunk);
    EXPECT_LT(shrunk.size, 44u);
    EXPECT_GT(shrunk.size, 18u);
    EXPECT_EQ((44 - shrunk.size) % 2, 0u);
    const Rect rect = engine.geometry().title;
    // Reference fit: the wrapped lines at a size times its line height, plus 91440 of insets, must
    // not exceed the title's height, wrapping at the width less 182880.
    const auto fits = [&](std::uint32_t size) {
        const Emu lines = static_cast<Emu>(line_count(long_title, {size, {Face::calibri}, false}, rect.w - 182880));
        return rect.h >= lines * line_height({Face::calibri}, size) + 91440;
    };
    // The chosen size fits and the size 2 pt larger does not, so it is the first size on the way
    // down that fits.
    EXPECT_TRUE(fits(shrunk.size));
    EXPECT_FALSE(fits(shrunk.size + 2));

    // Nothing fits: the theme's minimum, but never more than the start.
    const std::string endless(5000, 'W');
    // When nothing fits the result is 18 pt, or the start size if that is smaller (12), and 18
    // again when starting from 19.
    EXPECT_EQ(engine.title_size(endless, Layout::title_only), (TitleSize{true, 18}));
    Theme small = theme;
    small.title = 12;
    EXPECT_EQ(Engine(small, {}).title_size(endless, Layout::title_only), (TitleSize{true, 12}));
    small.title = 19;
    EXPECT_EQ(Engine(small, {}).title_size(endless, Layout::title_only), (TitleSize{true, 18}));
}

// Sizes too tall for one line are skipped without being tried; the result
// is the one trying every size from the start gives.
TEST_F(WriteEngine, TitleSizesFromAnyStart) {
    // Reference that tries every size: the start, then 2 pt smaller each step while above 20, then
    // min(18, start). From 21 it tries 19 and ends at 18; from 22 it stops after trying 20.
    const auto stepping = [&](const Engine& with, std::string_view text, std::uint32_t start) {
        const Rect rect = with.geometry().title;
        const auto fits = [&](std::uint32_t size) {
            const Emu lines = static_cast<Emu>(line_count(text, {size, {Face::calibri}, false}, rect.w - 182880));
            return rect.h >= lines * line_height({Face::calibri}, size) + 91440;
        };
        if (fits(start)) return TitleSize{false, start};
        for (std::uint32_t size = start; size > 20;) {
            size -= 2;
            if (fits(size)) return TitleSize{true, size};
        }
        return TitleSize{true, std::min(18u, start)};
    };
    for (const std::string_view text : {"Short", "Quarterly results for the second half of the year, by region"}) {
        // Every start from 1 to 259, odd and even, with short and with wrapping text, must agree
        // with the reference.
        for (std::uint32_t start = 1; start < 260; ++start) {
            Theme scaled = theme;
            scaled.title = start;
            EXPECT_EQ(Engine(scaled, {}).title_size(std::string(text), Layout::title_only), stepping(Engine(scaled, {}), text, start))
                << text << " from " << start;
        }
    }
    Theme huge = theme;
    huge.title = UINT32_MAX;
    // Stepping down from UINT32_MAX one size at a time would not finish; getting 18 pt here
    // depends on the engine skipping sizes too tall for one line.
    EXPECT_EQ(Engine(huge, {}).title_size(std::string(100000, 'W'), Layout::title_only), (TitleSize{true, 18}));
}

}  // namespace
}  // namespace velmora::write
