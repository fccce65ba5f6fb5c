// The line format the outline tools print for the corpus comparisons: records
// of tab-separated fields, one per line, texts escaped so that a field holds
// no tab or line break.
#pragma once

#include <string>
#include <string_view>

namespace velmora::outline {

// Appends `text` with backslash, tab, CR, LF, VT and other control
// characters written as \\ \t \r \n \v \xNN.
void put_escaped(std::string& out, std::string_view text);

// Appends the record "error <part> <message>".
void put_error(std::string& out, std::string_view part, std::string_view message);

}  // namespace velmora::outline
