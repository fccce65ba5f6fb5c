/*
 * Maps slide layouts to names and part numbers, using a name table in enumerator order.
 */
#include "write/model/layouts.hpp"

#include "write/model/name_table.hpp"

namespace velmora::write {

namespace {

constexpr std::array<std::string_view, 4> layout_names = {"title", "title_and_content", "title_only", "blank"};

}  // namespace

std::optional<Layout> parse_layout(std::string_view name) {
    // The alias "content" is accepted only when parsing; layout_name still gives
    // "title_and_content".
    if (name == "content") return Layout::title_and_content;
    return find_name<Layout>(layout_names, name);
}

std::string_view layout_name(Layout layout) { return layout_names[static_cast<std::size_t>(layout)]; }

// title gives 1 and blank gives 4.
unsigned layout_number(Layout layout) { return static_cast<unsigned>(layout) + 1; }

}  // namespace velmora::write
