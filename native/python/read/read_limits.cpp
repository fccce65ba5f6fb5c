/*
 * Turns the optional `max_ratio` and `max_part_size` keyword arguments of an entry point that
 * opens a package into `core::InflateLimits`, starting from a default-constructed `InflateLimits`.
 * None clears a limit, a given value is checked and stored, and an absent `max_part_size` falls
 * back to VELMORA_MAX_PART_SIZE. Every failure returns nothing with a Python exception already
 * set.
 */
#include "read/read_limits.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "heap_type.hpp"
#include "ref.hpp"

namespace velmora::py {
namespace {

constexpr const char* part_size_variable = "VELMORA_MAX_PART_SIZE";

// Case-insensitive match against lowercase "none", so "None" and "NONE" also lift the limit; the
// length check comes first so std::equal never reads past the end of `none`.
bool is_none_word(std::string_view text) {
    constexpr std::string_view none = "none";
    return text.size() == none.size() && std::equal(text.begin(), text.end(), none.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// VELMORA_MAX_PART_SIZE: a number of bytes, or "none" for no limit; unset
// or empty, the built-in default. The outer optional is empty, with the
// Python error set, when the variable holds anything else.
std::optional<std::optional<std::uint64_t>> part_size_from_environment() {
    const char* value = std::getenv(part_size_variable);
    const std::string_view text = value ? value : "";
    // An unset variable and one set to the empty string both give the built-in default.
    if (text.empty()) return std::optional<std::uint64_t>(core::InflateLimits::default_max_part_size);
    if (is_none_word(text)) return std::optional<std::uint64_t>();
    std::uint64_t bytes = 0;
    // from_chars on an unsigned type takes only digits, with no sign or spaces, and fails on
    // values above the uint64 range; the end check also rejects trailing text, so "10MB" is an
    // error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
    if (error == std::errc() && end == text.data() + text.size()) return std::optional<std::uint64_t>(bytes);
    // The raw bytes are decoded with the filesystem encoding only to show them in the message; if
    // decoding fails, its own error stays set and nothing is still returned.
    const Ref shown = Ref::steal(PyUnicode_DecodeFSDefault(value));
    if (shown)
        PyErr_Format(PyExc_ValueError, "%s must be a number of bytes or none, not %R", part_size_variable,
                     shown.get());
    return std::nullopt;
}

}  // namespace

std::optional<core::InflateLimits> read_limits(const char* function, PyObject* max_ratio, PyObject* max_part_size) {
    core::InflateLimits limits;
    if (max_ratio == Py_None) {
        limits.max_ratio.reset();
    } else if (max_ratio) {
        // -1.0 is also a valid ratio, so only PyErr_Occurred tells a failed conversion apart; that
        // error is replaced by a TypeError naming the function.
        const double ratio = PyFloat_AsDouble(max_ratio);
        if (ratio == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();
            PyErr_Format(PyExc_TypeError, "%s() argument 'max_ratio' must be a number or None, not %.200s", function,
                         TypeName(max_ratio).c_str());
            return std::nullopt;
        }
        // `!(ratio > 0)` also catches NaN, which compares false, so 0, -2.5, nan and inf all raise
        // ValueError.
        if (!(ratio > 0) || std::isinf(ratio)) {
            PyErr_Format(PyExc_ValueError, "%s() argument 'max_ratio' must be a positive number or None", function);
            return std::nullopt;
        }
        limits.max_ratio = ratio;
    }

    if (max_part_size == Py_None) {
        limits.max_part_size.reset();
    } else if (max_part_size) {
        // bool is a subclass of int, so True passes here as 1 byte.
        if (!PyLong_Check(max_part_size)) {
            PyErr_Format(PyExc_TypeError, "%s() argument 'max_part_size' must be int or None, not %.200s", function,
                         TypeName(max_part_size).c_str());
            return std::nullopt;
        }
        // Negative ints and ints above 2**64-1 both fail, and the error is replaced by a
        // ValueError.
        const unsigned long long size = PyLong_AsUnsignedLongLong(max_part_size);
        if (size == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
            PyErr_Clear();
            PyErr_Format(PyExc_ValueError,
                         "%s() argument 'max_part_size' must be a non-negative number of bytes or None", function);
            return std::nullopt;
        }
        limits.max_part_size = size;
    } else {
        // The environment is read only when the argument is absent, and again on every such call.
        auto from_environment = part_size_from_environment();
        if (!from_environment) return std::nullopt;
        limits.max_part_size = *from_environment;
    }
    return limits;
}

}  // namespace velmora::py
