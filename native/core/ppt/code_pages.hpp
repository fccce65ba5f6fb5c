// Text stored in a Windows code page, as UTF-8: the Unicode and UTF-8 pages,
// and the usual single-byte pages of Windows and the Macintosh.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/bytes.hpp"

namespace velmora::core {

inline constexpr std::uint32_t code_page_utf16 = 1200;
inline constexpr std::uint32_t code_page_utf8 = 65001;

// `bytes` decoded from `code_page`: 1200 is UTF-16LE and 65001 UTF-8 (what
// does not decode as U+FFFD); 874, 1250 to 1258 and 10000 (Mac Roman) by
// their tables, a byte a page leaves undefined as U+FFFD; any other page as
// Latin-1. Never fails.
std::string decode_code_page(ByteView bytes, std::uint32_t code_page);

}  // namespace velmora::core
