// write.Theme: the colours, fonts, type scale, backgrounds and embedded
// fonts every slide of a deck shares.
#include <algorithm>

#include "convert.hpp"
#include "core/base/quote.hpp"
#include "debug.hpp"
#include "heap_type.hpp"
#include "methods.hpp"
#include "ref.hpp"
#include "write/arguments.hpp"
#include "write/classes.hpp"
#include "write/model/name_table.hpp"

namespace velmora::py::writing {
namespace {

using write::Theme;

// Upper bound, in points, for every entry of `sizes`: 4000 is stored, while 4001, or any int too
// large for a long long, is refused with ValueError by set_sizes.
constexpr long long largest_theme_size = 4000;  // points

// Sets ValueError; false for the caller to return.
bool refuse(const std::string& message) {
    // Returns false so that callers can set the error and leave in one statement, `return
    // refuse(...)`; theme_preset discards the result and returns nullptr itself.
    PyErr_SetString(PyExc_ValueError, message.c_str());
    return false;
}

// -- construction ------------------------------------------------------------------

// The (key, value) pairs of a dict in sorted key order, keys as UTF-8;
// nothing with the error set when `value` is not a dict of str keys.
std::optional<std::vector<std::pair<std::string, Ref>>> sorted_items(PyObject* value, const char* name) {
    // A non-dict gives a TypeError naming the argument and its actual type, the type name cut to
    // 200 characters.
    if (!PyDict_Check(value)) {
        PyErr_Format(PyExc_TypeError, "%s must be a dict, not %.200s", name, TypeName(value).c_str());
        return std::nullopt;
    }
    // PyDict_Items gives a new list of (key, value) tuples, which `items` owns; each key goes
    // through `text`, so a non-str key stops the loop with its error set.
    Ref items = Ref::steal(PyDict_Items(value));
    if (!items) return std::nullopt;
    std::vector<std::pair<std::string, Ref>> sorted;
    for (Py_ssize_t i = 0; i < PyList_Size(items.get()); ++i) {
        PyObject* item = PyList_GetItem(items.get(), i);
        auto key = text(PyTuple_GetItem(item, 0), "a key");
        if (!key) return std::nullopt;
        sorted.emplace_back(std::move(*key), Ref::borrow(PyTuple_GetItem(item, 1)));
    }
    // Sorting makes the order of checks independent of insertion order: for {"zz": ..., "aa": ...}
    // a bad "aa" is always reported first.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return sorted;
}

// Stops at the first unknown slot or malformed colour, after earlier entries were already written
// into `theme`; new_theme then drops that theme, so a partial change never reaches Python.
bool set_colors(Theme& theme, PyObject* colors) {
    auto items = sorted_items(colors, "colors");
    if (!items) return false;
    for (const auto& [key, value] : *items) {
        const auto slot = write::SchemeColor::from_name(key);
        if (!slot) return refuse("unknown theme slot " + core::quoted(key) + "; use one of " + write::scheme_color_list());
        auto hex = text(value.get(), "a theme color");
        if (!hex) return false;
        const auto rgb = write::Rgb::hex(*hex);
        if (!rgb) return refuse("theme color " + core::quoted(*hex) + " must be #RRGGBB");
        // `slot->slot` indexes the theme's colour array, so a slot named twice cannot occur here,
        // since dict keys are unique.
        theme.colors[slot->slot] = *rgb;
    }
    return true;
}

// Matches by position: `fields` must list the members in the same order as Theme::sizes() yields
// their names, or a name would set the wrong field; an unknown name gives nullptr.
std::uint32_t* size_field(Theme& theme, std::string_view name) {
    std::uint32_t* fields[] = {&theme.display, &theme.title, &theme.subtitle, &theme.body, &theme.table, &theme.minimum};
    const auto sizes = theme.sizes();
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i].first == name) return fields[i];
    return nullptr;
}

// The accepted names, in Theme::sizes() order, for the "unknown size" message.
std::string size_names(const Theme& theme) {
    std::vector<std::string_view> names;
    for (const auto& [name, points] : theme.sizes()) names.push_back(name);
    return write::joined_names(names);
}

bool set_sizes(Theme& theme, PyObject* sizes) {
    auto items = sorted_items(sizes, "sizes");
    if (!items) return false;
    for (const auto& [key, value] : *items) {
        std::uint32_t* field = size_field(theme, key);
        if (!field) return refuse("unknown size " + core::quoted(key) + "; use one of " + size_names(theme));
        // PyNumber_Index accepts ints and objects with __index__ but refuses floats with
        // TypeError; True, being an int, counts as 1.
        Ref number = Ref::steal(PyNumber_Index(value.get()));
        if (!number) return false;
        int overflow = 0;
        // -1 is also a real value, so only -1 with an error pending means the conversion failed; a
        // plain -1 falls through to the "must be positive" check.
        const long long points = PyLong_AsLongLongAndOverflow(number.get(), &overflow);
        if (points == -1 && PyErr_Occurred()) return false;
        // 0 and -5 fail here, as does -10**30 through overflow < 0; 10**30 sets overflow > 0 and
        // fails below; 24 is stored.
        if (overflow < 0 || (overflow == 0 && points <= 0)) return refuse("size " + core::quoted(key) + " must be positive");
        if (overflow > 0 || points > largest_theme_size) {
            return refuse("size " + core::quoted(key) + " must be at most " + std::to_string(largest_theme_size) +
                               " points");
        }
        *field = static_cast<std::uint32_t>(points);
    }
    return true;
}

// Each optional_text runs only when the one before succeeded, so an empty outer optional anywhere
// leaves `body` empty with the first error set. An empty inner optional means the argument was
// absent or None. `font` is applied first, so major_font and minor_font, when given, overwrite
// whatever it set for headings and body.
bool set_fonts(Theme& theme, PyObject* font, PyObject* major, PyObject* minor) {
    auto both = optional_text(font, "font");
    auto headings = both ? optional_text(major, "major_font") : std::nullopt;
    auto body = headings ? optional_text(minor, "minor_font") : std::nullopt;
    if (!body) return false;
    if (*both) theme.font(**both);
    if (*headings) theme.major_font = std::move(**headings);
    if (*body) theme.minor_font = std::move(**body);
    return true;
}

// Absent or None adds nothing; only a list or tuple is accepted, not other iterables. Files are
// appended after any already held, one by one, and the first non-bytes element aborts.
bool add_fonts(Theme& theme, PyObject* files) {
    if (files == nullptr || files == Py_None) return true;
    if (!PyList_Check(files) && !PyTuple_Check(files)) {
        PyErr_Format(PyExc_TypeError, "embed_fonts must be a list of bytes, not %.200s", TypeName(files).c_str());
        return false;
    }
    // A tuple snapshot of the sequence, indexed below without further type checks.
    Ref items = Ref::steal(PySequence_Tuple(files));
    if (!items) return false;
    for (Py_ssize_t i = 0; i < PyTuple_Size(items.get()); ++i) {
        auto font = data(PyTuple_GetItem(items.get(), i), "a font file");
        if (!font) return false;
        theme.embed_fonts.push_back(std::move(*font));
    }
    return true;
}

// The format makes `name` the only positional argument and the rest keyword-only, with `inverted`
// read by truth value. Steps run in a fixed order: name, colours, fonts, code font, sizes,
// inverted, background, embedded fonts. The first failure returns nothing with the Python error
// set, and the half-built Theme is dropped.
std::optional<Theme> new_theme(PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"name", "colors", "major_font", "minor_font", "font", "sizes", "inverted",
                                     "background", "embed_fonts", "code_font", nullptr};
    PyObject *name = nullptr, *colors = nullptr, *major = nullptr, *minor = nullptr, *font = nullptr,
             *sizes = nullptr, *background_object = nullptr, *files = nullptr, *code = nullptr;
    int inverted = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O$OOOOOpOOO:Theme", const_cast<char**>(keywords), &name, &colors,
                                     &major, &minor, &font, &sizes, &inverted, &background_object, &files, &code))
        return std::nullopt;
    // Omitting `name` gives "velmora".
    std::optional<std::string> title = name ? text(name, "name") : std::string("velmora");
    if (!title) return std::nullopt;
    Theme theme(std::move(*title));
    if (colors && colors != Py_None && !set_colors(theme, colors)) return std::nullopt;
    if (!set_fonts(theme, font, major, minor)) return std::nullopt;
    // An absent or None code_font keeps the value the Theme was constructed with.
    auto code_font = optional_text(code, "code_font");
    if (!code_font) return std::nullopt;
    if (*code_font) theme.code_font = std::move(**code_font);
    if (sizes && sizes != Py_None && !set_sizes(theme, sizes)) return std::nullopt;
    theme.inverted = inverted != 0;
    // The result is assigned even for an absent argument, so `theme.background` always holds what
    // optional_background yields.
    auto fill = optional_background(background_object);
    if (!fill) return std::nullopt;
    theme.background = std::move(*fill);
    if (!add_fonts(theme, files)) return std::nullopt;
    return theme;
}

// -- methods -----------------------------------------------------------------------

PyObject* theme_preset(PyObject*, PyObject* args, PyObject* kwargs) {
    // `guarded` runs the lambda; a nullptr from it means a Python error is set.
    return guarded([&]() -> PyObject* {
        static const char* keywords[] = {"name", nullptr};
        PyObject* name_object = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:preset", const_cast<char**>(keywords), &name_object))
            return nullptr;
        auto name = text(name_object, "name");
        if (!name) return nullptr;
        if (auto preset = Theme::preset(*name)) return ThemeClass::wrap(std::move(*preset));
        // The message lists every preset name, in Theme::presets() order.
        refuse("unknown theme " + core::quoted(*name) + "; use one of " + write::joined_names(Theme::presets()));
        return nullptr;
    });
}

// A new list of str, in the order of Theme::presets(), on each call.
PyObject* theme_presets(PyObject*, PyObject*) {
    return guarded([] { return list_of(Theme::presets(), [](std::string_view name) { return to_py(name); }); });
}

// ThemeClass::change hands the lambda the wrapped Theme; false means an error is set. There is no
// check for a file already present, so the same bytes passed twice are stored twice.
PyObject* theme_embed_font(PyObject* self, PyObject* args, PyObject* kwargs) {
    return ThemeClass::change(self, [&](Theme& theme) {
        static const char* keywords[] = {"data", nullptr};
        PyObject* data_object = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:embed_font", const_cast<char**>(keywords), &data_object))
            return false;
        auto font = data(data_object, "data");
        if (!font) return false;
        theme.embed_fonts.push_back(std::move(*font));
        return true;
    });
}

// `layout` and `background` are required, and `inverted` is keyword-only. `layout()` returns an
// optional of an optional: an empty outer one means an error, an empty inner one means None, which
// is refused here.
PyObject* theme_layout_background(PyObject* self, PyObject* args, PyObject* kwargs) {
    return ThemeClass::change(self, [&](Theme& theme) {
        static const char* keywords[] = {"layout", "background", "inverted", nullptr};
        PyObject *layout_object = nullptr, *background_object = nullptr;
        int inverted = 0;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO|$p:layout_background", const_cast<char**>(keywords),
                                         &layout_object, &background_object, &inverted))
            return false;
        auto which = layout(layout_object);
        if (!which) return false;
        if (!*which) return refuse("layout is required");
        auto fill = background(background_object);
        if (!fill) return false;
        theme.layout_background(**which, std::move(*fill), inverted != 0);
        return true;
    });
}

// The empty entry ends the table; `preset` and `presets` are static, called on the class.
PyMethodDef theme_methods[] = {
    {"preset", keywords_method(theme_preset), static_with_keywords, "preset(name)\n--\n\nA preset by name; see `presets()`."},
    {"presets", theme_presets, METH_NOARGS | METH_STATIC, "presets()\n--\n\nThe names of the twelve presets, in order."},
    {"embed_font", keywords_method(theme_embed_font),
     METH_VARARGS | METH_KEYWORDS,
     "embed_font($self, data)\n--\n\nStores a TrueType or OpenType font file in the deck. Files of one\nfamily fill "
     "its regular, bold, italic and bold italic slots. Saving\nfails for a font whose license forbids embedding."},
    {"layout_background", keywords_method(theme_layout_background),
     METH_VARARGS | METH_KEYWORDS,
     "layout_background($self, layout, background, *, inverted=False)\n--\n\nA background for one layout; "
     "`inverted` swaps light and dark text on it."},
    {},
};

// Builds a new dict on each access from theme.color_names(); on any failure it returns nullptr and
// `dict` is released with it.
PyObject* color_dict(const Theme& theme) {
    Ref dict = Ref::steal(PyDict_New());
    if (!dict) return nullptr;
    for (const auto& [slot, hex] : theme.color_names()) {
        Ref value = Ref::steal(to_py(hex));
        if (!value || PyDict_SetItemString(dict.get(), std::string(slot).c_str(), value.get()) != 0) return nullptr;
    }
    return dict.release();
}

// Same pattern as color_dict; the points are widened to uint64 for to_py.
PyObject* size_dict(const Theme& theme) {
    Ref dict = Ref::steal(PyDict_New());
    if (!dict) return nullptr;
    for (const auto& [name, points] : theme.sizes()) {
        Ref value = Ref::steal(to_py(std::uint64_t{points}));
        if (!value || PyDict_SetItemString(dict.get(), std::string(name).c_str(), value.get()) != 0) return nullptr;
    }
    return dict.release();
}

// Each entry pairs an attribute name, its docstring and a getter that builds a new Python object
// from the Theme.
const Attribute<Theme> theme_attributes[] = {
    {"name", "The theme's name.", [](const Theme& theme) { return to_py(theme.name); }},
    {"colors", "Colors as `#RRGGBB` by slot name.", color_dict},
    {"sizes", "Font sizes in points by name.", size_dict},
    {"inverted", "Whether slides use light text on dark backgrounds.", [](const Theme& theme) { return to_py(theme.inverted); }},
    {"major_font", "The headings' typeface.", [](const Theme& theme) { return to_py(theme.major_font); }},
    {"minor_font", "The body's typeface.", [](const Theme& theme) { return to_py(theme.minor_font); }},
    {"code_font", "The monospace typeface of code.", [](const Theme& theme) { return to_py(theme.code_font); }},
    {"embedded_font_count", "The number of embedded font files.",
     [](const Theme& theme) { return to_py(std::uint64_t{theme.embed_fonts.size()}); }},
};

// The name goes through debug_quoted, so it reads as a string literal in the repr.
std::string theme_repr(const Theme& theme) { return "write.Theme(" + debug_quoted(theme.name) + ")"; }

}  // namespace

// Registers the class with its docstring, new_theme as constructor, the method table, the
// attributes and repr; returns what add_to reports.
bool add_theme_class(PyObject* module) {
    return ThemeClass::add_to(
        module,
        {"velmora.write.Theme",
         "Theme(name=\"velmora\", *, colors=None, major_font=None, minor_font=None, font=None, sizes=None, "
         "inverted=False, background=None, embed_fonts=None, code_font=None)\n--\n\n"
         "Colors, fonts, type scale, backgrounds and embedded fonts shared by\nevery slide. `colors` maps slot "
         "names (dark1, light1, dark2, light2,\naccent1 to accent6, hyperlink, followed_hyperlink) to "
         "`#RRGGBB`;\n`sizes` maps display, title, subtitle, body, table and minimum to\npoints; `embed_fonts` "
         "holds TrueType or OpenType files stored in the\ndeck; `code_font` is the monospace typeface of code "
         "(Consolas\nwhen not given).",
         new_theme, theme_methods, theme_attributes, theme_repr});
}

}  // namespace velmora::py::writing
