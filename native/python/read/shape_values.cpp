// Shape, Paragraph, Run, Table, Row and Cell: views into a slide's parsed
// content, each holding the content alive through an aliasing pointer.
#include <string>
#include <tuple>

#include "convert.hpp"
#include "debug.hpp"
#include "ref.hpp"
#include "value_class.hpp"
#include "read/values.hpp"

namespace velmora::py {
namespace {

// A shared_ptr to one piece of parsed content that shares ownership with the object holding it. A
// Run or Cell therefore keeps the whole slide content alive and can outlive the Shape or Slide it
// was reached through.
template <class T>
using Held = std::shared_ptr<const T>;

// A pointer to `part` sharing ownership with `owner`.
template <class T, class Owner>
Held<T> held(const std::shared_ptr<Owner>& owner, const T& part) {
    // Aliasing constructor: the result points at `part` but shares `owner`'s control block. `part`
    // must lie inside what `owner` keeps alive, otherwise the pointer dangles once the owner goes.
    return Held<T>(owner, &part);
}

template <class T>
PyObject* wrap_held(Held<T> item) {
    return ValueClass<Held<T>>::wrap(std::move(item));
}

// Each item of `items` (parts of what `owner` holds) as a held value.
template <class Items, class Owner>
PyObject* held_list(const Items& items, const std::shared_ptr<Owner>& owner) {
    // Each item shares the container's owner. For a paragraph's runs the owner is the paragraph's
    // Held pointer, which shares the slide content's control block, so ownership chains back to
    // one object.
    return list_of(items, [&owner](const auto& item) { return wrap_held(held(owner, item)); });
}

PyObject* number(std::uint64_t value) { return to_py(value); }

// An unset value becomes None rather than 0, keeping "not written" apart from a written zero.
PyObject* optional_number(const std::optional<std::uint32_t>& value) {
    if (!value) Py_RETURN_NONE;
    return number(*value);
}

// -- Run ---------------------------------------------------------------------------

using RunHeld = Held<core::Run>;

// Each entry pairs an attribute name and an optional docstring (nullptr for none) with a getter
// that converts one field of the held run.
const Attribute<RunHeld> run_attributes[] = {
    {"kind", "One of `text`, `line_break`, `field`.",
     [](const RunHeld& r) { return to_py(core::run_kind_name(r->kind)); }},
    {"field", "The field type when `kind` is `field`.",
     [](const RunHeld& r) {
         // `field` is None for text and line-break runs even when `field_type` holds something.
         if (r->kind != core::RunKind::Field) Py_RETURN_NONE;
         return to_py(r->field_type);
     }},
    {"text", nullptr, [](const RunHeld& r) { return to_py(r->text); }},
    {"bold", nullptr, [](const RunHeld& r) { return to_py(r->props.bold); }},
    {"italic", nullptr, [](const RunHeld& r) { return to_py(r->props.italic); }},
    {"underline", nullptr, [](const RunHeld& r) { return to_py(r->props.underline); }},
    {"strike", nullptr, [](const RunHeld& r) { return to_py(r->props.strike); }},
    {"size", "Font size in hundredths of a point, as written.",
     [](const RunHeld& r) { return optional_number(r->props.size); }},
    {"hyperlink", "The relationship id of a click hyperlink; `Slide.hyperlink` resolves it.",
     [](const RunHeld& r) { return to_py(r->props.hyperlink); }},
    {"lang", nullptr, [](const RunHeld& r) { return to_py(r->props.lang); }},
    {"typeface", nullptr, [](const RunHeld& r) { return to_py(r->props.typeface); }},
};

// The repr shows only the run's text, quoted by debug_quoted.
PyObject* run_repr(const RunHeld& r) { return to_py("Run(" + debug_quoted(r->text) + ")"); }

// -- Paragraph ---------------------------------------------------------------------

using ParagraphHeld = Held<core::Paragraph>;
using BulletKind = core::Bullet::Kind;

const Attribute<ParagraphHeld> paragraph_attributes[] = {
    {"text", nullptr, [](const ParagraphHeld& p) { return to_py(p->text()); }},
    {"level", nullptr, [](const ParagraphHeld& p) { return number(p->level); }},
    {"bullet", "One of `inherited`, `none`, `char`, `auto_number`, `picture`.",
     [](const ParagraphHeld& p) { return to_py(core::bullet_kind_name(p->bullet.kind)); }},
    {"bullet_char", "The bullet character when `bullet` is `char`.",
     [](const ParagraphHeld& p) {
         // `bullet_char` and `number_scheme` read the same `bullet.text` field. The kind check
         // decides which attribute exposes it, so for a char bullet `number_scheme` is None, and
         // the reverse for auto_number.
         if (p->bullet.kind != BulletKind::Char) Py_RETURN_NONE;
         return to_py(p->bullet.text);
     }},
    {"number_scheme", "The numbering scheme and start when `bullet` is `auto_number`.",
     [](const ParagraphHeld& p) {
         if (p->bullet.kind != BulletKind::AutoNumber) Py_RETURN_NONE;
         return to_py(p->bullet.text);
     }},
    {"number_start", nullptr,
     [](const ParagraphHeld& p) {
         // `start` is exposed only for auto_number bullets; for any other kind the attribute is
         // None whatever `start` holds.
         if (p->bullet.kind != BulletKind::AutoNumber) Py_RETURN_NONE;
         return number(p->bullet.start);
     }},
    {"runs", nullptr, [](const ParagraphHeld& p) { return held_list(p->runs, p); }},
};

PyObject* paragraph_repr(const ParagraphHeld& p) {
    // The level comes first and the text is quoted, e.g. `Paragraph(level=1, text="Intro")`.
    return to_py("Paragraph(level=" + std::to_string(p->level) + ", text=" + debug_quoted(p->text()) + ")");
}

// -- Table, Row, Cell --------------------------------------------------------------

using CellHeld = Held<core::Cell>;
using RowHeld = Held<core::Row>;
using TableHeld = Held<core::Table>;

// A cell's paragraphs are held against the cell, which in turn shares the slide content's
// ownership.
const Attribute<CellHeld> cell_attributes[] = {
    {"text", nullptr, [](const CellHeld& c) { return to_py(c->body.text()); }},
    {"paragraphs", nullptr, [](const CellHeld& c) { return held_list(c->body.paragraphs, c); }},
    {"grid_span", nullptr, [](const CellHeld& c) { return number(c->grid_span); }},
    {"row_span", nullptr, [](const CellHeld& c) { return number(c->row_span); }},
    {"h_merge", nullptr, [](const CellHeld& c) { return to_py(c->h_merge); }},
    {"v_merge", nullptr, [](const CellHeld& c) { return to_py(c->v_merge); }},
    {"is_origin", nullptr, [](const CellHeld& c) { return to_py(c->is_origin()); }},
};

PyObject* cell_repr(const CellHeld& c) { return to_py("Cell(" + debug_quoted(c->body.text()) + ")"); }

const Attribute<RowHeld> row_attributes[] = {
    {"height", "Row height in EMU.", [](const RowHeld& r) { return to_py(r->height); }},
    {"cells", nullptr, [](const RowHeld& r) { return held_list(r->cells, r); }},
};

// The repr gives only the cell count, not the cells' text.
PyObject* row_repr(const RowHeld& r) { return to_py("Row(cells=" + std::to_string(r->cells.size()) + ")"); }

const Attribute<TableHeld> table_attributes[] = {
    {"column_widths", "Column widths in EMU.", [](const TableHeld& t) { return to_py(t->column_widths); }},
    {"rows", nullptr, [](const TableHeld& t) { return held_list(t->rows, t); }},
};

// The column count comes from `column_widths`, not from the number of cells in any row.
PyObject* table_repr(const TableHeld& t) {
    return to_py("Table(rows=" + std::to_string(t->rows.size()) + ", columns=" +
                 std::to_string(t->column_widths.size()) + ")");
}

// -- Shape -------------------------------------------------------------------------

using ShapeHeld = Held<core::Shape>;

// None when `text_body()` returns null, as opposed to an empty string for a body with no text.
PyObject* shape_text(const ShapeHeld& s) {
    const core::TextBody* body = s->text_body();
    if (!body) Py_RETURN_NONE;
    return to_py(body->text());
}

PyObject* shape_frame(const ShapeHeld& s) {
    if (!s->frame) Py_RETURN_NONE;
    const core::Frame& f = *s->frame;
    // The casts give each argument the long long type that the "L" format reads from the varargs.
    return Py_BuildValue("(LLLL)", static_cast<long long>(f.x), static_cast<long long>(f.y),
                         static_cast<long long>(f.cx), static_cast<long long>(f.cy));
}

// Only picture shapes have an image relationship; every other kind gives None.
PyObject* shape_image_rel(const ShapeHeld& s) {
    const auto* picture = std::get_if<core::Picture>(&s->content);
    if (!picture) Py_RETURN_NONE;
    return to_py(picture->image());
}

// `rows` is the plain text of each cell from `text_rows()`, while `table` below gives the
// structured grid with spans; both are None for non-table shapes.
PyObject* shape_rows(const ShapeHeld& s) {
    const auto* table = std::get_if<core::Table>(&s->content);
    if (!table) Py_RETURN_NONE;
    return to_py(table->text_rows());
}

PyObject* shape_table(const ShapeHeld& s) {
    const auto* table = std::get_if<core::Table>(&s->content);
    if (!table) Py_RETURN_NONE;
    // The table lives inside the shape's `content` variant, so it is held against the shape rather
    // than copied.
    return wrap_held(held(s, *table));
}

PyObject* shape_paragraphs(const ShapeHeld& s) {
    const core::TextBody* body = s->text_body();
    if (!body) Py_RETURN_NONE;
    // Paragraphs are held against the shape, not the text body, because the body is only reached
    // through the shape.
    return held_list(body->paragraphs, s);
}

PyObject* shape_children(const ShapeHeld& s) {
    // A function-local static empty vector lets non-group shapes return an empty list instead of
    // None, unlike `table` and `paragraphs`.
    static const std::vector<core::Shape> none;
    const auto* group = std::get_if<core::Group>(&s->content);
    return held_list(group ? group->shapes : none, s);
}

const Attribute<ShapeHeld> shape_attributes[] = {
    {"id", nullptr, [](const ShapeHeld& s) { return number(s->id); }},
    {"name", nullptr, [](const ShapeHeld& s) { return to_py(s->name); }},
    {"kind", "One of `text`, `picture`, `table`, `group`, `chart`, `diagram`, `ole`, `connector`, `content_part`, "
             "`unknown`.",
     [](const ShapeHeld& s) { return to_py(core::content_kind_name(s->content)); }},
    {"hidden", nullptr, [](const ShapeHeld& s) { return to_py(s->hidden); }},
    {"placeholder", nullptr,
     [](const ShapeHeld& s) {
         // `placeholder` and `placeholder_index` are both None for shapes that are not
         // placeholders, even if `placeholder_index` holds a value.
         if (!s->placeholder) Py_RETURN_NONE;
         return to_py(core::placeholder_name(*s->placeholder));
     }},
    {"placeholder_index", nullptr,
     [](const ShapeHeld& s) {
         if (!s->placeholder) Py_RETURN_NONE;
         return number(s->placeholder_index);
     }},
    {"text", nullptr, shape_text},
    {"description", nullptr, [](const ShapeHeld& s) { return to_py(s->description); }},
    {"hyperlink", nullptr, [](const ShapeHeld& s) { return to_py(s->hyperlink); }},
    {"frame", "`(x, y, cx, cy)` in EMU when the shape carries a transform.", shape_frame},
    {"rotation", nullptr, [](const ShapeHeld& s) { return to_py(s->frame ? s->frame->rotation : std::int64_t{0}); }},
    {"image_rel", nullptr, shape_image_rel},
    {"rows", nullptr, shape_rows},
    {"table", "The cell grid with spans and merges, for table shapes.", shape_table},
    {"paragraphs", "The paragraphs with their runs, for text shapes.", shape_paragraphs},
    {"children", nullptr, shape_children},
    {"is_title", "True when the placeholder is a title or centered title.",
     [](const ShapeHeld& s) { return to_py(s->placeholder && core::is_title(*s->placeholder)); }},
};

PyObject* shape_repr(const ShapeHeld& s) {
    // Kind and name are quoted, e.g. `Shape(id=4, kind="text", name="Title 1")`.
    return to_py("Shape(id=" + std::to_string(s->id) + ", kind=" +
                 debug_quoted(core::content_kind_name(s->content)) + ", name=" + debug_quoted(s->name) + ")");
}

}  // namespace

// Only the top-level shapes are returned, each held against the slide content; group members are
// reached through `children`.
PyObject* shape_list(const std::shared_ptr<const core::SlideContent>& content) {
    return held_list(content->shapes, content);
}

// Builds (Shape, str) tuples from shape/text pairs. Each shape pointer must point into `content`,
// because it is wrapped as a held value sharing `content`'s ownership.
PyObject* shape_text_list(const std::shared_ptr<const core::SlideContent>& content,
                          const std::vector<std::pair<const core::Shape*, std::string>>& texts) {
    return list_of(texts, [&content](const auto& shape_text) -> PyObject* {
        const Ref shape = Ref::steal(wrap_held(held(content, *shape_text.first)));
        // A failed conversion returns null with its error set; the Ref already made releases its
        // object on the way out.
        if (!shape) return nullptr;
        const Ref text = Ref::steal(to_py(shape_text.second));
        if (!text) return nullptr;
        // PyTuple_Pack takes references of its own, so the Refs can release theirs when the lambda
        // returns.
        return PyTuple_Pack(2, shape.get(), text.get());
    });
}

// Registers Shape with its attribute table and repr; false means the class could not be added.
bool add_shape_class(PyObject* module) {
    return ValueClass<ShapeHeld>::add_to(module, "velmora.Shape", "One node of a slide's shape tree.",
                                         shape_attributes, shape_repr);
}

bool add_table_classes(PyObject* module) {
    // The && chain stops at the first class that fails, so classes registered before it stay on
    // the module.
    return ValueClass<TableHeld>::add_to(module, "velmora.Table", "A table with its cell grid, spans and merges.",
                                         table_attributes, table_repr) &&
           ValueClass<RowHeld>::add_to(module, "velmora.Row", "One table row.", row_attributes, row_repr) &&
           ValueClass<CellHeld>::add_to(module, "velmora.Cell",
                                        "One table cell. A cell merged into another has `h_merge` or `v_merge`\n"
                                        "set and `is_origin` false.",
                                        cell_attributes, cell_repr);
}

bool add_paragraph_classes(PyObject* module) {
    // Paragraph is registered before Run; a failure on Paragraph skips Run entirely.
    return ValueClass<ParagraphHeld>::add_to(module, "velmora.Paragraph", "One paragraph with its runs and bullet.",
                                             paragraph_attributes, paragraph_repr) &&
           ValueClass<RunHeld>::add_to(module, "velmora.Run",
                                       "One run of a paragraph with its formatting as written; None means not set.",
                                       run_attributes, run_repr);
}

}  // namespace velmora::py
