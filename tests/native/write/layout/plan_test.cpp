/*
 * Runs whole decks through the planner and checks the slides it produces. The checks cover the
 * layout and title size each slide gets and where bodies, pictures, tables, charts and text boxes
 * land. They also cover how overflowing text and tables continue onto further slides, and which
 * decks are refused with which message. Inputs are built with the write_deck helpers, and results
 * are read with element<> by position on each planned slide. planned yields the slides directly,
 * while plan returns a result whose error names a 1-based slide number.
 */
#include <gtest/gtest.h>

#include "write_deck.hpp"

namespace velmora::write {
namespace {

using namespace testing;

// The body rectangle of the default slide's geometry, the same numbers the engine test expects.
const Rect body_area{838200, 1825625, 10515600, 4351338};

// A slide with a title and optional body paragraphs, everything else left at its default.
Slide titled(std::string title, std::vector<Paragraph> body = {}) {
    Slide slide;
    slide.title = std::move(title);
    slide.body = std::move(body);
    return slide;
}

TEST(WritePlan, LayoutsFollowTheContent) {
    Slide title_only = titled("T");
    Slide title_slide = titled("T");
    title_slide.subtitle = "S";
    Slide with_body = titled("T", {paragraph("x")});
    Slide untitled;
    untitled.body = {paragraph("x")};
    Slide picture_only = titled("T");
    picture_only.blocks = {picture_block(png(4, 3))};
    Slide chosen = with_body;
    chosen.layout = Layout::blank;
    const struct {
        Slide slide;
        Layout layout;
        std::optional<TitleSize> title;
    } cases[] = {
        {title_only, Layout::title_only, TitleSize{false, 44}},
        {title_slide, Layout::title, TitleSize{false, 54}},
        {Slide{}, Layout::blank, std::nullopt},
        {with_body, Layout::title_and_content, TitleSize{false, 44}},
        {untitled, Layout::blank, std::nullopt},
        {picture_only, Layout::title_only, TitleSize{false, 44}},
        {chosen, Layout::blank, TitleSize{false, 44}},
    };
    // A subtitle selects the title layout and its 54 pt start. A body selects title_and_content
    // only when there is a title. Blocks with no body keep title_only. A chosen layout is kept
    // while the title is still sized.
    for (const auto& c : cases) {
        const auto out = planned(deck_of({c.slide}));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].layout, c.layout);
        EXPECT_EQ(out[0].title, c.title);
    }
}

TEST(WritePlan, BodyAloneTakesTheLayoutsPositionOnlyOnTitleAndContent) {
    Slide alone = titled("T", {paragraph("Short")});
    Slide with_picture = alone;
    with_picture.blocks = {picture_block(png(4, 3))};
    Slide on_title_only = alone;
    on_title_only.layout = Layout::title_only;
    Slide on_title = alone;
    on_title.subtitle = "S";
    on_title.layout = Layout::title;
    Slide untitled;
    untitled.body = {paragraph("Short")};
    const struct {
        const char* name;
        Slide slide;
        bool positioned;
    } cases[] = {
        {"alone", alone, false},
        {"with a picture", with_picture, true},
        {"on title_only", on_title_only, true},
        {"on title", on_title, true},
        {"without a title", untitled, true},
    };
    // An unset rect leaves the body in the layout's own placeholder. Only a lone body on a titled
    // title_and_content slide gets that, and every case keeps full scale.
    for (const auto& c : cases) {
        const auto out = planned(deck_of({c.slide}));
        const auto* body = element<Element::Body>(out.at(0), 0);
        ASSERT_NE(body, nullptr) << c.name;
        EXPECT_EQ(body->rect.has_value(), c.positioned) << c.name;
        EXPECT_EQ(body->scale, 100u) << c.name;
    }
    const auto out = planned(deck_of({with_picture}));
    const auto* body = element<Element::Body>(out[0], 0);
    const auto* picture = element<Element::Picture>(out[0], 1);
    ASSERT_NE(picture, nullptr);
    // With a picture after it, the body starts at the top of the area and the picture follows one
    // item_gap below the body's bottom.
    EXPECT_EQ(body->rect->y, body_area.y);
    EXPECT_EQ(picture->rect.y, body->rect->y + body->rect->h + item_gap);
}

TEST(WritePlan, TextSlightlyTooLongShrinksBeforeMovingOn) {
    // Nine lines need 4751352 EMU at full size; the area has 4351338.
    const auto out = planned(deck_of({titled("T", lines(9))}));
    ASSERT_EQ(out.size(), 1u);
    const auto* body = element<Element::Body>(out[0], 0);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->scale, 90u);
    EXPECT_EQ(body->paragraphs.size(), 9u);
}

TEST(WritePlan, ExplicitSizesAndSpacingScaleWithTheText) {
    std::vector<Paragraph> body = lines(9);
    // Only paragraph 0 gets an explicit size and spacing, so paragraph 1 shows that unset values
    // stay unset when scaled.
    body[0].runs[0].size = 40;
    body[0].space_after = 12;
    const auto out = planned(deck_of({titled("T", body)}));
    const auto* placed = element<Element::Body>(out.at(0), 0);
    ASSERT_NE(placed, nullptr);
    ASSERT_LT(placed->scale, 100u);
    // Explicit values are scaled with the same rounding as Engine::scaled, and space_before, never
    // set, stays empty.
    EXPECT_EQ(placed->paragraphs[0].runs[0].size, Engine::scaled(40, placed->scale));
    EXPECT_EQ(placed->paragraphs[0].space_after, Engine::scaled(12, placed->scale));
    EXPECT_EQ(placed->paragraphs[0].space_before, std::nullopt);
    EXPECT_EQ(placed->paragraphs[1].runs[0].size, std::nullopt);
}

TEST(WritePlan, LongTextSpreadsEvenly) {
    // Thirty lines make three slides of ten each, not two full slides and a short one.
    Slide slide = titled("Agenda", lines(30));
    slide.notes = "Speak slowly";
    slide.shapes.push_back({Shape::TextBox{{0, 0, 914400, 914400}, {paragraph("Fixed")}}});
    const Presentation deck = deck_of({slide});
    const auto out = planned(deck);
    ASSERT_EQ(out.size(), 3u);
    std::size_t line = 1;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto* body = element<Element::Body>(out[i], 0);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->paragraphs.size(), 10u);
        for (const Paragraph& p : body->paragraphs) EXPECT_EQ(p.runs[0].text, "Line " + std::to_string(line++));
        // The title on every slide; notes and fixed shapes on the first only.
        EXPECT_EQ(out[i].title, (TitleSize{false, 44}));
        EXPECT_EQ(out[i].layout, Layout::title_and_content);
        EXPECT_EQ(out[i].notes.has_value(), i == 0);
        // Element 0 is the body, and the fixed text box follows as element 1 on the first slide
        // only.
        EXPECT_EQ(element<Element::Fixed>(out[i], 1) != nullptr, i == 0);
        // Every continuation points back to the same source slide in the deck.
        EXPECT_EQ(out[i].source, &deck.slides[0]);
    }
}

// The rows of a table's planned slides, header copies left out. Every
// slide's part has the columns of the first.
Rows continued_rows(const std::vector<Planned>& out, bool header) {
    Rows rows;
    // Column widths of the first table seen; every later part must match them exactly.
    std::optional<std::vector<Emu>> columns;
    for (const Planned& slide : out) {
        const auto* table = element<Element::Table>(slide, 0);
        // Slides without a table at element 0 are passed over.
        if (!table) continue;
        EXPECT_EQ(table->rows.size(), table->row_heights.size());
        if (!columns) columns = table->column_widths;
        EXPECT_EQ(table->column_widths, *columns);
        // With a header, row 0 of every part after the first is the repeated header and is
        // skipped, so the header appears once in the result.
        rows.insert(rows.end(), table->rows.begin() + (header && !rows.empty() ? 1 : 0), table->rows.end());
    }
    return rows;
}

TEST(WritePlan, LongTablesContinueWithTheirHeader) {
    for (const bool header : {true, false}) {
        Slide slide = titled("Figures");
        const Rows rows = numbered_rows(60);
        slide.blocks = {table_block(rows, header)};
        const auto out = planned(deck_of({slide}));
        // Sixty rows cannot fit one area, so there are at least three slides.
        ASSERT_GE(out.size(), 3u);
        for (const Planned& each : out) {
            const auto* table = element<Element::Table>(each, 0);
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->header, header);
            if (header) {
                EXPECT_EQ(table->rows[0], rows[0]);
            }
            EXPECT_EQ(table->rect.x, body_area.x);
            EXPECT_EQ(table->rect.w, body_area.w);
            // Each part spans the full width of the body area and ends within its bottom.
            EXPECT_LE(table->rect.y + table->rect.h, body_area.y + body_area.h);
            EXPECT_EQ(each.layout, Layout::title_only);
        }
        // The parts, with header copies removed, give back the sixty rows in order, none lost or
        // repeated.
        EXPECT_EQ(continued_rows(out, header), rows) << header;
    }
}

TEST(WritePlan, PicturesNeverSplit) {
    // Thirteen lines fill the area at the smallest scale: the picture moves on.
    Slide after_text = titled("T", lines(13));
    after_text.blocks = {picture_block(png(400, 300))};
    const auto moved = planned(deck_of({after_text}));
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(element<Element::Body>(moved[0], 0)->paragraphs.size(), 13u);
    EXPECT_EQ(moved[0].elements.size(), 1u);
    const auto* picture = element<Element::Picture>(moved[1], 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(moved[1].layout, Layout::title_only);

    // First on its slide, a tall picture takes the whole area at its aspect
    // ratio, centred across.
    Slide tall = titled("T");
    tall.blocks = {picture_block(png(100, 1000))};
    const auto placed = planned(deck_of({tall}));
    const auto* fitted = element<Element::Picture>(placed.at(0), 0);
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(fitted->rect.h, body_area.h);
    // The width follows the pixel shape, 100 over 1000 of the area's height, and x centres the
    // narrowed picture.
    EXPECT_EQ(fitted->rect.w, 100 * body_area.h / 1000);
    EXPECT_EQ(fitted->rect.x, body_area.x + (body_area.w - fitted->rect.w) / 2);
    EXPECT_EQ(fitted->rect.y, body_area.y);
}

TEST(WritePlan, ChartsKeepAReadableHeightOrMoveOn) {
    // After a few lines, a picture and a table, a chart gets at least two
    // and a half inches, on this slide or the next.
    Slide mixed = titled("T", lines(2));
    Chart chart;
    chart.categories = {"Q1", "Q2"};
    chart.series = {{"Sales", {1.0, 2.0}}};
    // Two lines of text, then a picture, a three-row table and a two-category chart.
    mixed.blocks = {picture_block(png(400, 300)), Block{Table{{{"Key", "Value"}, {"a", "1"}, {"b", "2"}}, true, {}}},
                    Block{chart}};
    const auto out = planned(deck_of({mixed}));
    const Element::Chart* placed = nullptr;
    for (const Planned& slide : out) {
        for (std::size_t i = 0; i < slide.elements.size() && !placed; ++i) placed = element<Element::Chart>(slide, i);
    }
    ASSERT_NE(placed, nullptr);
    // 2286000 EMU is two and a half inches; the chart may move to the next slide, but the deck
    // stays within two slides.
    EXPECT_GE(placed->rect.h, 2286000);
    EXPECT_LE(out.size(), 2u);
}

TEST(WritePlan, LongParagraphsContinueAtFullSizeAtSentenceEnds) {
    std::string text;
    // Forty sentences joined by single spaces; the trailing space is then removed, so the text
    // ends at a full stop.
    for (int i = 1; i <= 40; ++i) text += "Sentence number " + std::to_string(i) + " says a little more about it. ";
    text.pop_back();
    Paragraph long_one = paragraph(text);
    long_one.bullet = true;
    const auto out = planned(deck_of({titled("T", {paragraph("Before"), long_one, paragraph("After")})}));
    ASSERT_GE(out.size(), 2u);
    std::string joined;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto* body = element<Element::Body>(out[i], 0);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->scale, 100u) << "slide " << i;
        for (const Paragraph& p : body->paragraphs) {
            std::string whole;
            for (const write::Run& run : p.runs) whole += run.text;
            // Each slide's share ends at a sentence end.
            if (&p == &body->paragraphs.back() && i + 1 < out.size()) {
                // A share that continues on the next slide ends with a full stop and the space
                // after it.
                EXPECT_TRUE(whole.ends_with(". ")) << whole;
            }
            if (whole.starts_with("Sentence number 1 ")) {
                // The piece that starts the paragraph keeps its bullet.
                EXPECT_TRUE(p.bullet);
            }
            if (whole != "Before" && whole != "After") joined += whole;
        }
    }
    // Apart from Before and After, the pieces put together reproduce the paragraph exactly.
    EXPECT_EQ(joined, text);
}

TEST(WritePlan, ColumnsSetTheirItemsSideBySide) {
    Slide slide = titled("T");
    // A two-column block: a 4:3 picture, then a text block of one paragraph.
    slide.blocks = {{Block::Columns{{picture_block(png(400, 300)), {Block::Lines{paragraph("Beside")}}}}}};
    const auto out = planned(deck_of({slide}));
    ASSERT_EQ(out.size(), 1u);
    // Never a body placeholder inside columns; the text takes seven parts of twelve.
    const auto* picture = element<Element::Picture>(out[0], 0);
    const auto* text = element<Element::TextBox>(out[0], 1);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(picture->rect.x, body_area.x);
    EXPECT_EQ(picture->rect.w, 4254500);
    // Same split as the engine's column test: 4254500 for the picture, the 304800 gap, then
    // 5956300 for the text.
    EXPECT_EQ(text->rect, (Rect{body_area.x + 4254500 + 304800, text->rect.y, 5956300, text->rect.h}));
    EXPECT_EQ(out[0].layout, Layout::title_only);
}

// Planning always ends, one slide for content that can never fit.
TEST(WritePlan, ContentTallerThanTheSlideTakesOneSlide) {
    Slide huge_paragraph = titled("T", {paragraph(std::string(20000, 'x'))});
    Slide huge_header = titled("T");
    huge_header.blocks = {table_block({{std::string(20000, 'x')}})};
    Slide tall_picture = titled("T");
    tall_picture.blocks = {picture_block(png(1, 100000))};
    // None of these three fits any area, yet each yields exactly one slide with one element and no
    // further slides.
    for (const Slide& slide : {huge_paragraph, huge_header, tall_picture}) {
        const auto out = planned(deck_of({slide}));
        ASSERT_EQ(out.size(), 1u);
        ASSERT_EQ(out[0].elements.size(), 1u);
    }
}

TEST(WritePlan, EmptyTextBlocksAreDropped) {
    Slide slide = titled("T");
    slide.blocks = {{Block::Lines{}}, {Block::Columns{{{Block::Lines{}}}}}};
    Presentation deck = deck_of({slide, slide});
    // A slide two inches high leaves no room for content at all.
    deck.size = {12192000, 1828800};
    const auto out = planned(deck);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[0].elements.empty());
    EXPECT_EQ(out[0].layout, Layout::title_only);
}

TEST(WritePlan, ShortSlidesKeepEveryRectangleOnTheSlide) {
    Slide slide = titled("T", lines(3));
    slide.blocks = {picture_block(png(10, 10)), table_block(numbered_rows(4))};
    Presentation deck = deck_of({slide});
    // A slide 2651760 EMU high leaves a thin body area, and every positioned body, picture and
    // table must still have a non-negative height and end on the slide.
    deck.size = {12192000, 2651760};
    const auto out = planned(deck);
    ASSERT_FALSE(out.empty());
    EXPECT_LE(out.size(), 3u + 4u + 3u + 1u);
    for (const Planned& each : out) {
        for (const Element& e : each.elements) {
            std::optional<Rect> rect;
            if (const auto* body = std::get_if<Element::Body>(&e.content)) rect = body->rect;
            if (const auto* picture = std::get_if<Element::Picture>(&e.content)) rect = picture->rect;
            if (const auto* table = std::get_if<Element::Table>(&e.content)) rect = table->rect;
            // Elements other than bodies, pictures and tables carry no rect here and are skipped.
            if (!rect) continue;
            EXPECT_GE(rect->h, 0);
            EXPECT_LE(rect->y + rect->h, 2651760);
        }
    }
}

TEST(WritePlan, RefusesWhatCannotBeLaidOut) {
    // A table with no rows, one with a single empty row, and one with an empty row before a filled
    // one are all refused, even inside columns.
    const Block empty_tables[] = {table_block({}), table_block({{}}), table_block({{}, {"a"}})};
    for (const Block& block : empty_tables) {
        Slide slide;
        slide.blocks = {{Block::Columns{{block}}}};
        // The bad table is on the second slide, so the message names slide 2.
        const auto out = plan(deck_of({Slide{}, slide}));
        ASSERT_FALSE(out.has_value());
        EXPECT_EQ(out.error().to_string(), "slide 2: a table needs at least one row of at least one cell");
    }
    Slide fixed;
    fixed.shapes.push_back({Shape::Table{{0, 0, 914400, 914400}, {}, true}});
    EXPECT_EQ(plan(deck_of({fixed})).error().to_string(),
              "slide 1: a table needs at least one row of at least one cell");

    // Columns four deep are laid out; five deep are refused.
    const auto nested = [](std::size_t depth) {
        Block block{Block::Lines{paragraph("deep")}};
        // Each round wraps the block one column level deeper, beside a plain text item.
        for (std::size_t i = 0; i < depth; ++i) block = {Block::Columns{{block, {Block::Lines{paragraph("x")}}}}};
        Slide slide;
        slide.blocks = {block};
        return deck_of({slide});
    };
    const auto four = plan(nested(4));
    ASSERT_TRUE(four.has_value());
    for (const Element& e : four->at(0).elements) {
        // At the deepest nesting allowed, every text box keeps a non-negative width.
        EXPECT_GE(std::get<Element::TextBox>(e.content).rect.w, 0);
    }
    EXPECT_EQ(plan(nested(5)).error().to_string(), "slide 1: columns nest more than 4 deep");

    // One EMU under the smallest size, one over the largest, and an empty size are all refused
    // with the range message.
    for (const SlideSize size : {SlideSize{914399, 6858000}, SlideSize{12192000, 51206401}, SlideSize{0, 0}}) {
        Presentation deck;
        deck.size = size;
        const auto out = plan(deck);
        ASSERT_FALSE(out.has_value());
        EXPECT_NE(out.error().to_string().find("is outside the 914400 to 51206400 EMU (1 to 56 inches)"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace velmora::write
