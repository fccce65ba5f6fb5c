// SmartArt data models as outlines: the points' texts in depth-first order
// of their parent-of connections, with their levels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.hpp"

namespace velmora::core {

struct DiagramItem {
    std::uint8_t level = 0;
    std::string text;  // never empty

    bool operator==(const DiagramItem&) const = default;
};

struct DiagramData {
    std::vector<DiagramItem> items;

    // Appends the item texts joined by newlines.
    void write_text(std::string& out) const;
    bool operator==(const DiagramData&) const = default;
};

// Fails only with an Xml error whose part name is empty; a part without any
// element is an empty outline.
Result<DiagramData> parse_diagram(std::string_view bytes);

}  // namespace velmora::core
