// Byte buffers and views, and little-endian field access.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace velmora::core {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline std::uint16_t le16(const std::uint8_t* p) {
    // p[1] is promoted to int before the shift, so the high byte survives; bytes 0x34 0x12 give
    // 0x1234.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t le32(const std::uint8_t* p) {
    std::uint32_t v;
    // memcpy rather than a pointer cast, since p need not be aligned for a 4-byte load.
    std::memcpy(&v, p, 4);
    return v;  // the library targets little-endian hosts only
}

inline std::uint64_t le64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Low byte first; bits above 16 are dropped by the casts, so 0x12345 gives 0x45 0x23.
inline void append_le16(Bytes& out, std::uint64_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low half first, so the order is little-endian on any host.
inline void append_le32(Bytes& out, std::uint64_t value) {
    append_le16(out, value);
    append_le16(out, value >> 16);
}

inline void append_le64(Bytes& out, std::uint64_t value) {
    append_le32(out, value);
    append_le32(out, value >> 32);
}

inline std::string_view as_chars(ByteView bytes) {
    // The same bytes seen as chars, with no copy; the view is valid only while the buffer is.
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace velmora::core
