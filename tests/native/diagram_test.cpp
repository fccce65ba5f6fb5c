/*
 * Checks parse_diagram, which turns a diagram data model into a flat outline of text items with
 * levels, and DiagramData::write_text. The helpers build model XML as strings from points and
 * connections. outline_of flattens the result to "level:text" items joined by '|', or to the error
 * text, so each case is one string comparison. Cases cover ordering, which point types count as
 * content, cycles, blank text and shared ids, namespaces and alternate content, XML damage, and a
 * 100,000-node graph that must stay linear and cap levels at 255.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/pptx/diagram.hpp"

namespace velmora::core {
namespace {

// Wraps points and connections in a data model declaring the diagram, main, markup-compatibility
// and an unrelated namespace, with an empty bg element after the two lists.
std::string model(const std::string& points, const std::string& connections) {
    return "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
           " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
           " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" xmlns:x=\"urn:example:other\">"
           "<dgm:ptLst>" + points + "</dgm:ptLst><dgm:cxnLst>" + connections + "</dgm:cxnLst><dgm:bg/></dgm:dataModel>";
}

// A text body with one paragraph and one run; the text is inserted unescaped, so callers pass
// plain text.
std::string text_body(const std::string& text) {
    return "<dgm:t><a:bodyPr/><a:p><a:r><a:t>" + text + "</a:t></a:r></a:p></dgm:t>";
}

// A point: `attrs` as written, then its text body unless `text` is null.
std::string pt(const std::string& attrs, const char* text = nullptr) {
    return "<dgm:pt " + attrs + ">" + (text ? text_body(text) : "") + "</dgm:pt>";
}
// A point with no type attribute; the cases below treat such points as content.
std::string node(const std::string& id, const char* text) { return pt("modelId=\"" + id + "\"", text); }
// The document point, root of the outline; its own text "Document" never appears in any expected
// result.
std::string doc(const std::string& id = "d") { return pt("modelId=\"" + id + "\" type=\"doc\"", "Document"); }

// A connection with no type attribute, which the parser follows like parOf; the order is written
// as given, so invalid values can be passed.
std::string cxn(const std::string& source, const std::string& destination, const std::string& order) {
    return "<dgm:cxn srcId=\"" + source + "\" destId=\"" + destination + "\" srcOrd=\"" + order + "\"/>";
}

// The items as "level:text" separated by '|', or the error.
std::string outline_of(const std::string& input) {
    // Each item's level and text in parse order; errors get a prefix so they cannot equal an
    // outline.
    const auto data = parse_diagram(input);
    if (!data) return "error: " + data.error().to_string();
    std::string out;
    for (const DiagramItem& item : data->items)
        out.append(out.empty() ? "" : "|").append(std::to_string(item.level)).append(":").append(item.text);
    return out;
}

// Children of a point are ordered by srcOrd, not by where their connections appear, so the first
// two cases agree. Points of type pres or parTrans pass their children through without adding a
// level. Only untyped, node and asst points count as content, matched case-sensitively. Content
// points that no document point reaches follow at level 0 in document order.
TEST(DiagramParser, Outlines) {
    // Document d with three plain nodes, where the connections decide the shape: d→a(0), d→b(1),
    // a→c(0) gives A, then C one level under it, then B.
    const std::string nodes_abc = doc() + node("a", "A") + node("b", "B") + node("c", "C");
    const struct {
        const char* what;
        std::string input;
        std::string expected;
    } cases[] = {
        {"document with A and B under it, C under A",
         model(nodes_abc, cxn("d", "a", "0") + cxn("d", "b", "1") + cxn("a", "c", "0")), "0:A|1:C|0:B"},
        {"connections in reverse order give the same outline",
         model(nodes_abc, cxn("a", "c", "0") + cxn("d", "b", "1") + cxn("d", "a", "0")), "0:A|1:C|0:B"},
        {"points after the connections",
         "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
         " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dgm:cxnLst>" + cxn("d", "a", "0") +
             "</dgm:cxnLst><dgm:ptLst>" + doc() + node("a", "A") + "</dgm:ptLst></dgm:dataModel>",
         "0:A"},
        {"presentation points are transparent",
         model(doc() + pt("modelId=\"p1\" type=\"pres\"", "P1") + pt("modelId=\"p2\" type=\"parTrans\"") +
                   node("a", "A") + node("b", "B"),
               cxn("d", "p1", "0") + cxn("p1", "p2", "0") + cxn("p2", "a", "0") + cxn("a", "b", "0")),
         "0:A|1:B"},
        {"assistants and nodes are content, any other type is not",
         model(doc() + pt("modelId=\"a\" type=\"asst\"", "Asst") + pt("modelId=\"n\" type=\"node\"", "Node") +
                   pt("modelId=\"s\" type=\"sibTrans\"", "Sib") + pt("modelId=\"u\" type=\"Node\"", "Upper"),
               cxn("d", "a", "0") + cxn("d", "n", "1") + cxn("d", "s", "2") + cxn("d", "u", "3")),
         "0:Asst|0:Node"},
        {"a node no connection reaches comes last at level 0",
         model(doc() + node("x", "Lonely") + node("a", "A") + node("b", "B"), cxn("d", "a", "0") + cxn("a", "b", "0")),
         "0:A|1:B|0:Lonely"},
        {"unreached presentation points are not emitted; their nodes are",
         model(doc() + pt("modelId=\"p\" type=\"pres\"", "P") + node("a", "A"), cxn("p", "a", "0")), "0:A"},
        {"blank text is not emitted, its children are one level deeper",
         model(doc() + pt("modelId=\"a\"", " \t\n") + node("e", nullptr) + node("b", "B") + node("c", "C"),
               cxn("d", "a", "0") + cxn("a", "b", "0") + cxn("d", "e", "1") + cxn("e", "c", "0")),
         "1:B|1:C"},
        {"text trimmed, paragraphs joined by newlines, a later text body replaces",
         model(doc() + "<dgm:pt modelId=\"a\"><dgm:t><a:p><a:r><a:t>old</a:t></a:r></a:p></dgm:t><dgm:t><a:p><a:r>"
                       "<a:t> First</a:t></a:r></a:p><a:p><a:r><a:t>Second </a:t></a:r><a:br/></a:p></dgm:t></dgm:pt>",
               cxn("d", "a", "0")),
         "0:First\nSecond"},
        {"two connections forming a cycle, and a self-loop",
         model(doc() + node("a", "A") + node("b", "B"),
               cxn("d", "a", "0") + cxn("a", "b", "0") + cxn("b", "a", "0") + cxn("b", "b", "1")),
         "0:A|1:B"},
        {"a cycle no document point reaches is emitted flat",
         model(doc() + node("a", "A") + node("b", "B"), cxn("a", "b", "0") + cxn("b", "a", "0")), "0:A|0:B"},
        {"a node reached twice is emitted once, at its first visit",
         model(nodes_abc, cxn("d", "a", "0") + cxn("d", "b", "1") + cxn("a", "c", "0") + cxn("b", "c", "0")),
         "0:A|1:C|0:B"},
        {"a shared model id belongs to the later point",
         model(doc() + node("a", "First") + node("a", "Second") + node("b", "B"),
               cxn("d", "a", "0") + cxn("a", "b", "0")),
         "0:Second|1:B|0:First"},
        {"connection types other than parOf are ignored",
         model(doc() + node("a", "A") + node("b", "B") + node("c", "C"),
               "<dgm:cxn srcId=\"d\" destId=\"a\" type=\"parOf\" srcOrd=\"0\"/>"
               "<dgm:cxn srcId=\"d\" destId=\"b\" type=\"presOf\" srcOrd=\"1\"/>"
               "<dgm:cxn srcId=\"d\" destId=\"c\" type=\"presParOf\" srcOrd=\"2\"/>"),
         "0:A|0:B|0:C"},
        {"connections without a source or destination are dropped",
         model(doc() + node("a", "A") + node("b", "B") + node("c", "C"),
               "<dgm:cxn srcId=\"d\" destId=\"a\"/><dgm:cxn destId=\"b\"/><dgm:cxn srcId=\"d\"/>"
               "<dgm:cxn srcId=\"d\" destId=\"missing\"/><dgm:cxn srcId=\"missing\" destId=\"c\"/>"),
         "0:A|0:B|0:C"},
        {"missing or invalid source order sorts last, ties in document order of the destinations",
         model(doc() + node("a", "A") + node("b", "B") + node("c", "C") + node("e", "E") + node("f", "F"),
               "<dgm:cxn srcId=\"d\" destId=\"f\"/>"
               "<dgm:cxn srcId=\"d\" destId=\"e\" srcOrd=\"4294967296\"/>"
               "<dgm:cxn srcId=\"d\" destId=\"c\" srcOrd=\"-1\"/>"
               "<dgm:cxn srcId=\"d\" destId=\"b\" srcOrd=\"4294967294\"/>"
               "<dgm:cxn srcId=\"d\" destId=\"a\" srcOrd=\" +7 \"/>"),
         "0:A|0:B|0:C|0:E|0:F"},
        {"equal source orders follow the destinations' document order",
         model(nodes_abc, cxn("d", "c", "1") + cxn("d", "b", "1") + cxn("d", "a", "1")), "0:A|0:B|0:C"},
        {"no document point gives all content points flat",
         model(node("a", "A") + pt("modelId=\"p\" type=\"pres\"", "P") + "<dgm:pt modelId=\"z\"/>" +
                   node("b", "B") + node("c", "C"),
               cxn("a", "b", "0") + cxn("b", "c", "0")),
         "0:A|0:B|0:C"},
        {"a document point's text is never emitted, even when another document leads to it",
         model(doc("d1") + doc("d2") + node("a", "A") + node("b", "B"),
               cxn("d1", "d2", "0") + cxn("d1", "a", "1") + cxn("d2", "b", "0")),
         "0:A|0:B"},
        {"ids unescaped; a missing model id is the empty one",
         model(doc() + node("a&amp;b", "AB") + pt("", "Anonymous"),
               "<dgm:cxn srcId=\"d\" destId=\"a&#38;b\" srcOrd=\"0\"/><dgm:cxn srcId=\"a&amp;b\" destId=\"\"/>"),
         "0:AB|1:Anonymous"},
        {"points and lists outside the diagram namespace are skipped with their content",
         model(doc() + "<x:pt modelId=\"x\">" + text_body("X") + "</x:pt>" + node("a", "A"),
               cxn("d", "a", "0") + cxn("d", "x", "1") + "<x:cxn srcId=\"a\" destId=\"a2\"/>"),
         "0:A"},
        {"alternate content resolved in the point list",
         model(doc() + "<mc:AlternateContent><mc:Choice Requires=\"x\">" + node("a", "Choice") +
                   "</mc:Choice><mc:Fallback>" + node("a", "Fallback") + "</mc:Fallback></mc:AlternateContent>",
               cxn("d", "a", "0")),
         "0:Fallback"},
        {"Strict namespace",
         "<dgm:dataModel xmlns:dgm=\"http://purl.oclc.org/ooxml/drawingml/diagram\""
         " xmlns:a=\"http://purl.oclc.org/ooxml/drawingml/main\"><dgm:ptLst>" + doc() + node("a", "A") +
             "</dgm:ptLst><dgm:cxnLst>" + cxn("d", "a", "0") + "</dgm:cxnLst></dgm:dataModel>",
         "0:A"},
        {"any root name",
         "<root xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
         " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dgm:ptLst>" + node("a", "A") +
             "</dgm:ptLst></root>",
         "0:A"},
        {"empty data model", model("", ""), ""},
        {"self-closing root", "<dataModel/>", ""},
        {"no element at all", "<?xml version=\"1.0\"?><!-- nothing -->", ""},
        {"empty bytes", "", ""},
    };
    // In the ordering case, srcOrd values that do not parse as u32 (missing, 4294967296, -1) sort
    // after every valid one, even 4294967294, and among themselves by destination order c, e, f; "
    // +7 " parses as 7. When two points share an id, connections reach the later one and the
    // earlier is left unreached, so it trails at level 0.
    for (const auto& c : cases) EXPECT_EQ(outline_of(c.input), c.expected) << c.what;
}

// The inputs are broken inside a point, after the root, in nesting, and in a text body. All must
// give an Xml error with no detail, whose number lies within the input.
TEST(DiagramParser, XmlErrorsFail) {
    const std::string cases[] = {
        model(doc() + "<dgm:pt modelId=\"a\">", ""),                  // unclosed point
        model(node("a", "A"), "") + "<trailing",                     // damage after the root
        "<dgm:dataModel><dgm:ptLst></dgm:dataModel>",                // mismatched end tag
        model(doc() + "<dgm:pt><dgm:t><a:p><a:r><a:t>A</a:r></a:p></dgm:t></dgm:pt>", ""),  // damage in a text body
    };
    for (const std::string& input : cases) {
        const auto data = parse_diagram(input);
        ASSERT_FALSE(data) << input;
        EXPECT_EQ(data.error().kind(), Error::Kind::Xml) << input;
        EXPECT_EQ(data.error().detail(), "") << input;
        EXPECT_LE(data.error().number(), input.size()) << input;
    }
}

// Items become one line each, joined by newlines with no trailing one; levels, even 255, add no
// indentation, and text with its own newline is kept. Output is appended after what out already
// holds.
TEST(DiagramParser, WriteText) {
    const struct {
        std::vector<DiagramItem> items;
        std::string expected;
    } cases[] = {
        {{}, ""},
        {{{0, "A"}}, "A"},
        {{{0, "A"}, {1, "C"}, {0, "B"}}, "A\nC\nB"},
        {{{3, "multi\nline"}, {255, "deep"}}, "multi\nline\ndeep"},
    };
    for (const auto& c : cases) {
        std::string out = "kept:";
        DiagramData{c.items}.write_text(out);
        EXPECT_EQ(out, "kept:" + c.expected);
    }
}

// A hostile graph: a chain of 100,000 nodes closed into a cycle, a self-loop
// on every node, and a hub that every node points to and that points back
// to every node. Each point is emitted once; the walk is linear in the
// connections, and the levels saturate.
TEST(DiagramParser, HostileGraphIsLinearAndSaturates) {
    // count is 100000; points and connections are built as two long strings, reserved ahead so
    // appending does not reallocate repeatedly.
    constexpr std::size_t count = 100'000;
    const auto id = [](std::size_t i) { return std::string("n").append(std::to_string(i)); };
    std::string points = doc() + node("h", "hub");
    // d links only to n0, and n(count-1)→n0 closes the chain into a cycle.
    std::string connections = cxn("d", id(0), "0") + cxn(id(count - 1), id(0), "0");
    points.reserve(count * 80);
    connections.reserve(count * 4 * 50);
    for (std::size_t i = 0; i < count; ++i) {
        points += node(id(i), id(i).c_str());
        // Each node gets a link to the hub and back at srcOrd 0 and a self-loop at srcOrd 2, so
        // its chain link at srcOrd 1 sorts between them.
        connections += cxn(id(i), "h", "0") + cxn(id(i), id(i), "2") + cxn("h", id(i), "0");
        if (i + 1 < count) connections += cxn(id(i), id(i + 1), "1");
    }
    const auto data = parse_diagram(model(points, connections));
    ASSERT_TRUE(data);
    // n0 first, then the hub under it; the hub's children start with n1
    // (n0 is visited), whose chain then runs to the end, one level deeper
    // each step.
    ASSERT_EQ(data->items.size(), count + 1);
    EXPECT_EQ(data->items[0], (DiagramItem{0, "n0"}));
    EXPECT_EQ(data->items[1], (DiagramItem{1, "hub"}));
    for (std::size_t i = 1; i < count; ++i) {
        // n_i sits at level i + 1: n0 is at 0, the hub at 1, n1 at 2, and so on. From n254 on, the
        // uint8 level stays at 255.
        const DiagramItem expected{static_cast<std::uint8_t>(std::min<std::size_t>(i + 1, 255)), id(i)};
        ASSERT_EQ(data->items[i + 1], expected) << i;
    }
}

}  // namespace
}  // namespace velmora::core
