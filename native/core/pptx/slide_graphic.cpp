// Graphic frames: what their graphic data holds (an embedded object, a
// table, a chart or a diagram), and tables.
#include "core/model/attribute_values.hpp"
#include "core/pptx/slide_parser.hpp"

namespace velmora::core::slide_xml {
namespace {

// An attribute that is absent or unparseable gives 0, so each gridCol still adds a width and the
// column count stays right.
std::int64_t coordinate_or_zero(const Reader& reader, const Event& start, std::string_view name) {
    return parse_coordinate(plain_attr(reader, start, name).value_or("")).value_or(0);
}

XmlStatus table_grid(Reader& reader, Table& table) {
    return xml::children_inner(reader, [&table](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.is(xml::drawingml, "gridCol")) table.column_widths.push_back(coordinate_or_zero(inner, child, "w"));
        return {};
    });
}

XmlStatus table_cell(Reader& reader, const Event& start, Cell& cell) {
    // Spans that are absent or unparseable read as 1, and merge flags as false.
    cell.grid_span = parse_u32(plain_attr(reader, start, "gridSpan").value_or("")).value_or(1);
    cell.row_span = parse_u32(plain_attr(reader, start, "rowSpan").value_or("")).value_or(1);
    cell.h_merge = parse_boolean(plain_attr(reader, start, "hMerge").value_or("")).value_or(false);
    cell.v_merge = parse_boolean(plain_attr(reader, start, "vMerge").value_or("")).value_or(false);
    return xml::children_inner(reader, [&cell](Reader& inner, const Event& child) -> XmlStatus {
        if (!child.name.is(xml::drawingml, "txBody")) return {};
        // A second txBody replaces the cell's first one.
        cell.body = TextBody{};
        return Parser::text_body(inner, cell.body);
    });
}

XmlStatus table_row(Reader& reader, const Event& start, Row& row) {
    // One Cell is added per tc, in document order. Other children of the row are ignored.
    row.height = coordinate_or_zero(reader, start, "h");
    return xml::children_inner(reader, [&row](Reader& inner, const Event& child) -> XmlStatus {
        if (!child.name.is(xml::drawingml, "tc")) return {};
        return table_cell(inner, child, row.cells.emplace_back());
    });
}

}  // namespace

// Rows are appended as they are met. More than one tblGrid would add more widths to the same list.
XmlStatus table(Reader& reader, Table& table) {
    return xml::children_inner(reader, [&table](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.is(xml::drawingml, "tblGrid")) return table_grid(inner, table);
        if (child.name.is(xml::drawingml, "tr")) return table_row(inner, child, table.rows.emplace_back());
        return {};
    });
}

XmlStatus Parser::graphic(Reader& reader, Shape& shape) {
    return xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (!child.name.is(xml::drawingml, "graphicData")) return {};
        return graphic_data(inner, child, shape);
    });
}

// The first recognised child decides the content, and `decided` makes every later child be
// ignored. For an embedded object or a table, the content is stored even when its parse returns an
// error, and that error is passed on. When nothing is recognised, the uri (empty if the attribute
// is absent) goes both into the report and into the UnknownGraphic.
XmlStatus Parser::graphic_data(Reader& reader, const Event& start, Shape& shape) {
    std::string uri = present_attr(plain_attr(reader, start, "uri")).value_or("");
    bool decided = false;
    auto walked = xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (decided) return {};
        const xml::Name& name = child.name;
        if (name.is(xml::presentationml, "oleObj")) {
            decided = true;
            OleObject ole;
            auto read = ole_object(inner, child, ole);
            shape.content = std::move(ole);
            return read;
        }
        if (name.is(xml::drawingml, "tbl")) {
            decided = true;
            Table parsed;
            auto read = table(inner, parsed);
            shape.content = std::move(parsed);
            return read;
        }
        // Charts in the chart and chartex namespaces both become a ChartRef holding the r:id
        // relationship.
        if (name.is(xml::chart, "chart") || name.is(xml::chartex, "chart")) {
            decided = true;
            shape.content = ChartRef{present_attr(rel_attr(inner, child, "id"))};
        } else if (name.is(xml::diagram, "relIds")) {
            decided = true;
            shape.content = DiagramRef{present_attr(rel_attr(inner, child, "dm"))};
        }
        return {};
    });
    if (!walked) return walked;
    if (!decided) {
        report_.unknown_graphics.push_back(uri);
        shape.content = UnknownGraphic{std::move(uri)};
    }
    return {};
}

// The preview is parsed as a full picture shape, but only its Picture content is kept. If there
// are several pic children, the last one wins.
XmlStatus Parser::ole_object(Reader& reader, const Event& start, OleObject& ole) {
    ole.prog_id = present_attr(plain_attr(reader, start, "progId"));
    ole.rel_id = nonempty_attr(rel_attr(reader, start, "id"));
    return xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (!child.name.is(xml::presentationml, "pic")) return {};
        Shape preview;
        if (auto read = picture(inner, preview); !read) return read;
        ole.preview = std::get<Picture>(std::move(preview.content));
        return {};
    });
}

}  // namespace velmora::core::slide_xml
