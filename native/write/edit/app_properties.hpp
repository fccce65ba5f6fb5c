// The extended properties part (docProps/app.xml) of an edited deck: its
// slide, notes and hidden slide counts and its list of slide titles follow
// the slides; everything else stays as written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::write::edit {

struct SlideFacts {
    std::size_t slides = 0;
    std::size_t notes = 0;
    std::size_t hidden = 0;
    std::vector<std::string> titles;
};

std::string update_app_properties(std::string_view xml, const SlideFacts& facts);

}  // namespace velmora::write::edit
