// Tests on the content types a package declares for its parts.
#pragma once

#include <optional>
#include <string_view>

namespace velmora::core::content_type {

// Whether a content type names the main part of a presentation, slide show,
// template or add-in (macro-enabled or not), compared ASCII case-insensitively;
// one with parameters does not qualify.
bool is_presentation_main(std::string_view content_type);

// Whether a content type names a part the slide parser reads: a slide, slide
// layout, slide master, notes slide, notes master or handout master.
bool is_slide_family(std::string_view content_type);

// What another kind of Office document's main part is ("a word-processing
// document", "a spreadsheet", "a Visio drawing"), told by its content type or,
// when that is generic or missing, by the folder its name is in; nothing for
// a presentation's main type or anything else.
std::optional<std::string_view> other_document_kind(std::optional<std::string_view> content_type,
                                                    std::string_view part_name);

}  // namespace velmora::core::content_type
