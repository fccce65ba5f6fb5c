// Property sets of a compound file's property-set streams ([MS-OLEPS]), such
// as "\005SummaryInformation": typed values by property id, strings decoded
// from the set's code page. Reading is bounded by the stream: a header, set
// or property table that does not lie in it is not read, a value that passes
// the set's end is absent, and a set lists at most `max_properties`. A set
// reads the stream's bytes where they lie: they must outlive it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/bytes.hpp"

namespace velmora::core {

using FormatId = std::array<std::uint8_t, 16>;

class PropertySet {
public:
    static constexpr std::uint32_t max_properties = 1000;

    // The first property set with format id `format` in a property-set
    // stream, or nothing when there is none that reads. Never fails.
    static std::optional<PropertySet> find(ByteView stream, const FormatId& format);

    // The CodePage property; 1252 when the set has none.
    std::uint32_t code_page() const { return code_page_; }

    // A VT_LPSTR (in the set's code page) or VT_LPWSTR value, up to its
    // terminating 0.
    std::optional<std::string> string(std::uint32_t id) const;
    // A signed or unsigned integer value that is not negative.
    std::optional<std::uint64_t> count(std::uint32_t id) const;
    // A VT_FILETIME value: 100-nanosecond intervals since 1601-01-01 UTC.
    std::optional<std::uint64_t> filetime(std::uint32_t id) const;

private:
    PropertySet() = default;

    // The value of property `id`: its type and the bytes from its value to
    // the set's end.
    std::optional<std::pair<std::uint16_t, ByteView>> value(std::uint32_t id) const;

    ByteView set_;  // from the set's start to its Size, cut at the stream's end
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries_;  // property id, offset in the set
    std::uint32_t code_page_ = 1252;
};

}  // namespace velmora::core
