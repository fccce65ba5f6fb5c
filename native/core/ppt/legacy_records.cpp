/*
 * Reads the 8-byte record headers of a legacy stream and the little-endian values inside records,
 * with every read kept inside the given bytes. RecordCursor steps through records one after
 * another between two offsets; records and children collect what it yields, and record_at reads a
 * single header at a given place. utf16_string turns stored UTF-16 text into UTF-8.
 */
#include "core/ppt/legacy_records.hpp"

#include <algorithm>

#include "core/base/utf8.hpp"

namespace velmora::core {
namespace {

// The header at `p`, which stands at `offset`.
Rec header(const std::uint8_t* p, std::uint64_t offset) {
    // The first word holds the version in its low 4 bits and the instance in its high 12; `offset`
    // is where the data starts, just past the header.
    const std::uint16_t word = le16(p);
    return {
        .offset = offset + record_header_size,
        .length = le32(p + 4),
        .type = le16(p + 2),
        .instance = static_cast<std::uint16_t>(word >> 4),
        .version = static_cast<std::uint8_t>(word & 0xF),
    };
}

bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

RecordCursor::RecordCursor(ByteView bytes, std::uint64_t start, std::uint64_t end)
    : bytes_(bytes), at_(start), end_(std::min<std::uint64_t>(end, bytes.size())) {}

std::optional<Rec> RecordCursor::next() {
    // Testing at_ > end_ first keeps end_ - at_ from wrapping when the start lies past the end.
    if (at_ > end_ || end_ - at_ < record_header_size) return std::nullopt;
    const Rec rec = header(bytes_.data() + at_, at_);
    // A record longer than what is left ends the walk for good: at_ moves to the end, so later
    // calls give nothing.
    if (rec.length > end_ - rec.offset) {
        at_ = end_;
        return std::nullopt;
    }
    at_ = rec.offset + rec.length;
    return rec;
}

std::vector<Rec> records(ByteView bytes, std::uint64_t start, std::uint64_t end) {
    std::vector<Rec> out;
    RecordCursor cursor(bytes, start, end);
    while (const auto rec = cursor.next()) out.push_back(*rec);
    return out;
}

std::vector<Rec> children(ByteView bytes, const Rec& container) {
    return records(bytes, container.offset, container.offset + container.length);
}

// Only the header has to fit; the length is not checked against the bytes, which is why
// record_data clamps.
std::optional<Rec> record_at(ByteView bytes, std::uint64_t offset) {
    if (offset > bytes.size() || bytes.size() - offset < record_header_size) return std::nullopt;
    return header(bytes.data() + offset, offset);
}

// Gives at most the bytes that are there, so a cut-short record yields shorter data and a record
// whose data starts past the end yields none.
ByteView record_data(ByteView bytes, const Rec& rec) {
    if (rec.offset >= bytes.size()) return {};
    return bytes.subspan(rec.offset, std::min<std::uint64_t>(rec.length, bytes.size() - rec.offset));
}

// Reads that fall outside the data give 0, as field32 does.
std::uint16_t field16(ByteView data, std::uint64_t at) {
    return at <= data.size() && data.size() - at >= 2 ? le16(data.data() + at) : 0;
}

std::uint32_t field32(ByteView data, std::uint64_t at) {
    return at <= data.size() && data.size() - at >= 4 ? le32(data.data() + at) : 0;
}

// Stops at the first NUL unit and ignores a trailing odd byte. A surrogate pair such as D83D DE00
// gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600; a surrogate without its partner becomes U+FFFD.
std::string utf16_string(ByteView bytes) {
    const std::size_t units = bytes.size() / 2;
    const auto unit = [&](std::size_t i) -> char32_t { return le16(bytes.data() + 2 * i); };
    std::string out;
    out.reserve(units);
    for (std::size_t i = 0; i < units && unit(i) != 0; ++i) {
        const char32_t first = unit(i);
        if (is_high_surrogate(first) && i + 1 < units && is_low_surrogate(unit(i + 1))) {
            push_code_point(0x10000 + ((first - 0xD800) << 10) + (unit(i + 1) - 0xDC00), out);
            ++i;
        } else {
            push_code_point(is_high_surrogate(first) || is_low_surrogate(first) ? U'\uFFFD' : first, out);
        }
    }
    return out;
}

}  // namespace velmora::core
