// write.Background: the fills behind slides, made by static methods only.
#include <initializer_list>
#include <vector>

#include "debug.hpp"
#include "methods.hpp"
#include "write/arguments.hpp"
#include "write/classes.hpp"

namespace velmora::py::writing {
namespace {

using write::Background;

// Parses up to three arguments, named `names`, by `format`; the background
// `make(values)` builds, as a new object.
template <class Make>
PyObject* new_background(PyObject* args, PyObject* kwargs, const char* format, std::initializer_list<const char*> names,
                         Make&& make) {
    // The keyword list gets the null terminator PyArg_ParseTupleAndKeywords needs, and unfilled
    // slots of `values` stay null, so an optional argument left out reaches `make` as null, the
    // "not passed" of the conversions in arguments.hpp; formats may name at most three objects.
    return guarded([&]() -> PyObject* {
        std::vector<const char*> keywords(names);
        keywords.push_back(nullptr);
        PyObject* values[3] = {};
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, format, const_cast<char**>(keywords.data()), &values[0],
                                         &values[1], &values[2]))
            return nullptr;
        // `make` returns nothing only with a Python error already set, so the null return passes
        // that error on unchanged.
        std::optional<Background> background = make(values);
        if (!background) return nullptr;
        return BackgroundClass::wrap(std::move(*background));
    });
}

PyObject* background_solid(PyObject*, PyObject* args, PyObject* kwargs) {
    // One required object, converted by color into the single Solid fill.
    return new_background(args, kwargs, "O:solid", {"color"}, [](PyObject** values) -> std::optional<Background> {
        auto fill = color(values[0]);
        if (!fill) return std::nullopt;
        return Background{Background::Solid{*fill}};
    });
}

PyObject* background_linear(PyObject*, PyObject* args, PyObject* kwargs) {
    return new_background(args, kwargs, "OO|O:linear", {"start", "end", "angle"},
                          [](PyObject** values) -> std::optional<Background> {
                              // Each conversion runs only if the one before it succeeded, so only
                              // the first failure's error is set and no further Python code runs
                              // with an error pending; an empty `degrees` therefore covers every
                              // failure.
                              auto start = color(values[0]);
                              auto end = start ? color(values[1]) : std::nullopt;
                              // A null angle is the not-passed case.
                              auto degrees = end ? angle(values[2]) : std::nullopt;
                              if (!degrees) return std::nullopt;
                              return Background::linear(*start, *end, *degrees);
                          });
}

PyObject* background_gradient(PyObject*, PyObject* args, PyObject* kwargs) {
    return new_background(args, kwargs, "O|O:gradient", {"stops", "angle"},
                          [](PyObject** values) -> std::optional<Background> {
                              // stops needs at least two (percent, color) pairs with percents from
                              // 0 to 255, as arguments.hpp states.
                              auto points = stops(values[0]);
                              auto degrees = points ? angle(values[1]) : std::nullopt;
                              if (!degrees) return std::nullopt;
                              return Background::gradient(std::move(*points), *degrees);
                          });
}

PyObject* background_picture(PyObject*, PyObject* args, PyObject* kwargs) {
    return new_background(args, kwargs, "O:picture", {"data"}, [](PyObject** values) -> std::optional<Background> {
        // The name "data" is what appears in this argument's TypeError.
        auto bytes = data(values[0], "data");
        if (!bytes) return std::nullopt;
        return Background{Background::Picture{std::move(*bytes)}};
    });
}

// CPython needs the empty entry at the end of the table, and it reads the text before "\n--\n\n"
// as each method's signature.
PyMethodDef background_methods[] = {
    {"solid", keywords_method(background_solid), static_with_keywords, "solid(color)\n--\n\nA solid color."},
    {"linear", keywords_method(background_linear), static_with_keywords,
     "linear(start, end, angle=90)\n--\n\nA two-stop gradient from `start` to `end`."},
    {"gradient", keywords_method(background_gradient), static_with_keywords,
     "gradient(stops, angle=90)\n--\n\n`stops` are `(percent, color)` pairs; `angle` is in degrees, 90 runs top to "
     "bottom."},
    {"picture", keywords_method(background_picture), static_with_keywords,
     "picture(data)\n--\n\nPicture bytes (PNG, JPEG, GIF, BMP, TIFF, EMF or WMF) stretched over the slide."},
    {},
};

// Stops are shown by count and pictures by byte size rather than by content; a fill that is
// neither Solid nor Gradient is read as a Picture.
std::string background_repr(const Background& background) {
    if (const auto* solid = std::get_if<Background::Solid>(&background.fill)) {
        return "write.Background.solid(" + debug_optional(write::color_text(solid->color)) + ")";
    }
    if (const auto* gradient = std::get_if<Background::Gradient>(&background.fill)) {
        return "write.Background.gradient(stops=" + std::to_string(gradient->stops.size()) +
               ", angle=" + std::to_string(gradient->angle) + ")";
    }
    return "write.Background.picture(" + std::to_string(std::get<Background::Picture>(background.fill).data.size()) +
           " bytes)";
}

}  // namespace

// With a null constructor, no attributes and no length, the type cannot be instantiated directly
// and has no len(); instances come only from the four static methods.
bool add_background_class(PyObject* module) {
    return BackgroundClass::add_to(module, {"velmora.write.Background",
                                            "A background: a solid color, a linear gradient or a picture.", nullptr,
                                            background_methods, {}, background_repr});
}

}  // namespace velmora::py::writing
