/*
 * Exposes an opened Open Packaging Conventions package to Python as `velmora.Package`, along with
 * four read-only value classes: Part, Relationship, ContentTypes and PackageDefects. `package_new`
 * parses a path or bytes plus read limits, opens the package with the interpreter lock released,
 * and stores it in the object. Most methods then take a fresh handle from the stored package
 * through `on_handle`, do the core work without the lock, and convert the result into Python
 * objects or value-class instances. Closing resets the stored package, so later calls throw
 * ClosedError from `package_of`. `add_package_classes` must run before `wrap_package`, because
 * `wrap_package` uses the type object that `add_package_type` creates.
 */
#include "read/package.hpp"

#include <map>
#include <optional>
#include <string>

#include "convert.hpp"
#include "core/opc/package.hpp"
#include "deck_input.hpp"
#include "errors.hpp"
#include "gil.hpp"
#include "guard.hpp"
#include "heap_type.hpp"
#include "read/read_limits.hpp"
#include "core/base/quote.hpp"
#include "value_class.hpp"

namespace velmora::py {
namespace {

using core::quoted;

// ---- value classes -------------------------------------------------------

struct PartValue {
    std::string name;
    // Empty when the package declares no content type for the part; Python then sees None.
    std::optional<std::string> content_type;
    // Both sizes come from the archive entry that `package_parts` picks for the part, so they
    // describe that single entry.
    std::uint64_t size;
    std::uint64_t compressed_size;
};

// Each row gives the attribute name, a docstring or nullptr for none, and a getter that converts
// one field; `ValueClass::add_to` receives the whole table.
const Attribute<PartValue> part_attributes[] = {
    {"name", nullptr, [](const PartValue& v) { return to_py(v.name); }},
    {"content_type", nullptr, [](const PartValue& v) { return to_py(v.content_type); }},
    {"size", "Decompressed size in bytes.", [](const PartValue& v) { return to_py(v.size); }},
    {"compressed_size", nullptr, [](const PartValue& v) { return to_py(v.compressed_size); }},
};

// Shows the decompressed `size`, not `compressed_size`; for example, a 512-byte part prints its
// quoted name followed by `, 512 bytes)`.
PyObject* part_repr(const PartValue& v) {
    return to_py("Part(" + quoted(v.name) + ", " + std::to_string(v.size) + " bytes)");
}

const Attribute<core::opc::Relationship> relationship_attributes[] = {
    {"id", nullptr, [](const core::opc::Relationship& v) { return to_py(v.id); }},
    {"type", "The relationship type URI.", [](const core::opc::Relationship& v) { return to_py(v.type); }},
    {"target", "The target as written; `Package.resolve` gives the part name.",
     [](const core::opc::Relationship& v) { return to_py(v.target); }},
    {"external", nullptr, [](const core::opc::Relationship& v) { return to_py(v.external); }},
};

// The id is printed as is, while the target goes through `quoted`.
PyObject* relationship_repr(const core::opc::Relationship& v) {
    return to_py("Relationship(" + v.id + " -> " + quoted(v.target) + ")");
}

// Keys as written, ordered by key; of two identical keys the later value wins.
struct ContentTypesValue {
    // Filled only by `package_content_types`, from the parsed stream's defaults and overrides.
    std::map<std::string, std::string> defaults;
    std::map<std::string, std::string> overrides;
};

const Attribute<ContentTypesValue> content_types_attributes[] = {
    {"defaults", "Extension to media type.", [](const ContentTypesValue& v) { return to_py(v.defaults); }},
    {"overrides", "Part name to media type.", [](const ContentTypesValue& v) { return to_py(v.overrides); }},
};

// Reports counts only; 3 defaults and 10 overrides give `ContentTypes(defaults=3, overrides=10)`.
PyObject* content_types_repr(const ContentTypesValue& v) {
    return to_py("ContentTypes(defaults=" + std::to_string(v.defaults.size()) +
                 ", overrides=" + std::to_string(v.overrides.size()) + ")");
}

using Defects = core::PackageDefects;

// The reason in each pair is turned into text with `to_string`, so Python receives a list of (str,
// str) tuples.
PyObject* invalid_names(const Defects& v) {
    return list_of(v.invalid_names, [](const auto& pair) {
        return to_py(std::pair<std::string, std::string>(pair.first, pair.second.to_string()));
    });
}

// None when the stream parsed; otherwise the message and offset are joined, so message "m" at
// offset 120 gives "m at byte 120".
PyObject* content_types_error(const Defects& v) {
    if (!v.content_types_error) Py_RETURN_NONE;
    return to_py(std::string(v.content_types_error->message) + " at byte " +
                 std::to_string(v.content_types_error->offset));
}

// Attributes with nullptr as their docstring are exposed without one.
const Attribute<Defects> defects_attributes[] = {
    {"content_types_missing", nullptr, [](const Defects& v) { return to_py(v.content_types_missing); }},
    {"content_types_case", nullptr, [](const Defects& v) { return to_py(v.content_types_case); }},
    {"content_types_error", nullptr, content_types_error},
    {"content_types_unreadable", nullptr, [](const Defects& v) { return to_py(v.content_types_unreadable); }},
    {"invalid_names", "`(part name, why it is invalid)` pairs.", invalid_names},
    {"collisions", "Pairs of part names that are equivalent under OPC name comparison.",
     [](const Defects& v) { return to_py(v.collisions); }},
    {"derivable", "Pairs where one part name is derivable from another.",
     [](const Defects& v) { return to_py(v.derivable); }},
    {"directories", nullptr, [](const Defects& v) { return to_py(v.directories); }},
    {"incomplete_pieces", nullptr, [](const Defects& v) { return to_py(v.incomplete_pieces); }},
    {"directory_rebuilt", "The central directory was missing or unusable; entries were recovered from local headers.",
     [](const Defects& v) { return to_py(v.directory_rebuilt); }},
    {"truncated_entry", "The entry inside whose data the archive ends, when it was cut short.",
     [](const Defects& v) { return to_py(v.truncated_entry); }},
};

// Summarises only three fields, and writes the boolean as lowercase true/false rather than
// Python's True/False.
PyObject* defects_repr(const Defects& v) {
    return to_py(std::string("PackageDefects(content_types_missing=") +
                 (v.content_types_missing ? "true" : "false") +
                 ", invalid_names=" + std::to_string(v.invalid_names.size()) +
                 ", collisions=" + std::to_string(v.collisions.size()) + ")");
}

// ---- Package ---------------------------------------------------------------

struct PackageObject {
    // The header comes first so the same pointer can be cast between PyObject* and PackageObject*,
    // as every function below does.
    PyObject_HEAD
    // The shared package data; each call works on a fresh handle over it.
    std::optional<core::Package> package;
    std::optional<std::string> path;  // as text, when opened from a file
};

// One message shared by `package_of` and the Closing helpers, so both kinds of closed error read
// the same.
constexpr char package_closed[] = "the Package is closed";

// The opened package; throws ClosedError once closed.
const core::Package& package_of(PyObject* self) {
    // Throws rather than returning null; every caller in this file calls it inside `guarded`.
    const auto& package = reinterpret_cast<PackageObject*>(self)->package;
    if (!package) throw ClosedError(package_closed);
    return *package;
}

// Each call yields a separate core::Package from `handle()`, so work passed to `on_handle` never
// touches the stored package itself.
core::Package handle_of(PyObject* self) { return package_of(self).handle(); }

// After the reset, `package_of` throws, `package_is_closed` reports true, and `package_repr`
// prints closed.
void close_package(PyObject* self) { reinterpret_cast<PackageObject*>(self)->package.reset(); }
bool package_is_closed(PyObject* self) { return !reinterpret_cast<PackageObject*>(self)->package; }
using PackageClosing = Closing<close_package, package_is_closed, package_closed>;

// Runs `work` on a fresh handle without the interpreter lock.
template <class Work>
auto on_handle(PyObject* self, Work&& work) {
    // The handle is taken while the interpreter lock is still held; only the local handle is used
    // once the lock is released.
    core::Package handle = handle_of(self);
    return without_gil([&] { return work(handle); });
}

// `new_instance` gives raw storage, so both optionals are placement-constructed here and destroyed
// explicitly in `package_dealloc`; on allocation failure it returns nullptr before constructing
// anything.
PyObject* package_object(PyTypeObject* type, core::Package package, std::optional<std::string> path) {
    PyObject* self = new_instance(type);
    if (!self) return nullptr;
    auto* object = reinterpret_cast<PackageObject*>(self);
    new (&object->package) std::optional<core::Package>(std::move(package));
    new (&object->path) std::optional<std::string>(std::move(path));
    return self;
}

PyObject* package_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        // Only `path` may be positional; the `$` in the format makes `data`, `max_ratio` and
        // `max_part_size` keyword-only.
        static const char* keywords[] = {"path", "data", "max_ratio", "max_part_size", nullptr};
        PyObject* path = nullptr;
        PyObject* data = nullptr;
        PyObject* max_ratio = nullptr;
        PyObject* max_part_size = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O$OOO:Package", const_cast<char**>(keywords), &path, &data,
                                         &max_ratio, &max_part_size))
            return nullptr;
        // `deck_input` turns `path` and `data` into either a DeckPath or core::Bytes; an empty
        // result ends construction with nullptr.
        auto input = deck_input(path, data);
        if (!input) return nullptr;
        // The `"Package"` label is passed so that limit-argument errors can name this constructor.
        const auto limits = read_limits("Package", max_ratio, max_part_size);
        if (!limits) return nullptr;
        // The path text is kept only for file input, for error messages and the repr; byte input
        // leaves it empty.
        std::optional<std::string> path_text;
        if (const auto* deck_path = std::get_if<DeckPath>(&*input)) path_text = deck_path->text;
        // The open itself (reading and indexing the archive) runs without the interpreter lock,
        // and byte input is moved into the package rather than copied.
        auto opened = without_gil([&]() -> core::Result<core::Package> {
            if (auto* deck_path = std::get_if<DeckPath>(&*input))
                return core::Package::open_path(deck_path->bytes, *limits);
            return core::Package::from_bytes(std::move(std::get<core::Bytes>(*input)), *limits);
        });
        // Failures while opening a file go through `raise_opening` with the path text; failures on
        // byte input use plain `raise`.
        if (!opened) return path_text ? raise_opening(opened.error(), *path_text) : raise(opened.error());
        return package_object(type, std::move(*opened), std::move(path_text));
    });
}

// The explicit destructor calls mirror the placement news in `package_object` before the storage
// is released.
void package_dealloc(PyObject* self) {
    auto* object = reinterpret_cast<PackageObject*>(self);
    object->package.~optional();
    object->path.~optional();
    free_instance(self);
}

// A file package with 12 parts prints `Package(path=` plus the quoted path and `, parts=12)`; a
// closed byte package prints `Package(closed)`.
PyObject* package_repr(PyObject* self) {
    return guarded([&] {
        const auto* object = reinterpret_cast<PackageObject*>(self);
        const std::string parts =
            object->package ? "parts=" + std::to_string(object->package->parts().size()) : std::string("closed");
        if (object->path) return to_py("Package(path=" + quoted(*object->path) + ", " + parts + ")");
        return to_py("Package(" + parts + ")");
    });
}

// The PartValue list is built without the interpreter lock and wrapped into Python objects only
// after `on_handle` returns and the lock is held again.
PyObject* package_parts(PyObject* self, PyObject*) {
    return guarded([&] {
        auto parts = on_handle(self, [](core::Package& package) {
            std::vector<PartValue> values;
            values.reserve(package.parts().size());
            const auto& entries = package.archive().entries();
            for (const core::Part& part : package.parts()) {
                // A part records several entries only through `first_entry`; its sizes are taken
                // from that first entry alone.
                const core::Entry& entry = entries[part.first_entry()];
                const auto content_type = package.content_type_of(part.name);
                // The content type is copied into an owned string so the PartValue does not depend
                // on the handle once the work ends.
                values.push_back({part.name, content_type ? std::optional<std::string>(*content_type) : std::nullopt,
                                  entry.uncompressed_size, entry.compressed_size});
            }
            return values;
        });
        return list_of(parts, [](const PartValue& part) { return ValueClass<PartValue>::wrap(part); });
    });
}

// Parses the one str argument `name` of `function`.
std::optional<std::string> one_str(PyObject* args, PyObject* kwargs, const char* function, const char* name) {
    const char* keywords[] = {name, nullptr};
    const std::string format = std::string("O:") + function;
    PyObject* value = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, format.c_str(), const_cast<char**>(keywords), &value))
        return std::nullopt;
    return str_argument(value, function, name);
}

PyObject* package_has(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        const auto name = one_str(args, kwargs, "has", "name");
        if (!name) return nullptr;
        // Runs directly on the stored package with the lock held, with no fresh handle;
        // `package_content_type` below does the same.
        return to_py(package_of(self).has(*name));
    });
}

PyObject* package_content_type(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        const auto name = one_str(args, kwargs, "content_type", "name");
        if (!name) return nullptr;
        return to_py(package_of(self).content_type_of(*name));
    });
}

PyObject* package_read(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        static const char* keywords[] = {"name", "raw", nullptr};
        PyObject* name_object = nullptr;
        // Held as an int because the `p` format writes an int truth value.
        int raw = 0;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$p:read", const_cast<char**>(keywords), &name_object, &raw))
            return nullptr;
        const auto name = str_argument(name_object, "read", "name");
        if (!name) return nullptr;
        // Each call has a fresh handle, so the uncached reads serve as well as the cached one.
        auto bytes = on_handle(self, [&](core::Package& package) -> core::Result<core::Bytes> {
            core::Bytes out;
            // `raw` selects `read_part_bytes`, which returns the stored bytes; otherwise
            // `read_part_into` is used, which, per the method docstring, returns UTF-16 XML parts
            // as UTF-8.
            auto read = raw ? package.read_part_bytes(*name, out) : package.read_part_into(*name, out);
            if (!read) return core::fail(read.error());
            return out;
        });
        if (!bytes) return raise(bytes.error());
        // The bytes are copied into a new Python bytes object; the size is cast to Py_ssize_t as
        // the call requires.
        return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes->data()),
                                         static_cast<Py_ssize_t>(bytes->size()));
    });
}

PyObject* package_rels(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        static const char* keywords[] = {"source", nullptr};
        PyObject* source_object = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O:rels", const_cast<char**>(keywords), &source_object))
            return nullptr;
        // Defaults to "/", the package-level relationships; the value is replaced only when the
        // caller gives a source.
        std::optional<std::string> source = std::string("/");
        if (source_object) source = str_argument(source_object, "rels", "source");
        if (!source) return nullptr;
        auto relationships = on_handle(self, [&](core::Package& package) { return package.rels(*source); });
        if (!relationships) return raise(relationships.error());
        // The result is unwrapped twice: first the Result, then the pointer-like value it holds,
        // whose `relationships` list is wrapped item by item.
        return list_of((*relationships)->relationships, [](const core::opc::Relationship& relationship) {
            return ValueClass<core::opc::Relationship>::wrap(relationship);
        });
    });
}

PyObject* package_resolve(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        static const char* keywords[] = {"source", "rel_id", nullptr};
        PyObject* source_object = nullptr;
        PyObject* id_object = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO:resolve", const_cast<char**>(keywords), &source_object,
                                         &id_object))
            return nullptr;
        const auto source = str_argument(source_object, "resolve", "source");
        // `rel_id` is parsed only when `source` succeeded, so one check on `id` covers both
        // arguments and the first failure's error is the one reported.
        const auto id = source ? str_argument(id_object, "resolve", "rel_id") : std::nullopt;
        if (!id) return nullptr;
        auto target = on_handle(self, [&](core::Package& package) { return package.resolve(*source, *id); });
        if (!target) return raise(target.error());
        return to_py(*target);
    });
}

// `insert_or_assign` gives the order and last-wins rule noted on ContentTypesValue; defaults xml→a
// then xml→b leave xml→b.
PyObject* package_content_types(PyObject* self, PyObject*) {
    return guarded([&] {
        auto value = on_handle(self, [](core::Package& package) {
            ContentTypesValue value;
            const auto& types = package.content_types().types;
            for (const auto& [key, type] : types.defaults) value.defaults.insert_or_assign(key, type);
            for (const auto& [key, type] : types.overrides) value.overrides.insert_or_assign(key, type);
            return value;
        });
        return ValueClass<ContentTypesValue>::wrap(std::move(value));
    });
}

// Recomputed through a fresh handle on every attribute access, then moved into a new
// PackageDefects instance.
PyObject* package_defects(PyObject* self, void*) {
    return guarded([&] {
        auto defects = on_handle(self, [](core::Package& package) { return package.defects(); });
        return ValueClass<Defects>::wrap(std::move(defects));
    });
}

// Methods that take keywords have a three-argument signature, so they are cast through `void
// (*)()` to PyCFunction; METH_KEYWORDS makes Python call them with kwargs. Each docstring's
// `name(...)\n--\n\n` prefix is CPython's text-signature form.
PyMethodDef package_methods[] = {
    {"parts", package_parts, METH_NOARGS, "parts($self)\n--\n\nEvery part in archive order."},
    {"has", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(package_has)), METH_VARARGS | METH_KEYWORDS,
     "has($self, name)\n--\n\nTrue when a part of that name exists, compared case-insensitively."},
    {"content_type", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(package_content_type)),
     METH_VARARGS | METH_KEYWORDS, "content_type($self, name)\n--\n\nThe declared content type of a part, or None."},
    {"read", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(package_read)), METH_VARARGS | METH_KEYWORDS,
     "read($self, name, *, raw=False)\n--\n\nThe decompressed bytes of a part. A UTF-16 XML part comes back as\n"
     "UTF-8 unless `raw=True`, which returns the bytes exactly as stored."},
    {"rels", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(package_rels)), METH_VARARGS | METH_KEYWORDS,
     "rels($self, source=\"/\")\n--\n\nThe relationships of a part, or of the package itself for `/`."},
    {"resolve", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(package_resolve)),
     METH_VARARGS | METH_KEYWORDS,
     "resolve($self, source, rel_id)\n--\n\nThe part name relationship `rel_id` of `source` points at, when internal."},
    {"content_types", package_content_types, METH_NOARGS,
     "content_types($self)\n--\n\nThe `[Content_Types].xml` stream: defaults by extension, overrides by part name."},
    PackageClosing::close_method,
    PackageClosing::enter_method,
    PackageClosing::exit_method,
    {nullptr, nullptr, 0, nullptr},
};

// `defects` has no setter, so it is read-only from Python.
PyGetSetDef package_getset[] = {
    {"defects", package_defects, nullptr, "What the package layer found wrong while indexing.", nullptr},
    PackageClosing::closed_getset,
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Holds the created type for the module's lifetime; `wrap_package` depends on it being set.
PyObject* package_type = nullptr;

bool add_package_type(PyObject* module) {
    // The type is created only on the first call; later calls reuse it and only add it to the
    // given module.
    if (!package_type) {
        PyType_Slot slots[] = {
            {Py_tp_new, reinterpret_cast<void*>(&package_new)},
            {Py_tp_dealloc, reinterpret_cast<void*>(&package_dealloc)},
            {Py_tp_repr, reinterpret_cast<void*>(&package_repr)},
            {Py_tp_methods, package_methods},
            {Py_tp_getset, package_getset},
            {Py_tp_doc, const_cast<char*>(
                            "Package(path=None, *, data=None, max_ratio=100, max_part_size=1073741824)\n--\n\n"
                            "The raw Open Packaging Conventions view of a deck: every part, content\n"
                            "type and relationship as written, defects included.\n" VELMORA_READ_LIMITS_DOC)},
            {0, nullptr},
        };
        PyType_Spec type_spec = {"velmora.Package", static_cast<int>(sizeof(PackageObject)), 0,
                            Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE, slots};
        package_type = PyType_FromSpec(&type_spec);
        if (!package_type) return false;
    }
    // `PyModule_AddObjectRef` adds its own reference, so `package_type` keeps the one from
    // `PyType_FromSpec`.
    return PyModule_AddObjectRef(module, "Package", package_type) == 0;
}

}  // namespace

// For C++ callers that already hold a core::Package; `package_type` is null until
// `add_package_classes` has run.
PyObject* wrap_package(core::Package package, std::optional<std::string> path) {
    return package_object(reinterpret_cast<PyTypeObject*>(package_type), std::move(package), std::move(path));
}

// `&&` stops at the first failure, so the classes after a failing registration are not added to
// the module.
bool add_package_classes(PyObject* module) {
    return add_package_type(module) &&
           ValueClass<PartValue>::add_to(module, "velmora.Part", "One part of a package.", part_attributes,
                                         part_repr) &&
           ValueClass<core::opc::Relationship>::add_to(module, "velmora.Relationship",
                                                       "One relationship of a part or of the package.",
                                                       relationship_attributes, relationship_repr) &&
           ValueClass<ContentTypesValue>::add_to(module, "velmora.ContentTypes", "The content types stream as two dicts.",
                                                 content_types_attributes, content_types_repr) &&
           ValueClass<Defects>::add_to(module, "velmora.PackageDefects",
                                       "What the package layer found wrong: missing or broken content types,\n"
                                       "bad part names, name collisions, directory entries and incomplete pieces.",
                                       defects_attributes, defects_repr);
}

}  // namespace velmora::py
