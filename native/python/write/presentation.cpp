// write.Presentation and write.from_markdown: decks under construction, and
// their saving with the interpreter lock released.
#include "convert.hpp"
#include "core/base/quote.hpp"
#include "deck_input.hpp"
#include "errors.hpp"
#include "gil.hpp"
#include "methods.hpp"
#include "read/read_limits.hpp"
#include "write/arguments.hpp"
#include "write/classes.hpp"
#include "write/editing.hpp"
#include "write/markdown/import.hpp"
#include "write/model/w3c_date.hpp"

namespace velmora::py::writing {
namespace {

using write::Presentation;

// Every argument is keyword-only ("|$"), so Presentation() with no arguments is valid. The
// conversions run in a chain where the first failure ends it and skips the rest.
std::optional<Presentation> new_presentation(PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"size", "theme", "font", "title", "creator", "subject", "keywords", "timestamp",
                                     nullptr};
    PyObject *size = nullptr, *theme_object = nullptr, *font = nullptr, *title = nullptr, *creator = nullptr,
             *subject = nullptr, *words = nullptr, *timestamp = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|$OOOOOOOO:Presentation", const_cast<char**>(keywords), &size,
                                     &theme_object, &font, &title, &creator, &subject, &words, &timestamp))
        return std::nullopt;
    auto slide_size_value = slide_size(size);
    // The theme is built from `theme` and `font` together.
    auto shared = slide_size_value ? theme(theme_object, font) : std::nullopt;
    auto heading = shared ? optional_text(title, "title") : std::nullopt;
    auto author = heading ? optional_text(creator, "creator") : std::nullopt;
    auto topic = author ? optional_text(subject, "subject") : std::nullopt;
    auto tags = topic ? optional_text(words, "keywords") : std::nullopt;
    auto moment = tags ? optional_text(timestamp, "timestamp") : std::nullopt;
    // One check covers the whole chain, because every step after a failure is also nullopt.
    if (!moment) return std::nullopt;
    // The format is checked only when a timestamp was given; None skips it. For example,
    // "2024-05-01" without a time part is rejected when is_w3c_date_time requires the full form
    // shown in the message.
    if (*moment && !write::is_w3c_date_time(**moment)) {
        const std::string message =
            "timestamp " + core::quoted(**moment) + " is not a W3C date-time such as 2000-01-01T00:00:00Z";
        PyErr_SetString(PyExc_ValueError, message.c_str());
        return std::nullopt;
    }
    // Only the slide size and the theme come from the arguments; the other members start empty,
    // and the metadata is filled in below.
    Presentation deck{*slide_size_value, {}, std::move(*shared), {}, {}};
    deck.metadata.title = std::move(*heading);
    // Creator and timestamp are assigned only when given, so otherwise they keep the metadata's
    // defaults. Title, subject and keywords take the optional as it is, None included.
    if (*author) deck.metadata.creator = std::move(**author);
    deck.metadata.subject = std::move(*topic);
    deck.metadata.keywords = std::move(*tags);
    if (*moment) deck.metadata.timestamp = std::move(**moment);
    return deck;
}

// PresentationClass::change hands the lambda the wrapped deck, and a false return reports failure.
PyObject* presentation_add(PyObject* self, PyObject* args, PyObject* kwargs) {
    return PresentationClass::change(self, [&](Presentation& deck) {
        static const char* keywords[] = {"slide", nullptr};
        PyObject* slide_object = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:add", const_cast<char**>(keywords), &slide_object))
            return false;
        // slide_for receives the deck as well as the object, which is where a layout name from
        // Slide(layout=...) gets checked against this deck.
        auto slide = slide_for(deck, slide_object);
        if (!slide) return false;
        // The slide is appended only after conversion succeeds, so a failed add leaves the deck's
        // slides unchanged.
        deck.slides.push_back(std::move(*slide));
        return true;
    });
}

// Saving works on a copy, so the object is free again once the lock is released.
PyObject* presentation_save(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        static const char* keywords[] = {"path", nullptr};
        PyObject* path_object = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:save", const_cast<char**>(keywords), &path_object))
            return nullptr;
        // Only the `bytes` member of the converted path is used, both for the NUL check and for
        // saving.
        auto path = path_argument(path_object);
        if (!path) return nullptr;
        // The system would read such a path only up to the NUL, a file of
        // another name.
        if (path->bytes.find('\0') != std::string::npos) {
            PyErr_SetString(PyExc_ValueError, "path must not contain a NUL character");
            return nullptr;
        }
        const auto deck = PresentationClass::copy_of(self);
        if (!deck) return nullptr;
        // Without the interpreter lock, no Python API may be called, so the lambda touches only
        // the C++ copy and the path string.
        const auto saved = without_gil([&] { return deck->save(path->bytes); });
        // A failed save surfaces as a Python exception carrying the error's text, raised once the
        // lock is held again.
        if (!saved) return raise(saved.error().to_string());
        Py_RETURN_NONE;
    });
}

// Follows the same copy-then-release pattern as save, but returns the package instead of writing a
// file.
PyObject* presentation_to_bytes(PyObject* self, PyObject*) {
    return guarded([&]() -> PyObject* {
        const auto deck = PresentationClass::copy_of(self);
        if (!deck) return nullptr;
        const auto bytes = without_gil([&] { return deck->to_bytes(); });
        if (!bytes) return raise(bytes.error().to_string());
        // PyBytes_FromStringAndSize copies the buffer into a new bytes object, so the C++ vector
        // can be freed afterwards. The size is cast because CPython takes Py_ssize_t.
        return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes->data()),
                                         static_cast<Py_ssize_t>(bytes->size()));
    });
}

// For example, in three slides where only the second overflows onto one extra slide, the result is
// [1, 2, 1], and the saved deck has 4 slides while slide_count stays 3.
PyObject* presentation_written_slide_counts(PyObject* self, PyObject*) {
    return guarded([&]() -> PyObject* {
        const auto deck = PresentationClass::copy_of(self);
        if (!deck) return nullptr;
        const auto counts = without_gil([&] { return deck->written_slide_counts(); });
        if (!counts) return raise(counts.error().to_string());
        // The counts are copied into a vector of std::uint64_t, the element type this to_py call
        // takes.
        return to_py(std::vector<std::uint64_t>(counts->begin(), counts->end()));
    });
}

// The empty entry at the end terminates the table, as CPython requires. `open` carries METH_CLASS,
// so it is called on the class and receives the type rather than an instance.
PyMethodDef presentation_methods[] = {
    {"add", keywords_method(presentation_add), METH_VARARGS | METH_KEYWORDS, "add($self, slide)\n--\n\nAppends a slide."},
    {"open", keywords_method(presentation_open), METH_CLASS | METH_VARARGS | METH_KEYWORDS,
     "open(path=None, *, data=None, max_ratio=100, max_part_size=1073741824)\n--\n\nOpens a deck or template (a "
     "path, data= or a binary file) for editing;\nits parts are carried over unchanged unless an edit changes them.\n"
     VELMORA_READ_LIMITS_DOC},
    {"layouts", presentation_layouts, METH_NOARGS,
     "layouts($self)\n--\n\nThe names of the opened deck's slide layouts, masters in order."},
    {"insert", keywords_method(presentation_insert), METH_VARARGS | METH_KEYWORDS,
     "insert($self, index, slide)\n--\n\nInserts a slide before `index`."},
    {"remove", keywords_method(presentation_remove), METH_VARARGS | METH_KEYWORDS,
     "remove($self, index)\n--\n\nRemoves a slide, with the parts only it used."},
    {"move", keywords_method(presentation_move), METH_VARARGS | METH_KEYWORDS,
     "move($self, from_index, to_index)\n--\n\nMoves a slide to `to_index`."},
    {"duplicate", keywords_method(presentation_duplicate), METH_VARARGS | METH_KEYWORDS,
     "duplicate($self, index)\n--\n\nInserts a copy of a slide right after it."},
    {"add_from", keywords_method(presentation_add_from), METH_VARARGS | METH_KEYWORDS,
     "add_from($self, other, indexes=None, *, formatting='destination', max_ratio=100, max_part_size=1073741824)\n"
     "--\n\nAppends slides of another deck (a path, data or a Presentation),\nall of them or those at `indexes`, with "
     "everything they use.\nWith formatting='destination' each goes on this deck's layout of the\nsame name and type "
     "(or brings its own when there is none); with\nformatting='source' each keeps its own layout, master and theme.\n"
     VELMORA_READ_LIMITS_DOC},
    {"save", keywords_method(presentation_save), METH_VARARGS | METH_KEYWORDS,
     "save($self, path)\n--\n\nWrites the deck to `path`."},
    {"to_bytes", presentation_to_bytes, METH_NOARGS, "to_bytes($self)\n--\n\nThe `.pptx` bytes."},
    {"written_slide_counts", presentation_written_slide_counts, METH_NOARGS,
     "written_slide_counts($self)\n--\n\nHow many slides saving writes for each slide, in order: more than one\n"
     "where a slide's content does not fit and continues on further slides.\n`len()` and indexes count each slide "
     "once; the sum is the saved deck's\nslide count. Costs about as much as saving."},
    {},
};

// This single count backs the slide_count attribute, the repr and the length function given to
// add_to, so all three count each slide once.
std::size_t slide_count(const Presentation& deck) { return deck.slides.size(); }

const Attribute<Presentation> presentation_attributes[] = {
    {"slide_count", "The number of slides, each counted once; see written_slide_counts().",
     [](const Presentation& deck) { return to_py(std::uint64_t{slide_count(deck)}); }},
};

std::string presentation_repr(const Presentation& deck) {
    return "write.Presentation(slides=" + std::to_string(slide_count(deck)) + ")";
}

// Builds a deck from Markdown. Parsing, conversion and the path handling of `base` happen here,
// while the import itself runs without the interpreter lock.
PyObject* from_markdown(PyObject*, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        static const char* keywords[] = {"markdown", "size", "theme", "font", "base", "allow_outside_base", nullptr};
        // `base` starts as Py_None rather than nullptr, so an omitted argument and an explicit
        // None take the same branch below.
        PyObject *markdown_object = nullptr, *size = nullptr, *theme_object = nullptr, *font = nullptr,
                 *base_object = Py_None;
        int allow_outside_base = 0;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$OOOOp:from_markdown", const_cast<char**>(keywords),
                                         &markdown_object, &size, &theme_object, &font, &base_object,
                                         &allow_outside_base))
            return nullptr;
        // The markdown text, slide size and theme are converted in a chain, so one check of the
        // last result covers all three.
        auto markdown = text(markdown_object, "markdown");
        auto slide_size_value = markdown ? slide_size(size) : std::nullopt;
        auto shared = slide_size_value ? theme(theme_object, font) : std::nullopt;
        if (!shared) return nullptr;
        // With no base given, paths in the Markdown are resolved relative to ".", the current
        // working directory.
        std::string base = ".";
        if (base_object != Py_None) {
            auto path = path_argument(base_object, "base");
            if (!path) return nullptr;
            base = std::move(path->bytes);
        }
        auto imported = without_gil([&] {
            // The flag is negated, so the importer receives true, meaning stay inside `base`,
            // unless allow_outside_base=True was passed.
            return write::markdown::from_markdown(*markdown, *slide_size_value, *shared, base, !allow_outside_base);
        });
        if (!imported) return raise(imported.error().to_string());
        // Each picture left out becomes a warning.
        if (!warn_all(imported->warnings)) return nullptr;
        return PresentationClass::wrap(std::move(imported->deck));
    });
}

// Terminated by an empty entry, like the method table above.
PyMethodDef module_functions[] = {
    {"from_markdown", keywords_method(from_markdown), METH_VARARGS | METH_KEYWORDS,
     "from_markdown(markdown, *, size=..., theme=None, font=None, base=None, allow_outside_base=False)\n--\n\n"
     "Builds a presentation from Markdown text."},
    {},
};

}  // namespace

bool add_presentation_class(PyObject* module) {
    return PresentationClass::add_to(
        module, {"velmora.write.Presentation",
                 "Presentation(*, size=..., theme=None, font=None, title=None, creator=None, subject=None, "
                 "keywords=None, timestamp=None)\n--\n\nA deck under construction.",
                 new_presentation, presentation_methods, presentation_attributes, presentation_repr, slide_count});
}

// PyModule_AddFunctions returns 0 on success and -1 with an exception set, hence the comparison.
bool add_from_markdown(PyObject* module) { return PyModule_AddFunctions(module, module_functions) == 0; }

}  // namespace velmora::py::writing
