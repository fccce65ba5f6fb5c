// Reading a part for one of the content parsers: uncached, since a parsed
// value owns everything it keeps, with the part named in parse errors.
#pragma once

#include <string_view>
#include <type_traits>

#include "core/base/error.hpp"
#include "core/base/lent_buffer.hpp"
#include "core/opc/package.hpp"

namespace velmora::core {

// parse(text) over the part's decompressed text; its Xml errors name the part.
template <class Parse>
auto parse_part(const Package& package, std::string_view name, Parse parse)
    -> std::invoke_result_t<Parse&, std::string_view> {
    LentBuffer buffer;
    Bytes& bytes = buffer.bytes();
    if (auto read = package.read_part_into(name, bytes); !read) return fail(read.error());
    auto parsed = parse(as_chars(bytes));
    if (!parsed) return fail(std::move(parsed.error()).in_part(name));
    return parsed;
}

}  // namespace velmora::core
