// write.Slide: one slide under construction, built up by chained calls.
#include "convert.hpp"
#include "debug.hpp"
#include "methods.hpp"
#include "write/arguments.hpp"
#include "write/classes.hpp"

namespace velmora::py::writing {
namespace {

using write::Slide;

// Maps a missing text to None and otherwise to its plain text, dropping formatting, for the title
// and notes attributes and the repr.
std::optional<std::string> plain_of(const std::optional<write::Text>& text) {
    if (!text) return std::nullopt;
    return text->plain();
}

// Only `title` may be given positionally ("|O$"); everything else is keyword-only. The conversions
// run in a chain, so the first failure skips the rest and leaves the slide unbuilt.
std::optional<Slide> new_slide(PyObject* args, PyObject* kwargs) {
    static const char* keywords[] = {"title", "subtitle", "layout", "notes", "hidden", "background", "inverted",
                                     nullptr};
    PyObject *title = nullptr, *subtitle = nullptr, *layout_object = nullptr, *notes = nullptr,
             *background_object = nullptr;
    // The "p" formats store truthiness as ints, and both flags default to 0, that is, off.
    int hidden = 0, inverted = 0;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O$OOOpOp:Slide", const_cast<char**>(keywords), &title, &subtitle,
                                     &layout_object, &notes, &hidden, &background_object, &inverted))
        return std::nullopt;
    // Title, subtitle and notes go through optional_rich_text, so they accept runs and paragraphs,
    // whereas `layout` is plain text.
    auto heading = optional_rich_text(title, "title");
    auto under = heading ? optional_rich_text(subtitle, "subtitle") : std::nullopt;
    auto chosen = under ? optional_text(layout_object, "layout") : std::nullopt;
    auto spoken = chosen ? optional_rich_text(notes, "notes") : std::nullopt;
    auto fill = spoken ? optional_background(background_object) : std::nullopt;
    if (!fill) return std::nullopt;
    Slide slide;
    slide.title = std::move(*heading);
    slide.subtitle = std::move(*under);
    // One of the writer's own layouts, or a layout of an opened deck by
    // name or key, checked when the slide is added to a deck.
    if (*chosen) {
        // A name that parse_layout recognises always becomes one of the writer's own layouts, even
        // if an opened deck has a layout with the same text; only unrecognised names are kept in
        // layout_name.
        if (auto own = write::parse_layout(**chosen)) slide.layout = own;
        else slide.layout_name = std::move(**chosen);
    }
    slide.notes = std::move(*spoken);
    slide.hidden = hidden != 0;
    slide.background = std::move(*fill);
    slide.inverted = inverted != 0;
    return slide;
}

// A body paragraph of `text` with the keyword formatting.
bool add_body(Slide& slide, PyObject* text, const std::optional<Format>& style, bool bullet,
              std::optional<std::uint8_t> depth, std::optional<write::Align> alignment) {
    // Callers pass their conversion results without checking them: if any of style, depth or
    // alignment is nullopt, runs() is skipped and false is returned, and the Python error from the
    // failed step stands.
    auto content = style && depth && alignment ? runs(text, *style) : std::nullopt;
    if (!content) return false;
    // The paragraph is added only after its runs converted, so a failure never leaves a half-built
    // paragraph in the body.
    write::Paragraph& paragraph = slide.body.emplace_back();
    paragraph.runs = std::move(*content);
    paragraph.level = *depth;
    paragraph.bullet = bullet;
    paragraph.align = *alignment;
    return true;
}

// Takes `text` and `level` positionally. Alignment is always left and `bullet` always true; there
// is no align keyword here.
PyObject* slide_bullet(PyObject* self, PyObject* args, PyObject* kwargs) {
    return SlideClass::change(self, [&](Slide& slide) {
        static const char* keywords[] = {"text", "level", "bold", "italic", "size", "color", nullptr};
        PyObject *text = nullptr, *level_object = nullptr, *size = nullptr, *color = nullptr;
        int bold = 0, italic = 0;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|O$ppOO:bullet", const_cast<char**>(keywords), &text,
                                         &level_object, &bold, &italic, &size, &color))
            return false;
        // The level is converted first, and formatting is built only when the level was accepted.
        const auto depth = level(level_object);
        const auto style = depth ? format(bold != 0, italic != 0, size, color) : std::nullopt;
        return add_body(slide, text, style, true, depth, write::Align::left);
    });
}

// Unlike bullet(), the level is fixed at 0 and the alignment comes from the `align` keyword.
PyObject* slide_paragraph(PyObject* self, PyObject* args, PyObject* kwargs) {
    return SlideClass::change(self, [&](Slide& slide) {
        static const char* keywords[] = {"text", "bold", "italic", "size", "color", "align", nullptr};
        PyObject *text = nullptr, *size = nullptr, *color = nullptr, *align_object = nullptr;
        int bold = 0, italic = 0;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$ppOOO:paragraph", const_cast<char**>(keywords), &text,
                                         &bold, &italic, &size, &color, &align_object))
            return false;
        const auto style = format(bold != 0, italic != 0, size, color);
        const auto alignment = style ? align(align_object) : std::nullopt;
        return add_body(slide, text, style, false, std::uint8_t{0}, alignment);
    });
}

// x, y, w, h and lines are all required positionally, and the keyword formatting passes to
// lines(), which applies it to plain strings.
PyObject* slide_text_box(PyObject* self, PyObject* args, PyObject* kwargs) {
    return SlideClass::change(self, [&](Slide& slide) {
        static const char* keywords[] = {"x", "y", "w", "h", "lines", "bullets", "bold", "italic", "size", "color",
                                         nullptr};
        PyObject *x = nullptr, *y = nullptr, *w = nullptr, *h = nullptr, *lines_object = nullptr, *size = nullptr,
                 *color = nullptr;
        int bullets = 0, bold = 0, italic = 0;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOOOO|$pppOO:text_box", const_cast<char**>(keywords), &x, &y,
                                         &w, &h, &lines_object, &bullets, &bold, &italic, &size, &color))
            return false;
        // position returns a nested optional; the outer layer is success, and the inner one holds
        // the rectangle that is dereferenced below.
        const auto rect = position(x, y, w, h);
        const auto style = rect ? format(bold != 0, italic != 0, size, color) : std::nullopt;
        auto paragraphs = style ? lines(lines_object, *style, bullets != 0) : std::nullopt;
        if (!paragraphs) return false;
        // A text box is always a positioned shape and never a block for the layout engine.
        slide.shapes.push_back({write::Shape::TextBox{**rect, std::move(*paragraphs)}});
        return true;
    });
}

// The position decides where the table goes. With a rectangle it becomes a fixed shape; otherwise
// it is a block that the layout engine places below the body.
PyObject* slide_table(PyObject* self, PyObject* args, PyObject* kwargs) {
    return SlideClass::change(self, [&](Slide& slide) {
        static const char* keywords[] = {"rows", "header", "x", "y", "w", "h", nullptr};
        PyObject *rows_object = nullptr, *x = nullptr, *y = nullptr, *w = nullptr, *h = nullptr;
        int header = 1;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$pOOOO:table", const_cast<char**>(keywords), &rows_object,
                                         &header, &x, &y, &w, &h))
            return false;
        auto cells = rows(rows_object);
        // Rows are converted before the position, so a bad row is reported even when the
        // coordinates are also bad.
        const auto rect = cells ? position(x, y, w, h) : std::nullopt;
        if (!rect) return false;
        if (*rect) {
            slide.shapes.push_back({write::Shape::Table{**rect, std::move(*cells), header != 0}});
        } else {
            // The block table gets an empty alignment list, and because columns past the list's
            // end are left-aligned, every column is left-aligned; this method has no align
            // keyword.
            slide.blocks.push_back({write::Table{std::move(*cells), header != 0, {}}});
        }
        return true;
    });
}

// The conversion order is data, then position, then description. Without a rectangle the picture
// becomes a block; with one it becomes a shape that fills the box.
PyObject* slide_picture(PyObject* self, PyObject* args, PyObject* kwargs) {
    return SlideClass::change(self, [&](Slide& slide) {
        static const char* keywords[] = {"data", "x", "y", "w", "h", "description", nullptr};
        PyObject *data_object = nullptr, *x = nullptr, *y = nullptr, *w = nullptr, *h = nullptr,
                 *description = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$OOOOO:picture", const_cast<char**>(keywords), &data_object,
                                         &x, &y, &w, &h, &description))
            return false;
        auto bytes = data(data_object, "data");
        const auto rect = bytes ? position(x, y, w, h) : std::nullopt;
        auto text = rect ? optional_text(description, "description") : std::nullopt;
        if (!text) return false;
        if (!*rect) {
            // Block pictures keep their aspect ratio when placed, so only the bytes and
            // description are stored.
            slide.blocks.push_back({write::Picture{std::move(*bytes), std::move(*text)}});
            return true;
        }
        slide.picture(std::move(*bytes), **rect);
        // This sets the description on the last shape, which must be the picture that
        // slide.picture just added. std::get would throw std::bad_variant_access if the last shape
        // held another kind.
        std::get<write::Shape::Picture>(slide.shapes.back().content).description = std::move(*text);
        return true;
    });
}

// Shares ChartArguments and chart() with write.Chart, adding only the four position keywords, so a
// chart built either way is validated the same.
PyObject* slide_chart(PyObject* self, PyObject* args, PyObject* kwargs) {
    return SlideClass::change(self, [&](Slide& slide) {
        static const char* keywords[] = {"kind", "categories", "series", "title", "x", "y", "w", "h", "legend",
                                         "labels", "number_format", "colors", nullptr};
        ChartArguments arguments{};
        PyObject *x = nullptr, *y = nullptr, *w = nullptr, *h = nullptr;
        int legend = 1, labels = 0;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOO|$OOOOOppOO:chart", const_cast<char**>(keywords),
                                         &arguments.kind, &arguments.categories, &arguments.series, &arguments.title,
                                         &x, &y, &w, &h, &legend, &labels, &arguments.number_format, &arguments.colors))
            return false;
        arguments.legend = legend != 0;
        arguments.labels = labels != 0;
        // The chart is converted before the position, so chart errors take precedence over
        // position errors.
        auto converted = chart(arguments);
        const auto rect = converted ? position(x, y, w, h) : std::nullopt;
        if (!rect) return false;
        if (*rect) {
            slide.shapes.push_back({write::Shape::Chart{**rect, std::move(*converted)}});
        } else {
            // As a block, the chart carries no position; the layout engine sizes and places it.
            slide.blocks.push_back({std::move(*converted)});
        }
        return true;
    });
}

// block() accepts anything write.Block-like, such as a list of lines, a Picture, a Table or a list
// of those, and appends it as one block.
PyObject* slide_block(PyObject* self, PyObject* args, PyObject* kwargs) {
    return SlideClass::change(self, [&](Slide& slide) {
        static const char* keywords[] = {"block", nullptr};
        PyObject* block_object = nullptr;
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:block", const_cast<char**>(keywords), &block_object))
            return false;
        auto converted = block(block_object);
        if (!converted) return false;
        slide.blocks.push_back(std::move(*converted));
        return true;
    });
}

// Registered with METH_VARARGS only, so no keywords are accepted. The whole argument tuple goes to
// columns(), which produces one side-by-side block.
PyObject* slide_columns(PyObject* self, PyObject* args) {
    return SlideClass::change(self, [&](Slide& slide) {
        auto converted = columns(args);
        if (!converted) return false;
        slide.blocks.push_back(std::move(*converted));
        return true;
    });
}

// Every method returns through SlideClass::change, which is what allows calls to be chained as the
// class comment describes.
PyMethodDef slide_methods[] = {
    {"bullet", keywords_method(slide_bullet), METH_VARARGS | METH_KEYWORDS,
     "bullet($self, text, level=0, *, bold=False, italic=False, size=None, color=None)\n--\n\n"
     "Adds a bullet to the body placeholder; `text` is a string or a list\nof strings and runs, `size` is in points."},
    {"paragraph", keywords_method(slide_paragraph), METH_VARARGS | METH_KEYWORDS,
     "paragraph($self, text, *, bold=False, italic=False, size=None, color=None, align=\"left\")\n--\n\n"
     "Adds a plain paragraph to the body placeholder; `text` is a string\nor a list of strings and runs, `size` is in "
     "points."},
    {"text_box", keywords_method(slide_text_box), METH_VARARGS | METH_KEYWORDS,
     "text_box($self, x, y, w, h, lines, *, bullets=False, bold=False, italic=False, size=None, color=None)\n--\n\n"
     "Adds a text box at `(x, y)` inches, `w` by `h` inches; one paragraph\nper line. A plain string takes the keyword "
     "formatting; a `Paragraph`\nkeeps its own."},
    {"table", keywords_method(slide_table), METH_VARARGS | METH_KEYWORDS,
     "table($self, rows, *, header=True, x=None, y=None, w=None, h=None)\n--\n\n"
     "Adds a table of cells, each a string, a `Run`, a `Paragraph` or a list\nof them; every row must have the same length.\nWith `x`, `y`, `w` and `h` in inches it sits "
     "at that position;\nwithout them the layout engine places it below the body."},
    {"picture", keywords_method(slide_picture), METH_VARARGS | METH_KEYWORDS,
     "picture($self, data, *, x=None, y=None, w=None, h=None, description=None)\n--\n\n"
     "Adds a picture (PNG, JPEG, GIF, BMP, TIFF, EMF or WMF bytes). With\n`x`, `y`, `w` and `h` in inches it fills "
     "that box; without them the\nlayout engine places it below the body at its own aspect ratio."},
    {"chart", keywords_method(slide_chart), METH_VARARGS | METH_KEYWORDS,
     "chart($self, kind, categories, series, *, title=None, x=None, y=None, w=None, h=None, legend=True, "
     "labels=False, number_format=None, colors=None)\n--\n\n"
     "Adds a chart of `series`, a list of (name, values) pairs, over\n`categories` (for \"scatter\", the x values as "
     "numbers); a value of\nNone is a gap. `kind` is column, bar, line, area, pie, doughnut,\nscatter, "
     "column_stacked, bar_stacked, area_stacked or their\n_percent forms. The data goes with it as a workbook; names "
     "longer\nthan 32,767 characters, a cell's limit, are cut there. With `x`,\n`y`, `w` and `h` in inches it fills "
     "that box; without them the\nlayout engine places it below the body."},
    {"block", keywords_method(slide_block), METH_VARARGS | METH_KEYWORDS,
     "block($self, block)\n--\n\n"
     "Adds a block below the body for the layout engine to place: a list\nof lines (strings become bullets, a "
     "`Paragraph` keeps its\nformatting), a `Picture`, a `Table`, or a list of those set side by\nside."},
    {"columns", slide_columns, METH_VARARGS,
     "columns($self, *columns)\n--\n\n"
     "Adds blocks side by side; two blocks of which one is a picture\nsplit seven to five in the text's favor, "
     "otherwise columns are\nequal."},
    {},
};

// Both attributes return plain text, so runs or paragraphs given to Slide() read back without
// their formatting.
const Attribute<Slide> slide_attributes[] = {
    {"title", "The title's text, or None.", [](const Slide& slide) { return to_py(plain_of(slide.title)); }},
    {"notes", "The speaker notes' text, or None.", [](const Slide& slide) { return to_py(plain_of(slide.notes)); }},
};

std::string slide_repr(const Slide& slide) {
    // For example, a slide with two bullets, one block and no shapes shows body=2, blocks=1,
    // shapes=0 after its title.
    return "write.Slide(title=" + debug_optional(plain_of(slide.title)) + ", body=" + std::to_string(slide.body.size()) +
           ", blocks=" + std::to_string(slide.blocks.size()) + ", shapes=" + std::to_string(slide.shapes.size()) + ")";
}

}  // namespace

bool add_slide_class(PyObject* module) {
    return SlideClass::add_to(
        module, {"velmora.write.Slide",
                 "Slide(title=None, *, subtitle=None, layout=None, notes=None, hidden=False, background=None, "
                 "inverted=False)\n--\n\nOne slide under construction. `title`, `subtitle` and `notes` are\nstrings, or "
                 "runs and paragraphs: a `Run`, a `Paragraph`, or a list\nof strings and runs (one paragraph) or of "
                 "strings and paragraphs.",
                 new_slide, slide_methods, slide_attributes, slide_repr});
}

}  // namespace velmora::py::writing
