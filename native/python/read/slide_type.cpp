// Slide, one slide parsed once and kept, reading through its deck for
// whatever follows a relationship, and SlideIter, which hands slides out lazily.
#include <atomic>
#include <new>
#include <variant>

#include "convert.hpp"
#include "core/base/utf8.hpp"
#include "debug.hpp"
#include "errors.hpp"
#include "gil.hpp"
#include "guard.hpp"
#include "heap_type.hpp"
#include "methods.hpp"
#include "read/reading.hpp"
#include "read/values.hpp"

namespace velmora::py {
namespace {

// The Python object behind Slide. Both fields after the header are built with placement new in
// wrap_slide and destroyed by hand in slide_dealloc, so any field added here needs a matching
// construction and destruction in both places.
struct SlideObject {
    // Must stay first, so that every reinterpret_cast from PyObject* to SlideObject* in this file
    // lands on the right fields.
    PyObject_HEAD
    SlideSnapshot snapshot;
    // Kept so that methods following a relationship can build a core::Document for the slide; each
    // Slide holds its own copy, taken from the deck it was opened from.
    Deck deck;
};

// Valid only when self really is a SlideObject, which holds for every getter and method registered
// on slide_type below.
const SlideSnapshot& snapshot(PyObject* self) { return reinterpret_cast<SlideObject*>(self)->snapshot; }

// Runs `work(slide)` on the kept slide without the lock, with a handle of
// the deck for whatever follows a relationship; gives the work's Result.
template <class Work>
auto on_slide(PyObject* self, Work&& work) -> decltype(work(std::declval<core::Slide&>())) {
    // The Document is made from the deck while the lock is still held; only the work passed in
    // runs after the lock is released.
    const auto* object = reinterpret_cast<SlideObject*>(self);
    const core::Document document = object->deck.document();
    const SlideSnapshot& kept = object->snapshot;
    // A fresh core::Slide is assembled from the kept snapshot's fields on each call and points at
    // the local document, so it lives only for the length of this call.
    core::Slide slide{kept.part, kept.content, kept.report, &document, kept.index};
    // Whatever the work touches must not involve Python objects, because it runs after the lock is
    // released; results come back as a Result and are turned into Python values only after this
    // returns.
    return without_gil([&] { return work(slide); });
}

template <class T>
using Result = core::Result<T>;

// Runs the destructors of the two fields that wrap_slide built with placement new, then hands the
// memory back with free_instance; the header itself needs no destructor.
void slide_dealloc(PyObject* self) {
    auto* object = reinterpret_cast<SlideObject*>(self);
    object->snapshot.~SlideSnapshot();
    object->deck.~Deck();
    free_instance(self);
}

// Shows the one-based number, so the slide at index 0 prints as Slide(number=1, part=...), with
// the part quoted by debug_quoted.
PyObject* slide_repr(PyObject* self) {
    return guarded([&] {
        const SlideSnapshot& s = snapshot(self);
        return to_py("Slide(number=" + std::to_string(s.index + 1) + ", part=" + debug_quoted(s.part) + ")");
    });
}

// -- properties --------------------------------------------------------------------

PyObject* slide_index(PyObject* self, void*) { return to_py(std::uint64_t{snapshot(self).index}); }
// Brace initialisation rejects narrowing, so index + 1 compiles only while index stays an unsigned
// type no wider than 64 bits; index 4 gives number 5.
PyObject* slide_number(PyObject* self, void*) { return to_py(std::uint64_t{snapshot(self).index + 1}); }
PyObject* slide_part(PyObject* self, void*) { return to_py(snapshot(self).part); }
// Hidden is the negation of the slide's show flag, so a slide with show false reports hidden True.
PyObject* slide_hidden(PyObject* self, void*) { return to_py(!snapshot(self).content->show); }
PyObject* slide_name(PyObject* self, void*) { return to_py(snapshot(self).content->name); }
// Unlike the plain field getters above, the title is computed from the kept content on each
// access, under guarded.
PyObject* slide_title(PyObject* self, void*) {
    return guarded([&] { return to_py(snapshot(self).content->title()); });
}
// These are the warnings in the report kept from the slide's first parse; later text or markdown
// calls discard their own reports and never add to this list.
PyObject* slide_warnings(PyObject* self, void*) {
    return guarded([&] { return to_py(snapshot(self).report.warnings()); });
}

// -- methods -----------------------------------------------------------------------

// The switches and the order of `text` and `shape_texts`.
std::optional<core::TextOptions> slide_text_options(PyObject* args, PyObject* kwargs, const char* function) {
    // The order of these names must match both the converters in the format string and the order
    // of the output pointers passed to PyArg_ParseTupleAndKeywords.
    static const char* keywords[] = {"furniture", "hidden_shapes", "alt_text", "charts", "diagrams", "order", nullptr};
    // The p converter writes 0 or 1 into each int; charts and diagrams default on, and the other
    // switches default off.
    int furniture = 0, hidden_shapes = 0, alt_text = 0, charts = 1, diagrams = 1;
    const char* order_name = "document";
    // Every argument is optional (|) and keyword-only ($), with five p flags and one s string; the
    // text after the colon names the function in parse errors, for example "text" or
    // "shape_texts".
    const std::string format = std::string("|$ppppps:") + function;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, format.c_str(), const_cast<char**>(keywords), &furniture,
                                     &hidden_shapes, &alt_text, &charts, &diagrams, &order_name))
        return std::nullopt;
    // An unknown order name gives an empty result; this returns nullopt, and each caller then
    // returns nullptr without raising anything further.
    const auto order = shape_order_argument(order_name, function);
    if (!order) return std::nullopt;
    return core::TextOptions{.furniture = furniture != 0, .hidden_shapes = hidden_shapes != 0,
                             .alt_text = alt_text != 0, .charts = charts != 0, .diagrams = diagrams != 0,
                             .order = *order};
}

PyObject* slide_text(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        const auto parsed = slide_text_options(args, kwargs, "text");
        if (!parsed) return nullptr;
        const core::TextOptions& options = *parsed;
        // With both charts and diagrams off, the text is written straight from the kept shapes
        // while the lock is held, with no Document built and no lock released.
        if (!options.charts && !options.diagrams) {
            std::string text;
            core::write_content_text(snapshot(self).content->shapes, options, text);
            return to_py(text);
        }
        // Otherwise the text goes through the deck; the report this call fills is discarded, so
        // new problems do not reach the slide's warnings.
        auto text = on_slide(self, [&](core::Slide& slide) -> Result<std::string> {
            core::ExtractReport ignored;
            return slide.text_reporting(options, ignored);
        });
        if (!text) return raise(text.error());
        return to_py(*text);
    });
}

PyObject* slide_markdown(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        static const char* keywords[] = {"headings",  "notes",  "comments", "hidden_shapes",
                                          "furniture", "images", "order",    "charts",        nullptr};
        // Headings and images default on; notes, comments, hidden shapes and furniture default
        // off.
        int headings = 1, notes = 0, comments = 0, hidden_shapes = 0, furniture = 0, images = 1;
        const char *order_name = "document", *charts_name = "table";
        // Six p flags, then two s strings for order and charts, all keyword-only; argument names
        // and pointers follow the keywords array above.
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|$ppppppss:markdown", const_cast<char**>(keywords),
                                         &headings, &notes, &comments, &hidden_shapes, &furniture, &images,
                                         &order_name, &charts_name))
            return nullptr;
        const auto order = shape_order_argument(order_name, "markdown");
        if (!order) return nullptr;
        // The chart form name is checked the same way as the order name, and an unknown name ends
        // the call with nullptr.
        const auto charts = chart_form_argument(charts_name, "markdown");
        if (!charts) return nullptr;
        // MarkdownOptions is filled by position, so this list must follow the struct's field
        // order; the fourth field is always true and cannot be set from Python.
        const core::MarkdownOptions options{headings != 0,      notes != 0,     comments != 0, true,
                                            hidden_shapes != 0, furniture != 0, images != 0,   *order,
                                            *charts};
        auto markdown = on_slide(self, [&](core::Slide& slide) -> Result<std::string> {
            core::ExtractReport ignored;
            return slide.markdown(options, ignored);
        });
        if (!markdown) return raise(markdown.error());
        return to_py(*markdown);
    });
}

PyObject* slide_shape_texts(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        // This takes the same switches as text, but it has no shortcut: it always goes through the
        // deck, even when charts and diagrams are both off.
        const auto options = slide_text_options(args, kwargs, "shape_texts");
        if (!options) return nullptr;
        auto texts = on_slide(self, [&](core::Slide& slide) -> Result<std::vector<std::pair<const core::Shape*, std::string>>> {
            core::ExtractReport ignored;
            return slide.shape_texts(*options, ignored);
        });
        if (!texts) return raise(texts.error());
        // The pairs are turned into the Python list together with the snapshot's kept content.
        return shape_text_list(snapshot(self).content, *texts);
    });
}

PyObject* slide_notes(PyObject* self, PyObject*) {
    return guarded([&]() -> PyObject* {
        // There are no options to parse; an error raises, and any other result converts with
        // to_py, which by the method's docstring may be None.
        auto notes = on_slide(self, [](core::Slide& slide) { return slide.notes_text(); });
        if (!notes) return raise(notes.error());
        return to_py(*notes);
    });
}

// Built straight from the kept content while the lock is held; nothing here goes through the deck.
PyObject* slide_shapes(PyObject* self, PyObject*) {
    return guarded([&] { return shape_list(snapshot(self).content); });
}

PyObject* slide_paragraphs(PyObject* self, PyObject*) {
    return guarded([&] {
        std::vector<std::string> texts;
        // Stores a paragraph's untrimmed text, and only if trimming leaves something: "  x " is
        // kept as "  x ", and "   " is dropped.
        const auto keep = [&texts](const std::vector<core::Paragraph>& paragraphs) {
            for (const core::Paragraph& paragraph : paragraphs) {
                std::string text = paragraph.text();
                if (!core::trim_white_space(text).empty()) texts.push_back(std::move(text));
            }
        };
        core::ShapeWalk walk = snapshot(self).content->walk();
        // The walk returns null once every shape is done; it visits more than the top level, as
        // group children are covered by the same walk.
        for (const core::Shape* shape = walk.next(); shape; shape = walk.next()) {
            if (const core::TextBody* body = shape->text_body()) keep(body->paragraphs);
            // Only origin cells are read, so the text of a merged cell is counted once rather than
            // once per cell it spans.
            if (const auto* table = std::get_if<core::Table>(&shape->content))
                for (const core::Row& row : table->rows)
                    for (const core::Cell& cell : row.cells)
                        if (cell.is_origin()) keep(cell.body.paragraphs);
        }
        return to_py(texts);
    });
}

PyObject* slide_tables(PyObject* self, PyObject*) {
    return guarded([&] {
        std::vector<std::vector<std::vector<std::string>>> tables;
        core::ShapeWalk walk = snapshot(self).content->walk();
        for (const core::Shape* shape = walk.next(); shape; shape = walk.next())
            if (const auto* table = std::get_if<core::Table>(&shape->content)) tables.push_back(table->text_rows());
        return to_py(tables);
    });
}

// Raises the Result's error, or calls wrap once per item in order to build the Python list.
template <class Item, class Wrap>
PyObject* wrapped_list(const Result<std::vector<Item>>& items, Wrap wrap) {
    if (!items) return raise(items.error());
    return list_of(*items, [&wrap](const Item& item) { return wrap(item); });
}

PyObject* slide_images(PyObject* self, PyObject*) {
    return guarded([&] {
        return wrapped_list(on_slide(self, [](core::Slide& slide) { return slide.images(); }),
                            [](const core::ImageRef& image) { return wrap_image(image); });
    });
}

PyObject* slide_embedded_objects(PyObject* self, PyObject*) {
    return guarded([&] {
        return wrapped_list(on_slide(self, [](core::Slide& slide) { return slide.objects(); }),
                            [](const core::ObjectRef& object) { return wrap_object(object); });
    });
}

PyObject* slide_charts(PyObject* self, PyObject*) {
    return guarded([&] {
        // Each item is a pair of shape id and chart data, in the argument order that wrap_chart
        // takes.
        return wrapped_list(on_slide(self, [](core::Slide& slide) { return slide.charts(); }),
                            [](const auto& chart) { return wrap_chart(chart.first, chart.second); });
    });
}

PyObject* slide_diagrams(PyObject* self, PyObject*) {
    return guarded([&] {
        return wrapped_list(on_slide(self, [](core::Slide& slide) { return slide.diagrams(); }),
                            [](const auto& diagram) { return wrap_diagram(diagram.first, diagram.second); });
    });
}

PyObject* slide_comments(PyObject* self, PyObject*) {
    return guarded([&] {
        return wrapped_list(on_slide(self, [](core::Slide& slide) { return slide.comments(); }),
                            [](const core::Comment& comment) { return wrap_comment(comment); });
    });
}

// Copies the bytes into a new Python bytes object; the size is cast to Py_ssize_t for the C API.
PyObject* bytes_of(const Result<core::Bytes>& bytes) {
    if (!bytes) return raise(bytes.error());
    return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(bytes->data()),
                                     static_cast<Py_ssize_t>(bytes->size()));
}

// The one positional-or-keyword argument `name` of `function`.
PyObject* one_argument(PyObject* args, PyObject* kwargs, const char* function, const char* name) {
    // Not static like the other keyword arrays, because the name differs from caller to caller.
    const char* keywords[] = {name, nullptr};
    // The O converter makes the single argument required and gives a borrowed reference, which
    // stays valid while args or kwargs hold it.
    const std::string format = std::string("O:") + function;
    PyObject* value = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, format.c_str(), const_cast<char**>(keywords), &value))
        return nullptr;
    return value;
}

PyObject* slide_image_bytes(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        PyObject* argument = one_argument(args, kwargs, "image_bytes", "image");
        if (!argument) return nullptr;
        // Returns null for any object that is not an Image, which becomes the TypeError below.
        const core::ImageRef* image = image_of(argument);
        if (!image) {
            PyErr_Format(PyExc_TypeError, "image_bytes() argument 'image' must be Image, not %.200s",
                         TypeName(argument).c_str());
            return nullptr;
        }
        // An image with no stored part is rejected here, before any Document is built or the lock
        // released.
        if (!image->part) return raise("image " + image->rel_id + " is not stored in the package");
        // The reference is copied while the lock is held, so the work that runs without the lock
        // reads only its own value.
        const core::ImageRef copy = *image;
        return bytes_of(on_slide(self, [&copy](core::Slide& slide) { return slide.image_bytes(copy); }));
    });
}

PyObject* slide_object_bytes(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        PyObject* argument = one_argument(args, kwargs, "object_bytes", "object");
        if (!argument) return nullptr;
        const core::ObjectRef* object = object_of(argument);
        if (!object) {
            PyErr_Format(PyExc_TypeError, "object_bytes() argument 'object' must be EmbeddedObject, not %.200s",
                         TypeName(argument).c_str());
            return nullptr;
        }
        // An object's rel_id is optional, so a missing id leaves an empty space in the message.
        if (!object->part) return raise("object " + object->rel_id.value_or("") + " is not stored in the package");
        const core::ObjectRef copy = *object;
        return bytes_of(on_slide(self, [&copy](core::Slide& slide) { return slide.object_bytes(copy); }));
    });
}

// A missing value becomes None by way of to_py, and a failed Result raises instead.
PyObject* optional_text(const Result<std::optional<std::string>>& text) {
    if (!text) return raise(text.error());
    return to_py(*text);
}

PyObject* slide_hyperlink(PyObject* self, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        PyObject* argument = one_argument(args, kwargs, "hyperlink", "rel_id");
        if (!argument) return nullptr;
        // str_argument rejects anything that is not a str, and in that case the call returns
        // nullptr.
        const auto rel_id = str_argument(argument, "hyperlink", "rel_id");
        if (!rel_id) return nullptr;
        return optional_text(on_slide(self, [&](core::Slide& slide) { return slide.hyperlink_target(*rel_id); }));
    });
}

PyObject* slide_notes_part(PyObject* self, PyObject*) {
    return guarded([&] { return optional_text(on_slide(self, [](core::Slide& slide) { return slide.notes_part(); })); });
}

PyObject* slide_layout_part(PyObject* self, PyObject*) {
    return guarded([&] {
        return optional_text(
            on_slide(self, [](core::Slide& slide) { return slide.related_part(core::RelKind::SlideLayout); }));
    });
}

PyObject* slide_layout(PyObject* self, PyObject*) {
    return guarded([&]() -> PyObject* {
        auto layout = on_slide(self, [](core::Slide& slide) { return slide.layout(); });
        if (!layout) return raise(layout.error());
        // The Result holds an optional layout: an error raises, an empty optional gives None, and
        // otherwise the layout info is moved into a SlideLayout value.
        if (!*layout) Py_RETURN_NONE;
        return wrap_layout(std::move(**layout));
    });
}

PyObject* slide_comments_part(PyObject* self, PyObject*) {
    return guarded([&] {
        return optional_text(on_slide(self, [](core::Slide& slide) -> Result<std::optional<std::string>> {
            // The modern comments relationship is tried first. The legacy one is looked up only
            // when that lookup succeeded and found nothing. An error from the modern lookup is
            // returned as it is, without trying the legacy one.
            auto modern = slide.related_part(core::RelKind::ModernComments);
            if (!modern || *modern) return modern;
            return slide.related_part(core::RelKind::Comments);
        }));
    });
}

// Each docstring begins "name($self, ...)\n--\n\n", the form from which Python takes a method's
// text signature; keywords_method adapts each keyword-taking function to the slot type. The
// all-null entry ends the table.
PyMethodDef slide_methods[] = {
    {"text", keywords_method(slide_text), METH_VARARGS | METH_KEYWORDS,
     "text($self, *, furniture=False, hidden_shapes=False, alt_text=False, charts=True, diagrams=True, "
     "order='document')\n--\n\nThe slide's text: shapes in z-order (`order='visual'`: in reading order),\n"
     "paragraphs one per line."},
    {"markdown", keywords_method(slide_markdown), METH_VARARGS | METH_KEYWORDS,
     "markdown($self, *, headings=True, notes=False, comments=False, hidden_shapes=False, furniture=False, "
     "images=True, order='document', charts='table')\n--\n\nThis slide as Markdown, without a trailing newline; "
     "`order='visual'`\ntakes the shapes in reading order, `charts='fenced'` writes charts as\nfenced `chart` "
     "blocks."},
    {"shape_texts", keywords_method(slide_shape_texts), METH_VARARGS | METH_KEYWORDS,
     "shape_texts($self, *, furniture=False, hidden_shapes=False, alt_text=False, charts=True, diagrams=True, "
     "order='document')\n--\n\nEach shape that gives the slide's text, with the text it gives, as\n"
     "`(shape, text)` pairs in the order `text()` writes them."},
    {"notes", slide_notes, METH_NOARGS, "notes($self)\n--\n\nThe speaker notes as text, or None."},
    {"shapes", slide_shapes, METH_NOARGS,
     "shapes($self)\n--\n\nThe top-level shapes in z-order; groups carry their children."},
    {"paragraphs", slide_paragraphs, METH_NOARGS,
     "paragraphs($self)\n--\n\nEvery non-empty paragraph on the slide, in order, including table cells."},
    {"tables", slide_tables, METH_NOARGS,
     "tables($self)\n--\n\nEvery table as rows of cell texts; merged-away cells are omitted."},
    {"images", slide_images, METH_NOARGS, "images($self)\n--\n\nPictures on the slide with their image parts."},
    {"image_bytes", keywords_method(slide_image_bytes), METH_VARARGS | METH_KEYWORDS,
     "image_bytes($self, image)\n--\n\nThe bytes of an image part referenced from this slide."},
    {"embedded_objects", slide_embedded_objects, METH_NOARGS,
     "embedded_objects($self)\n--\n\nEmbedded objects on the slide with their package parts."},
    {"object_bytes", keywords_method(slide_object_bytes), METH_VARARGS | METH_KEYWORDS,
     "object_bytes($self, object)\n--\n\nThe bytes of an embedded object's part."},
    {"charts", slide_charts, METH_NOARGS, "charts($self)\n--\n\nEvery chart on the slide, in z-order."},
    {"diagrams", slide_diagrams, METH_NOARGS,
     "diagrams($self)\n--\n\nEvery diagram (SmartArt) on the slide, in z-order."},
    {"comments", slide_comments, METH_NOARGS,
     "comments($self)\n--\n\nThe slide's comments in order, replies after their parent."},
    {"hyperlink", keywords_method(slide_hyperlink), METH_VARARGS | METH_KEYWORDS,
     "hyperlink($self, rel_id)\n--\n\nThe target of a hyperlink relationship id: a URL, or an internal part name."},
    {"notes_part", slide_notes_part, METH_NOARGS, "notes_part($self)\n--\n\nThe Notes Slide part name, or None."},
    {"layout_part", slide_layout_part, METH_NOARGS,
     "layout_part($self)\n--\n\nThe Slide Layout part name, or None."},
    {"layout", slide_layout, METH_NOARGS,
     "layout($self)\n--\n\nThe layout the slide is on (its part, its name, and the frames its\n"
     "placeholders inherit), or None when it names none or the deck is legacy."},
    {"comments_part", slide_comments_part, METH_NOARGS,
     "comments_part($self)\n--\n\nThe comments part name of either format, or None."},
    {nullptr, nullptr, 0, nullptr},
};

// Every entry has a null setter, so all seven properties are read-only.
PyGetSetDef slide_getset[] = {
    {"index", slide_index, nullptr, "Zero-based position in the deck.", nullptr},
    {"number", slide_number, nullptr, "One-based position in the deck.", nullptr},
    {"part", slide_part, nullptr, "The Slide part name, such as `/ppt/slides/slide1.xml`.", nullptr},
    {"hidden", slide_hidden, nullptr, "True for slides marked hidden.", nullptr},
    {"name", slide_name, nullptr, "`cSld/@name`, if set.", nullptr},
    {"title", slide_title, nullptr, "The first title placeholder's text.", nullptr},
    {"warnings", slide_warnings, nullptr, "One line per problem the parser skipped on this slide.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Stays null until add_slide_types creates the type; wrap_slide needs it to have been set.
PyTypeObject* slide_type = nullptr;

// -- SlideIter ---------------------------------------------------------------------

struct SlideIterObject {
    // Must stay first so that the casts in iter_dealloc and iter_next reach the fields.
    PyObject_HEAD
    Deck deck;
    // Fixed when the iterator is made, and never checked against the deck again.
    std::size_t count;
    // Each call claims a distinct position through fetch_add, even when several threads call next
    // on the same iterator.
    std::atomic<std::size_t> next;
};

// Destroys the two fields that new_slide_iter built with placement new; count is a plain integer
// and needs no destructor.
void iter_dealloc(PyObject* self) {
    auto* object = reinterpret_cast<SlideIterObject*>(self);
    object->deck.~Deck();
    object->next.~atomic();
    free_instance(self);
}

// An iterator returns a new reference to itself from iter, as the iterator protocol requires.
PyObject* iter_self(PyObject* self) { return Py_NewRef(self); }

PyObject* iter_next(PyObject* self) {
    return guarded([&]() -> PyObject* {
        auto* object = reinterpret_cast<SlideIterObject*>(self);
        // Every call moves the position, so a failed slide is passed over by
        // the next call and an exhausted iterator stays exhausted.
        const std::size_t position = object->next.fetch_add(1);
        // With count 3, calls claim 0, 1 and 2, and every later call claims 3 or more and ends
        // here, returning null with no error set.
        if (position >= object->count) return nullptr;  // StopIteration
        // The Document is made while the lock is held; only the opening and snapshotting of the
        // slide run without it.
        const core::Document document = object->deck.document();
        auto slide = without_gil([&]() -> Result<SlideSnapshot> {
            auto opened = document.slide(position);
            if (!opened) return core::fail(opened.error());
            // The opened slide is moved into a snapshot, so the Slide object no longer refers to
            // this local Document.
            return snapshot_of(std::move(*opened));
        });
        if (!slide) return raise(slide.error());
        // The new Slide gets its own copy of the iterator's deck.
        return wrap_slide(std::move(*slide), object->deck);
    });
}

PyTypeObject* slide_iter_type = nullptr;

PyTypeObject* make_type(PyType_Spec type_spec) { return reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&type_spec)); }

}  // namespace

// Moves part, content and report out of the slide and keeps its index; the Document pointer is
// left behind, so a snapshot outlives the Document that opened it.
SlideSnapshot snapshot_of(core::Slide slide) {
    return {std::move(slide.part), std::move(slide.content), std::move(slide.report), slide.index};
}

PyObject* wrap_slide(SlideSnapshot snapshot, const Deck& deck) {
    PyObject* self = new_instance(slide_type);
    // If allocation fails, nothing is constructed and no destructor is run, so a failed wrap
    // leaves no half-built object behind.
    if (!self) return nullptr;
    auto* object = reinterpret_cast<SlideObject*>(self);
    new (&object->snapshot) SlideSnapshot(std::move(snapshot));
    new (&object->deck) Deck(deck);
    return self;
}

PyObject* new_slide_iter(const Deck& deck, std::size_t count) {
    PyObject* self = new_instance(slide_iter_type);
    if (!self) return nullptr;
    auto* object = reinterpret_cast<SlideIterObject*>(self);
    new (&object->deck) Deck(deck);
    object->count = count;
    // The atomic is built in place and starts at position 0; count comes from the caller.
    new (&object->next) std::atomic<std::size_t>(0);
    return self;
}

bool add_slide_types(PyObject* module) {
    // The types are made once and kept in the static pointers; if Slide was made but SlideIter
    // failed, a later call makes only SlideIter.
    if (!slide_type) {
        PyType_Slot slots[] = {
            {Py_tp_dealloc, reinterpret_cast<void*>(&slide_dealloc)},
            {Py_tp_repr, reinterpret_cast<void*>(&slide_repr)},
            {Py_tp_methods, slide_methods},
            {Py_tp_getset, slide_getset},
            {Py_tp_doc, const_cast<char*>("One parsed slide.")},
            {0, nullptr},
        };
        // The basic size is that of the whole C++ struct, and the item size is 0; the flags forbid
        // creating instances from Python, so instances come only from wrap_slide or
        // new_slide_iter.
        slide_type = make_type({"velmora.Slide", static_cast<int>(sizeof(SlideObject)), 0,
                                Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION | Py_TPFLAGS_IMMUTABLETYPE,
                                slots});
        if (!slide_type) return false;
    }
    if (!slide_iter_type) {
        PyType_Slot slots[] = {
            {Py_tp_dealloc, reinterpret_cast<void*>(&iter_dealloc)},
            {Py_tp_iter, reinterpret_cast<void*>(&iter_self)},
            {Py_tp_iternext, reinterpret_cast<void*>(&iter_next)},
            {Py_tp_doc, const_cast<char*>("Iterates a document's slides lazily.")},
            {0, nullptr},
        };
        slide_iter_type = make_type({"velmora.SlideIter", static_cast<int>(sizeof(SlideIterObject)), 0,
                                     Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION | Py_TPFLAGS_IMMUTABLETYPE,
                                     slots});
        if (!slide_iter_type) return false;
    }
    // AddObjectRef takes its own reference, so the static pointers keep theirs; because of the &&,
    // SlideIter is added only if adding Slide succeeded.
    return PyModule_AddObjectRef(module, "Slide", reinterpret_cast<PyObject*>(slide_type)) == 0 &&
           PyModule_AddObjectRef(module, "SlideIter", reinterpret_cast<PyObject*>(slide_iter_type)) == 0;
}

}  // namespace velmora::py
