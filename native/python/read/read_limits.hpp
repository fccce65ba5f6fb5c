// The limits every entry point that opens a package takes as keyword
// arguments: `max_ratio` and `max_part_size`, whose default comes from
// VELMORA_MAX_PART_SIZE when it is set.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <optional>

#include "core/archive/inflate.hpp"

// The sentence on the limits that the docstrings of the entry points share.
#define VELMORA_READ_LIMITS_DOC                                                      \
    "Reading a part refuses a suspected decompression bomb (more than\n"             \
    "`max_ratio` bytes per compressed byte) and more than `max_part_size`\n"         \
    "bytes (default 1 GiB, or VELMORA_MAX_PART_SIZE); None lifts a limit."

namespace velmora::py {

// The limits from the two arguments of `function` (null: not given; None:
// no limit); nothing, with the Python error set, when either is invalid.
std::optional<core::InflateLimits> read_limits(const char* function, PyObject* max_ratio, PyObject* max_part_size);

}  // namespace velmora::py
