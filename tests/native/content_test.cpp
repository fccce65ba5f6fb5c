/*
 * Checks the in-memory slide content model and the attribute-value parsers using small hand-built
 * values, with no XML involved. It covers text extraction from runs, paragraphs, bodies and
 * tables, the pre-order shape walk, and title lookup. It also covers the kind-name tables,
 * teardown of very deep group trees, and coordinate, integer and boolean parsing.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/model/attribute_values.hpp"
#include "core/model/content.hpp"

namespace velmora::core {
namespace {

Paragraph paragraph(std::vector<Run> runs) { return Paragraph{std::move(runs), {}, 0}; }
Run text_run(std::string text) { return Run{RunKind::Text, std::move(text), {}, {}}; }
// The break run carries the text "ignored" so the expectations show that text() emits a newline
// for it instead of its own text: "a", break, "b" gives "a\nb".
Run line_break() { return Run{RunKind::LineBreak, "ignored", {}, {}}; }

// An empty text leaves the body with no paragraphs at all, rather than one empty paragraph; the
// walk and title tests pass "" for shapes whose text does not matter.
Shape text_shape(std::string name, std::optional<PlaceholderKind> placeholder, std::string text) {
    Shape shape;
    shape.name = std::move(name);
    shape.placeholder = placeholder;
    TextBody body;
    if (!text.empty()) body.paragraphs.push_back(paragraph({text_run(std::move(text))}));
    shape.content = std::move(body);
    return shape;
}

Shape group(std::vector<Shape> children) {
    Shape shape;
    shape.name = "group";
    shape.content = Group{std::move(children)};
    return shape;
}

// Paragraphs are joined by one newline, so two empty paragraphs give "\n" and none give nothing,
// and a field run contributes its cached text, here "7".
TEST(ContentModel, ParagraphAndBodyText) {
    EXPECT_EQ(paragraph({text_run("a"), line_break(), text_run("b")}).text(), "a\nb");
    const struct {
        std::vector<Paragraph> paragraphs;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{paragraph({})}, ""},
        {{paragraph({}), paragraph({})}, "\n"},
        {{paragraph({text_run("a")}), paragraph({text_run("b")})}, "a\nb"},
        {{paragraph({core::Run{RunKind::Field, "7", {}, "slidenum"}})}, "7"},
    };
    // write_text appends to what out already holds, so each case starts from "before:" and expects
    // it kept in front.
    for (const auto& c : cases) {
        std::string out = "before:";
        TextBody{c.paragraphs}.write_text(out);
        EXPECT_EQ(out, "before:" + c.text);
    }
}

TEST(ContentModel, WalkIsPreOrder) {
    SlideContent slide;
    // The slide holds group(a, group(b)) and then c: a group is listed before its children, and a
    // nested group's children come before the next top-level shape, giving "group a group b c".
    slide.shapes.push_back(group({text_shape("a", {}, ""), group({text_shape("b", {}, "")})}));
    slide.shapes.push_back(text_shape("c", {}, ""));
    std::string order;
    ShapeWalk walk = slide.walk();
    for (const Shape* shape = walk.next(); shape; shape = walk.next()) order += shape->name + " ";
    EXPECT_EQ(order, "group a group b c ");
}

// The first shape with a Title or CtrTitle placeholder decides, searched through groups. If its
// text is blank or it is not a text shape, title() is empty even when a later title has text. A
// title with text comes back untrimmed, so the blank check and the returned text differ.
TEST(ContentModel, TitleIsTheFirstTitlePlaceholder) {
    using enum PlaceholderKind;
    // A title placeholder holding a picture; placed first, it hides the later text title.
    Shape picture_title;
    picture_title.placeholder = Title;
    picture_title.content = Picture{};
    const struct {
        const char* what;
        std::vector<Shape> shapes;
        std::optional<std::string> title;
    } cases[] = {
        {"none", {text_shape("body", Body, "text")}, std::nullopt},
        {"centred title", {text_shape("t", CtrTitle, "Hello\nWorld")}, "Hello\nWorld"},
        {"subtitle is not a title", {text_shape("s", SubTitle, "sub")}, std::nullopt},
        {"first empty title hides a later one", {text_shape("t", Title, " \t"), text_shape("u", Title, "later")}, std::nullopt},
        {"inside a group", {text_shape("b", Body, "x"), group({text_shape("t", Title, "grouped")})}, "grouped"},
        {"not a text shape", {picture_title, text_shape("t", Title, "later")}, std::nullopt},
        {"kept as written", {text_shape("t", Title, " padded ")}, " padded "},
    };
    for (const auto& c : cases) {
        SlideContent slide;
        slide.shapes = c.shapes;
        EXPECT_EQ(slide.title(), c.title) << c.what;
    }
}

// Names are matched case-sensitively: "Title" and "" both map to Other, and Other prints as
// "other".
TEST(ContentModel, PlaceholderKindsAndKindNames) {
    EXPECT_EQ(parse_placeholder_kind("subTitle"), PlaceholderKind::SubTitle);
    EXPECT_EQ(parse_placeholder_kind("sldImg"), PlaceholderKind::SldImg);
    EXPECT_EQ(parse_placeholder_kind("Title"), PlaceholderKind::Other);
    EXPECT_EQ(parse_placeholder_kind(""), PlaceholderKind::Other);
    EXPECT_EQ(placeholder_name(PlaceholderKind::CtrTitle), "ctrTitle");
    EXPECT_EQ(placeholder_name(PlaceholderKind::Other), "other");
    EXPECT_EQ(content_kind_name(Content{ContentPartRef{}}), "content_part");
    EXPECT_EQ(content_kind_name(Content{UnknownGraphic{}}), "unknown");
    EXPECT_EQ(run_kind_name(RunKind::LineBreak), "line_break");
    EXPECT_EQ(bullet_kind_name(Bullet::Kind::AutoNumber), "auto_number");
}

TEST(ContentModel, TableTextLeavesOutMergedCells) {
    Table table;
    Cell merged;
    merged.v_merge = true;
    merged.body.paragraphs.push_back(paragraph({text_run("hidden")}));
    Cell plain;
    plain.body.paragraphs.push_back(paragraph({text_run("shown")}));
    // The v_merge cell is left out of its row rather than emptied, while a default Cell{} stays as
    // "", so three cells give two strings.
    table.rows.push_back(Row{0, {plain, merged, Cell{}}});
    EXPECT_EQ(table.text_rows(), (std::vector<std::vector<std::string>>{{"shown", ""}}));
}

// Builds a chain of 200000 nested groups by moving the tree into a fresh parent each step; the
// test passes only if destroying root at scope end does not recurse once per level and exhaust the
// stack.
TEST(ContentModel, DeepTreesFreeWithoutRecursion) {
    Shape root = text_shape("leaf", {}, "");
    for (int i = 0; i < 200000; ++i) {
        Shape parent;
        parent.content = Group{};
        std::get<Group>(parent.content).shapes.push_back(std::move(root));
        root = std::move(parent);
    }
    EXPECT_EQ(std::get<Group>(root.content).shapes.size(), 1u);
}

// Coordinates are EMU, 914400 per inch: "7.5in" is 6858000, "2.5cm" is 2.5 × 360000 = 900000, and
// "pc" and "pi" are both 12 points, 152400. Fractions are rounded, not truncated, so 0.00005 pt
// (0.635 EMU) gives 1 and its negative gives -1. A scaled value past the int64 range saturates,
// yet a plain integer one past max is rejected. Units are lower-case and must follow the number
// directly.
TEST(AttributeValues, Coordinates) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    const struct {
        const char* raw;
        std::optional<std::int64_t> emu;
    } cases[] = {
        {"914400", 914400},   {" -12 ", -12},          {"+7", 7},         {"10in", 9144000},
        {"7.5in", 6858000},   {"2.5cm", 900000},       {"1mm", 36000},    {"1pt", 12700},
        {"1pc", 152400},      {"1pi", 152400},         {".5in", 457200},  {"+1in", 914400},
        {"0.00005pt", 1},     {"-0.00005pt", -1},      {"1e30in", max},   {"-1e30in", min},
        {"9223372036854775807", max}, {"9223372036854775808", std::nullopt},
        {"12 in", std::nullopt}, {"1IN", std::nullopt}, {"1px", std::nullopt}, {"in", std::nullopt},
        {"+-1in", std::nullopt}, {"1xin", std::nullopt}, {"", std::nullopt}, {"1\xff", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_coordinate(c.raw), c.emu) << c.raw;
}

// Integers accept surrounding spaces and a leading sign but nothing between sign and digits. They
// reject trailing text, a bare sign, negatives for unsigned types, and values past the type's
// range. Booleans accept only the exact lower-case words shown, with no spaces.
TEST(AttributeValues, NumbersAndBooleans) {
    EXPECT_EQ(parse_u32(" +12 "), 12u);
    EXPECT_EQ(parse_u32("4294967296"), std::nullopt);
    EXPECT_EQ(parse_u32("-1"), std::nullopt);
    EXPECT_EQ(parse_u32("+"), std::nullopt);
    EXPECT_EQ(parse_u64("12 words"), std::nullopt);
    EXPECT_EQ(parse_i32("-3"), -3);
    EXPECT_EQ(parse_i32("- 3"), std::nullopt);
    EXPECT_EQ(parse_i64(" -9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    for (const char* yes : {"1", "true", "on"}) EXPECT_EQ(parse_boolean(yes), true) << yes;
    for (const char* no : {"0", "false", "off"}) EXPECT_EQ(parse_boolean(no), false) << no;
    for (const char* neither : {"", " 1", "True", "yes"}) EXPECT_EQ(parse_boolean(neither), std::nullopt) << neither;
}

}  // namespace
}  // namespace velmora::core
