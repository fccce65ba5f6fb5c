// The debug quoting of representations: strings in double quotes with
// escapes, optional values as None or Some(...), lists in square brackets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::py {

// `text` between double quotes; '"' and '\' escaped by a backslash, newline,
// carriage return, tab and NUL as \n \r \t \0, other characters Python does
// not print as \u{hex}. Needs the interpreter lock (Python's tables decide
// what is printable).
std::string debug_quoted(std::string_view text);

std::string debug_optional(const std::optional<std::string>& value);
std::string debug_optional(const std::optional<std::uint64_t>& value);

std::string debug_list(const std::vector<std::string>& items);
std::string debug_list(const std::vector<std::size_t>& items);

inline std::string debug_bool(bool value) { return value ? "true" : "false"; }

}  // namespace velmora::py
