/*
 * Exposes compound_streams, which lists the streams of a compound file given as a path or as
 * in-memory bytes. The Python arguments are converted while the lock is held. streams_of then
 * opens the source and walks the directory tree without the lock, copying each stream's path and
 * size into owned pairs, which become a Python list once the lock is back. A failure on a deck
 * opened from a path goes through raise_opening, so file errors name the file and match the
 * built-in OSErrors.
 */
#include "read/compound.hpp"

#include <string>
#include <utility>
#include <vector>

#include "convert.hpp"
#include "core/ppt/compound.hpp"
#include "deck_input.hpp"
#include "errors.hpp"
#include "gil.hpp"
#include "guard.hpp"
#include "methods.hpp"

namespace velmora::py {
namespace {

using StreamList = std::vector<std::pair<std::string, std::uint64_t>>;

core::Result<StreamList> streams_of(DeckInput input) {
    auto source = open_source(std::move(input));
    if (!source) return core::fail(source.error());
    auto compound = core::Compound::open(**source);
    if (!compound) return core::fail(compound.error());
    StreamList streams;
    // Each path is copied into an owned string inside the callback, so the list does not depend on
    // the compound object, which is gone when streams_of returns.
    compound->for_each_stream([&](std::string_view path, const core::CompoundEntry& entry) {
        streams.emplace_back(std::string(path), entry.size);
    });
    return streams;
}

PyObject* compound_streams(PyObject*, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        static const char* keywords[] = {"path", "data", nullptr};
        PyObject* path = nullptr;
        PyObject* data = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O$O:compound_streams", const_cast<char**>(keywords), &path,
                                         &data))
            return nullptr;
        auto input = deck_input(path, data);
        if (!input) return nullptr;
        std::optional<std::string> path_text;
        // The path text is kept before the input is moved into the worker, because raising an
        // opening error needs it afterwards.
        if (const auto* deck_path = std::get_if<DeckPath>(&*input)) path_text = deck_path->text;
        auto streams = without_gil([&] { return streams_of(std::move(*input)); });
        if (!streams) return path_text ? raise_opening(streams.error(), *path_text) : raise(streams.error());
        return to_py(*streams);
    });
}

PyMethodDef compound_functions[] = {
    {"compound_streams", keywords_method(compound_streams), METH_VARARGS | METH_KEYWORDS,
     "compound_streams(path=None, *, data=None)\n--\n\n"
     "The streams of a compound file (a legacy .ppt, or an encrypted package)\n"
     "as `(path, size)` pairs, in the order of its directory tree."},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

// Registers the function table above on the module; false with the Python error set when
// registration fails.
bool add_compound_functions(PyObject* module) { return PyModule_AddFunctions(module, compound_functions) == 0; }

}  // namespace velmora::py
