// The headers-and-footers settings of legacy slides and notes pages: which of
// date, slide number, header and footer the master's placeholders show, and
// the texts they show. The document holds one container for slides and one
// for notes pages; a slide or notes page may hold its own, which replaces
// the document's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/base/bytes.hpp"
#include "core/ppt/legacy_records.hpp"

namespace velmora::core {

struct HeadersFooters {
    // HeadersFootersAtom flags.
    static constexpr std::uint16_t has_date = 1u << 0;
    static constexpr std::uint16_t has_today_date = 1u << 1;
    static constexpr std::uint16_t has_user_date = 1u << 2;
    static constexpr std::uint16_t has_slide_number = 1u << 3;
    static constexpr std::uint16_t has_header = 1u << 4;
    static constexpr std::uint16_t has_footer = 1u << 5;

    std::uint16_t flags = 0;
    std::optional<std::string> user_date;
    std::optional<std::string> header;
    std::optional<std::string> footer;

    bool shows(std::uint16_t flag) const { return (flags & flag) != 0; }
    // The text of a date: the user's date when a fixed one is used; an
    // automatic date has no text to show.
    std::optional<std::string> fixed_date() const { return shows(has_user_date) ? user_date : std::nullopt; }

    bool operator==(const HeadersFooters&) const = default;
};

// The settings an RT_HeadersFooters container holds: the atom's flags (none
// when the atom is missing or cut short) and the texts of its CStrings by
// instance, a later one replacing an earlier.
HeadersFooters read_headers_footers(ByteView stream, const Rec& container);

}  // namespace velmora::core
