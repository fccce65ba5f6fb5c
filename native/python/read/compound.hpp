// The compound-file listing: the streams of a legacy binary deck, which has
// no package to list.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace velmora::py {

// Adds `compound_streams`; false with an error set on failure.
bool add_compound_functions(PyObject* module);

}  // namespace velmora::py
