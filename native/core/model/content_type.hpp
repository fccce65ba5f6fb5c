// Tests on the content types a package declares for its parts.
#pragma once

#include <string_view>

namespace velmora::core::content_type {

// Whether a content type names the main part of a presentation, slide show,
// template or add-in (macro-enabled or not), compared ASCII case-insensitively;
// one with parameters does not qualify.
bool is_presentation_main(std::string_view content_type);

// Whether a content type names a part the slide parser reads: a slide, slide
// layout, slide master, notes slide, notes master or handout master.
bool is_slide_family(std::string_view content_type);

}  // namespace velmora::core::content_type
