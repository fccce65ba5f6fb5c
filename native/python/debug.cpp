/*
 * Produces the text used in representations: strings quoted by `core::quoted`, with Python
 * deciding which characters are printable, and optional values and lists built from that quoting.
 */
#include "debug.hpp"

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "core/base/quote.hpp"
#include "ref.hpp"

namespace velmora::py {
namespace {

template <class Items, class Put>
std::string bracketed(const Items& items, Put put) {
    std::string out = "[";
    // A separator goes before every item but the first: two items give "[a, b]", and no items give
    // "[]".
    for (std::size_t i = 0; i < items.size(); ++i) out.append(i == 0 ? "" : ", ").append(put(items[i]));
    return out + "]";
}

// Whether str.isprintable() holds for `c`. Python's Unicode database lies
// outside the stable ABI, so a character beyond ASCII asks a str of its own.
bool printable(char32_t c) {
    // ASCII is decided here, with 0x20–0x7E printable, so control characters and DEL are escaped
    // without calling into Python.
    if (c < 0x80) return c >= 0x20 && c < 0x7F;
    Ref one = Ref::steal(PyUnicode_FromOrdinal(static_cast<int>(c)));
    Ref answer = one ? Ref::steal(PyObject_CallMethod(one.get(), "isprintable", nullptr)) : Ref();
    // If Python fails to build the one-character str or call its `isprintable`, the character
    // counts as not printable. The error is cleared so no exception is left pending.
    if (!answer) {
        PyErr_Clear();
        return false;
    }
    // `isprintable` returns one of the two bool singletons, so comparing identity with `Py_True`
    // is enough.
    return answer.get() == Py_True;
}

}  // namespace

std::string debug_quoted(std::string_view text) {
    return core::quoted(text, [](char32_t c) { return !printable(c); }, true);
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
