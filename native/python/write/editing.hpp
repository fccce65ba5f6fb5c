// The editing methods of write.Presentation: opening a deck, its layouts,
// and removing, moving, duplicating, inserting and importing slides.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <optional>

#include "write/model/model.hpp"

namespace velmora::py::writing {

PyObject* presentation_open(PyObject* type, PyObject* args, PyObject* kwargs);
PyObject* presentation_layouts(PyObject* self, PyObject*);
PyObject* presentation_insert(PyObject* self, PyObject* args, PyObject* kwargs);
PyObject* presentation_remove(PyObject* self, PyObject* args, PyObject* kwargs);
PyObject* presentation_move(PyObject* self, PyObject* args, PyObject* kwargs);
PyObject* presentation_duplicate(PyObject* self, PyObject* args, PyObject* kwargs);
PyObject* presentation_add_from(PyObject* self, PyObject* args, PyObject* kwargs);

// A copy of the write.Slide `object` for adding to `deck`: a layout it
// names must be one the deck has. Nothing, with TypeError or ValueError set,
// otherwise.
std::optional<write::Slide> slide_for(const write::Presentation& deck, PyObject* object);

}  // namespace velmora::py::writing
