// Conversions of the writing classes' arguments into model values. Each
// returns nothing with the Python error set: ValueError naming the value for
// what the model or the file format cannot hold, TypeError for the wrong kind
// of object. A null argument is one the caller did not pass.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "write/model/model.hpp"

namespace velmora::py::writing {

// The keyword formatting that plain strings take.
struct Format {
    bool bold = false;
    bool italic = false;
    std::optional<std::uint32_t> size;
    std::optional<write::Color> color;
};

// A value that may be left out (None or not passed): nothing on failure,
// otherwise the optional value.
template <class T>
using Optional = std::optional<std::optional<T>>;

// "widescreen"/"16:9", "standard"/"4:3" or (width, height) in inches, each
// side from 1 to 56 inches; widescreen when not passed.
std::optional<write::SlideSize> slide_size(PyObject* value);
Optional<write::Layout> layout(PyObject* value);
// Left when not passed.
std::optional<write::Align> align(PyObject* value);
std::optional<write::Color> color(PyObject* value);
Optional<write::Color> optional_color(PyObject* value);
// x, y, w and h in inches: all four, or none for no fixed position.
Optional<write::Rect> position(PyObject* x, PyObject* y, PyObject* w, PyObject* h);
// A run's size: 1 to 4000 points.
Optional<std::uint32_t> font_size(PyObject* value);
// A paragraph's level, 0 to 8; 0 when not passed.
std::optional<std::uint8_t> level(PyObject* value);
// Paragraph spacing: 0 to 1584 points.
Optional<std::uint32_t> spacing(PyObject* value, const char* name);
// A table's column alignments: a list of alignment names; none when not passed.
std::optional<std::vector<write::Align>> column_alignments(PyObject* value);
// Where a numbered paragraph's numbering starts: 1 to 32767.
Optional<std::uint32_t> numbering_start(PyObject* value);
// Any integer, as degrees below 360.
std::optional<std::uint32_t> angle(PyObject* value);
// A str as UTF-8: TypeError for anything else, ValueError "`name` contains
// a lone surrogate at position N" for a str UTF-8 cannot hold.
std::optional<std::string> text(PyObject* value, const char* name);
Optional<std::string> optional_text(PyObject* value, const char* name);
std::optional<write::SharedBytes> data(PyObject* value, const char* name);
std::optional<Format> format(bool bold, bool italic, PyObject* size, PyObject* color);

// A string, or a list of strings and Run objects; strings take `format`.
std::optional<std::vector<write::Run>> runs(PyObject* value, const Format& format);
// A list of strings and Paragraph objects; a string becomes one paragraph
// of `format`, bulleted when `bullets` says so.
std::optional<std::vector<write::Paragraph>> lines(PyObject* value, const Format& format, bool bullets);
// The text of a title, subtitle, cell or notes: a string; a Run or a list
// of strings and Run objects, one paragraph; a Paragraph; or a list of
// strings and Paragraph objects, a paragraph each.
std::optional<write::Text> rich_text(PyObject* value, const char* name);
Optional<write::Text> optional_rich_text(PyObject* value, const char* name);
// A list of lists of cells, each what rich_text takes.
std::optional<write::Rows> rows(PyObject* value);

// The arguments of a chart; null ones were not passed.
struct ChartArguments {
    PyObject* kind;
    PyObject* categories;
    PyObject* series;
    PyObject* title;
    PyObject* number_format;
    PyObject* colors;
    bool legend;
    bool labels;
};
// A chart a deck can hold; ValueError for one it cannot.
std::optional<write::Chart> chart(const ChartArguments& arguments);
// A Picture, a Table, a list of lines (strings become bullets) or a list of
// blocks set side by side.
std::optional<write::Block> block(PyObject* value);
// The blocks of a tuple side by side.
std::optional<write::Block> columns(PyObject* blocks);
// A copy of a Theme, or the office theme for None; `font`, when given,
// becomes both typefaces.
std::optional<write::Theme> theme(PyObject* value, PyObject* font);
// (percent, color) pairs, at least two; percents 0 to 255.
std::optional<std::vector<write::Background::Stop>> stops(PyObject* value);
std::optional<write::Background> background(PyObject* value);
Optional<write::Background> optional_background(PyObject* value);

}  // namespace velmora::py::writing
