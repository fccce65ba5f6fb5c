// SmartArt data models: the points and their parent-of connections are read
// whole, linked into sorted child lists, then walked depth first with an
// explicit stack and visited marks, so cycles, self-loops, fan-in and deep
// chains cost time and memory linear in the part.
#include "core/pptx/diagram.hpp"

#include <algorithm>
#include <limits>
#include <numeric>
#include <span>
#include <unordered_map>

#include "core/model/attribute_values.hpp"
#include "core/model/part_root.hpp"
#include "core/pptx/slide_parser.hpp"
#include "core/xml/mc.hpp"

namespace velmora::core {
namespace {

using xml::Event;
using xml::Reader;
using xml::XmlStatus;

// Document points root the outline and nodes (assistants too) carry its
// text; both are content points, whose children go one level deeper. The
// others (presentation, transition, ... points) only pass their children on.
enum class PointKind { document, node, other };

struct Point {
    std::string model_id;
    std::string text;  // trimmed
    PointKind kind;
};

struct Connection {
    std::string source;
    std::string destination;
    std::uint32_t order;
};

// Connections may come before the points they name, so both are kept
// until the part is read.
struct Model {
    std::vector<Point> points;
    std::vector<Connection> connections;
};

PointKind point_kind(std::optional<std::string_view> type) {
    if (!type || *type == "node" || *type == "asst") return PointKind::node;
    return *type == "doc" ? PointKind::document : PointKind::other;
}

XmlStatus read_point(Reader& reader, const Event& start, std::vector<Point>& points) {
    Point& point = points.emplace_back(Point{present_attr(plain_attr(reader, start, "modelId")).value_or(""), {},
                                             point_kind(plain_attr(reader, start, "type"))});
    return xml::children_inner(reader, [&point](Reader& inner, const Event& child) -> XmlStatus {
        if (!child.name.is(xml::diagram, "t")) return {};
        TextBody body;
        if (auto read = slide_xml::Parser::text_body(inner, body); !read) return read;
        std::string written;
        body.write_text(written);
        point.text = trim_space(written);
        return {};
    });
}

void read_connection(const Reader& reader, const Event& start, std::vector<Connection>& connections) {
    if (const auto type = plain_attr(reader, start, "type"); type && *type != "parOf") return;
    auto source = present_attr(plain_attr(reader, start, "srcId"));
    auto destination = present_attr(plain_attr(reader, start, "destId"));
    if (!source || !destination) return;
    const std::uint32_t order =
        plain_attr(reader, start, "srcOrd").and_then(parse_u32).value_or(std::numeric_limits<std::uint32_t>::max());
    connections.push_back({std::move(*source), std::move(*destination), order});
}

XmlStatus read_root_child(Reader& reader, const Event& start, Model& model) {
    if (start.name.is(xml::diagram, "ptLst"))
        return xml::children_inner(reader, [&model](Reader& inner, const Event& child) -> XmlStatus {
            return child.name.is(xml::diagram, "pt") ? read_point(inner, child, model.points) : XmlStatus{};
        });
    if (start.name.is(xml::diagram, "cxnLst"))
        return xml::children_inner(reader, [&model](Reader& inner, const Event& child) -> XmlStatus {
            if (child.name.is(xml::diagram, "cxn")) read_connection(inner, child, model.connections);
            return {};
        });
    return {};
}

// Every point's children in walk order, one flat array sliced by `first`.
struct Children {
    std::vector<std::size_t> first;  // one more than there are points
    std::vector<std::size_t> points;

    std::span<const std::size_t> of(std::size_t point) const {
        return std::span(points).subspan(first[point], first[point + 1] - first[point]);
    }
};

// Resolves the connections' ids (a later point owns a shared id) and orders
// each point's children by source order, then by document order.
Children link(const Model& model) {
    std::unordered_map<std::string_view, std::size_t> index;
    index.reserve(model.points.size());
    for (std::size_t i = 0; i < model.points.size(); ++i) index.insert_or_assign(model.points[i].model_id, i);

    struct Edge {
        std::size_t source;
        std::uint32_t order;
        std::size_t destination;
        auto operator<=>(const Edge&) const = default;
    };
    std::vector<Edge> edges;
    edges.reserve(model.connections.size());
    for (const Connection& connection : model.connections) {
        const auto source = index.find(connection.source);
        const auto destination = index.find(connection.destination);
        if (source != index.end() && destination != index.end())
            edges.push_back({source->second, connection.order, destination->second});
    }
    std::sort(edges.begin(), edges.end());

    Children children;
    children.first.assign(model.points.size() + 1, 0);
    for (const Edge& edge : edges) ++children.first[edge.source + 1];
    std::partial_sum(children.first.begin(), children.first.end(), children.first.begin());
    children.points.reserve(edges.size());
    for (const Edge& edge : edges) children.points.push_back(edge.destination);
    return children;
}

std::uint8_t deeper(std::uint8_t level) {
    return level == std::numeric_limits<std::uint8_t>::max() ? level : static_cast<std::uint8_t>(level + 1);
}

// Every point is expanded at most once, when first popped, so the stack
// never holds more entries than there are connections.
DiagramData outline(Model& model, const Children& children) {
    std::vector<Point>& points = model.points;
    // All roots are marked first: a document point is never emitted, even
    // when another one leads to it.
    std::vector<bool> visited(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) visited[i] = points[i].kind == PointKind::document;

    struct Entry {
        std::size_t point;
        std::uint8_t level;
    };
    std::vector<Entry> stack;
    const auto push_children = [&](std::size_t point, std::uint8_t level) {
        const auto list = children.of(point);
        for (auto child = list.rbegin(); child != list.rend(); ++child) stack.push_back({*child, level});
    };

    DiagramData data;
    for (std::size_t root = 0; root < points.size(); ++root) {
        if (points[root].kind != PointKind::document) continue;
        push_children(root, 0);
        while (!stack.empty()) {
            const Entry entry = stack.back();
            stack.pop_back();
            if (visited[entry.point]) continue;
            visited[entry.point] = true;
            Point& point = points[entry.point];
            if (point.kind == PointKind::other) {
                push_children(entry.point, entry.level);
                continue;
            }
            if (!point.text.empty()) data.items.push_back({entry.level, std::move(point.text)});
            push_children(entry.point, deeper(entry.level));
        }
    }
    // What no walk reached, flat and in document order.
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!visited[i] && points[i].kind == PointKind::node && !points[i].text.empty())
            data.items.push_back({0, std::move(points[i].text)});
    return data;
}

}  // namespace

void DiagramData::write_text(std::string& out) const {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += '\n';
        out += items[i].text;
    }
}

Result<DiagramData> parse_diagram(std::string_view bytes) {
    Model model;
    auto read = read_part_root(
        bytes,
        [&model](Reader& reader, const Event&) -> XmlStatus {
            return xml::children_inner(reader, [&model](Reader& inner, const Event& start) {
                return read_root_child(inner, start, model);
            });
        },
        EmptyPart::is_empty);
    if (!read) return fail(std::move(read.error()));
    return outline(model, link(model));
}

}  // namespace velmora::core
