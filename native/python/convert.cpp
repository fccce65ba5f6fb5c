#include "convert.hpp"

namespace velmora::py {

std::optional<std::string> utf8_of(PyObject* str, const char* name) {
    Py_ssize_t size = 0;
    if (const char* utf8 = PyUnicode_AsUTF8AndSize(str, &size)) return std::string(utf8, static_cast<std::size_t>(size));
    if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) return std::nullopt;
    PyErr_Clear();
    const int kind = PyUnicode_KIND(str);
    const void* data = PyUnicode_DATA(str);
    Py_ssize_t position = 0;
    while (position < PyUnicode_GET_LENGTH(str) && !Py_UNICODE_IS_SURROGATE(PyUnicode_READ(kind, data, position)))
        ++position;
    PyErr_Format(PyExc_ValueError, "%s contains a lone surrogate at position %zd", name, position);
    return std::nullopt;
}

}  // namespace velmora::py
