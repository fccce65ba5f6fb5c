#include "core/model/content_type.hpp"

#include <algorithm>

namespace velmora::core::content_type {
namespace {

constexpr std::string_view presentation_main_types[] = {
    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml",
    "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml",
    "application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml",
    "application/vnd.ms-powerpoint.template.macroEnabled.main+xml",
    "application/vnd.ms-powerpoint.addin.macroEnabled.main+xml",
};

constexpr std::string_view slide_family_types[] = {
    "application/vnd.openxmlformats-officedocument.presentationml.slide+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.notesSlide+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.notesMaster+xml",
    "application/vnd.openxmlformats-officedocument.presentationml.handoutMaster+xml",
};

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace

bool is_presentation_main(std::string_view content_type) {
    return std::ranges::any_of(presentation_main_types,
                               [&](std::string_view known) { return equal_ignoring_ascii_case(content_type, known); });
}

bool is_slide_family(std::string_view content_type) {
    return std::ranges::any_of(slide_family_types,
                               [&](std::string_view known) { return equal_ignoring_ascii_case(content_type, known); });
}

}  // namespace velmora::core::content_type
