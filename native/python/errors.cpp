/*
 * Builds the module's exception family on first use and turns core errors into raised Python
 * exceptions. pptx_error makes the base PptxError type once. opening_type makes, for each row of
 * opening_errors, a subclass of both PptxError and a built-in OSError, and caches it in a static
 * array. raise turns out-of-memory into MemoryError and anything else into a PptxError carrying
 * the error's text. raise_opening picks the OSError-style subclass from the errno and fills in
 * errno, strerror and filename. All the cached types live in function statics, so each first call
 * must happen under the interpreter lock, as add_error_types does during module initialisation.
 */
#include "errors.hpp"

#include <cerrno>
#include <iterator>
#include <optional>
#include <string>

#include "ref.hpp"

namespace velmora::py {
namespace {

// A subclass of PptxError and of the built-in OSError that Python itself
// raises for the same errno, so that `except FileNotFoundError` works too.
struct OpeningError {
    // The bare class name: the type is created as velmora.<name> and added to the module under
    // this name.
    const char* name;
    const char* doc;
    // Holds the address of the interpreter's PyExc_ variable, which is read only when the subclass
    // is created.
    PyObject* const* builtin;
    // The errno values that select this row. A row with a single errno repeats it, so the loop in
    // opening_error_of always scans two.
    int errnums[2];
};

const OpeningError opening_errors[] = {
    {"PptxFileNotFoundError", "Raised when the deck's file does not exist.", &PyExc_FileNotFoundError,
     {ENOENT, ENOENT}},
    {"PptxPermissionError", "Raised when the deck's file may not be read.", &PyExc_PermissionError,
     {EACCES, EPERM}},
    {"PptxIsADirectoryError", "Raised when the deck's path names a folder.", &PyExc_IsADirectoryError,
     {EISDIR, EISDIR}},
};

// Sizes the type cache in opening_type and bounds every loop over the table, so a new row needs no
// other change.
constexpr std::size_t opening_error_count = std::size(opening_errors);

// The subclass's `__str__` is the plain exception's, so that the message
// stays the one text it was raised with while `filename` and `errno` are set.
PyObject* create_opening_type(const OpeningError& opening) {
    // With two bases, an instance is caught both by `except PptxError` and by `except` on the
    // matching built-in, such as FileNotFoundError.
    Ref base = Ref::steal(Py_BuildValue("(OO)", pptx_error(), *opening.builtin));
    Ref str = Ref::steal(PyObject_GetAttrString(PyExc_BaseException, "__str__"));
    Ref dict = Ref::steal(PyDict_New());
    // If any of the three steps fails, its Python error stays set and the caller gets null.
    if (!base || !str || !dict || PyDict_SetItemString(dict.get(), "__str__", str.get()) != 0) return nullptr;
    const std::string name = std::string("velmora.") + opening.name;
    return PyErr_NewExceptionWithDoc(name.c_str(), opening.doc, base.get(), dict.get());
}

PyObject* opening_type(std::size_t index) {
    // Created under the interpreter lock, like PptxError.
    static PyObject* types[opening_error_count] = {};
    // A failed creation leaves the slot null, so the next call tries again instead of caching the
    // failure.
    if (!types[index]) types[index] = create_opening_type(opening_errors[index]);
    return types[index];
}

// Only Io errors map to a row. For example, errno EPERM matches the second value of the permission
// row and gives index 1.
std::optional<std::size_t> opening_error_of(const core::Error& error) {
    if (error.kind() != core::Error::Kind::Io) return std::nullopt;
    for (std::size_t i = 0; i < opening_error_count; ++i)
        for (const int errnum : opening_errors[i].errnums)
            if (error.number() == static_cast<std::uint64_t>(errnum)) return i;
    return std::nullopt;
}

bool set_attribute(PyObject* object, const char* name, PyObject* value) {
    return value && PyObject_SetAttrString(object, name, value) == 0;
}

}  // namespace

PyObject* pptx_error() {
    // Module initialisation runs with the interpreter lock held, and every
    // later use too, so this first-use creation cannot race.
    static PyObject* type = nullptr;
    if (!type) {
        type = PyErr_NewExceptionWithDoc(
            "velmora.PptxError", "Raised for any PowerPoint processing error (bad data, unreadable parts, I/O).",
            PyExc_Exception, nullptr);
        if (!type) {
            PyErr_SetString(PyExc_RuntimeError, "Failed to initialize new exception type.");
            return nullptr;
        }
    }
    return type;
}

bool add_error_types(PyObject* module) {
    PyObject* error_type = pptx_error();
    if (!error_type || PyModule_AddObjectRef(module, "PptxError", error_type) != 0) return false;
    for (std::size_t i = 0; i < opening_error_count; ++i) {
        PyObject* type = opening_type(i);
        if (!type || PyModule_AddObjectRef(module, opening_errors[i].name, type) != 0) return false;
    }
    return true;
}

std::nullptr_t raise(std::string_view message) {
    if (PyObject* type = pptx_error()) {
        // Decoding with "replace" lets a message with invalid UTF-8 still raise, with U+FFFD in
        // place of the bad bytes. If decoding fails outright, its own error is the one left set.
        PyObject* text = PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()), "replace");
        if (text) {
            PyErr_SetObject(type, text);
            Py_DECREF(text);
        }
    }
    return nullptr;
}

std::nullptr_t raise(const core::Error& error) {
    // Memory exhaustion surfaces as Python's MemoryError, not as PptxError.
    if (error.kind() == core::Error::Kind::OutOfMemory) {
        PyErr_NoMemory();
        return nullptr;
    }
    return raise(error.to_string());
}

std::nullptr_t raise_opening(const core::Error& error, std::string_view path) {
    // An error with errno 0 carries no operating-system failure, so it takes the plain path and
    // does not name the file.
    if (error.kind() != core::Error::Kind::Io || error.number() == 0) return raise(error);
    const auto index = opening_error_of(error);
    // An Io error whose errno is in no row, such as EIO, still names the file but stays a plain
    // PptxError without the errno attributes.
    PyObject* type = index ? opening_type(*index) : pptx_error();
    if (!type) return nullptr;
    Ref filename = Ref::steal(PyUnicode_DecodeUTF8(path.data(), static_cast<Py_ssize_t>(path.size()), "replace"));
    if (!filename) return nullptr;
    const std::string text = error.to_string();
    // The message is the error's text, a colon, and the repr of the path, so the path appears
    // quoted.
    Ref message = Ref::steal(PyUnicode_FromFormat("%s: %R", text.c_str(), filename.get()));
    if (!message) return nullptr;
    // The instance is built here and then passed to PyErr_SetObject, so the attributes set below
    // stay on the exception that is raised.
    Ref exception = Ref::steal(PyObject_CallFunctionObjArgs(type, message.get(), nullptr));
    if (!exception) return nullptr;
    // errno, strerror and filename are set only on the OSError subclasses, which carry those
    // attributes the way a built-in OSError does.
    if (index) {
        Ref errnum = Ref::steal(PyLong_FromUnsignedLongLong(error.number()));
        Ref strerror = Ref::steal(PyUnicode_DecodeUTF8(error.text().data(),
                                                       static_cast<Py_ssize_t>(error.text().size()), "replace"));
        if (!set_attribute(exception.get(), "errno", errnum.get()) ||
            !set_attribute(exception.get(), "strerror", strerror.get()) ||
            !set_attribute(exception.get(), "filename", filename.get()))
            return nullptr;
    }
    PyErr_SetObject(type, exception.get());
    return nullptr;
}

bool warn_all(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) {
        // Stops at the first warning that a filter turns into an exception; the remaining lines
        // are not issued.
        if (PyErr_WarnEx(PyExc_UserWarning, warning.c_str(), 1) != 0) return false;
    }
    return true;
}

}  // namespace velmora::py
