// Cached chart numbers as Office's General format shows them. A chart's
// cache holds each number as the shortest text that gives back its double,
// so 4.4 entered in the sheet may be cached as 4.4000000000000004; PowerPoint
// and Excel show it rounded to 15 significant digits, as 4.4.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::core {

// Whether a number format code is General: the code "General" in any ASCII
// case, or no code at all (empty).
bool is_general_format(std::string_view format_code);

// `cached` as General shows it, when it is a finite number written the way
// a cache writes numbers (an optional '-', digits with an optional '.', an
// optional exponent, nothing else):
// - rounded to 15 significant digits and trailing zeros dropped, which is
//   the shortest text of the rounded value; "-0" as "0";
// - in plain decimals when the rounded magnitude is at least 1E-9 and below
//   1E+15 (0.000000001, 123456789012345);
// - otherwise as one digit, the other digits after a '.', then 'E', the
//   exponent's sign and at least two digits (1.5E+20, 1E-10,
//   1.23456789012346E+17).
// Nothing when `cached` is not such a number.
std::optional<std::string> general_number(std::string_view cached);

}  // namespace velmora::core
