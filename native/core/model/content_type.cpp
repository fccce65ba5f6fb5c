/*
 * Classifies the content types of package parts: a presentation's main part, a slide-family part,
 * or the main part of another kind of Office document. Comparisons fold only the ASCII letters A
 * to Z, so every other byte must match exactly. The first two tests use exact tables.
 * other_document_kind searches the content type for marks and, when none is found, falls back to
 * the leading folder of the part name.
 */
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

// std::ranges::equal on two ranges also compares their lengths, so a mere prefix never matches.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool contains_ignoring_ascii_case(std::string_view text, std::string_view piece) {
    // Tries each start position in turn; an empty piece matches at once.
    if (piece.size() > text.size()) return false;
    for (std::size_t at = 0; at + piece.size() <= text.size(); ++at)
        if (equal_ignoring_ascii_case(text.substr(at, piece.size()), piece)) return true;
    return false;
}

// One other kind of document, found by two content-type marks or by a folder prefix; the first
// entry whose test passes wins.
struct OtherDocument {
    std::string_view content_type_marks[2];  // either found in the content type names this kind
    std::string_view folder;                 // the conventional folder of its parts
    std::string_view kind;
};

constexpr OtherDocument other_documents[] = {
    {{"wordprocessingml.", "vnd.ms-word."}, "/word/", "a word-processing document"},
    {{"spreadsheetml.", "vnd.ms-excel."}, "/xl/", "a spreadsheet"},
    {{"vnd.ms-visio.", "vnd.ms-visio."}, "/visio/", "a Visio drawing"},
};

bool type_names(const OtherDocument& other, std::string_view content_type) {
    return std::ranges::any_of(other.content_type_marks,
                               [&](std::string_view mark) { return contains_ignoring_ascii_case(content_type, mark); });
}

bool folder_names(const OtherDocument& other, std::string_view part_name) {
    // A part name shorter than the folder yields a shorter substring, which then fails on length;
    // "/XL/workbook.xml" matches "/xl/".
    return equal_ignoring_ascii_case(part_name.substr(0, other.folder.size()), other.folder);
}

}  // namespace

std::optional<std::string_view> other_document_kind(std::optional<std::string_view> content_type,
                                                    std::string_view part_name) {
    // A presentation's own main type wins over any folder, so a presentation whose main part sits
    // under /word/ still gives nothing.
    if (content_type && is_presentation_main(*content_type)) return std::nullopt;
    // Every content-type mark is tried before any folder. Any type that matches no mark, generic
    // or not, falls through to the folder test: "application/xml" with "/xl/workbook.xml" gives "a
    // spreadsheet".
    for (const OtherDocument& other : other_documents)
        if (content_type && type_names(other, *content_type)) return other.kind;
    // A generic type (application/xml from a default) or none says nothing: the folder does.
    for (const OtherDocument& other : other_documents)
        if (folder_names(other, part_name)) return other.kind;
    return std::nullopt;
}

bool is_presentation_main(std::string_view content_type) {
    return std::ranges::any_of(presentation_main_types,
                               [&](std::string_view known) { return equal_ignoring_ascii_case(content_type, known); });
}

bool is_slide_family(std::string_view content_type) {
    return std::ranges::any_of(slide_family_types,
                               [&](std::string_view known) { return equal_ignoring_ascii_case(content_type, known); });
}

}  // namespace velmora::core::content_type
