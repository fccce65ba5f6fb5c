// Method tables hold every method as a PyCFunction; those taking keywords
// are cast to it, as the calling convention flag says how to call them.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

namespace velmora::py {

template <class Function>
PyCFunction keywords_method(Function function) {
    return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

// A static method taking keywords.
inline constexpr int static_with_keywords = METH_VARARGS | METH_KEYWORDS | METH_STATIC;

}  // namespace velmora::py
