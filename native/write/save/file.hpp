// Saved bytes at a path, as the user who named it means them: a file is
// replaced only once the new one is whole, a link leads to the file it
// names, and a stream (a pipe, a device, standard output) is written to.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "write/error.hpp"

namespace velmora::write {

// Writes `bytes` to `path`. A regular file, or none yet, is replaced by a
// temporary file beside it renamed into place, so a failed save leaves any
// existing file as it was; an existing file's mode is kept, and its owner
// where the process may set it. A symbolic link is followed, and the file
// it names replaced so in its own folder. Anything else that is not a
// folder (a FIFO, a device, /dev/stdout) is written as a stream.
Result<void> write_file(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace velmora::write
