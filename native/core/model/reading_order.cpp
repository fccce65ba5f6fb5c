#include "core/model/reading_order.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <tuple>

namespace velmora::core {
namespace {

// Coordinates as doubles: a hostile frame's 64-bit values may not be added
// as integers without overflowing, and the order only needs comparisons.
struct Box {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
};

constexpr std::int64_t full_turn = 21'600'000;  // 60000ths of a degree
constexpr std::int64_t eighth_turn = full_turn / 8;

bool turned_sideways(std::int64_t rotation) {
    const std::int64_t angle = (rotation % full_turn + full_turn) % full_turn;
    const std::int64_t within_half_turn = angle % (full_turn / 2);
    return within_half_turn >= eighth_turn && within_half_turn < 3 * eighth_turn;
}

Box box_of(const Frame& frame) {
    Box box{static_cast<double>(frame.x), static_cast<double>(frame.y), std::max(0.0, double(frame.cx)),
            std::max(0.0, double(frame.cy))};
    if (turned_sideways(frame.rotation)) {
        const double centre_x = box.left + box.width / 2, centre_y = box.top + box.height / 2;
        std::swap(box.width, box.height);
        box.left = centre_x - box.width / 2;
        box.top = centre_y - box.height / 2;
    }
    return box;
}

struct Placed {
    const Shape* shape;
    Box box;
    std::size_t position;  // in the document, which breaks every tie
};

// One row being gathered: the shape that opened it and the members by left edge.
class ShapeRow {
public:
    explicit ShapeRow(const Placed& opener) : opener_(opener) { add(opener); }

    bool within_reach(const Placed& shape) const {
        const double reach = std::min(opener_.box.height, shape.box.height) / 2;
        return shape.box.top - opener_.box.top <= reach;
    }

    // Whether `shape` overlaps two or more members horizontally. Members
    // starting inside its extent are found by their left edges; of those
    // starting before it only the nearest is asked, which keeps a row of
    // many shapes from costing a pass over all of them per shape.
    bool spans_columns(const Placed& shape) const {
        int overlapped = 0;
        auto inside = members_.lower_bound(shape.box.left);
        if (inside != members_.begin() && std::prev(inside)->second.box.right() > shape.box.left) ++overlapped;
        for (; inside != members_.end() && inside->first < shape.box.right() && overlapped < 2; ++inside)
            ++overlapped;
        return overlapped >= 2;
    }

    void add(const Placed& shape) { members_.emplace(shape.box.left, shape); }

    void emit(std::vector<const Shape*>& out) const {
        for (const auto& [left, member] : members_) out.push_back(member.shape);
    }

private:
    Placed opener_;
    // By left edge; members with one left edge stay in the order they came,
    // which is by top edge and then by place in the document.
    std::multimap<double, Placed> members_;
};

}  // namespace

std::vector<const Shape*> reading_order(std::span<const Shape> shapes, bool titles_first) {
    std::vector<const Shape*> out, frameless;
    std::vector<Placed> framed;
    out.reserve(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const Shape& shape = shapes[i];
        if (titles_first && shape.placeholder && is_title(*shape.placeholder))
            out.push_back(&shape);
        else if (shape.frame)
            framed.push_back({&shape, box_of(*shape.frame), i});
        else
            frameless.push_back(&shape);
    }
    std::ranges::sort(framed, {}, [](const Placed& p) { return std::tuple(p.box.top, p.box.left, p.position); });

    std::optional<ShapeRow> row;
    for (const Placed& shape : framed) {
        if (row && row->within_reach(shape)) {
            if (!row->spans_columns(shape)) {
                row->add(shape);
                continue;
            }
            row->emit(out);
            out.push_back(shape.shape);
            row.reset();
            continue;
        }
        if (row) row->emit(out);
        row.emplace(shape);
    }
    if (row) row->emit(out);
    out.insert(out.end(), frameless.begin(), frameless.end());
    return out;
}

}  // namespace velmora::core
