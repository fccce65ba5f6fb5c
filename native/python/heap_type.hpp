// What instances of our heap types need from their type through the stable
// ABI, where PyTypeObject's fields are hidden: allocation, release, and the
// type's name for messages.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "ref.hpp"

namespace velmora::py {

// A new, zeroed instance of `type`; null with an error set on failure.
inline PyObject* new_instance(PyTypeObject* type) {
    auto allocate = reinterpret_cast<allocfunc>(PyType_GetSlot(type, Py_tp_alloc));
    return allocate(type, 0);
}

// Releases an instance's memory and the reference it held to its heap type;
// the last step of a tp_dealloc, after the native value is destroyed.
inline void free_instance(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    auto release = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
    release(self);
    Py_DECREF(type);
}

// The name of an object's type ("int", "NoneType"), alive for the full
// expression that makes it: `PyErr_Format(..., TypeName(value).c_str())`.
class TypeName {
public:
    explicit TypeName(PyObject* object) : name_(Ref::steal(PyType_GetName(Py_TYPE(object)))) {
        if (!name_) PyErr_Clear();
    }
    const char* c_str() const {
        const char* text = name_ ? PyUnicode_AsUTF8AndSize(name_.get(), nullptr) : nullptr;
        if (!text && name_) PyErr_Clear();
        return text ? text : "object";
    }

private:
    Ref name_;
};

}  // namespace velmora::py
