// The document properties of a legacy deck: the SummaryInformation and
// DocumentSummaryInformation property sets of its compound file, in the
// records a package's core and extended properties fill.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/model/properties.hpp"
#include "core/ppt/compound.hpp"

namespace velmora::core {

struct LegacyProperties {
    std::optional<CoreProperties> core;  // absent when no field was found
    std::optional<AppProperties> app;

    bool operator==(const LegacyProperties&) const = default;
};

// Strings are trimmed and absent when blank, dates W3C date-times in UTC.
// Streams that are missing or do not read give absent fields; never fails.
LegacyProperties read_legacy_properties(const Compound& compound);

// A FILETIME (100-nanosecond intervals since 1601-01-01 UTC) as a W3C
// date-time to the second, "2024-05-01T10:20:30Z"; nothing for 0, which
// stands for no date, and for years past 9999.
std::optional<std::string> w3c_date_time(std::uint64_t filetime);

}  // namespace velmora::core
