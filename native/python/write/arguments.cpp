/*
 * Converts the Python arguments of the writing API into write:: values, and on any bad input sets
 * a Python exception and returns an empty result. Optional<T> results carry two levels: an empty
 * outer value means conversion failed with an error set, while an empty inner value means the
 * caller left the argument out. Lists and tuples are first copied into tuples by items_of, and
 * each_item converts them one item at a time, stopping at the first failure. block_at and
 * columns_at call each other to turn nested lists into line blocks or side-by-side columns, with a
 * limit on how deep columns may nest.
 */
#include "write/arguments.hpp"

#include "heap_type.hpp"
#include "write/model/chart_checks.hpp"

#include <cmath>

#include "core/base/quote.hpp"
#include "deck_input.hpp"
#include "ref.hpp"
#include "write/classes.hpp"
#include "write/layout/engine.hpp"

namespace velmora::py::writing {
namespace {

// The largest coordinate DrawingML holds, in whole inches.
constexpr double largest_coordinate_inches = 29826161;
constexpr long long largest_font_size = 4000;  // points; sz is in hundredths
constexpr long long largest_spacing = 1584;    // points; spcPts is in hundredths
constexpr int deepest_level = 8;

// Null is an argument the caller never passed. None counts the same here, but only for the
// functions that call given.
bool given(PyObject* value) { return value != nullptr && value != Py_None; }

// A converted value as a present optional one; nothing when conversion failed.
template <class T>
Optional<T> present(std::optional<T> value) {
    // An empty input becomes the failure state. A value becomes the present state, unlike the
    // explicit absent value the optional_* helpers return.
    if (!value) return std::nullopt;
    return std::optional<T>(std::move(*value));
}

// Returns std::nullopt_t so that any function returning an optional can end with `return
// value_error(...)`.
std::nullopt_t value_error(const std::string& message) {
    PyErr_SetString(PyExc_ValueError, message.c_str());
    return std::nullopt;
}

// %.200s keeps a very long type name from bloating the message.
std::nullopt_t type_error(const char* expected, PyObject* value) {
    PyErr_Format(PyExc_TypeError, "%s, not %.200s", expected, TypeName(value).c_str());
    return std::nullopt;
}

// The items of a list or tuple as a tuple, so that Python code run while
// they are converted cannot change them underneath; null with TypeError
// saying `expected` for anything else.
Ref items_of(PyObject* value, const char* expected) {
    // Only lists and tuples pass; other iterables such as generators or str get the TypeError.
    if (!PyList_Check(value) && !PyTuple_Check(value)) {
        type_error(expected, value);
        return {};
    }
    // PySequence_Tuple can fail, for example on memory; the Ref is then null and the error stays
    // set.
    return Ref::steal(PySequence_Tuple(value));
}

// `convert(item)` for each item of a list or tuple.
template <class T, class Convert>
std::optional<std::vector<T>> each_item(PyObject* value, const char* expected, Convert&& convert) {
    Ref items = items_of(value, expected);
    if (!items) return std::nullopt;
    std::vector<T> out;
    out.reserve(static_cast<std::size_t>(PyTuple_Size(items.get())));
    for (Py_ssize_t i = 0; i < PyTuple_Size(items.get()); ++i) {
        // PyTuple_GetItem gives a borrowed reference, which the tuple in `items` keeps alive for
        // the whole loop.
        std::optional<T> converted = convert(PyTuple_GetItem(items.get(), i));
        // The first item that fails ends the conversion, and its exception is left set for the
        // caller.
        if (!converted) return std::nullopt;
        out.push_back(std::move(*converted));
    }
    return out;
}

// An integer (or an object with __index__) in [low, high]; otherwise
// ValueError "`what` must be from `low` to `high``unit`, not `value`".
std::optional<long long> bounded_integer(PyObject* value, const char* what, long long low, long long high,
                                         const char* unit) {
    // PyNumber_Index refuses floats and strings with TypeError, so 2.0 is not accepted as a level.
    Ref number = Ref::steal(PyNumber_Index(value));
    if (!number) return std::nullopt;
    int overflow = 0;
    const long long whole = PyLong_AsLongLongAndOverflow(number.get(), &overflow);
    // On overflow PyLong_AsLongLongAndOverflow returns -1 with no exception set. Only a set
    // exception is a real failure; an overflow falls through to the range message below.
    if (whole == -1 && PyErr_Occurred()) return std::nullopt;
    if (overflow == 0 && whole >= low && whole <= high) return whole;
    // For example, level(9) gives "level must be from 0 to 8, not 9". A huge integer gets the same
    // message, not an OverflowError.
    PyErr_Format(PyExc_ValueError, "%s must be from %lld to %lld%s, not %R", what, low, high, unit, number.get());
    return std::nullopt;
}

// A number as a double; an integer too large for one is infinite.
std::optional<double> real_number(PyObject* value) {
    const double number = PyFloat_AsDouble(value);
    // -1.0 is also the error return of PyFloat_AsDouble, so only a set exception marks failure.
    if (number != -1.0 || !PyErr_Occurred()) return number;
    if (!PyErr_ExceptionMatches(PyExc_OverflowError)) return std::nullopt;
    PyErr_Clear();
    // An integer too big for a double becomes +infinity, so the callers' finiteness checks turn it
    // into their own ValueError. TypeError and other errors still propagate.
    return HUGE_VAL;
}

// A number of inches in [low, high], as EMU.
std::optional<write::Emu> inches(PyObject* value, const char* name, double low, const char* range) {
    const auto converted = real_number(value);
    if (!converted) return std::nullopt;
    const double number = *converted;
    // NaN fails isfinite and every comparison. The upper bound is always
    // largest_coordinate_inches; only the lower bound varies.
    if (std::isfinite(number) && number >= low && number <= largest_coordinate_inches) {
        return write::inches_to_emu(number);
    }
    Ref shown = Ref::borrow(value);
    // For a non-int, non-float number (anything with __float__), the message shows the converted
    // float rather than the object's own repr.
    if (!PyLong_Check(value) && !PyFloat_Check(value)) shown = Ref::steal(PyFloat_FromDouble(number));
    if (!shown) return std::nullopt;
    PyErr_Format(PyExc_ValueError, "%s must be a finite number of inches %s, not %R", name, range, shown.get());
    return std::nullopt;
}

std::optional<write::Paragraph> line(PyObject* value, const Format& format, bool bullet) {
    // A Paragraph object is copied as it is, and the format and bullet arguments are ignored for
    // it.
    if (ParagraphClass::is_instance(value)) return ParagraphClass::copy_of(value);
    if (!PyUnicode_Check(value)) return type_error("lines must be strings or Paragraph objects", value);
    auto text = runs(value, format);
    if (!text) return std::nullopt;
    write::Paragraph paragraph;
    paragraph.runs = std::move(*text);
    paragraph.bullet = bullet;
    return paragraph;
}

bool is_line(PyObject* value) { return PyUnicode_Check(value) || ParagraphClass::is_instance(value); }

// Whether every item of a tuple is a line (vacuously so when it is empty).
bool all_lines(PyObject* items) {
    for (Py_ssize_t i = 0; i < PyTuple_Size(items); ++i)
        if (!is_line(PyTuple_GetItem(items, i))) return false;
    return true;
}

// Declared ahead because block_at and columns_at recurse into each other.
std::optional<write::Block> block_at(PyObject* value, std::size_t depth);

// The blocks of a list or tuple side by side, `depth` columns deep.
std::optional<write::Block> columns_at(PyObject* value, std::size_t depth) {
    // The check runs before any item is converted. block and columns both start at depth 0 and
    // items go one level deeper, so max_column_depth levels of columns nest before this fails.
    if (depth == write::max_column_depth) {
        return value_error("columns nest more than " + std::to_string(write::max_column_depth) + " deep");
    }
    auto blocks = each_item<write::Block>(value, "blocks must be a list",
                                          [depth](PyObject* item) { return block_at(item, depth + 1); });
    if (!blocks) return std::nullopt;
    return write::Block{write::Block::Columns{std::move(*blocks)}};
}

std::optional<write::Block> block_at(PyObject* value, std::size_t depth) {
    if (PictureClass::is_instance(value)) {
        auto picture = PictureClass::copy_of(value);
        if (!picture) return std::nullopt;
        return write::Block{std::move(*picture)};
    }
    if (TableClass::is_instance(value)) {
        auto table = TableClass::copy_of(value);
        if (!table) return std::nullopt;
        return write::Block{std::move(*table)};
    }
    if (ChartClass::is_instance(value)) {
        auto chart = ChartClass::copy_of(value);
        if (!chart) return std::nullopt;
        return write::Block{std::move(*chart)};
    }
    // Anything that is not one of the three block classes must be a list or tuple.
    Ref items = items_of(value, "a block is a Picture, a Table, a Chart, a list of lines or a list of blocks");
    if (!items) return std::nullopt;
    // An empty list counts as all lines and becomes a block with no paragraphs, not an empty set
    // of columns.
    if (all_lines(items.get())) {
        // Lines given this way are bulleted and use the default format.
        auto paragraphs = lines(items.get(), {}, true);
        if (!paragraphs) return std::nullopt;
        return write::Block{std::move(*paragraphs)};
    }
    // A single non-line item makes the whole list columns. Then ["a", picture] fails, because the
    // string "a" is not a block and items_of raises TypeError for it.
    return columns_at(items.get(), depth);
}

}  // namespace

std::optional<write::SlideSize> slide_size(PyObject* value) {
    // Only an omitted argument gives the default size. None is not a string, so it reaches
    // items_of and raises TypeError.
    if (value == nullptr) return write::SlideSize{};
    if (PyUnicode_Check(value)) {
        auto name = text(value, "size");
        if (!name) return std::nullopt;
        if (auto size = write::named_size(*name)) return size;
        return value_error("unknown size " + core::quoted(*name) +
                           "; use widescreen, standard or (width, height) in inches");
    }
    Ref sides = items_of(value, "size must be a name or a (width, height) pair in inches");
    if (!sides) return std::nullopt;
    // A sequence of the wrong length is a TypeError here, although chart_series raises ValueError
    // for the same shape fault.
    if (PyTuple_Size(sides.get()) != 2) return type_error("size must be a (width, height) pair in inches", value);
    write::Emu emu[2];
    for (Py_ssize_t i = 0; i < 2; ++i) {
        const auto side = real_number(PyTuple_GetItem(sides.get(), i));
        if (!side) return std::nullopt;
        // An infinite or NaN side maps to 0 EMU, so the range check below reports it with the same
        // message as any other out-of-range side.
        emu[i] = std::isfinite(*side) ? write::inches_to_emu(*side) : 0;
        if (emu[i] < write::smallest_slide_side || emu[i] > write::largest_slide_side) {
            PyErr_Format(PyExc_ValueError,
                         "slide size %R is outside the 1 to 56 inches (914400 to 51206400 EMU) a slide side may have",
                         value);
            return std::nullopt;
        }
    }
    return write::SlideSize{emu[0], emu[1]};
}

Optional<write::Layout> layout(PyObject* value) {
    // No layout yields the absent value, and the choice is left to the caller.
    if (!given(value)) return std::optional<write::Layout>();
    auto name = text(value, "layout");
    if (!name) return std::nullopt;
    if (auto parsed = write::parse_layout(*name)) return parsed;
    return value_error("unknown layout " + core::quoted(*name) + "; use title, title_and_content, title_only or blank");
}

std::optional<write::Align> align(PyObject* value) {
    // The default alignment applies only to an omitted argument; None goes on to text and raises
    // TypeError.
    if (value == nullptr) return write::Align::left;
    auto name = text(value, "align");
    if (!name) return std::nullopt;
    if (auto parsed = write::parse_align(*name)) return parsed;
    return value_error("unknown align " + core::quoted(*name) + "; use left, center, right or justify");
}

std::optional<write::Color> color(PyObject* value) {
    auto name = text(value, "color");
    if (!name) return std::nullopt;
    auto parsed = write::parse_color(*name);
    // The error text from parse_color becomes the ValueError message unchanged.
    if (!parsed) return value_error(parsed.error());
    return *parsed;
}

Optional<write::Color> optional_color(PyObject* value) {
    if (!given(value)) return std::optional<write::Color>();
    return present(color(value));
}

Optional<write::Rect> position(PyObject* x, PyObject* y, PyObject* w, PyObject* h) {
    // The bools sum to the number of given coordinates. For example, x and y alone give 2 and the
    // all-or-none ValueError.
    const int count = given(x) + given(y) + given(w) + given(h);
    if (count == 0) return std::optional<write::Rect>();
    if (count != 4) {
        return value_error(
            "give x, y, w and h together for a fixed position, or none of them to let the layout engine place it");
    }
    const char* anywhere = "within ±29826161";
    const char* extent = "from 0 to 29826161";
    // x and y may be negative, down to minus the largest coordinate; w and h must be at least 0.
    auto left = inches(x, "x", -largest_coordinate_inches, anywhere);
    if (!left) return std::nullopt;
    auto top = inches(y, "y", -largest_coordinate_inches, anywhere);
    if (!top) return std::nullopt;
    auto width = inches(w, "w", 0, extent);
    if (!width) return std::nullopt;
    auto height = inches(h, "h", 0, extent);
    if (!height) return std::nullopt;
    return write::Rect{*left, *top, *width, *height};
}

Optional<std::uint32_t> font_size(PyObject* value) {
    if (!given(value)) return std::optional<std::uint32_t>();
    // The size must be a whole number of points from 1 to 4000.
    auto size = bounded_integer(value, "size", 1, largest_font_size, " points");
    if (!size) return std::nullopt;
    return static_cast<std::uint32_t>(*size);
}

std::optional<std::uint8_t> level(PyObject* value) {
    // A level that is not passed is level 0, the outermost.
    if (value == nullptr) return 0;
    auto number = bounded_integer(value, "level", 0, deepest_level, "");
    if (!number) return std::nullopt;
    return static_cast<std::uint8_t>(*number);
}

Optional<std::uint32_t> spacing(PyObject* value, const char* name) {
    if (!given(value)) return std::optional<std::uint32_t>();
    auto points = bounded_integer(value, name, 0, largest_spacing, " points");
    if (!points) return std::nullopt;
    return static_cast<std::uint32_t>(*points);
}

// An omitted argument or None gives an empty list of column alignments. Each item then goes
// through align, so a None item is a TypeError.
std::optional<std::vector<write::Align>> column_alignments(PyObject* value) {
    std::vector<write::Align> out;
    if (value == nullptr || value == Py_None) return out;
    if (!PyList_Check(value) && !PyTuple_Check(value)) {
        PyErr_Format(PyExc_TypeError, "align must be a list of alignment names, not %.200s", TypeName(value).c_str());
        return std::nullopt;
    }
    Ref items = Ref::steal(PySequence_Tuple(value));
    if (!items) return std::nullopt;
    for (Py_ssize_t i = 0; i < PyTuple_Size(items.get()); ++i) {
        auto column = align(PyTuple_GetItem(items.get(), i));
        if (!column) return std::nullopt;
        out.push_back(*column);
    }
    return out;
}

Optional<std::uint32_t> numbering_start(PyObject* value) {
    if (!given(value)) return std::optional<std::uint32_t>();
    // The first number of a numbered list must be from 1 to 32767.
    auto start = bounded_integer(value, "numbered", 1, 32767, "");
    if (!start) return std::nullopt;
    return static_cast<std::uint32_t>(*start);
}

std::optional<std::uint32_t> angle(PyObject* value) {
    // An angle that is not passed is 90 degrees.
    if (value == nullptr) return 90;
    Ref number = Ref::steal(PyNumber_Index(value));
    if (!number) return std::nullopt;
    Ref full_turn = Ref::steal(PyLong_FromLong(360));
    if (!full_turn) return std::nullopt;
    // Python's remainder with a positive divisor is always from 0 to 359, so -90 becomes 270 and
    // 450 becomes 90. The later cast to unsigned cannot see a negative value.
    Ref degrees = Ref::steal(PyNumber_Remainder(number.get(), full_turn.get()));
    if (!degrees) return std::nullopt;
    return static_cast<std::uint32_t>(PyLong_AsLong(degrees.get()));
}

std::optional<std::string> text(PyObject* value, const char* name) {
    // PyUnicode_Check accepts str subclasses as well as str.
    if (!PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "%s must be str, not %.200s", name, TypeName(value).c_str());
        return std::nullopt;
    }
    return utf8_of(value, name);
}

Optional<std::string> optional_text(PyObject* value, const char* name) {
    if (!given(value)) return std::optional<std::string>();
    return present(text(value, name));
}

std::optional<write::SharedBytes> data(PyObject* value, const char* name) {
    auto bytes = bytes_argument(value, name);
    if (!bytes) return std::nullopt;
    return write::SharedBytes(std::move(*bytes));
}

// bold and italic arrive already decided; only the size and the color can fail. Either may be
// absent in the result.
std::optional<Format> format(bool bold, bool italic, PyObject* size, PyObject* color) {
    auto points = font_size(size);
    if (!points) return std::nullopt;
    auto colour = optional_color(color);
    if (!colour) return std::nullopt;
    return Format{bold, italic, *points, *colour};
}

std::optional<std::vector<write::Run>> runs(PyObject* value, const Format& format) {
    // Strings get every field from `format`, while Run objects keep their own formatting.
    const auto plain = [&format](PyObject* item) -> std::optional<write::Run> {
        auto content = text(item, "text");
        if (!content) return std::nullopt;
        write::Run run;
        run.text = std::move(*content);
        run.bold = format.bold;
        run.italic = format.italic;
        run.size = format.size;
        run.color = format.color;
        return run;
    };
    // A bare string is a single run; a list may mix strings and Run objects.
    if (PyUnicode_Check(value)) {
        auto run = plain(value);
        if (!run) return std::nullopt;
        return std::vector<write::Run>{std::move(*run)};
    }
    return each_item<write::Run>(value, "text must be a string or a list of strings and Run objects",
                                 [&plain](PyObject* item) -> std::optional<write::Run> {
                                     if (RunClass::is_instance(item)) return RunClass::copy_of(item);
                                     if (!PyUnicode_Check(item)) {
                                         return type_error("text items must be strings or Run objects", item);
                                     }
                                     return plain(item);
                                 });
}

std::optional<std::vector<write::Paragraph>> lines(PyObject* value, const Format& format, bool bullets) {
    return each_item<write::Paragraph>(value, "lines must be a list of strings and Paragraph objects",
                                       [&](PyObject* item) { return line(item, format, bullets); });
}

namespace {

// A chart value: a finite number, or None for a gap.
std::optional<std::optional<double>> chart_value(PyObject* value) {
    // None stays as a gap in the series, and zero counts as a value.
    if (value == Py_None) return std::optional<double>();
    // PyNumber_Check lets bools and other numeric objects through. A number that cannot convert to
    // float, such as a complex, still fails in real_number.
    if (!PyNumber_Check(value)) return type_error("series values must be numbers or None", value);
    const auto number = real_number(value);
    if (!number) return std::nullopt;
    // This also catches integers too large for a double, because real_number makes them infinite.
    if (!std::isfinite(*number)) {
        PyErr_Format(PyExc_ValueError, "series values must be finite numbers or None, not %R", value);
        return std::nullopt;
    }
    return std::optional<double>(*number);
}

std::optional<double> x_value(PyObject* value) {
    // Unlike series values, scatter x values have no None gaps.
    if (!PyNumber_Check(value)) return type_error("a scatter chart's x values must be numbers", value);
    const auto number = real_number(value);
    // A failed conversion is passed on unchanged, with its error already set.
    if (number && !std::isfinite(*number)) {
        PyErr_Format(PyExc_ValueError, "x values must be finite numbers, not %R", value);
        return std::nullopt;
    }
    return number;
}

std::optional<write::ChartSeries> chart_series(PyObject* value) {
    Ref pair = items_of(value, "each series must be a (name, values) pair");
    if (!pair) return std::nullopt;
    if (PyTuple_Size(pair.get()) != 2) return value_error("each series must be a (name, values) pair");
    auto name = text(PyTuple_GetItem(pair.get(), 0), "a series name");
    // The values are converted only when the name succeeded, so the name's error is the one
    // reported.
    auto values = name ? each_item<std::optional<double>>(PyTuple_GetItem(pair.get(), 1),
                                                          "a series' values must be a list", chart_value)
                       : std::nullopt;
    if (!values) return std::nullopt;
    return write::ChartSeries{std::move(*name), std::move(*values)};
}

}  // namespace

std::optional<write::Chart> chart(const ChartArguments& arguments) {
    auto name = text(arguments.kind, "kind");
    if (!name) return std::nullopt;
    const auto kind = write::parse_chart_kind(*name);
    if (!kind) return value_error("unknown chart kind " + core::quoted(*name) + "; use " + write::chart_kind_list());
    write::Chart out;
    out.kind = *kind;
    // For a scatter chart the `categories` argument holds the numeric x values instead of category
    // names.
    if (*kind == write::ChartKind::scatter) {
        auto xs = each_item<double>(arguments.categories, "a scatter chart's x values must be a list", x_value);
        if (!xs) return std::nullopt;
        out.x_values = std::move(*xs);
    } else {
        auto categories = each_item<std::string>(arguments.categories, "categories must be a list of strings",
                                                 [](PyObject* item) { return text(item, "a category"); });
        if (!categories) return std::nullopt;
        out.categories = std::move(*categories);
    }
    auto series = each_item<write::ChartSeries>(arguments.series, "series must be a list of (name, values) pairs",
                                                chart_series);
    // Each step runs only if the one before it succeeded. The single check on `format` therefore
    // covers the series, the title and the number format, and the first error stays set.
    auto title = series ? optional_text(arguments.title, "title") : std::nullopt;
    auto format = title ? optional_text(arguments.number_format, "number_format") : std::nullopt;
    if (!format) return std::nullopt;
    if (given(arguments.colors)) {
        auto colors = each_item<write::Color>(arguments.colors, "colors must be a list of colors", color);
        if (!colors) return std::nullopt;
        out.colors = std::move(*colors);
    }
    out.series = std::move(*series);
    out.title = std::move(*title);
    out.number_format = std::move(*format);
    out.legend = arguments.legend;
    out.labels = arguments.labels;
    // Checks that involve the whole chart come after conversion, and their message becomes a
    // ValueError.
    if (auto refused = write::charts::refusal(out)) return value_error(*refused);
    return out;
}

std::optional<write::Text> rich_text(PyObject* value, const char* name) {
    // Wraps a run list into single-paragraph text, passing a failed conversion on as failure.
    const auto one_paragraph = [](std::optional<std::vector<write::Run>> runs) -> std::optional<write::Text> {
        if (!runs) return std::nullopt;
        return write::Text::of_runs(std::move(*runs));
    };
    if (PyUnicode_Check(value)) {
        auto plain = text(value, name);
        if (!plain) return std::nullopt;
        return write::Text(std::move(*plain));
    }
    if (RunClass::is_instance(value)) {
        auto run = RunClass::copy_of(value);
        if (!run) return std::nullopt;
        return one_paragraph(std::vector<write::Run>{std::move(*run)});
    }
    if (ParagraphClass::is_instance(value)) {
        auto paragraph = ParagraphClass::copy_of(value);
        if (!paragraph) return std::nullopt;
        return write::Text(std::vector<write::Paragraph>{std::move(*paragraph)});
    }
    if (!PyList_Check(value) && !PyTuple_Check(value)) {
        PyErr_Format(PyExc_TypeError, "%s must be a string, a Run, a Paragraph or a list of them, not %.200s", name,
                     TypeName(value).c_str());
        return std::nullopt;
    }
    Ref items = Ref::steal(PySequence_Tuple(value));
    if (!items) return std::nullopt;
    // A list holding a Paragraph is a list of lines; any other, the runs of one.
    for (Py_ssize_t i = 0; i < PyTuple_Size(items.get()); ++i) {
        if (!ParagraphClass::is_instance(PyTuple_GetItem(items.get(), i))) continue;
        // For example, ["a", Paragraph] gives two paragraphs, while ["a", Run] gives one paragraph
        // of two runs. These lines are not bulleted.
        auto paragraphs = lines(items.get(), {}, false);
        if (!paragraphs) return std::nullopt;
        return write::Text(std::move(*paragraphs));
    }
    return one_paragraph(runs(items.get(), {}));
}

Optional<write::Text> optional_rich_text(PyObject* value, const char* name) {
    if (!given(value)) return std::optional<write::Text>();
    return present(rich_text(value, name));
}

std::optional<write::Rows> rows(PyObject* value) {
    // A cell takes any form rich_text accepts. Rows are not checked here for equal length.
    return each_item<std::vector<write::Text>>(value, "rows must be a list of lists of cells", [](PyObject* row) {
        return each_item<write::Text>(row, "each row must be a list of cells",
                                      [](PyObject* cell) { return rich_text(cell, "a cell"); });
    });
}

std::optional<write::Block> block(PyObject* value) { return block_at(value, 0); }

std::optional<write::Block> columns(PyObject* blocks) {
    // PyTuple_Size assumes `blocks` is a tuple. No blocks at all is refused before columns_at
    // runs.
    if (PyTuple_Size(blocks) == 0) return value_error("columns needs at least one block");
    return columns_at(blocks, 0);
}

std::optional<write::Theme> theme(PyObject* value, PyObject* font) {
    std::optional<write::Theme> copy;
    if (!given(value)) {
        // A missing theme means the "office" preset.
        copy = write::Theme::preset("office");
    } else if (ThemeClass::is_instance(value)) {
        // The Theme is copied, so the font override below never changes the caller's Theme object.
        copy = ThemeClass::copy_of(value);
    } else {
        return type_error("theme must be a Theme or None", value);
    }
    if (!copy) return std::nullopt;
    if (given(font)) {
        auto typeface = text(font, "font");
        if (!typeface) return std::nullopt;
        // The typeface is applied to the copy after the preset or the given theme has been chosen.
        copy->font(*typeface);
    }
    return copy;
}

std::optional<std::vector<write::Background::Stop>> stops(PyObject* value) {
    const char* pair = "gradient stops must be (percent, color) pairs";
    using Stop = write::Background::Stop;
    auto converted = each_item<Stop>(value, pair, [pair](PyObject* item) -> std::optional<Stop> {
        Ref parts = items_of(item, pair);
        if (!parts) return std::nullopt;
        if (PyTuple_Size(parts.get()) != 2) return type_error(pair, item);
        // Each stop is a pair whose first item must be an integer from 0 to 255.
        auto percent = bounded_integer(PyTuple_GetItem(parts.get(), 0), "stop percent", 0, 255, "");
        // The color is converted only if the percent succeeded, so the first error wins.
        auto colour = percent ? color(PyTuple_GetItem(parts.get(), 1)) : std::nullopt;
        if (!colour) return std::nullopt;
        return Stop{static_cast<std::uint8_t>(*percent), *colour};
    });
    // This is checked only after every stop has converted, so a bad item is reported before a
    // short list.
    if (converted && converted->size() < 2) return value_error("a gradient needs at least two stops");
    return converted;
}

std::optional<write::Background> background(PyObject* value) {
    // Only Background objects are accepted; no other form is converted here.
    if (!BackgroundClass::is_instance(value)) return type_error("background must be a Background", value);
    return BackgroundClass::copy_of(value);
}

Optional<write::Background> optional_background(PyObject* value) {
    if (!given(value)) return std::optional<write::Background>();
    return present(background(value));
}

}  // namespace velmora::py::writing
