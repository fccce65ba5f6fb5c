// The raw package view: Package and its value classes Part, Relationship,
// ContentTypes and PackageDefects.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <optional>
#include <string>

#include "core/opc/package.hpp"

namespace velmora::py {

// Adds the package classes to the module; false with an error set on failure.
bool add_package_classes(PyObject* module);

// A Package object over an opened package (`path` as text for its repr).
PyObject* wrap_package(core::Package package, std::optional<std::string> path);

}  // namespace velmora::py
