// The footer placeholders of a legacy deck's masters. A slide shows the
// date, footer and slide number of its headers-and-footers settings only
// through placeholders its master holds.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>

#include "core/base/bytes.hpp"
#include "core/ppt/legacy_deck.hpp"

namespace velmora::core {

// By master slide id, the HeadersFooters flags (has_date, has_slide_number,
// has_footer) of the placeholders the master's container holds. A master
// whose container is missing is left out, and so is every master past the
// budget: one record per 8 bytes of the stream for all of them together, so
// containers that overlap or that many masters name cannot multiply the work.
std::unordered_map<std::uint32_t, std::uint16_t> master_footer_placeholders(
    ByteView stream, const std::unordered_map<std::uint32_t, std::uint64_t>& persist,
    std::span<const SlideEntry> masters);

}  // namespace velmora::core
