/*
 * Maps alignment names to values and back through one table indexed by the enum's value. It also
 * adds numbered picture shapes to a slide and resolves named slide sizes.
 */
#include "write/model.hpp"

#include "write/name_table.hpp"

namespace velmora::write {

namespace {

constexpr std::array<std::string_view, 4> align_names = {"left", "center", "right", "justify"};

}  // namespace

std::optional<Align> parse_align(std::string_view name) { return find_name<Align>(align_names, name); }

// Indexes by the enum's underlying value, so the table's order must match `Align`.
std::string_view align_name(Align align) { return align_names[static_cast<std::size_t>(align)]; }

Slide& Slide::picture(SharedBytes data, Rect rect) {
    // Named from the shape count, so a third shape is "Picture 3".
    shapes.push_back({Shape::Picture{rect, std::move(data), "Picture " + std::to_string(shapes.size() + 1), {}}});
    return *this;
}

std::optional<SlideSize> named_size(std::string_view name) {
    if (name == "widescreen" || name == "16:9") return SlideSize{12192000, 6858000};
    if (name == "standard" || name == "4:3") return SlideSize{9144000, 6858000};
    return std::nullopt;
}

}  // namespace velmora::write
