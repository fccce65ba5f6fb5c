// The quoted form of a value that may be empty or hold odd characters, shared
// by messages and representations.
#pragma once

#include <string>
#include <string_view>

#include "core/base/function_ref.hpp"

namespace velmora::core {

// C0 and C1 control characters and DEL.
bool is_control(char32_t c);

// Text in double quotes, with '"', '\', newline, tab and carriage return
// escaped by a backslash (\" \\ \n \t \r), NUL as \0 when `nul_as_zero` says
// so, and every other character `as_hex` picks as \u{hex}.
std::string quoted(std::string_view text, FunctionRef<bool(char32_t)> as_hex, bool nul_as_zero);

// The same with control characters as \u{hex}, NUL included.
inline std::string quoted(std::string_view text) {
    return quoted(text, [](char32_t c) { return is_control(c); }, false);
}

}  // namespace velmora::core
