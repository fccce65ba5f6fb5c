/*
 * Reads one property set out of a property-set stream and answers typed lookups by property id.
 * find checks the byte-order mark and walks the stream's set entries for the wanted format id. It
 * cuts that set at its declared Size or at the stream's end, copies its id/offset table into
 * entries_, and reads the CodePage property when it is a 16-bit integer, so that later string
 * lookups decode with it. string, count and filetime all go through value, which gives an id's
 * type and the bytes from its value to the set's end; each then checks the type and length it
 * needs before reading.
 */
#include "core/ppt/property_set.hpp"

#include <algorithm>
#include <iterator>

#include "core/ppt/code_pages.hpp"
#include "core/ppt/legacy_records.hpp"

namespace velmora::core {
namespace {

// PropertySetStream: ByteOrder, Version, SystemIdentifier, CLSID,
// NumPropertySets, then a format id and an offset per set.
constexpr std::uint16_t byte_order_mark = 0xFFFE;
// ByteOrder, Version, SystemIdentifier and CLSID take 2+2+4+16 bytes, which puts NumPropertySets
// at 24 and the first entry at 28; each entry is a 16-byte format id plus a 32-bit offset, so 20
// bytes.
constexpr std::uint64_t sets_count_offset = 24;
constexpr std::uint64_t first_set_entry = 28;
constexpr std::uint64_t set_entry_size = 20;
// PropertySet: Size, NumProperties, then an id and an offset per property.
constexpr std::uint64_t set_header_size = 8;
constexpr std::uint64_t property_entry_size = 8;
// A TypedPropertyValue: its 16-bit type, 2 bytes of padding, the value.
constexpr std::uint64_t value_header_size = 4;

constexpr std::uint32_t pid_code_page = 1;

enum VariantType : std::uint16_t {
    vt_i2 = 2,
    vt_i4 = 3,
    vt_i1 = 16,
    vt_ui1 = 17,
    vt_ui2 = 18,
    vt_ui4 = 19,
    vt_i8 = 20,
    vt_ui8 = 21,
    vt_int = 22,
    vt_uint = 23,
    vt_lpstr = 30,
    vt_lpwstr = 31,
    vt_filetime = 64,
};

struct IntegerType {
    std::uint16_t type;
    std::uint8_t size;
    bool is_signed;
};

constexpr IntegerType integer_types[] = {
    {vt_i1, 1, true},  {vt_ui1, 1, false}, {vt_i2, 2, true},   {vt_ui2, 2, false}, {vt_i4, 4, true},
    {vt_int, 4, true}, {vt_ui4, 4, false}, {vt_uint, 4, false}, {vt_i8, 8, true},   {vt_ui8, 8, false},
};

// An integer value that is not negative.
std::optional<std::uint64_t> non_negative(std::uint16_t type, ByteView value) {
    const auto found = std::ranges::find(integer_types, type, &IntegerType::type);
    if (found == std::end(integer_types) || value.size() < found->size) return std::nullopt;
    std::uint64_t number = 0;
    // The loop builds the little-endian value from its top byte down: vt_i2 with bytes 34 12 gives
    // 0x1234. A signed type whose top byte has its high bit set counts as negative and gives
    // nothing.
    for (std::size_t i = found->size; i-- > 0;) number = number << 8 | value[i];
    const bool negative = found->is_signed && (value[found->size - 1] & 0x80) != 0;
    return negative ? std::nullopt : std::optional(number);
}

// The bytes of a string of `units` units of `unit` bytes that follow its
// 32-bit length, up to the first 0 unit; nothing when they pass the value's
// end.
std::optional<ByteView> counted(ByteView value, std::uint64_t units, std::uint64_t unit) {
    // Dividing the room left instead of multiplying units * unit keeps the check from overflowing:
    // with 10 value bytes and unit 2, at most 3 units fit after the length. The scan stops at the
    // first 0 unit or at the counted end, so a string with no terminator keeps all its units.
    if (value.size() < 4 || units > (value.size() - 4) / unit) return std::nullopt;
    const ByteView text = value.subspan(4, units * unit);
    std::uint64_t end = 0;
    while (end + unit <= text.size() && (text[end] != 0 || (unit == 2 && text[end + 1] != 0))) end += unit;
    return text.first(end);
}

}  // namespace

std::optional<PropertySet> PropertySet::find(ByteView stream, const FormatId& format) {
    if (field16(stream, 0) != byte_order_mark) return std::nullopt;
    const std::uint64_t sets = field32(stream, sets_count_offset);
    // The set count is checked by division against the bytes left, so a huge count can neither
    // overflow an entry offset nor lead the loop past the stream.
    if (stream.size() < first_set_entry || sets > (stream.size() - first_set_entry) / set_entry_size)
        return std::nullopt;
    for (std::uint64_t i = 0; i < sets; ++i) {
        const std::uint64_t entry = first_set_entry + i * set_entry_size;
        if (!std::equal(format.begin(), format.end(), stream.begin() + entry)) continue;
        const std::uint64_t start = field32(stream, entry + 16);
        // When the matching set starts outside the stream or has no room for its 8-byte header,
        // the search ends; a later entry with the same id is not tried.
        if (start > stream.size() || stream.size() - start < set_header_size) return std::nullopt;
        const ByteView rest = stream.subspan(start);
        PropertySet set;
        set.set_ = rest.first(std::min<std::uint64_t>(field32(rest, 0), rest.size()));
        const std::uint64_t count = field32(rest, 4);
        // The count is bounded both by max_properties and by the room for the table inside the cut
        // set, so every id/offset pair read below lies within set_.
        if (set.set_.size() < set_header_size || count > max_properties ||
            count > (set.set_.size() - set_header_size) / property_entry_size)
            return std::nullopt;
        set.entries_.reserve(count);
        for (std::uint64_t p = 0; p < count; ++p) {
            const std::uint64_t at = set_header_size + p * property_entry_size;
            set.entries_.emplace_back(field32(set.set_, at), field32(set.set_, at + 4));
        }
        // This can only run once entries_ is filled, because value searches it. A missing or
        // wrongly typed CodePage leaves 1252.
        if (const auto page = set.value(pid_code_page); page && page->first == vt_i2 && page->second.size() >= 2)
            set.code_page_ = le16(page->second.data());
        return set;
    }
    return std::nullopt;
}

std::optional<std::pair<std::uint16_t, ByteView>> PropertySet::value(std::uint32_t id) const {
    const auto entry = std::ranges::find(entries_, id, &std::pair<std::uint32_t, std::uint32_t>::first);
    if (entry == entries_.end()) return std::nullopt;
    const std::uint64_t at = entry->second;
    // Offsets come straight from the file. One that lies past the set, or too close to its end for
    // the 4-byte type header, gives nothing.
    if (at > set_.size() || set_.size() - at < value_header_size) return std::nullopt;
    return std::pair{field16(set_, at), set_.subspan(at + value_header_size)};
}

std::optional<std::string> PropertySet::string(std::uint32_t id) const {
    const auto found = value(id);
    if (!found) return std::nullopt;
    const auto [type, value] = *found;
    const std::uint64_t length = field32(value, 0);
    if (type == vt_lpwstr) {
        const auto text = counted(value, length, 2);
        return text ? std::optional(utf16_string(*text)) : std::nullopt;
    }
    if (type != vt_lpstr) return std::nullopt;
    // The length counts bytes, which hold UTF-16 units in the Unicode page.
    const std::uint64_t unit = code_page_ == code_page_utf16 ? 2 : 1;
    const auto text = counted(value, length / unit, unit);
    return text ? std::optional(decode_code_page(*text, code_page_)) : std::nullopt;
}

std::optional<std::uint64_t> PropertySet::count(std::uint32_t id) const {
    const auto found = value(id);
    return found ? non_negative(found->first, found->second) : std::nullopt;
}

std::optional<std::uint64_t> PropertySet::filetime(std::uint32_t id) const {
    const auto found = value(id);
    if (!found || found->first != vt_filetime || found->second.size() < 8) return std::nullopt;
    return le64(found->second.data());
}

}  // namespace velmora::core
