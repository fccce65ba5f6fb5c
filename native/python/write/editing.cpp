/*
 * Implements write.Presentation's editing methods: opening a deck from a path, bytes or a binary
 * file, and inserting, removing, moving, duplicating and importing slides. An opened deck becomes
 * a Presentation whose slides each point back into the shared edit::Deck rather than holding
 * copies of their content. Python indexes go through `position`, and slides go through slide_for
 * and accept_slide, which check the target deck's layouts. Opening and re-saving release the lock,
 * so they finish before PresentationClass::change marks the destination busy and edits its slide
 * list.
 */
#include "write/editing.hpp"

#include "convert.hpp"
#include "heap_type.hpp"
#include "ref.hpp"
#include "core/archive/source.hpp"
#include "core/base/quote.hpp"
#include "deck_input.hpp"
#include "errors.hpp"
#include "gil.hpp"
#include "guard.hpp"
#include "read/read_limits.hpp"
#include "write/classes.hpp"
#include "write/edit/deck.hpp"
#include "write/edit/layout_choice.hpp"
#include "write/edit/new_slides.hpp"

namespace velmora::py::writing {
namespace {

using write::Presentation;
using write::Slide;

// A Python index into `size` items, negative counting from the end; `end`
// allows the position just past the last, as for inserting.
std::optional<std::size_t> position(PyObject* value, std::size_t size, bool end = false) {
    // An integer too large for Py_ssize_t raises IndexError, not OverflowError. Because -1 is also
    // a valid index, PyErr_Occurred tells the two apart.
    const Py_ssize_t index = PyNumber_AsSsize_t(value, PyExc_IndexError);
    if (index == -1 && PyErr_Occurred()) return std::nullopt;
    const auto count = static_cast<Py_ssize_t>(size);
    // With 5 slides, -1 resolves to 4 and -6 to -1, which is refused; 5 passes only with `end`, so
    // insert can append.
    const Py_ssize_t resolved = index < 0 ? index + count : index;
    if (resolved < 0 || resolved > count || (resolved == count && !end)) {
        PyErr_SetString(PyExc_IndexError, "slide index out of range");
        return std::nullopt;
    }
    return static_cast<std::size_t>(resolved);
}

// The slides of an opened deck, each carried over as it is.
Presentation opened_presentation(std::shared_ptr<const write::edit::Deck> deck) {
    // The shared deck goes into the model so that later calls can look up its layouts and carried
    // slides stay alive.
    Presentation out{deck->size(), {}, deck->theme(), {}, deck};
    for (const write::edit::SlideInfo& info : deck->slides()) {
        Slide slide;
        // A slide holds only the deck pointer and its part, so nothing of the slide's content is
        // copied here.
        slide.carried = write::CarriedSlide{deck, info.part};
        out.slides.push_back(std::move(slide));
    }
    return out;
}

// A deck from a path, data or a binary file, opened without the lock and
// read within `limits`.
std::optional<Presentation> open_deck(PyObject* path, PyObject* data, const core::InflateLimits& limits) {
    // A binary file given in the place of a path is read as data.
    if (path && path != Py_None && !data && PyObject_HasAttrString(path, "read")) std::swap(path, data);
    auto input = deck_input(path, data);
    if (!input) return std::nullopt;
    // Only a path gives a name for opening errors; data input reports with an empty name.
    const std::string name = std::holds_alternative<DeckPath>(*input) ? std::get<DeckPath>(*input).text : "";
    std::optional<core::Error> opening;
    // No Python API may be used in here. A source failure is stored in `opening`, and a
    // placeholder io error fills the Result; since `opening` is checked first, the placeholder is
    // never raised.
    auto deck = without_gil([&]() -> write::Result<std::shared_ptr<const write::edit::Deck>> {
        auto source = open_source(std::move(*input));
        if (!source) {
            opening = source.error();
            return write::fail(write::Error::io(""));
        }
        return write::edit::Deck::open(std::move(*source), limits);
    });
    if (opening) {
        raise_opening(*opening, name);
        return std::nullopt;
    }
    if (!deck) {
        raise(deck.error().to_string());
        return std::nullopt;
    }
    // Reading warnings become Python warnings; if a filter turns one into an error, the open
    // fails.
    if (!warn_all((*deck)->warnings())) return std::nullopt;
    return opened_presentation(std::move(*deck));
}

// Whether `deck` has a layout for the slide; false with ValueError set.
bool accept_slide(const Presentation& deck, const Slide& slide) {
    // A deck built from scratch has no named layouts, so any slide naming one is refused, and the
    // message lists the built-in choices.
    if (!deck.opened) {
        if (!slide.layout_name) return true;
        const std::string message = "unknown layout " + core::quoted(*slide.layout_name) +
                                    "; use title, title_and_content, title_only or blank";
        PyErr_SetString(PyExc_ValueError, message.c_str());
        return false;
    }
    // For an opened deck, layout_for resolves the slide against its layouts and this deck's theme,
    // and its error text becomes the ValueError.
    const auto layout = write::edit::layout_for(*deck.opened, slide, deck.theme);
    if (layout) return true;
    PyErr_SetString(PyExc_ValueError, layout.error().to_string().c_str());
    return false;
}

// A write.Presentation's slides not saved yet have no layout or master of
// its own: to keep its look they come as that deck saves them, each as the
// slides it becomes, and `chosen` is moved to those.
std::optional<Presentation> as_saved(const Presentation& deck, std::vector<std::size_t>& chosen) {
    std::vector<std::size_t> counts;
    // Counting and serializing both run without the lock; the bytes are reopened from memory with
    // no limits argument.
    auto saved = without_gil([&]() -> write::Result<std::shared_ptr<const write::edit::Deck>> {
        auto written = deck.written_slide_counts();
        if (!written) return std::unexpected(written.error());
        counts = std::move(*written);
        auto bytes = deck.to_bytes();
        if (!bytes) return std::unexpected(bytes.error());
        return write::edit::Deck::open(std::make_shared<core::MemorySource>(std::move(*bytes)));
    });
    if (!saved) {
        raise(saved.error().to_string());
        return std::nullopt;
    }
    // counts[i] is the number of slides that slide i becomes when saved, and `first` holds their
    // running start. For counts {1,2,1}, first is {0,1,3}, and chosen {1,2} moves to {1,2,3}.
    std::vector<std::size_t> first(counts.size(), 0);
    for (std::size_t i = 1; i < counts.size(); ++i) first[i] = first[i - 1] + counts[i - 1];
    std::vector<std::size_t> moved;
    for (std::size_t at : chosen) {
        for (std::size_t i = 0; i < counts[at]; ++i) moved.push_back(first[at] + i);
    }
    chosen = std::move(moved);
    return opened_presentation(std::move(*saved));
}

// The look imported slides take, by its keyword name; nothing with
// TypeError or ValueError set for anything else.
std::optional<write::Formatting> formatting_of(PyObject* value) {
    // Left out, imported slides take the destination's look.
    if (!value) return write::Formatting::destination;
    if (!PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "formatting must be a str, not %.200s", TypeName(value).c_str());
        return std::nullopt;
    }
    Py_ssize_t size = 0;
    // This fails with the error set for a str that UTF-8 cannot hold, such as one with a lone
    // surrogate.
    const char* text = PyUnicode_AsUTF8AndSize(value, &size);
    if (!text) return std::nullopt;
    const std::string_view name(text, static_cast<std::size_t>(size));
    if (name == "destination") return write::Formatting::destination;
    if (name == "source") return write::Formatting::source;
    const std::string message = "unknown formatting " + core::quoted(name) + "; use destination or source";
    PyErr_SetString(PyExc_ValueError, message.c_str());
    return std::nullopt;
}

}  // namespace

// The slide is copied, which fails while that Slide is busy, so later changes to the Python object
// do not reach the deck.
std::optional<Slide> slide_for(const Presentation& deck, PyObject* object) {
    if (!SlideClass::is_instance(object)) {
        PyErr_Format(PyExc_TypeError, "slide must be a write.Slide, not %.200s", TypeName(object).c_str());
        return std::nullopt;
    }
    auto slide = SlideClass::copy_of(object);
    if (!slide || !accept_slide(deck, *slide)) return std::nullopt;
    return slide;
}

// A static method; only `path` may be positional, and `data` and the limits are keyword-only.
PyObject* presentation_open(PyObject*, PyObject* args, PyObject* kwargs) {
    return guarded([&]() -> PyObject* {
        static const char* keywords[] = {"path", "data", "max_ratio", "max_part_size", nullptr};
        PyObject *path = nullptr, *data = nullptr, *max_ratio = nullptr, *max_part_size = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O$OOO:open", const_cast<char**>(keywords), &path, &data,
                                         &max_ratio, &max_part_size))
            return nullptr;
        // Bad limits fail before any file is touched.
        const auto limits = read_limits("open", max_ratio, max_part_size);
        if (!limits) return nullptr;
        auto deck = open_deck(path, data, *limits);
        if (!deck) return nullptr;
        return PresentationClass::wrap(std::move(*deck));
    });
}

// A deck not opened from a file lists no layouts.
PyObject* presentation_layouts(PyObject* self, PyObject*) {
    return PresentationClass::with(self, [](Presentation& deck) -> PyObject* {
        std::vector<std::string> names;
        if (deck.opened) {
            for (const write::edit::LayoutInfo& layout : deck.opened->layouts()) names.push_back(layout.name);
        }
        return to_py(names);
    });
}

PyObject* presentation_insert(PyObject* self, PyObject* args, PyObject* kwargs) {
    // Arguments are converted inside change, so an `__index__` that reaches back into this deck
    // gets "Already borrowed".
    return PresentationClass::change(self, [&](Presentation& deck) {
        static const char* keywords[] = {"index", "slide", nullptr};
        PyObject *index = nullptr, *slide_object = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO:insert", const_cast<char**>(keywords), &index, &slide_object))
            return false;
        // With `end` allowed, an index equal to the slide count appends; the slide is converted
        // only once the index is good.
        const auto at = position(index, deck.slides.size(), true);
        auto slide = at ? slide_for(deck, slide_object) : std::nullopt;
        if (!slide) return false;
        deck.slides.insert(deck.slides.begin() + static_cast<std::ptrdiff_t>(*at), std::move(*slide));
        return true;
    });
}

PyObject* presentation_remove(PyObject* self, PyObject* args, PyObject* kwargs) {
    return PresentationClass::change(self, [&](Presentation& deck) {
        static const char* keywords[] = {"index", nullptr};
        PyObject* index = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:remove", const_cast<char**>(keywords), &index)) return false;
        // Without `end`, only an existing slide can be named.
        const auto at = position(index, deck.slides.size());
        if (!at) return false;
        deck.slides.erase(deck.slides.begin() + static_cast<std::ptrdiff_t>(*at));
        return true;
    });
}

PyObject* presentation_move(PyObject* self, PyObject* args, PyObject* kwargs) {
    return PresentationClass::change(self, [&](Presentation& deck) {
        static const char* keywords[] = {"from_index", "to_index", nullptr};
        PyObject *from = nullptr, *to = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO:move", const_cast<char**>(keywords), &from, &to))
            return false;
        // Both indexes are checked against the count before removal. Since the target stays below
        // the count, it is still a valid insert position after the erase: with 3 slides, move(0,
        // 2) puts the first slide last.
        const auto source = position(from, deck.slides.size());
        const auto target = source ? position(to, deck.slides.size()) : std::nullopt;
        if (!target) return false;
        Slide slide = std::move(deck.slides[*source]);
        deck.slides.erase(deck.slides.begin() + static_cast<std::ptrdiff_t>(*source));
        deck.slides.insert(deck.slides.begin() + static_cast<std::ptrdiff_t>(*target), std::move(slide));
        return true;
    });
}

PyObject* presentation_duplicate(PyObject* self, PyObject* args, PyObject* kwargs) {
    return PresentationClass::change(self, [&](Presentation& deck) {
        static const char* keywords[] = {"index", nullptr};
        PyObject* index = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:duplicate", const_cast<char**>(keywords), &index))
            return false;
        const auto at = position(index, deck.slides.size());
        if (!at) return false;
        // A full copy, placed right after the original; a carried copy points into the same deck.
        Slide copy = deck.slides[*at];
        deck.slides.insert(deck.slides.begin() + static_cast<std::ptrdiff_t>(*at) + 1, std::move(copy));
        return true;
    });
}

PyObject* presentation_add_from(PyObject* self, PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"other", "indexes", "formatting", "max_ratio", "max_part_size", nullptr};
    PyObject *other = nullptr, *indexes = Py_None, *formatting_name = nullptr, *max_ratio = nullptr,
             *max_part_size = nullptr;
    // Arguments are parsed outside change, because opening another deck releases the lock;
    // `indexes` defaults to None, meaning all slides.
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|O$OOO:add_from", const_cast<char**>(keywords), &other, &indexes,
                                     &formatting_name, &max_ratio, &max_part_size))
        return nullptr;
    const auto formatting = formatting_of(formatting_name);
    if (!formatting) return nullptr;
    const auto limits = read_limits("add_from", max_ratio, max_part_size);
    if (!limits) return nullptr;
    // The other deck is read before this one is marked busy: opening it
    // releases the lock.
    std::optional<Presentation> source;
    // Another Presentation is copied, which fails while it is busy; passing this deck itself works
    // because it is not yet marked busy.
    if (PresentationClass::is_instance(other)) {
        source = PresentationClass::copy_of(other);
    } else if (PyObject_CheckBuffer(other) || PyObject_HasAttrString(other, "read")) {
        source = open_deck(nullptr, other, *limits);
    } else if (PyUnicode_Check(other) || PyObject_HasAttrString(other, "__fspath__")) {
        source = open_deck(other, nullptr, *limits);
    } else {
        PyErr_Format(PyExc_TypeError,
                     "other must be a write.Presentation, a path, bytes or a binary file, not %.200s",
                     TypeName(other).c_str());
    }
    if (!source) return nullptr;
    std::vector<std::size_t> chosen;
    if (indexes == Py_None) {
        for (std::size_t i = 0; i < source->slides.size(); ++i) chosen.push_back(i);
    } else {
        const Ref iterator = Ref::steal(PyObject_GetIter(indexes));
        if (!iterator) return nullptr;
        // Negative indexes count from the source's end, and a repeated index adds that slide
        // again.
        while (const Ref item = Ref::steal(PyIter_Next(iterator.get()))) {
            auto at = position(item.get(), source->slides.size());
            if (!at) return nullptr;
            chosen.push_back(*at);
        }
        // PyIter_Next returns null both at the end and on error, so only PyErr_Occurred tells the
        // two apart.
        if (PyErr_Occurred()) return nullptr;
    }
    // The look is the other deck's: slides it does not hold as it was
    // opened (new ones, or imported from a third deck) take it by saving.
    const bool unsaved = std::ranges::any_of(chosen, [&](std::size_t at) {
        const auto& carried = source->slides[at].carried;
        return !carried || !source->opened || carried->deck != source->opened;
    });
    // Only source formatting needs the save; destination formatting takes the slides as they are.
    if (*formatting == write::Formatting::source && unsaved) {
        source = as_saved(*source, chosen);
        if (!source) return nullptr;
    }
    return PresentationClass::change(self, [&](Presentation& deck) {
        // Every chosen slide is checked before any is added, so a layout failure leaves this deck
        // unchanged.
        for (std::size_t at : chosen) {
            if (!accept_slide(deck, source->slides[at])) return false;
        }
        for (std::size_t at : chosen) {
            Slide slide = source->slides[at];
            // New, uncarried slides have no formatting choice to record.
            if (slide.carried) slide.carried->formatting = *formatting;
            deck.slides.push_back(std::move(slide));
        }
        return true;
    });
}

}  // namespace velmora::py::writing
