// Text made safe for XML parts: escaped for attribute values or element
// content, with every character XML 1.0 forbids dropped, so that no user
// text, name or typeface can make a part ill-formed.
#pragma once

#include <string>
#include <string_view>

namespace velmora::write::xml {

// An attribute value: tab, line feed and carriage return as character
// references, the quote and markup characters escaped.
std::string attr(std::string_view text);
// Element content: the markup characters escaped.
std::string text(std::string_view text);
// The characters XML allows, unescaped, for a writer that escapes by itself
// but passes the characters XML forbids through (libxlsxwriter).
std::string allowed_only(std::string_view text);

}  // namespace velmora::write::xml
