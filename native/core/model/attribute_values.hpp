// The value syntaxes of attributes and element text that the content
// parsers share. Each takes the raw text and gives nothing when it does not
// parse; callers apply their own defaults.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/xml/xml.hpp"

namespace velmora::core {

// The raw value of an attribute of `start` without a namespace, or in the
// relationships namespace (r:id, r:embed and the like).
std::optional<std::string_view> plain_attr(const xml::Reader& reader, const xml::Event& start, std::string_view local);
std::optional<std::string_view> rel_attr(const xml::Reader& reader, const xml::Event& start, std::string_view local);

// What plain_attr gives for each name of `locals`, in one pass over the
// attributes instead of one pass per name.
template <std::size_t N>
std::array<std::optional<std::string_view>, N> plain_attrs(const xml::Reader& reader, const xml::Event& start,
                                                           const std::string_view (&locals)[N]) {
    return reader.attrs_named(start, xml::no_namespace, locals);
}

// XML white space removed at both ends.
std::string_view trim_space(std::string_view text);

// "1", "true", "on" and "0", "false", "off" exactly: no trimming.
std::optional<bool> parse_boolean(std::string_view raw);

// Trimmed, an optional "+", then decimal digits that fit.
std::optional<std::uint32_t> parse_u32(std::string_view raw);
std::optional<std::uint64_t> parse_u64(std::string_view raw);

// Trimmed, an optional sign, then decimal digits that fit.
std::optional<std::int32_t> parse_i32(std::string_view raw);
std::optional<std::int64_t> parse_i64(std::string_view raw);

// A length in EMU: an integer, or a number with one of the units in, cm,
// mm, pt, pc, pi, rounded half away from zero and saturated.
std::optional<std::int64_t> parse_coordinate(std::string_view raw);

// The unescaped attribute value, absent when it is empty.
std::optional<std::string> nonempty_attr(std::optional<std::string_view> raw);
// The unescaped attribute value, kept when empty.
std::optional<std::string> present_attr(std::optional<std::string_view> raw);

}  // namespace velmora::core
