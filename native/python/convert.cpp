#include "convert.hpp"

namespace velmora::py {

// The fast path returns the str's UTF-8. Only an encoding failure, which means a lone surrogate,
// becomes a ValueError that says where; any other error is passed through.
std::optional<std::string> utf8_of(PyObject* str, const char* name) {
    Py_ssize_t size = 0;
    if (const char* utf8 = PyUnicode_AsUTF8AndSize(str, &size)) return std::string(utf8, static_cast<std::size_t>(size));
    if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) return std::nullopt;
    PyErr_Clear();
    const Py_ssize_t length = PyUnicode_GetLength(str);
    Py_ssize_t position = 0;
    for (; position < length; ++position) {
        const Py_UCS4 code = PyUnicode_ReadChar(str, position);
        if (code >= 0xD800 && code <= 0xDFFF) break;
    }
    PyErr_Format(PyExc_ValueError, "%s contains a lone surrogate at position %zd", name, position);
    return std::nullopt;
}

}  // namespace velmora::py
