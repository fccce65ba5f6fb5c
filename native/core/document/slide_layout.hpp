// What a slide takes from the layout it is on: the layout's name, and the
// frames of its placeholders that state none, as the layout or, failing
// that, the master places them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/content.hpp"

namespace velmora::core {

struct SlideLayoutInfo {
    std::string part;
    std::optional<std::string> name;  // the layout's own name (its common slide data's)
    // (shape id, frame) for each of the slide's placeholders, in walk order,
    // that states no frame of its own and inherits one.
    std::vector<std::pair<std::uint32_t, Frame>> inherited_frames;

    bool operator==(const SlideLayoutInfo&) const = default;
};

// A slide placeholder matches the layout placeholder of its index (of its
// type, when that one is of another kind of placeholder); a layout
// placeholder matches the master's of its type, title for titles and body
// for content. The first frame found on that path is the inherited one.
std::vector<std::pair<std::uint32_t, Frame>> inherited_frames(const SlideContent& slide, const SlideContent& layout,
                                                              const SlideContent* master);

}  // namespace velmora::core
