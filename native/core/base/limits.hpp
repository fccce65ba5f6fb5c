// Limits shared by every reader, so hostile input cannot exhaust the stack.
#pragma once

#include <cstddef>

namespace velmora::core {

// The deepest element nesting any reader descends into (lxml refuses deeper
// documents too). Content below it is skipped, and reported where the reader
// has a report.
inline constexpr std::size_t max_nesting_depth = 256;

}  // namespace velmora::core
