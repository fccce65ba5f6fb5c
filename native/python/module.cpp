// Module initialisation: the version, the exception type and the `write`
// submodule, entered in sys.modules so that it imports without a file.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "check/classes.hpp"
#include "read/compound.hpp"
#include "errors.hpp"
#include "read/package.hpp"
#include "read/reading.hpp"
#include "ref.hpp"
#include "read/values.hpp"
#include "write/classes.hpp"

namespace velmora::py {
namespace {

constexpr const char* version = "2.2.0";

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT, "_velmora", "", -1, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// The writing classes and functions, in the order the submodule shows them.
constexpr bool (*write_registrations[])(PyObject* module) = {
    writing::add_presentation_class, writing::add_slide_class,      writing::add_text_classes,
    writing::add_theme_class,        writing::add_background_class, writing::add_media_classes,
    writing::add_from_markdown,
};

bool add_write_submodule(PyObject* module) {
    Ref write = Ref::steal(PyModule_New("write"));
    if (!write) return false;
    for (const auto registration : write_registrations)
        if (!registration(write.get())) return false;
    if (PyModule_AddObjectRef(module, "write", write.get()) != 0) return false;
    PyObject* modules = PyImport_GetModuleDict();  // borrowed
    return PyDict_SetItemString(modules, "velmora._velmora.write", write.get()) == 0;
}

bool add_checker_functions(PyObject* module) { return PyModule_AddFunctions(module, checker_functions) == 0; }

using Registration = bool (*)(PyObject* module);

// The registration steps after the version and the exception type, in the
// order the module's namespace shows them.
constexpr Registration registrations[] = {
    // The reading classes, then the checker's.
    add_document_type, add_slide_types, add_shape_class, add_image_class, add_core_properties_class,
    add_app_properties_class, add_section_class, add_comment_class, add_object_class, add_chart_classes,
    add_diagram_class, add_checker_classes,
    add_checker_functions, add_compound_functions,
    // The content-model value classes.
    add_table_classes, add_paragraph_classes, add_report_class, add_defects_class, add_presentation_classes,
    add_author_class, add_layout_class,
    add_package_classes,
    add_write_submodule,
};

PyObject* initialise() {
    Ref module = Ref::steal(PyModule_Create(&module_definition));
    if (!module) return nullptr;
    if (PyModule_AddStringConstant(module.get(), "__version__", version) != 0) return nullptr;
    if (!add_error_types(module.get())) return nullptr;
    for (const Registration registration : registrations)
        if (!registration(module.get())) return nullptr;
    return module.release();
}

}  // namespace
}  // namespace velmora::py

extern "C" __attribute__((visibility("default"))) PyObject* PyInit__velmora() {
    return velmora::py::initialise();
}
