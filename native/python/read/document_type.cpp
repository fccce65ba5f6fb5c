// Document: an opened deck and its whole-deck questions, each answered by a
// core document made for the call, with the lock released for the work.
#include <numeric>
#include <new>
#include <variant>

#include "convert.hpp"
#include "debug.hpp"
#include "deck_input.hpp"
#include "errors.hpp"
#include "gil.hpp"
#include "guard.hpp"
#include "heap_type.hpp"
#include "methods.hpp"
#include "read/package.hpp"
#include "read/read_limits.hpp"
#include "read/reading.hpp"
#include "ref.hpp"
#include "read/values.hpp"

namespace velmora::py {
namespace {

// Shortens the core result type used by the helpers in this file.
template <class T>
using Result = core::Result<T>;

// The memory layout of a Document instance. tp_alloc hands back zeroed raw memory, so document_new
// builds deck and path with placement new, and document_dealloc destroys them by hand before
// freeing.
struct DocumentObject {
    PyObject_HEAD
    Deck deck;
    // Set only when the deck was opened from a file. The repr, the path getter and the package
    // view read it.
    std::optional<std::string> path;  // as text, when opened from a file
};

DocumentObject& object_of(PyObject* self) { return *reinterpret_cast<DocumentObject*>(self); }
const Deck& deck_of(PyObject* self) { return object_of(self).deck; }
const core::Document::Shared& shared_of(PyObject* self) { return deck_of(self).shared(); }
// Counts from the deck's shared parsed state, without reading the file again.
std::size_t slide_count(PyObject* self) { return shared_of(self).slides.size(); }

// Runs `work(document)` on a core document of this call, without the lock.
template <class Work>
auto on_document(PyObject* self, Work&& work) {
    // A core Document is made from the deck while the lock is held; only the work runs without it.
    // The work gets a reference that stays valid until without_gil returns.
    const core::Document document = deck_of(self).document();
    return without_gil([&] { return work(document); });
}

// -- construction ------------------------------------------------------------------

std::optional<std::uint64_t> threads_argument(PyObject* value) {
    // An absent argument or None gives 0, which the threads doc describes as letting the deck
    // choose its own worker count.
    if (value == nullptr || value == Py_None) return 0;
    if (!PyLong_Check(value)) {
        PyErr_Format(PyExc_TypeError, "Document() argument 'threads' must be int or None, not %.200s",
                     TypeName(value).c_str());
        return std::nullopt;
    }
    // A negative int also fails the unsigned conversion. Its error is replaced with a message that
    // names the argument, so threads=-1 raises OverflowError about 'threads'.
    const unsigned long long threads = PyLong_AsUnsignedLongLong(value);
    if (threads == static_cast<unsigned long long>(-1) && PyErr_Occurred()) {
        PyErr_SetString(PyExc_OverflowError,
                        "Document() argument 'threads' must be a non-negative integer that fits in 64 bits");
        return std::nullopt;
    }
    return threads;
}

// Opens the byte source, then parses it as a document; the limits bound how far compressed parts
// may inflate.
Result<core::Document> open_deck(DeckInput input, const core::InflateLimits& limits) {
    auto source = open_source(std::move(input));
    if (!source) return core::fail(source.error());
    return core::Document::from_source(std::move(*source), limits);
}

PyObject* document_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        static const char* keywords[] = {"path", "data", "threads", "max_ratio", "max_part_size", nullptr};
        PyObject* path = nullptr;
        PyObject* data = nullptr;
        PyObject* threads_object = nullptr;
        PyObject* max_ratio = nullptr;
        PyObject* max_part_size = nullptr;
        // In "|O$OOOO", path is the only positional argument; data, threads and the two limits are
        // keyword-only.
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O$OOOO:Document", const_cast<char**>(keywords), &path, &data,
                                         &threads_object, &max_ratio, &max_part_size))
            return nullptr;
        // Checked in order: deck arguments, then threads, then limits. The first failure returns
        // with its error set.
        auto input = deck_input(path, data);
        if (!input) return nullptr;
        const auto threads = threads_argument(threads_object);
        if (!threads) return nullptr;
        const auto limits = read_limits("Document", max_ratio, max_part_size);
        if (!limits) return nullptr;
        std::optional<std::string> path_text;
        // The path text is copied out before the input is moved into the worker, because error
        // messages and the new object need it afterwards.
        if (const auto* deck_path = std::get_if<DeckPath>(&*input)) path_text = deck_path->text;
        // Opening and parsing run without the lock and touch no Python objects.
        auto opened = without_gil([&] { return open_deck(std::move(*input), *limits); });
        if (!opened) return path_text ? raise_opening(opened.error(), *path_text) : raise(opened.error());

        // The instance is allocated only after a successful open, so a failed open never leaves an
        // object whose members dealloc would destroy unbuilt.
        PyObject* self = new_instance(type);
        if (!self) return nullptr;
        // The deck holds the opened document's shared state and the thread cap.
        new (&object_of(self).deck) Deck(opened->shared(), *threads);
        new (&object_of(self).path) std::optional<std::string>(std::move(path_text));
        return self;
    });
}

// The members are destroyed first; free_instance comes last because it releases the memory and the
// type reference.
void document_dealloc(PyObject* self) {
    object_of(self).deck.~Deck();
    object_of(self).path.~optional();
    free_instance(self);
}

PyObject* document_repr(PyObject* self) {
    return guarded([&] {
        // A closed deck shows ", closed)" in place of its count. A path deck with three slides
        // reads Document(<quoted path>, slides=3), and a bytes deck reads Document(<bytes>,
        // slides=3).
        const std::string slides =
            deck_of(self).closed() ? ", closed)" : ", slides=" + std::to_string(slide_count(self)) + ")";
        if (const auto& path = object_of(self).path) return to_py("Document(" + debug_quoted(*path) + slides);
        return to_py("Document(<bytes>" + slides);
    });
}

// -- slides ------------------------------------------------------------------------

// The slide at a resolved position, as a Slide object.
PyObject* slide_at(PyObject* self, std::size_t index) {
    // The slide is parsed and snapshotted without the lock. Only wrapping, which builds Python
    // objects, happens afterwards under it.
    auto snapshot = on_document(self, [index](const core::Document& document) -> Result<SlideSnapshot> {
        auto slide = document.slide(index);
        if (!slide) return core::fail(slide.error());
        return snapshot_of(std::move(*slide));
    });
    if (!snapshot) return raise(snapshot.error());
    return wrap_slide(std::move(*snapshot), deck_of(self));
}

PyObject* subscript(PyObject* self, long long index) {
    // Negative indexes count from the end; an out-of-range index raises IndexError.
    const auto resolved = resolve_index(index, slide_count(self));
    if (!resolved) return nullptr;
    return slide_at(self, *resolved);
}

PyObject* document_slide(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        static const char* keywords[] = {"index", nullptr};
        long index = 0;
        // "l" parses a C long, which widens to long long for subscript.
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "l:slide", const_cast<char**>(keywords), &index)) return nullptr;
        return subscript(self, index);
    });
}

PyObject* document_getitem(PyObject* self, PyObject* key) {
    return guarded([&]() -> PyObject* {
        // PyIndex_Check accepts ints and objects with __index__ but rejects slices and floats, so
        // doc[1:3] raises TypeError.
        if (!PyIndex_Check(key)) {
            PyErr_Format(PyExc_TypeError, "slide indices must be integers, not %.200s", TypeName(key).c_str());
            return nullptr;
        }
        Ref number = Ref::steal(PyNumber_Index(key));
        if (!number) return nullptr;
        // An int outside the range of long raises OverflowError here.
        const long index = PyLong_AsLong(number.get());
        if (index == -1 && PyErr_Occurred()) return nullptr;
        return subscript(self, index);
    });
}

Py_ssize_t document_length(PyObject* self) {
    // On a closed deck, len() raises ValueError with the shared closed message instead of
    // returning a count.
    if (deck_of(self).closed()) {
        PyErr_SetString(PyExc_ValueError, document_closed);
        return -1;
    }
    return static_cast<Py_ssize_t>(slide_count(self));
}

PyObject* document_iter(PyObject* self) {
    // The iterator is given the slide count when it is created.
    return guarded([&] { return new_slide_iter(deck_of(self), slide_count(self)); });
}

// The positions 0 to n-1 in order, for example [0, 1, 2] for three slides.
std::vector<std::size_t> every_slide(PyObject* self) {
    std::vector<std::size_t> every(slide_count(self));
    std::iota(every.begin(), every.end(), std::size_t{0});
    return every;
}

PyObject* document_slides(PyObject* self, PyObject*) {
    return guarded([&]() -> PyObject* {
        using Step = std::variant<SlideSnapshot, std::string>;
        const std::vector<std::size_t> every = every_slide(self);
        auto slides = on_document(self, [&every](const core::Document& document) {
            return document.map_slides_at(every, [](const core::Document&, Result<core::Slide> slide) -> Step {
                if (!slide) return slide.error().to_string();
                return snapshot_of(std::move(*slide));
            });
        });
        if (!slides) return raise(slides.error());
        // The first failed slide in order raises, and no list is returned even if the others
        // parsed.
        for (const Step& step : *slides)
            if (const auto* failure = std::get_if<std::string>(&step)) return raise(*failure);
        // Wrapping happens back under the lock, after every step is known to be a snapshot.
        return list_of(*slides, [self](const Step& step) {
            return wrap_slide(std::get<SlideSnapshot>(step), deck_of(self));
        });
    });
}

PyObject* document_titles(PyObject* self, PyObject*) {
    return guarded([&]() -> PyObject* {
        const std::vector<std::size_t> every = every_slide(self);
        auto titles = on_document(self, [&every](const core::Document& document) {
            return document.map_slides_at(every, [](const core::Document&, Result<core::Slide> slide) {
                // A slide that fails to parse gives None, the same as a slide without a title, so
                // titles() does not raise for a single bad slide.
                return slide ? slide->content->title() : std::nullopt;
            });
        });
        if (!titles) return raise(titles.error());
        return to_py(*titles);
    });
}

// -- text --------------------------------------------------------------------------

// The eight switches and the order every text method takes, keyword-only,
// in this order.
struct TextArguments {
    // The defaults match the signature text in VELMORA_TEXT_OPTIONS: hidden_slides, charts and
    // diagrams on, the rest off. They are ints because the "p" format writes an int.
    int notes = 0, furniture = 0, hidden_shapes = 0, hidden_slides = 1, alt_text = 0, comments = 0, charts = 1,
        diagrams = 1;
    const char* order_name = "document";
    core::ShapeOrder order = core::ShapeOrder::document;

    // Table cells are joined by a tab, and each int switch becomes a bool.
    core::TextOptions options() const {
        return {.cell_separator = "\t", .furniture = furniture != 0, .hidden_shapes = hidden_shapes != 0,
                .hidden_slides = hidden_slides != 0, .notes = notes != 0, .alt_text = alt_text != 0,
                .comments = comments != 0, .charts = charts != 0, .diagrams = diagrams != 0, .order = order};
    }
};

// Parses the switches and the order, and `indexes` too when `indexes` is
// given a place.
bool parse_text_arguments(PyObject* args, PyObject* kwargs, const char* function, TextArguments& text,
                          PyObject** indexes = nullptr) {
    static const char* with_indexes[] = {"indexes",  "notes",    "furniture", "hidden_shapes", "hidden_slides",
                                         "alt_text", "comments", "charts",    "diagrams",      "order",
                                         nullptr};
    // Without indexes, the keyword list starts one element later, so both forms share one array
    // and keep the names aligned with the format.
    const char* const* keywords = indexes ? with_indexes : with_indexes + 1;
    // For extract the format is "|$Opppppppps:extract": every argument optional and keyword-only,
    // O for indexes, eight p for the switches and s for order.
    const std::string format = std::string(indexes ? "|$Opppppppps:" : "|$pppppppps:") + function;
    auto* names = const_cast<char**>(keywords);
    const bool parsed =
        indexes ? PyArg_ParseTupleAndKeywords(args, kwargs, format.c_str(), names, indexes, &text.notes,
                                              &text.furniture, &text.hidden_shapes, &text.hidden_slides,
                                              &text.alt_text, &text.comments, &text.charts, &text.diagrams,
                                              &text.order_name) != 0
                : PyArg_ParseTupleAndKeywords(args, kwargs, format.c_str(), names, &text.notes, &text.furniture,
                                              &text.hidden_shapes, &text.hidden_slides, &text.alt_text,
                                              &text.comments, &text.charts, &text.diagrams, &text.order_name) != 0;
    if (!parsed) return false;
    // The order text is checked after parsing, and its error names the function.
    const auto order = shape_order_argument(text.order_name, function);
    if (!order) return false;
    text.order = *order;
    return true;
}

// The whole deck's text together with the report of what was skipped.
Result<std::pair<std::string, core::ExtractReport>> deck_text(PyObject* self, const core::TextOptions& options) {
    return on_document(self, [&options](const core::Document& document) { return document.text_reporting(options); });
}

PyObject* document_text(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        TextArguments text;
        if (!parse_text_arguments(args, kwargs, "text", text)) return nullptr;
        auto extracted = deck_text(self, text.options());
        if (!extracted) return raise(extracted.error());
        return to_py(extracted->first);
    });
}

PyObject* document_text_reporting(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        TextArguments text;
        if (!parse_text_arguments(args, kwargs, "text_reporting", text)) return nullptr;
        auto extracted = deck_text(self, text.options());
        if (!extracted) return raise(extracted.error());
        // text_reporting returns (text, list of warning lines) rather than a report object.
        return to_py(std::pair(extracted->first, extracted->second.warnings()));
    });
}

// The texts of the slides `indexes` names (all, when None) and their report.
std::optional<Result<std::pair<std::vector<std::string>, core::ExtractReport>>> texts_at(
    PyObject* self, PyObject* indexes, const TextArguments& text) {
    // None selects every slide in order. Otherwise each index is resolved against the count, and
    // duplicates are kept. An empty outer optional means a Python error is already set; the inner
    // Result carries a core failure.
    const auto resolved = resolve_indexes(indexes, slide_count(self));
    if (!resolved) return std::nullopt;
    const core::TextOptions options = text.options();
    return on_document(self, [&](const core::Document& document) {
        return document.slide_texts_at(*resolved, options);
    });
}

PyObject* document_extract(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        TextArguments text;
        PyObject* indexes = Py_None;
        if (!parse_text_arguments(args, kwargs, "extract", text, &indexes)) return nullptr;
        std::pair<std::string, core::ExtractReport> extracted;
        // With no indexes, the deck-wide extraction produces both the text and the report.
        if (indexes == Py_None) {
            auto whole = deck_text(self, text.options());
            if (!whole) return raise(whole.error());
            extracted = std::move(*whole);
        } else {
            auto texts = texts_at(self, indexes, text);
            if (!texts) return nullptr;
            if (!*texts) return raise(texts->error());
            // Empty slide texts are skipped and the rest joined by a blank line, so "A", "" and
            // "B" give "A\n\nB".
            for (const std::string& slide : (*texts)->first) {
                if (slide.empty()) continue;
                if (!extracted.first.empty()) extracted.first += "\n\n";
                extracted.first += slide;
            }
            extracted.second = std::move((*texts)->second);
        }
        Ref report = Ref::steal(wrap_report(std::move(extracted.second)));
        Ref joined = Ref::steal(to_py(extracted.first));
        // Both conversions are checked together; on failure the Ref that did succeed releases its
        // object.
        if (!report || !joined) return nullptr;
        // PyTuple_Pack takes its own references, and the Refs release the ones made here.
        return PyTuple_Pack(2, joined.get(), report.get());
    });
}

PyObject* document_slide_texts(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        TextArguments text;
        PyObject* indexes = Py_None;
        if (!parse_text_arguments(args, kwargs, "slide_texts", text, &indexes)) return nullptr;
        auto texts = texts_at(self, indexes, text);
        if (!texts) return nullptr;
        if (!*texts) return raise(texts->error());
        return to_py((*texts)->first);
    });
}

PyObject* document_markdown(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        static const char* keywords[] = {"indexes",       "headings",  "notes",  "comments", "hidden_slides",
                                          "hidden_shapes", "furniture", "images", "order",    "charts", nullptr};
        PyObject* indexes = Py_None;
        // Markdown defaults: headings, hidden_slides and images on, the rest off.
        int headings = 1, notes = 0, comments = 0, hidden_slides = 1, hidden_shapes = 0, furniture = 0, images = 1;
        const char *order_name = "document", *charts_name = "table";
        // In "|$Opppppppss", O is indexes, seven p are the switches in keyword order, and the two
        // s are order then charts.
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|$Opppppppss:markdown", const_cast<char**>(keywords),
                                         &indexes, &headings, &notes, &comments, &hidden_slides, &hidden_shapes,
                                         &furniture, &images, &order_name, &charts_name))
            return nullptr;
        const auto order = shape_order_argument(order_name, "markdown");
        if (!order) return nullptr;
        const auto charts = chart_form_argument(charts_name, "markdown");
        if (!charts) return nullptr;
        // Positional initialisation, so these values must follow the member order of
        // MarkdownOptions.
        const core::MarkdownOptions options{headings != 0,      notes != 0,     comments != 0, hidden_slides != 0,
                                            hidden_shapes != 0, furniture != 0, images != 0,   *order,
                                            *charts};
        // The indexes are resolved while the lock is held, because resolving reads Python objects.
        const auto resolved = resolve_indexes(indexes, slide_count(self));
        if (!resolved) return nullptr;
        auto markdown = on_document(self, [&](const core::Document& document) {
            return document.markdown_at(*resolved, options);
        });
        if (!markdown) return raise(markdown.error());
        return to_py(markdown->first);
    });
}

// -- parts of the deck -------------------------------------------------------------

template <class Properties>
PyObject* properties(const Result<std::optional<Properties>>& parsed, PyObject* (*wrap)(Properties)) {
    // Three outcomes: a core failure raises, an absent part gives None, and a present one is
    // wrapped.
    if (!parsed) return raise(parsed.error());
    if (!*parsed) Py_RETURN_NONE;
    return wrap(**parsed);
}

PyObject* document_core_properties(PyObject* self, PyObject*) {
    return guarded([&] {
        return properties(on_document(self, [](const core::Document& d) { return d.core_properties(); }),
                          wrap_core_properties);
    });
}

PyObject* document_app_properties(PyObject* self, PyObject*) {
    return guarded([&] {
        return properties(on_document(self, [](const core::Document& d) { return d.app_properties(); }),
                          wrap_app_properties);
    });
}

PyObject* document_sections(PyObject* self, PyObject*) {
    return guarded([&] {
        // The sections are computed while the lock is held, unlike the other whole-deck calls.
        return list_of(deck_of(self).document().sections(),
                       [](const core::SectionSlides& section) { return wrap_section(section); });
    });
}

PyObject* document_package(PyObject* self, PyObject*) {
    return guarded([&]() -> PyObject* {
        const core::Document::Shared& shared = shared_of(self);
        // A legacy deck has no package, so the call raises PptxError with that error's text.
        if (!shared.package) return raise(core::legacy_has_no_parts().text());
        // The package handle is taken without the lock; the path goes along so the package view
        // can name the file.
        auto package = without_gil([&] { return shared.package->handle(); });
        return wrap_package(std::move(package), object_of(self).path);
    });
}

PyObject* document_presentation(PyObject* self, PyObject*) {
    return guarded([&] { return wrap_presentation(shared_of(self).presentation); });
}

PyObject* document_comment_authors(PyObject* self, PyObject*) {
    return guarded([&] {
        auto authors = on_document(self, [](const core::Document& d) { return d.comment_authors().list(); });
        return list_of(authors, [](const core::CommentAuthor& author) { return wrap_author(author); });
    });
}

// -- properties --------------------------------------------------------------------

PyObject* document_slide_count(PyObject* self, void*) {
    return guarded([&] { return to_py(std::uint64_t{slide_count(self)}); });
}
// Reads the stored cap directly, without the guard.
PyObject* document_threads(PyObject* self, void*) { return to_py(deck_of(self).threads); }
PyObject* document_format(PyObject* self, void*) {
    // The legacy flag of the shared state decides between "ppt" and "pptx".
    return guarded([&] { return to_py(shared_of(self).legacy ? "ppt" : "pptx"); });
}
PyObject* document_path(PyObject* self, void*) { return to_py(object_of(self).path); }
PyObject* document_presentation_part(PyObject* self, void*) {
    return guarded([&] { return to_py(shared_of(self).presentation_part); });
}

PyObject* document_slide_size(PyObject* self, void*) {
    return guarded([&]() -> PyObject* {
        const auto& size = shared_of(self).presentation.slide_size;
        if (!size) Py_RETURN_NONE;
        return to_py(std::pair<std::int64_t, std::int64_t>(size->cx, size->cy));
    });
}

PyObject* document_slide_size_type(PyObject* self, void*) {
    return guarded([&] { return to_py(shared_of(self).presentation.slide_size_type); });
}

// Hooks used by Closing to build close, __enter__, __exit__ and the closed getter.
void close_document(PyObject* self) { deck_of(self).close(); }
bool document_is_closed(PyObject* self) { return deck_of(self).closed(); }
using DocumentClosing = Closing<close_document, document_is_closed, document_closed>;

PyObject* document_defects(PyObject* self, void*) {
    return guarded([&] { return wrap_defects(shared_of(self).defects); });
}

// The chunks are made in Python (velmora/_chunks.py) from the calls above:
// the dicts are Python's to build, and that is where a pipeline's authors
// read what each field holds.
PyObject* document_chunks(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        // Any positional argument is rejected here; the Python chunks function checks the keyword
        // names.
        if (PyTuple_Size(args) != 0) {
            PyErr_SetString(PyExc_TypeError, "chunks() takes only keyword arguments");
            return nullptr;
        }
        // Imported on every call; after the first, the import returns the module already loaded.
        const Ref module = Ref::steal(PyImport_ImportModule("velmora._chunks"));
        if (!module) return nullptr;
        const Ref chunks = Ref::steal(PyObject_GetAttrString(module.get(), "chunks"));
        if (!chunks) return nullptr;
        const Ref arguments = Ref::steal(PyTuple_Pack(1, self));
        if (!arguments) return nullptr;
        // Calls chunks(self, **kwargs); a null kwargs is accepted by PyObject_Call as no keywords.
        return PyObject_Call(chunks.get(), arguments.get(), kwargs);
    });
}

// Shared by several doc strings so their signatures all show the same switch defaults; it is
// undefined after the table.
#define VELMORA_TEXT_OPTIONS                                                                                    \
    "notes=False, furniture=False, hidden_shapes=False, hidden_slides=True, alt_text=False, comments=False, " \
    "charts=True, diagrams=True, order='document'"

// Methods taking keywords are cast through keywords_method, since the METH_ flags tell Python how
// to call them.
PyMethodDef document_methods[] = {
    {"slide", keywords_method(document_slide), METH_VARARGS | METH_KEYWORDS,
     "slide($self, index)\n--\n\nParses one slide; negative indexes count from the end."},
    {"slides", document_slides, METH_NOARGS, "slides($self)\n--\n\nEvery slide, parsed in parallel across cores."},
    {"text", keywords_method(document_text), METH_VARARGS | METH_KEYWORDS,
     "text($self, *, " VELMORA_TEXT_OPTIONS ")\n--\n\nThe text of the whole deck: slides separated by a blank line.\n"
     "`order='visual'` takes each slide's shapes in reading order instead of\nz-order."},
    {"text_reporting", keywords_method(document_text_reporting), METH_VARARGS | METH_KEYWORDS,
     "text_reporting($self, *, " VELMORA_TEXT_OPTIONS
     ")\n--\n\nThe text plus one warning line per problem the reader skipped."},
    {"extract", keywords_method(document_extract), METH_VARARGS | METH_KEYWORDS,
     "extract($self, *, indexes=None, " VELMORA_TEXT_OPTIONS
     ")\n--\n\nThe text plus a structured report of what was skipped. `indexes`\npicks slides by zero-based index "
     "(negatives count from the end) in\nthe written order."},
    {"slide_texts", keywords_method(document_slide_texts), METH_VARARGS | METH_KEYWORDS,
     "slide_texts($self, *, indexes=None, " VELMORA_TEXT_OPTIONS
     ")\n--\n\nOne string per slide, in order, extracted in parallel. `indexes`\npicks slides by zero-based index "
     "(negatives count from the end) in\nthe written order."},
    {"markdown", keywords_method(document_markdown), METH_VARARGS | METH_KEYWORDS,
     "markdown($self, *, indexes=None, headings=True, notes=False, comments=False, hidden_slides=True, "
     "hidden_shapes=False, furniture=False, images=True, order='document', charts='table')\n--\n\nThe deck as "
     "Markdown: a heading per slide, bullets, tables, images,\nchart tables and diagram outlines; notes and comments "
     "as block quotes on request.\n`order='visual'` takes each slide's shapes in reading order instead of\nz-order. "
     "`charts='fenced'` writes each chart as the fenced `chart` block\n`write.from_markdown` builds again, where one "
     "can say the same."},
    {"chunks", keywords_method(document_chunks), METH_VARARGS | METH_KEYWORDS,
     "chunks($self, *, notes=True, comments=False, hidden=True, furniture=False, order='document', "
     "markdown=True)\n--\n\nOne dict per slide for retrieval and LLM pipelines: `source`, `slide`\n"
     "(one-based), `title`, `text`, `markdown` (when asked), `notes`, `comments`,\n`hidden`, `section`, "
     "`layout`, `shapes` (each shape that gave text, with its\nid, name, kind, placeholder, frame in EMU and "
     "text), `error` and `warnings`.\nA slide that cannot be read gives its `error` and no text; hidden\n"
     "slides come flagged, and are left out with hidden=False."},
    {"core_properties", document_core_properties, METH_NOARGS,
     "core_properties($self)\n--\n\nThe Core Properties part (`docProps/core.xml`), or None when absent."},
    {"app_properties", document_app_properties, METH_NOARGS,
     "app_properties($self)\n--\n\nThe Extended Properties part (`docProps/app.xml`), or None when absent."},
    {"sections", document_sections, METH_NOARGS,
     "sections($self)\n--\n\nThe deck's sections with zero-based slide indexes; empty when it has none."},
    {"package", document_package, METH_NOARGS,
     "package($self)\n--\n\nThe raw package view: parts, content types and relationships as\nwritten. A legacy "
     "`.ppt` deck has none."},
    {"presentation", document_presentation, METH_NOARGS,
     "presentation($self)\n--\n\nThe parsed presentation part: slide and master ids, sizes and flags."},
    {"comment_authors", document_comment_authors, METH_NOARGS,
     "comment_authors($self)\n--\n\nEvery comment author the presentation links to, both formats."},
    {"titles", document_titles, METH_NOARGS,
     "titles($self)\n--\n\nThe title of every slide (None where a slide has no title placeholder)."},
    DocumentClosing::close_method,
    DocumentClosing::enter_method,
    DocumentClosing::exit_method,
    {nullptr, nullptr, 0, nullptr},
};

#undef VELMORA_TEXT_OPTIONS

// Every entry has a null setter, so these attributes are read-only.
PyGetSetDef document_getset[] = {
    {"slide_count", document_slide_count, nullptr, "Number of slides in presentation order.", nullptr},
    {"threads", document_threads, nullptr,
     "The worker cap for whole-deck calls; 0 lets the deck choose: one worker\nper 32 kB of compressed slide XML, up "
     "to every core.",
     nullptr},
    {"format", document_format, nullptr,
     "`pptx` for an ECMA-376 package, `ppt` for a legacy binary presentation.", nullptr},
    {"path", document_path, nullptr, nullptr, nullptr},
    {"presentation_part", document_presentation_part, nullptr,
     "The Presentation part name, usually `/ppt/presentation.xml`.", nullptr},
    {"slide_size", document_slide_size, nullptr, "Slide size in EMU as `(cx, cy)`, if declared.", nullptr},
    {"slide_size_type", document_slide_size_type, nullptr,
     "The declared slide size type such as `screen16x9`, if any.", nullptr},
    {"defects", document_defects, nullptr, "What the document layer worked around to find the slides.", nullptr},
    DocumentClosing::closed_getset,
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Created once by add_document_type and kept for the life of the process; a later module
// initialisation reuses it.
PyObject* document_type = nullptr;

}  // namespace

// Exact, case-sensitive match; any other text raises ValueError naming the function and the given
// value.
std::optional<core::ShapeOrder> shape_order_argument(const char* order, const char* function) {
    const std::string_view name(order);
    if (name == "document") return core::ShapeOrder::document;
    if (name == "visual") return core::ShapeOrder::visual;
    PyErr_Format(PyExc_ValueError, "%s() argument 'order' must be 'document' or 'visual', not '%s'", function,
                 order);
    return std::nullopt;
}

// Exact match on "table" or "fenced", with the same kind of error as the order argument.
std::optional<core::ChartForm> chart_form_argument(const char* charts, const char* function) {
    const std::string_view name(charts);
    if (name == "table") return core::ChartForm::table;
    if (name == "fenced") return core::ChartForm::fenced;
    PyErr_Format(PyExc_ValueError, "%s() argument 'charts' must be 'table' or 'fenced', not '%s'", function, charts);
    return std::nullopt;
}

// With count 5, index -1 resolves to 4, while -6 and 5 are out of range. The message reports the
// index as given.
std::optional<std::size_t> resolve_index(long long index, std::size_t count) {
    const long long n = static_cast<long long>(count);
    const long long resolved = index < 0 ? index + n : index;
    // A count of zero makes every index out of range.
    if (resolved < 0 || resolved >= n) {
        PyErr_Format(PyExc_IndexError, "slide index %lld out of range for %zu slides", index, count);
        return std::nullopt;
    }
    return static_cast<std::size_t>(resolved);
}

std::optional<std::vector<std::size_t>> resolve_indexes(PyObject* indexes, std::size_t count) {
    if (indexes == Py_None) {
        std::vector<std::size_t> every(count);
        std::iota(every.begin(), every.end(), std::size_t{0});
        return every;
    }
    // A str is excluded explicitly because it is itself a sequence.
    if (PyUnicode_Check(indexes) || !PySequence_Check(indexes)) {
        PyErr_Format(PyExc_TypeError, "indexes must be a sequence of ints or None, not %.200s",
                     TypeName(indexes).c_str());
        return std::nullopt;
    }
    // Copied into a tuple, so the items stay valid while the loop converts them.
    Ref sequence = Ref::steal(PySequence_Tuple(indexes));
    if (!sequence) return std::nullopt;
    const Py_ssize_t size = PyTuple_Size(sequence.get());
    std::vector<std::size_t> resolved;
    resolved.reserve(static_cast<std::size_t>(size));
    for (Py_ssize_t i = 0; i < size; ++i) {
        PyObject* item = PyTuple_GetItem(sequence.get(), i);
        if (!PyIndex_Check(item)) {
            PyErr_Format(PyExc_TypeError, "indexes must contain ints, not %.200s", TypeName(item).c_str());
            return std::nullopt;
        }
        // An int beyond Py_ssize_t raises OverflowError instead of wrapping.
        const Py_ssize_t index = PyNumber_AsSsize_t(item, PyExc_OverflowError);
        if (index == -1 && PyErr_Occurred()) return std::nullopt;
        const auto one = resolve_index(index, count);
        if (!one) return std::nullopt;
        resolved.push_back(*one);
    }
    return resolved;
}

bool add_document_type(PyObject* module) {
    // The type is built only once; a later call only adds the existing type to the module.
    if (!document_type) {
        PyType_Slot slots[] = {
            {Py_tp_new, reinterpret_cast<void*>(&document_new)},
            {Py_tp_dealloc, reinterpret_cast<void*>(&document_dealloc)},
            {Py_tp_repr, reinterpret_cast<void*>(&document_repr)},
            {Py_tp_iter, reinterpret_cast<void*>(&document_iter)},
            {Py_mp_length, reinterpret_cast<void*>(&document_length)},
            {Py_mp_subscript, reinterpret_cast<void*>(&document_getitem)},
            {Py_sq_length, reinterpret_cast<void*>(&document_length)},
            {Py_tp_methods, document_methods},
            {Py_tp_getset, document_getset},
            {Py_tp_doc, const_cast<char*>("Document(path=None, *, data=None, threads=None, max_ratio=100, "
                                          "max_part_size=1073741824)\n--\n\n"
                                          "An open presentation.\n" VELMORA_READ_LIMITS_DOC)},
            {0, nullptr},
        };
        // Without Py_TPFLAGS_BASETYPE, Document cannot be subclassed, and IMMUTABLETYPE blocks
        // setting attributes on the class.
        PyType_Spec type_spec = {"velmora.Document", static_cast<int>(sizeof(DocumentObject)), 0,
                            Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE, slots};
        document_type = PyType_FromSpec(&type_spec);
        if (!document_type) return false;
    }
    return PyModule_AddObjectRef(module, "Document", document_type) == 0;
}

}  // namespace velmora::py
