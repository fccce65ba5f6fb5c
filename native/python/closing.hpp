// Objects over an open file (Document, Package) close it on `close()` or at
// the end of a `with` block rather than when they are collected, so that a
// program holding many of them does not run out of file descriptors.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <stdexcept>

namespace velmora::py {

// Thrown by the accessors of a closed object; `guarded` raises it as ValueError.
class ClosedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// close(), __enter__, __exit__ and `closed` for a type whose objects
// `Close(self)` releases and `IsClosed(self)` tells apart; `Message` is
// the ValueError's text.
template <void (*Close)(PyObject*), bool (*IsClosed)(PyObject*), const char* Message>
struct Closing {
    static PyObject* close(PyObject* self, PyObject*) {
        Close(self);
        Py_RETURN_NONE;
    }
    static PyObject* enter(PyObject* self, PyObject*) {
        if (IsClosed(self)) {
            PyErr_SetString(PyExc_ValueError, Message);
            return nullptr;
        }
        return Py_NewRef(self);
    }
    static PyObject* exit(PyObject* self, PyObject*) {
        Close(self);
        Py_RETURN_FALSE;
    }
    static PyObject* closed(PyObject* self, void*) { return PyBool_FromLong(IsClosed(self)); }

    static constexpr PyMethodDef close_method = {
        "close", close, METH_NOARGS,
        "close($self)\n--\n\nReleases the file and what was read of it; any later call but close()\n"
        "raises ValueError. Leaving a `with` block closes it too."};
    static constexpr PyMethodDef enter_method = {"__enter__", enter, METH_NOARGS, "__enter__($self)\n--\n\n"};
    static constexpr PyMethodDef exit_method = {"__exit__", exit, METH_VARARGS,
                                                "__exit__($self, *exc_info)\n--\n\nCloses it."};
    static constexpr PyGetSetDef closed_getset = {"closed", closed, nullptr, "True once closed.", nullptr};
};

}  // namespace velmora::py
