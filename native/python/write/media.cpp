// write.Picture, write.Table and write.Chart: blocks for the layout engine to place.
#include "convert.hpp"
#include "write/arguments.hpp"
#include "write/classes.hpp"

namespace velmora::py::writing {
namespace {

using write::Picture;
using write::Table;

// Each converter runs only when the one before it succeeded, so the first failure ends the chain
// and later converters are not called. A nullopt result means construction failed; when parsing
// fails, PyArg_ParseTupleAndKeywords has already set the Python exception.
std::optional<Picture> new_picture(PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"data", "description", nullptr};
    PyObject *data_object = nullptr, *description = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$O:Picture", const_cast<char**>(keywords), &data_object,
                                     &description))
        return std::nullopt;
    auto bytes = data(data_object, "data");
    // optional_text yields a nested optional: the outer layer is success and the inner one is None
    // or the text. When `data` failed, this stays nullopt too, so the single test below covers
    // both conversions.
    auto text = bytes ? optional_text(description, "description") : std::nullopt;
    if (!text) return std::nullopt;
    return Picture{std::move(*bytes), std::move(*text)};
}

// Only the description is exposed as an attribute; the picture's bytes are reflected only as a
// byte count in the repr.
const Attribute<Picture> picture_attributes[] = {
    {"description", "The alternative text, or None.", [](const Picture& picture) { return to_py(picture.description); }},
};

std::string picture_repr(const Picture& picture) {
    // For example, a 2048-byte image prints as write.Picture(2048 bytes).
    return "write.Picture(" + std::to_string(picture.data.size()) + " bytes)";
}

std::optional<Table> new_table(PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"rows", "header", "align", nullptr};
    PyObject *rows_object = nullptr, *align_object = nullptr;
    // The "p" format stores the argument's truthiness as an int, and the initial 1 is kept when
    // `header` is omitted, so the first row is a header by default.
    int header = 1;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$pO:Table", const_cast<char**>(keywords), &rows_object, &header,
                                     &align_object))
        return std::nullopt;
    auto cells = rows(rows_object);
    // `align` stays nullptr when omitted, and column_alignments decides what that yields; it is
    // not called when the rows failed.
    auto alignments = cells ? column_alignments(align_object) : std::nullopt;
    if (!alignments) return std::nullopt;
    return Table{std::move(*cells), header != 0, std::move(*alignments)};
}

// Each access builds new Python lists from the stored model, so changing a returned list does not
// change the table.
const Attribute<Table> table_attributes[] = {
    {"rows", "The cells' texts, row by row.",
     [](const Table& table) {
         return list_of(table.rows, [](const std::vector<write::Text>& row) {
             // Only each cell's plain text is returned, so run and paragraph formatting inside a
             // cell is not visible through this attribute.
             return list_of(row, [](const write::Text& cell) { return to_py(cell.plain()); });
         });
     }},
    {"header", "Whether the first row is a header.", [](const Table& table) { return to_py(table.header); }},
    {"align", "Each column's alignment; columns past the list's end are left-aligned.",
     [](const Table& table) {
         return list_of(table.align, [](write::Align column) { return to_py(write::align_name(column)); });
     }},
};

// Only rows are counted; for example, a table with a header and two data rows prints as
// write.Table(3 rows).
std::string table_repr(const Table& table) { return "write.Table(" + std::to_string(table.rows.size()) + " rows)"; }

// The raw objects are collected into ChartArguments and validated by chart(), the same converter
// Slide.chart uses, so both entry points accept and reject the same input.
std::optional<write::Chart> new_chart(PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"kind", "categories", "series", "title", "legend", "labels", "number_format",
                                     "colors", nullptr};
    // Value-initialising the struct leaves every optional argument nullptr when its keyword is
    // omitted.
    ChartArguments arguments{};
    // The "p" formats write ints, so the defaults here make `legend` on and `labels` off; they are
    // copied into the bools below.
    int legend = 1, labels = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOO|$OppOO:Chart", const_cast<char**>(keywords), &arguments.kind,
                                     &arguments.categories, &arguments.series, &arguments.title, &legend, &labels,
                                     &arguments.number_format, &arguments.colors))
        return std::nullopt;
    arguments.legend = legend != 0;
    arguments.labels = labels != 0;
    return chart(arguments);
}

// Only the kind and title are exposed; categories and series appear only as a series count in the
// repr.
const Attribute<write::Chart> chart_attributes[] = {
    {"kind", "The kind of chart.", [](const write::Chart& chart) { return to_py(write::chart_kind_name(chart.kind)); }},
    {"title", "The title, or None.", [](const write::Chart& chart) { return to_py(chart.title); }},
};

std::string chart_repr(const write::Chart& chart) {
    // The repr shows the kind's name as chart_kind_name gives it, then the number of series, not
    // the number of categories.
    return "write.Chart(" + std::string(write::chart_kind_name(chart.kind)) + ", " +
           std::to_string(chart.series.size()) + " series)";
}

}  // namespace

// The three registrations are joined with &&, so the first one that fails stops the rest and makes
// this return false. Each docstring opens with "Name(...)\n--\n\n", the form CPython reads as a
// text signature for inspect.
bool add_media_classes(PyObject* module) {
    return PictureClass::add_to(
               module, {"velmora.write.Picture",
                        "Picture(data, *, description=None)\n--\n\n"
                        "A picture (PNG, JPEG, GIF, BMP, TIFF, EMF or WMF bytes) for the\nlayout engine to place; "
                        "it keeps its aspect ratio.",
                        new_picture, nullptr, picture_attributes, picture_repr}) &&
           TableClass::add_to(module, {"velmora.write.Table",
                                       "Table(rows, *, header=True, align=None)\n--\n\n"
                                       "A table for the layout engine to place; a cell is a string, a `Run`,\na "
                                       "`Paragraph` or a list of them. Columns take widths by their content\nand rows "
                                       "the height their cells need; a long table continues\non the next slide with "
                                       "its header. `align` lists the columns'\nalignments (left, center, right, "
                                       "justify).",
                                       new_table, nullptr, table_attributes, table_repr}) &&
           ChartClass::add_to(module, {"velmora.write.Chart",
                                       "Chart(kind, categories, series, *, title=None, legend=True, labels=False, "
                                       "number_format=None, colors=None)\n--\n\n"
                                       "A chart for the layout engine to place, as `Slide.chart` makes one.",
                                       new_chart, nullptr, chart_attributes, chart_repr});
}

}  // namespace velmora::py::writing
