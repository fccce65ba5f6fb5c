// The record layer of the legacy binary formats ([MS-PPT], [MS-ODRAW]): 8-byte
// headers (version and instance, type, length) with data laid end to end,
// little-endian fields, and UTF-16LE strings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/bytes.hpp"

namespace velmora::core {

inline constexpr std::uint64_t record_header_size = 8;

// One record header: where its data starts, its length and its fields.
struct Rec {
    std::uint64_t offset = 0;  // of the data, just after the 8-byte header
    std::uint64_t length = 0;
    std::uint16_t type = 0;
    std::uint16_t instance = 0;
    std::uint8_t version = 0;
};

// Steps through the records laid end to end in [start, min(end,
// bytes.size())), stopping for good at the first one whose header or data
// would pass that bound.
class RecordCursor {
public:
    RecordCursor(ByteView bytes, std::uint64_t start, std::uint64_t end);
    std::optional<Rec> next();

private:
    ByteView bytes_;
    std::uint64_t at_;
    std::uint64_t end_;
};

// The records laid end to end in [start, min(end, bytes.size())), up to the
// first one whose header or data would pass that bound.
std::vector<Rec> records(ByteView bytes, std::uint64_t start, std::uint64_t end);

// The records inside `container`'s data, cut at the end of `bytes`.
std::vector<Rec> children(ByteView bytes, const Rec& container);

// The record whose 8-byte header starts at `offset`, when the header lies
// within `bytes`; its data may run past their end.
std::optional<Rec> record_at(ByteView bytes, std::uint64_t offset);

// The data of `rec`, cut at the end of `bytes`.
ByteView record_data(ByteView bytes, const Rec& rec);

// The little-endian field at `at` in `data`; 0 when the data ends before the
// field does.
std::uint16_t field16(ByteView data, std::uint64_t at);
std::uint32_t field32(ByteView data, std::uint64_t at);

// UTF-16LE up to the first 0 unit (an odd final byte ignored), invalid
// sequences as U+FFFD.
std::string utf16_string(ByteView bytes);

}  // namespace velmora::core
