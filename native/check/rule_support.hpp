// What several rule groups share: content types reduced for comparison, the
// "byte N" location of a finding, and the root of a part.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/attribute_values.hpp"
#include "core/opc/opc.hpp"
#include "core/opc/package.hpp"
#include "core/xml/xml.hpp"

namespace velmora::check {

inline bool same_ignoring_case(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

// A content type without its parameters or surrounding white space, as
// written; compare it with same_ignoring_case.
inline std::string_view content_type_essence(std::string_view content_type) {
    return core::trim_space(content_type.substr(0, content_type.find(';')));
}

inline std::string byte_location(std::size_t offset) { return "byte " + std::to_string(offset); }

// Reads up to the first start element: the root, or nothing when the part
// ends or breaks first.
inline std::optional<core::xml::Event> read_root(core::xml::Reader& reader) {
    for (;;) {
        core::xml::Event event = reader.next();
        using Kind = core::xml::Event::Kind;
        if (event.kind == Kind::start) return event;
        if (event.kind == Kind::eof || event.kind == Kind::error) return std::nullopt;
    }
}

}  // namespace velmora::check
