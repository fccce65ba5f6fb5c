// Mutable heap types over the writer's model values: a constructor, builder
// methods and read-only attributes around one value per instance. A call
// marks its object busy while it runs; argument conversions may run Python
// code (`__index__`, `__float__`), and a call that reaches back into a busy
// object is refused with "Already borrowed" rather than seeing it half-changed.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "convert.hpp"
#include "guard.hpp"
#include "heap_type.hpp"
#include "value_class.hpp"

namespace velmora::py {

template <class Value>
class BuilderClass {
public:
    struct Object {
        PyObject_HEAD
        Value value;
        bool busy;
    };

    struct Definition {
        const char* qualified_name;  // "velmora.write.Name"
        const char* doc;             // starting with the constructor's text signature
        // Converts the constructor's arguments; null for a class built only by its static methods.
        std::optional<Value> (*construct)(PyObject* args, PyObject* kwargs);
        PyMethodDef* methods;
        std::span<const Attribute<Value>> attributes;
        std::string (*repr)(const Value&);
        std::size_t (*length)(const Value&) = nullptr;  // when `len()` applies
    };

    // Creates the type on first use and adds it to `module`; false with an error set.
    static bool add_to(PyObject* module, const Definition& definition) {
        if (!type_) {
            definition_ = definition;
            for (const Attribute<Value>& attribute : definition.attributes)
                getsets_.push_back({attribute.name, &get, nullptr, attribute.doc,
                                    const_cast<Attribute<Value>*>(&attribute)});
            getsets_.push_back({});
            std::vector<PyType_Slot> slots = {
                {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc)},
                {Py_tp_repr, reinterpret_cast<void*>(&represent)},
                {Py_tp_getset, getsets_.data()},
                {Py_tp_doc, const_cast<char*>(definition.doc)},
            };
            if (definition.methods) slots.push_back({Py_tp_methods, definition.methods});
            if (definition.construct) slots.push_back({Py_tp_new, reinterpret_cast<void*>(&construct)});
            if (definition.length) {
                slots.push_back({Py_sq_length, reinterpret_cast<void*>(&length)});
                slots.push_back({Py_mp_length, reinterpret_cast<void*>(&length)});
            }
            slots.push_back({0, nullptr});
            unsigned flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE;
            if (!definition.construct) flags |= Py_TPFLAGS_DISALLOW_INSTANTIATION;
            PyType_Spec type_spec = {definition.qualified_name, static_cast<int>(sizeof(Object)), 0, flags, slots.data()};
            type_ = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&type_spec));
            if (!type_) return false;
        }
        const char* dot = std::strrchr(definition.qualified_name, '.');
        return PyModule_AddObjectRef(module, dot + 1, reinterpret_cast<PyObject*>(type_)) == 0;
    }

    static bool is_instance(PyObject* object) { return type_ && PyObject_TypeCheck(object, type_); }

    // A copy of an instance's value; nothing, with the error set, while the
    // instance is busy. `object` must be an instance.
    static std::optional<Value> copy_of(PyObject* object) {
        if (!available(object)) return std::nullopt;
        return object_of(object).value;
    }

    // A new instance holding `value`.
    static PyObject* wrap(Value value) {
        PyObject* self = new_instance(type_);
        if (!self) return nullptr;
        new (&object_of(self).value) Value(std::move(value));
        object_of(self).busy = false;
        return self;
    }

    // Runs `body(value)` with `self` marked busy; its result is the call's.
    template <class Body>
    static PyObject* with(PyObject* self, Body&& body) {
        return guarded([&]() -> PyObject* {
            if (!available(self)) return nullptr;
            Busy busy(object_of(self));
            return body(object_of(self).value);
        });
    }

    // A builder method: `change(value)` returns false with an error set, or
    // true after changing the value; the call returns the object itself.
    template <class Change>
    static PyObject* change(PyObject* self, Change&& change) {
        return with(self, [&](Value& value) -> PyObject* {
            if (!change(value)) return nullptr;
            return Py_NewRef(self);
        });
    }

private:
    class Busy {
    public:
        explicit Busy(Object& object) : object_(object) { object_.busy = true; }
        ~Busy() { object_.busy = false; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        Object& object_;
    };

    static Object& object_of(PyObject* self) { return *reinterpret_cast<Object*>(self); }

    static bool available(PyObject* self) {
        if (!object_of(self).busy) return true;
        PyErr_SetString(PyExc_RuntimeError, "Already borrowed");
        return false;
    }

    static PyObject* construct(PyTypeObject*, PyObject* args, PyObject* kwargs) {
        return guarded([&]() -> PyObject* {
            std::optional<Value> value = definition_.construct(args, kwargs);
            if (!value) return nullptr;
            return wrap(std::move(*value));
        });
    }
    static PyObject* get(PyObject* self, void* closure) {
        return with(self, [&](const Value& value) { return static_cast<const Attribute<Value>*>(closure)->get(value); });
    }
    static PyObject* represent(PyObject* self) {
        return with(self, [](const Value& value) { return to_py(definition_.repr(value)); });
    }
    static Py_ssize_t length(PyObject* self) {
        if (!available(self)) return -1;
        return static_cast<Py_ssize_t>(definition_.length(object_of(self).value));
    }
    static void dealloc(PyObject* self) {
        object_of(self).value.~Value();
        free_instance(self);
    }

    static inline PyTypeObject* type_ = nullptr;
    static inline Definition definition_{};
    static inline std::vector<PyGetSetDef> getsets_;
};

}  // namespace velmora::py
