// Limits shared by every reader, so hostile input cannot exhaust the stack.
#pragma once

#include <cstddef>
#include <string_view>

namespace velmora::core {

// The deepest element nesting any reader descends into (lxml refuses deeper
// documents too). Content below it is skipped, and reported where the reader
// has a report.
inline constexpr std::size_t max_nesting_depth = 256;

// What a report says of content skipped for lying deeper.
inline constexpr std::string_view too_deep_warning_text = "content nested deeper than 256 levels skipped";

}  // namespace velmora::core
