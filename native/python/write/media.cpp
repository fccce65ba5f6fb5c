// write.Picture and write.Table: blocks for the layout engine to place.
#include "convert.hpp"
#include "write/arguments.hpp"
#include "write/classes.hpp"

namespace velmora::py::writing {
namespace {

using write::Picture;
using write::Table;

std::optional<Picture> new_picture(PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"data", "description", nullptr};
    PyObject *data_object = nullptr, *description = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$O:Picture", const_cast<char**>(keywords), &data_object,
                                     &description))
        return std::nullopt;
    auto bytes = data(data_object, "data");
    auto text = bytes ? optional_text(description, "description") : std::nullopt;
    if (!text) return std::nullopt;
    return Picture{std::move(*bytes), std::move(*text)};
}

const Attribute<Picture> picture_attributes[] = {
    {"description", "The alternative text, or None.", [](const Picture& picture) { return to_py(picture.description); }},
};

std::string picture_repr(const Picture& picture) {
    return "write.Picture(" + std::to_string(picture.data.size()) + " bytes)";
}

std::optional<Table> new_table(PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"rows", "header", "align", nullptr};
    PyObject *rows_object = nullptr, *align_object = nullptr;
    int header = 1;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$pO:Table", const_cast<char**>(keywords), &rows_object, &header,
                                     &align_object))
        return std::nullopt;
    auto cells = rows(rows_object);
    auto alignments = cells ? column_alignments(align_object) : std::nullopt;
    if (!alignments) return std::nullopt;
    return Table{std::move(*cells), header != 0, std::move(*alignments)};
}

const Attribute<Table> table_attributes[] = {
    {"rows", "The cell texts, row by row.", [](const Table& table) { return to_py(table.rows); }},
    {"header", "Whether the first row is a header.", [](const Table& table) { return to_py(table.header); }},
    {"align", "Each column's alignment; columns past the list's end are left-aligned.",
     [](const Table& table) {
         return list_of(table.align, [](write::Align column) { return to_py(write::align_name(column)); });
     }},
};

std::string table_repr(const Table& table) { return "write.Table(" + std::to_string(table.rows.size()) + " rows)"; }

}  // namespace

bool add_media_classes(PyObject* module) {
    return PictureClass::add_to(
               module, {"velmora.write.Picture",
                        "Picture(data, *, description=None)\n--\n\n"
                        "A picture (PNG, JPEG, GIF, BMP or TIFF bytes) for the layout engine to\nplace; it keeps its "
                        "aspect ratio.",
                        new_picture, nullptr, picture_attributes, picture_repr}) &&
           TableClass::add_to(module, {"velmora.write.Table",
                                       "Table(rows, *, header=True, align=None)\n--\n\n"
                                       "A table of cell texts for the layout engine to place; rows take the\nheight "
                                       "their cells need, and a long table continues on the next slide\nwith its "
                                       "header. `align` lists the columns' alignments (left, center,\nright, "
                                       "justify).",
                                       new_table, nullptr, table_attributes, table_repr});
}

}  // namespace velmora::py::writing
