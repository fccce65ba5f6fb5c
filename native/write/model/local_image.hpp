// Pictures named by local paths in imported text: read from regular files
// only, up to a size cap, and only when they hold a picture format the
// writer stores, so that a path to a device, a pipe or a huge file can
// neither hang nor exhaust the import.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "write/model/shared_bytes.hpp"

namespace velmora::write {

// The largest picture file read.
inline constexpr std::uint64_t max_local_image_bytes = 64ull << 20;

// The picture at `path`, relative to the folder `base` unless absolute; or
// why it cannot be used ("outside the Markdown's folder", "no such file",
// "not a regular file", "larger than 64 MiB", "cannot be read", "not a PNG,
// JPEG, GIF, BMP, TIFF, EMF or WMF picture"). When `confined`, a path that
// leads out of `base` (an absolute one elsewhere, one through "..", or one
// through a link) is refused before anything is read, so that text from
// elsewhere cannot embed any picture the process may read.
std::expected<SharedBytes, std::string> read_local_image(std::string_view base, std::string_view path, bool confined);

}  // namespace velmora::write
