// Package parts written as a ZIP archive: in one pass, in memory, with
// fixed timestamps and nothing optional, so a deck always gives the same
// bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "write/error.hpp"
#include "write/xml/part_out.hpp"

namespace velmora::write {

// The archive of `parts` in their order: XML, relationship and font parts
// deflated, media stored. Zip64 records appear only when the archive has
// 65,535 parts or more, or a size or offset of 4 GiB or more.
Result<std::vector<std::uint8_t>> write_archive(std::span<const PartOut> parts);

}  // namespace velmora::write
