// The deck arguments every opening entry point shares: exactly one of a
// path (str or os.PathLike giving str) and data= (bytes-like, a binary file
// or ints 0-255).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <optional>
#include <string>
#include <variant>

#include "core/archive/source.hpp"
#include "core/base/bytes.hpp"

namespace velmora::py {

struct DeckPath {
    std::string bytes;  // the file name in the file-system encoding
    std::string text;   // the same as UTF-8, for representations
};

// A deck converted into owned native values, safe to use without the lock.
using DeckInput = std::variant<DeckPath, core::Bytes>;

// The byte source of a converted deck: the file opened for positional
// reads, or the bytes in memory. Runs without the lock.
core::Result<core::SourcePtr> open_source(DeckInput input);

// Converts `path` and `data` (either may be null or None); on failure sets
// the Python error and returns nothing.
std::optional<DeckInput> deck_input(PyObject* path, PyObject* data);

// A file name: str or os.PathLike giving str; errors name the argument.
std::optional<DeckPath> path_argument(PyObject* value, const char* name = "path");

// Copies a bytes-like object, what a binary file's read() gives, or a
// sequence of ints 0-255 into owned bytes.
std::optional<core::Bytes> bytes_argument(PyObject* value, const char* argument);

}  // namespace velmora::py
