#include "debug.hpp"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "core/base/quote.hpp"

namespace velmora::py {
namespace {

template <class Items, class Put>
std::string bracketed(const Items& items, Put put) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out.append(i == 0 ? "" : ", ").append(put(items[i]));
    return out + "]";
}

}  // namespace

std::string debug_quoted(std::string_view text) {
    return core::quoted(text, [](char32_t c) { return !Py_UNICODE_ISPRINTABLE(static_cast<Py_UCS4>(c)); }, true);
}

std::string debug_optional(const std::optional<std::string>& value) {
    return value ? "Some(" + debug_quoted(*value) + ")" : "None";
}

std::string debug_optional(const std::optional<std::uint64_t>& value) {
    return value ? "Some(" + std::to_string(*value) + ")" : "None";
}

std::string debug_list(const std::vector<std::string>& items) {
    return bracketed(items, [](const std::string& item) { return debug_quoted(item); });
}

std::string debug_list(const std::vector<std::size_t>& items) {
    return bracketed(items, [](std::size_t item) { return std::to_string(item); });
}

}  // namespace velmora::py
