/*
 * Tests for the shape walk over slide content: a visual order computed from shape frames, and the
 * default document order. Small builders make text shapes with or without a frame, a title
 * placeholder and a group. `walked` runs a ShapeWalk to its end and collects the names.
 * Parametrised cases fix how rows are formed and ordered, and separate tests cover the default
 * order, titles being lifted only at the top level, and reading_order over 20000 shapes in one
 * row.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/model/content.hpp"
#include "core/model/reading_order.hpp"

namespace velmora::core {
namespace {

// A rotation of one quarter turn. In the cases below it makes a shape read as the eye sees it,
// while twice this value changes nothing.
constexpr std::int64_t quarter_turn = 5'400'000;

// Builds a framed shape with empty text content, so the walk treats it as an ordinary leaf.
Shape at(std::string name, std::int64_t x, std::int64_t y, std::int64_t cx, std::int64_t cy,
         std::int64_t rotation = 0) {
    Shape shape;
    shape.name = std::move(name);
    shape.frame = Frame{x, y, cx, cy, rotation};
    // group_at overwrites this content with a Group.
    shape.content = TextBody{};
    return shape;
}

// Leaves the frame unset, which the walk puts after the framed shapes in document order.
Shape frameless(std::string name) {
    Shape shape;
    shape.name = std::move(name);
    shape.content = TextBody{};
    return shape;
}

// A wide title placeholder, 9000 by 500, at height `y`.
Shape title(std::int64_t y) {
    Shape shape = at("title", 0, y, 9000, 500);
    shape.placeholder = PlaceholderKind::Title;
    return shape;
}

// The 1000 by 1000 frame places the group among its siblings; members are ordered among themselves
// by their own frames.
Shape group_at(std::string name, std::int64_t x, std::int64_t y, std::vector<Shape> members) {
    Shape shape = at(std::move(name), x, y, 1000, 1000);
    shape.content = Group{std::move(members)};
    return shape;
}

// Copies the shapes into a SlideContent, then calls next() until it returns null, recording each
// name.
std::vector<std::string> walked(const std::vector<Shape>& shapes, ShapeOrder order) {
    SlideContent content;
    content.shapes = shapes;
    std::vector<std::string> names;
    ShapeWalk walk = content.walk(order);
    for (const Shape* shape = walk.next(); shape; shape = walk.next()) names.push_back(shape->name);
    return names;
}

// `shapes` holds the input in document order and `visual` the names the visual walk must yield.
struct OrderCase {
    const char* what;
    std::vector<Shape> shapes;  // in document order
    std::vector<std::string> visual;
};

class ReadingOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ReadingOrder, FromTheFrames) {
    const OrderCase& c = GetParam();
    EXPECT_EQ(walked(c.shapes, ShapeOrder::visual), c.visual) << c.what;
}

// A worked row case: two shapes 2000 high have a threshold of 1000, half the smaller height. Tops
// of 1000 and 1800 differ by 800, so they share a row and are read left to right. Tops of 1000 and
// 2100 differ by 1100, so they form two rows. Groups appear before their members. Frames at the
// ends of the 64-bit range must still give an order.
INSTANTIATE_TEST_SUITE_P(
    Slides, ReadingOrder,
    ::testing::Values(
        OrderCase{"two columns, the right one written first, the title last",
                  {at("right top", 5000, 1000, 4000, 1000), at("left top", 0, 1000, 4000, 1000),
                   at("right bottom", 5000, 3000, 4000, 1000), at("left bottom", 0, 3000, 4000, 1000), title(0)},
                  {"title", "left top", "right top", "left bottom", "right bottom"}},
        OrderCase{"a caption under a picture",
                  {at("caption", 1000, 4200, 4000, 500), at("picture", 1000, 1000, 4000, 3000)},
                  {"picture", "caption"}},
        OrderCase{"tops within half the smaller height share a row, left to right",
                  {at("right", 5000, 1000, 4000, 2000), at("left", 0, 1800, 4000, 2000)},
                  {"left", "right"}},
        OrderCase{"tops further apart make two rows",
                  {at("lower left", 0, 2100, 4000, 2000), at("upper right", 5000, 1000, 4000, 2000)},
                  {"upper right", "lower left"}},
        OrderCase{"a shape across both columns closes their row",
                  {at("wide", 0, 1500, 9000, 2000), at("small", 0, 1600, 1000, 2000), at("left", 0, 1000, 4000, 2000),
                   at("right", 5000, 1000, 4000, 2000)},
                  {"left", "right", "wide", "small"}},
        OrderCase{"a group is placed by its frame and ordered inside",
                  {group_at("group", 0, 5000, {at("member right", 3000, 0, 1000, 500), at("member left", 0, 0, 1000, 500)}),
                   at("above", 0, 1000, 4000, 1000)},
                  {"above", "group", "member left", "member right"}},
        OrderCase{"a quarter turn is read as the eye sees it",
                  {at("flat", 0, 0, 4000, 100), at("turned", 0, 0, 1000, 100, quarter_turn)},
                  {"turned", "flat"}},
        OrderCase{"a half turn changes nothing",
                  {at("second", 0, 1000, 4000, 100, 2 * quarter_turn), at("first", 0, 0, 4000, 100)},
                  {"first", "second"}},
        OrderCase{"shapes without a frame follow in document order",
                  {frameless("no frame 1"), at("framed", 0, 0, 100, 100), frameless("no frame 2")},
                  {"framed", "no frame 1", "no frame 2"}},
        OrderCase{"equal frames keep document order",
                  {at("one", 0, 0, 100, 100), at("two", 0, 0, 100, 100), at("three", 0, 0, 100, 100)},
                  {"one", "two", "three"}},
        OrderCase{"frames at the ends of the 64-bit range",
                  {at("huge", std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                      std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()),
                   at("tiny", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min(),
                      -1, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min())},
                  {"tiny", "huge"}}));

// Without an order argument the walk must match ShapeOrder::document. Group members follow the
// group as listed, so "b" precedes "a" here.
TEST(ReadingOrderLevels, DocumentOrderIsTheDefault) {
    const std::vector<Shape> shapes = {at("lower", 0, 1000, 100, 100), title(500),
                                       group_at("group", 0, 0, {at("b", 100, 0, 10, 10), at("a", 0, 0, 10, 10)})};
    const std::vector<std::string> listed = {"lower", "title", "group", "b", "a"};
    EXPECT_EQ(walked(shapes, ShapeOrder::document), listed);
    SlideContent content;
    content.shapes = shapes;
    std::vector<std::string> names;
    ShapeWalk walk = content.walk();
    for (const Shape* shape = walk.next(); shape; shape = walk.next()) names.push_back(shape->name);
    EXPECT_EQ(names, listed);
}

// At the top level the title is lifted ahead of everything although it lies lowest. Inside the
// group the title is not lifted and stays after the member above it.
TEST(ReadingOrderLevels, OnlyTheTopLevelPutsTitlesFirst) {
    std::vector<Shape> members = {at("member", 0, 0, 100, 100), title(500)};
    members[1].name = "title in group";
    const std::vector<Shape> shapes = {at("body", 0, 0, 100, 100), group_at("group", 0, 1000, members), title(2000)};
    EXPECT_EQ(walked(shapes, ShapeOrder::visual),
              (std::vector<std::string>{"title", "body", "group", "member", "title in group"}));
}

// Shapes are added right to left, from x = 199990 down to 0, all in one row, and reading_order
// must return them sorted by x, with names running from 0 upward.
TEST(ReadingOrderLevels, ManyShapesInOneRowStayInLeftToRightOrder) {
    std::vector<Shape> shapes;
    for (int i = 20'000; i-- > 0;) shapes.push_back(at(std::to_string(i), i * 10, 0, 5, 100));
    const std::vector<const Shape*> ordered = reading_order(shapes, false);
    ASSERT_EQ(ordered.size(), shapes.size());
    for (std::size_t i = 0; i < ordered.size(); ++i) EXPECT_EQ(ordered[i]->name, std::to_string(i));
}

}  // namespace
}  // namespace velmora::core
