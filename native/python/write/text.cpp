// write.Run and write.Paragraph: text with its character and paragraph
// properties, for slides' bodies, lines and text boxes.
#include "convert.hpp"
#include "debug.hpp"
#include "write/arguments.hpp"
#include "write/classes.hpp"

namespace velmora::py::writing {
namespace {

using write::Paragraph;
using write::Run;

// Runs are concatenated with no separator; for example, runs "Hello, " and "world" give "Hello,
// world".
std::string joined_text(const Paragraph& paragraph) {
    std::string text;
    for (const Run& run : paragraph.runs) text += run.text;
    return text;
}

// -- Run ---------------------------------------------------------------------------

std::optional<Run> new_run(PyObject* args, PyObject* kwargs) {
    // Only `text` is positional; every character property is keyword-only, and the five flags are
    // parsed with "p" as truthiness.
    static const char* keywords[] = {"text", "bold", "italic", "underline", "strike", "size", "color", "font", "link",
                                     "code", nullptr};
    PyObject* text_object = nullptr;
    int bold = 0, italic = 0, underline = 0, strike = 0, code = 0;
    PyObject *size = nullptr, *color = nullptr, *font = nullptr, *link = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$ppppOOOOp:Run", const_cast<char**>(keywords), &text_object,
                                     &bold, &italic, &underline, &strike, &size, &color, &font, &link, &code))
        return std::nullopt;
    Run run;
    // Text, size, colour, font and link are converted in a chain, so the check of the last result
    // below covers all five.
    auto content = text(text_object, "text");
    auto points = content ? font_size(size) : std::nullopt;
    auto colour = points ? optional_color(color) : std::nullopt;
    auto typeface = colour ? optional_text(font, "font") : std::nullopt;
    auto target = typeface ? optional_text(link, "link") : std::nullopt;
    if (!target) return std::nullopt;
    // The aggregate's field order matters: the flags come first, then size, colour, font, link and
    // code.
    return Run{std::move(*content), bold != 0, italic != 0, underline != 0, strike != 0, *points, *colour,
               std::move(*typeface), std::move(*target), code != 0};
}

// Formats the colour with write::color_text, which renders it in the `#RRGGBB` or theme-slot form
// the attribute documents, or None.
std::optional<std::string> color_name(const std::optional<write::Color>& color) {
    if (!color) return std::nullopt;
    return write::color_text(*color);
}

// Widens the stored 32-bit value to the 64-bit type to_py takes. It is also used for
// Paragraph.numbered.
std::optional<std::uint64_t> points(const std::optional<std::uint32_t>& size) {
    if (!size) return std::nullopt;
    return *size;
}

const Attribute<Run> run_attributes[] = {
    {"text", "The run's text.", [](const Run& run) { return to_py(run.text); }},
    {"bold", "Whether the run is bold.", [](const Run& run) { return to_py(run.bold); }},
    {"italic", "Whether the run is italic.", [](const Run& run) { return to_py(run.italic); }},
    {"underline", "Whether the run is underlined.", [](const Run& run) { return to_py(run.underline); }},
    {"strike", "Whether the run is struck through.", [](const Run& run) { return to_py(run.strike); }},
    {"size", "The size in points, or None for the placeholder's.", [](const Run& run) { return to_py(points(run.size)); }},
    {"color", "`#RRGGBB`, a theme slot name, or None.", [](const Run& run) { return to_py(color_name(run.color)); }},
    {"font", "The typeface, or None for the theme's.", [](const Run& run) { return to_py(run.font); }},
    {"link", "The hyperlink's URL, or None.", [](const Run& run) { return to_py(run.link); }},
    {"code", "Whether the run is code, set in the theme's code font.", [](const Run& run) { return to_py(run.code); }},
};

// The repr shows only the text, so two runs with the same text but different formatting print
// alike.
std::string run_repr(const Run& run) { return "write.Run(" + debug_quoted(run.text) + ")"; }

// -- Paragraph ---------------------------------------------------------------------

std::optional<Paragraph> new_paragraph(PyObject* args, PyObject* kwargs) {
    // Only `text` is positional. The keyword formatting is built first and applied by runs() to
    // plain strings, while Run objects keep their own properties.
    static const char* keywords[] = {"text", "level", "bullet", "align", "bold", "italic", "size", "color",
                                     "space_before", "space_after", "numbered", nullptr};
    PyObject *text_object = nullptr, *level_object = nullptr, *align_object = nullptr;
    int bullet = 0, bold = 0, italic = 0;
    PyObject *size = nullptr, *color = nullptr, *before = nullptr, *after = nullptr, *numbered_object = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$OpOppOOOOO:Paragraph", const_cast<char**>(keywords),
                                     &text_object, &level_object, &bullet, &align_object, &bold, &italic, &size,
                                     &color, &before, &after, &numbered_object))
        return std::nullopt;
    auto style = format(bold != 0, italic != 0, size, color);
    auto content = style ? runs(text_object, *style) : std::nullopt;
    auto depth = content ? level(level_object) : std::nullopt;
    auto alignment = depth ? align(align_object) : std::nullopt;
    auto space_before = alignment ? spacing(before, "space_before") : std::nullopt;
    auto space_after = space_before ? spacing(after, "space_after") : std::nullopt;
    // numbering_start yields a nested optional: the outer layer is success, and the inner one is
    // None or the starting number.
    auto start = space_after ? numbering_start(numbered_object) : std::nullopt;
    if (!start) return std::nullopt;
    // A number implies a list item, so Paragraph("x", numbered=3) reports bullet True and numbered
    // 3 even with bullet=False.
    const bool listed = bullet != 0 || start->has_value();
    return Paragraph{std::move(*content), *depth, listed, *start, *alignment, *space_before, *space_after};
}

// Each access wraps every run again, so the list and its Run objects are new each time.
PyObject* run_objects(const Paragraph& paragraph) {
    return list_of(paragraph.runs, [](const Run& run) { return RunClass::wrap(run); });
}

const Attribute<Paragraph> paragraph_attributes[] = {
    {"text", "The runs' texts joined.", [](const Paragraph& paragraph) { return to_py(joined_text(paragraph)); }},
    {"runs", "The runs, as new Run objects.", run_objects},
    {"level", "The indent level, 0 to 8.",
     [](const Paragraph& paragraph) { return to_py(std::uint64_t{paragraph.level}); }},
    {"bullet", "Whether the paragraph has a bullet or a number.",
     [](const Paragraph& paragraph) { return to_py(paragraph.bullet); }},
    {"numbered", "The number the paragraph's numbering counts from, or None for a bullet or none.",
     [](const Paragraph& paragraph) { return to_py(points(paragraph.numbered)); }},
    {"align", "left, center, right or justify.",
     [](const Paragraph& paragraph) { return to_py(write::align_name(paragraph.align)); }},
};

// Shows the runs' joined text, the same string as the `text` attribute.
std::string paragraph_repr(const Paragraph& paragraph) {
    return "write.Paragraph(" + debug_quoted(joined_text(paragraph)) + ")";
}

}  // namespace

// Paragraph is registered before Run, and && stops at the first failed registration, returning
// false.
bool add_text_classes(PyObject* module) {
    return ParagraphClass::add_to(
               module,
               {"velmora.write.Paragraph",
                "Paragraph(text, *, level=0, bullet=False, align=\"left\", bold=False, italic=False, size=None, "
                "color=None, space_before=None, space_after=None, numbered=None)\n--\n\n"
                "One paragraph: a string or a list of strings and runs, plus level,\nbullet, alignment and spacing "
                "in points. Keyword formatting applies to\nplain strings; a `Run` keeps its own. `numbered` "
                "numbers it\ninstead of a bullet, counting from that number (1 to 32767).",
                new_paragraph, nullptr, paragraph_attributes, paragraph_repr}) &&
           RunClass::add_to(module,
                            {"velmora.write.Run",
                             "Run(text, *, bold=False, italic=False, underline=False, strike=False, size=None, "
                             "color=None, font=None, link=None, code=False)\n--\n\n"
                             "A run of text with one set of character properties; `size` is in\npoints, `color` is "
                             "`#RRGGBB` or a theme slot name, `link` an absolute URL;\n`code` sets it in the theme's "
                             "code font unless `font` names another.",
                             new_run, nullptr, run_attributes, run_repr});
}

}  // namespace velmora::py::writing
