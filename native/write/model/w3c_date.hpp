// The W3C date-time profile of ISO 8601 that document properties are typed
// with (dcterms:W3CDTF): a year, a month or a day, or a day with a time to
// the minute, second or fraction of a second and a zone ("Z" or ±hh:mm).
#pragma once

#include <string_view>

namespace velmora::write {

bool is_w3c_date_time(std::string_view text);

}  // namespace velmora::write
