// What the fields of a legacy slide or notes page show, and the date, footer
// and slide-number placeholders its master shows on it. A field's text
// depends on the page (its number, its headers-and-footers settings), so text
// bodies are read with empty field runs that the page fills in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/content.hpp"
#include "core/ppt/legacy_headers_footers.hpp"

namespace velmora::core {

// Each field's text on one page; empty when the field shows nothing.
struct PageFields {
    std::string slide_number;
    std::string date;  // the fixed date; an automatic one has no stored value
    std::string header;
    std::string footer;
};

// The texts for the page numbered `slide_number` under `settings` (null when
// neither the page nor the document has any). Line ends of a text become
// spaces, as a field is part of one line.
PageFields page_fields(const HeadersFooters* settings, std::uint64_t slide_number);

// Gives every field run of the shape tree its text.
void fill_fields(std::vector<Shape>& shapes, const PageFields& fields);

// Appends a date, footer and slide-number placeholder (in that order, with
// the indexes 10, 11 and 12 such placeholders have in a package) for each
// that `settings` shows, the master holds (`master`, as HeadersFooters
// flags) and that has text, unless the shapes already hold a placeholder of
// that kind with text. The date is shown only when fixed.
void add_footer_placeholders(std::vector<Shape>& shapes, const HeadersFooters& settings, const PageFields& fields,
                             std::uint16_t master);

}  // namespace velmora::core
