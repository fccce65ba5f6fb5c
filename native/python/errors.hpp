// The module's one exception family and the mapping of failures onto it.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.hpp"

namespace velmora::py {

// The PptxError type, created on first use; null with an error set on failure.
PyObject* pptx_error();

// Adds PptxError and its subclasses that are also built-in OSErrors
// (PptxFileNotFoundError, PptxPermissionError, PptxIsADirectoryError).
bool add_error_types(PyObject* module);

// Raises PptxError with the error's text form; returns null for the caller to return.
std::nullptr_t raise(const core::Error& error);
// Raises PptxError with a plain message.
std::nullptr_t raise(std::string_view message);
// Raises a failure to open the file at `path` (UTF-8): an operating-system
// failure names the file and, where one fits, is also the matching built-in
// OSError; anything else is raised as `raise` does.
std::nullptr_t raise_opening(const core::Error& error, std::string_view path);

// Each line a UserWarning; false when a warning filter raised an error,
// which is then set.
bool warn_all(const std::vector<std::string>& warnings);

}  // namespace velmora::py
