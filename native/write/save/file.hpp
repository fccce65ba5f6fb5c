// Saved bytes over a path: a new file beside it, renamed into place once
// whole, so that a failed save leaves any existing file as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "write/error.hpp"

namespace velmora::write {

// Writes `bytes` to a temporary file beside `path` and renames it into
// place, so a failed save leaves any existing file as it was.
Result<void> write_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace velmora::write
