/*
 * Turns a deck argument into native input. A path becomes a `DeckPath` that holds the
 * filesystem-encoded bytes used to open the file and a lossy UTF-8 text used in messages. Data may
 * be a buffer, a binary file object or a sequence of ints, and is copied into owned bytes.
 * `deck_input` requires exactly one of the two. `open_source` later turns the result into a file
 * or memory source. Each failure returns nothing with the Python error set.
 */
#include "deck_input.hpp"

#include "core/base/utf8.hpp"
#include "heap_type.hpp"
#include "ref.hpp"

namespace velmora::py {
namespace {

// An argument passed as None counts as absent.
bool given(PyObject* value) { return value != nullptr && value != Py_None; }

// The data is copied before the view is released, so the bytes outlive the Python object and can
// be used without the interpreter lock.
std::optional<core::Bytes> buffer_bytes(PyObject* value) {
    Py_buffer view;
    if (PyObject_GetBuffer(value, &view, PyBUF_SIMPLE) != 0) return std::nullopt;
    const auto* start = static_cast<const std::uint8_t*>(view.buf);
    core::Bytes bytes(start, start + view.len);
    PyBuffer_Release(&view);
    return bytes;
}

// Whether `file` is a text file, whose read() would decode the deck's bytes.
std::optional<bool> is_text_file(PyObject* file) {
    Ref io = Ref::steal(PyImport_ImportModule("io"));
    Ref text_base = io ? Ref::steal(PyObject_GetAttrString(io.get(), "TextIOBase")) : Ref();
    if (!text_base) return std::nullopt;
    const int text = PyObject_IsInstance(file, text_base.get());
    // -1 means the isinstance check itself raised, and that error is passed up.
    if (text < 0) return std::nullopt;
    return text == 1;
}

// A binary file object: everything its read() gives from where it stands.
std::optional<core::Bytes> file_bytes(PyObject* file, const char* argument) {
    // The text check comes before `read()`, so a text file is rejected without being read or
    // advanced.
    const auto text = is_text_file(file);
    if (!text) return std::nullopt;
    if (*text) {
        PyErr_Format(PyExc_TypeError, "%s must be a binary file (opened with \"rb\"), not a text file", argument);
        return std::nullopt;
    }
    Ref content = Ref::steal(PyObject_CallMethod(file, "read", nullptr));
    if (!content) return std::nullopt;
    // Any buffer object, such as bytes or bytearray, is accepted from `read()`. Anything else,
    // such as a str, is named in the TypeError.
    if (!PyObject_CheckBuffer(content.get())) {
        PyErr_Format(PyExc_TypeError, "%s.read() must return bytes (open the file in binary mode), not %.200s",
                     argument, TypeName(content.get()).c_str());
        return std::nullopt;
    }
    return buffer_bytes(content.get());
}

}  // namespace

std::optional<DeckPath> path_argument(PyObject* value, const char* name) {
    // Checked first because `PyOS_FSPath` accepts bytes; bytes paths are refused here.
    if (PyBytes_Check(value) || PyByteArray_Check(value)) {
        PyErr_Format(PyExc_TypeError, "%s must be str or os.PathLike returning str, not bytes", name);
        return std::nullopt;
    }
    Ref fspath = Ref::steal(PyOS_FSPath(value));
    if (!fspath) {
        PyErr_Format(PyExc_TypeError, "%s must be str or os.PathLike, not %.200s", name, TypeName(value).c_str());
        return std::nullopt;
    }
    if (!PyUnicode_Check(fspath.get())) {
        PyErr_Format(PyExc_TypeError, "%s must be str or os.PathLike returning str, not %.200s", name,
                     TypeName(fspath.get()).c_str());
        return std::nullopt;
    }
    // The filesystem encoding gives the bytes the operating system expects for opening. The lossy
    // UTF-8 copy is kept only to show the path in messages.
    Ref encoded = Ref::steal(PyUnicode_EncodeFSDefault(fspath.get()));
    if (!encoded) return std::nullopt;
    std::string bytes(PyBytes_AsString(encoded.get()), static_cast<std::size_t>(PyBytes_Size(encoded.get())));
    std::string text = core::utf8_lossy(bytes);
    return DeckPath{std::move(bytes), std::move(text)};
}

std::optional<core::Bytes> bytes_argument(PyObject* value, const char* argument) {
    // A str would otherwise reach the sequence branch and fail later with a confusing message
    // about its items. It gets its own message here.
    if (PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "%s must be bytes-like, a binary file or a sequence of ints, not str", argument);
        return std::nullopt;
    }
    // The order is buffer, then object with `read`, then any iterable. `PySequence_Tuple` accepts
    // any iterable, such as a generator of ints.
    if (PyObject_CheckBuffer(value)) return buffer_bytes(value);
    if (PyObject_HasAttrString(value, "read")) return file_bytes(value, argument);
    Ref sequence = Ref::steal(PySequence_Tuple(value));
    if (!sequence) {
        PyErr_Format(PyExc_TypeError, "%s must be bytes-like, a binary file or a sequence of ints, not %.200s", argument,
                     TypeName(value).c_str());
        return std::nullopt;
    }
    const Py_ssize_t count = PyTuple_Size(sequence.get());
    core::Bytes bytes(static_cast<std::size_t>(count));
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PyTuple_GetItem(sequence.get(), i);
        if (!PyLong_Check(item)) {
            PyErr_Format(PyExc_TypeError, "%s must contain ints, not %.200s", argument, TypeName(item).c_str());
            return std::nullopt;
        }
        int overflow = 0;
        // An int too large for a long sets `overflow` rather than raising. Together with the range
        // test, `[1, 2, 300]` gives ValueError.
        const long byte = PyLong_AsLongAndOverflow(item, &overflow);
        if (byte == -1 && PyErr_Occurred()) return std::nullopt;
        if (overflow != 0 || byte < 0 || byte > 255) {
            PyErr_Format(PyExc_ValueError, "%s must contain ints in range(0, 256)", argument);
            return std::nullopt;
        }
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(byte);
    }
    return bytes;
}

std::optional<DeckInput> deck_input(PyObject* path, PyObject* data) {
    // Both or neither given is an error. `deck_input(None, None)` asks for one, and passing both
    // asks for only one.
    if (given(path) == given(data)) {
        PyErr_SetString(PyExc_ValueError,
                        given(path) ? "pass either a path or data=, not both" : "pass a path or data=");
        return std::nullopt;
    }
    if (given(path)) {
        auto converted = path_argument(path);
        if (!converted) return std::nullopt;
        return DeckInput(std::move(*converted));
    }
    auto bytes = bytes_argument(data, "data");
    if (!bytes) return std::nullopt;
    return DeckInput(std::move(*bytes));
}

// Takes the input by value, so a bytes input is moved into the memory source without a second
// copy. A path is opened as a file, and a failure to open is returned as the error.
core::Result<core::SourcePtr> open_source(DeckInput input) {
    if (const auto* path = std::get_if<DeckPath>(&input)) {
        auto file = core::FileSource::open(path->bytes);
        if (!file) return core::fail(file.error());
        return core::SourcePtr(std::move(*file));
    }
    return std::make_shared<core::MemorySource>(std::move(std::get<core::Bytes>(input)));
}

}  // namespace velmora::py
