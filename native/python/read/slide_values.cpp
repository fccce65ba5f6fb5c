// What a slide's relationships lead to: Image, EmbeddedObject, Chart,
// ChartSeries, Diagram, Comment and CommentAuthor.
#include <string>
#include <utility>

#include "convert.hpp"
#include "debug.hpp"
#include "ref.hpp"
#include "value_class.hpp"
#include "read/values.hpp"

namespace velmora::py {
namespace {

// Widens any id to 64 bits, so one to_py overload serves every id type.
PyObject* number(std::uint64_t value) { return to_py(value); }

// -- Image, EmbeddedObject ---------------------------------------------------------

using core::ImageRef;
using core::ObjectRef;

// Each entry names a property, gives it no docstring, and gives a getter that converts one field
// of the held value.
const Attribute<ImageRef> image_attributes[] = {
    {"shape_id", nullptr, [](const ImageRef& v) { return number(v.shape_id); }},
    {"rel_id", nullptr, [](const ImageRef& v) { return to_py(v.rel_id); }},
    {"part", nullptr, [](const ImageRef& v) { return to_py(v.part); }},
    {"content_type", nullptr, [](const ImageRef& v) { return to_py(v.content_type); }},
    {"external", nullptr, [](const ImageRef& v) { return to_py(v.external); }},
};

// For example "Image(shape_id=5, part=..., content_type=...)", where debug_optional formats the
// two optional fields.
PyObject* image_repr(const ImageRef& v) {
    return to_py("Image(shape_id=" + std::to_string(v.shape_id) + ", part=" + debug_optional(v.part) +
                 ", content_type=" + debug_optional(v.content_type) + ")");
}

// Like Image, with one more field, prog_id.
const Attribute<ObjectRef> object_attributes[] = {
    {"shape_id", nullptr, [](const ObjectRef& v) { return number(v.shape_id); }},
    {"prog_id", nullptr, [](const ObjectRef& v) { return to_py(v.prog_id); }},
    {"rel_id", nullptr, [](const ObjectRef& v) { return to_py(v.rel_id); }},
    {"part", nullptr, [](const ObjectRef& v) { return to_py(v.part); }},
    {"content_type", nullptr, [](const ObjectRef& v) { return to_py(v.content_type); }},
    {"external", nullptr, [](const ObjectRef& v) { return to_py(v.external); }},
};

PyObject* object_repr(const ObjectRef& v) {
    return to_py("EmbeddedObject(shape_id=" + std::to_string(v.shape_id) + ", prog_id=" + debug_optional(v.prog_id) +
                 ", part=" + debug_optional(v.part) + ")");
}

// -- Chart, ChartSeries ------------------------------------------------------------

struct ChartValue {
    std::uint32_t shape_id;
    core::ChartData chart;
};

const Attribute<core::Series> series_attributes[] = {
    {"name", nullptr, [](const core::Series& v) { return to_py(v.name); }},
    {"categories", nullptr, [](const core::Series& v) { return to_py(v.categories); }},
    {"values", nullptr, [](const core::Series& v) { return to_py(v.values); }},
};

// Points is the number of values in the series; categories are not counted.
PyObject* series_repr(const core::Series& v) {
    return to_py("ChartSeries(name=" + debug_optional(v.name) + ", points=" + std::to_string(v.values.size()) + ")");
}

const Attribute<ChartValue> chart_attributes[] = {
    {"shape_id", nullptr, [](const ChartValue& v) { return number(v.shape_id); }},
    {"title", nullptr, [](const ChartValue& v) { return to_py(v.chart.title); }},
    {"kinds", nullptr, [](const ChartValue& v) { return to_py(v.chart.kinds); }},
    {"category_axis_title", nullptr, [](const ChartValue& v) { return to_py(v.chart.category_axis_title); }},
    {"value_axis_title", nullptr, [](const ChartValue& v) { return to_py(v.chart.value_axis_title); }},
    {"series", nullptr,
     [](const ChartValue& v) {
         // Each series becomes its own ChartSeries value, which needs the ChartSeries type that
         // add_chart_classes registers.
         return list_of(v.chart.series, [](const core::Series& s) { return ValueClass<core::Series>::wrap(s); });
     }},
};

PyObject* chart_repr(const ChartValue& v) {
    return to_py("Chart(title=" + debug_optional(v.chart.title) + ", kinds=" + debug_list(v.chart.kinds) +
                 ", series=" + std::to_string(v.chart.series.size()) + ")");
}

// -- Diagram -----------------------------------------------------------------------

struct DiagramValue {
    std::uint32_t shape_id;
    core::DiagramData diagram;
};

const Attribute<DiagramValue> diagram_attributes[] = {
    {"shape_id", nullptr, [](const DiagramValue& v) { return number(v.shape_id); }},
    {"items", nullptr,
     [](const DiagramValue& v) {
         return list_of(v.diagram.items, [](const core::DiagramItem& item) {
             // Each node becomes a (level, text) tuple, with the level widened to 64 bits; for
             // example (0, "Plan"), then (1, "Step").
             return to_py(std::pair<std::uint64_t, std::string>(item.level, item.text));
         });
     }},
};

PyObject* diagram_repr(const DiagramValue& v) {
    // Shows only the shape id and the node count, not the text.
    return to_py("Diagram(shape_id=" + std::to_string(v.shape_id) + ", items=" +
                 std::to_string(v.diagram.items.size()) + ")");
}

// -- Comment, CommentAuthor --------------------------------------------------------

const Attribute<core::Comment> comment_attributes[] = {
    {"author", nullptr, [](const core::Comment& v) { return to_py(v.author); }},
    {"initials", nullptr, [](const core::Comment& v) { return to_py(v.initials); }},
    {"date", nullptr, [](const core::Comment& v) { return to_py(v.date); }},
    {"text", nullptr, [](const core::Comment& v) { return to_py(v.text); }},
    {"reply", nullptr, [](const core::Comment& v) { return to_py(v.reply); }},
};

// The author may be absent and goes through debug_optional; the text is always quoted.
PyObject* comment_repr(const core::Comment& v) {
    return to_py("Comment(author=" + debug_optional(v.author) + ", text=" + debug_quoted(v.text) +
                 ", reply=" + debug_bool(v.reply) + ")");
}

const Attribute<core::CommentAuthor> author_attributes[] = {
    {"id", nullptr, [](const core::CommentAuthor& v) { return to_py(v.id); }},
    {"name", nullptr, [](const core::CommentAuthor& v) { return to_py(v.name); }},
    {"initials", nullptr, [](const core::CommentAuthor& v) { return to_py(v.initials); }},
};

// Only the author's name is shown.
PyObject* author_repr(const core::CommentAuthor& v) { return to_py("CommentAuthor(" + debug_quoted(v.name) + ")"); }

}  // namespace

// Each wrap function moves its value into a new instance of the matching value class.
PyObject* wrap_image(ImageRef image) { return ValueClass<ImageRef>::wrap(std::move(image)); }
PyObject* wrap_object(ObjectRef object) { return ValueClass<ObjectRef>::wrap(std::move(object)); }
// The shape id and chart are joined into one ChartValue, in the order its fields are declared.
PyObject* wrap_chart(std::uint32_t shape_id, core::ChartData chart) {
    return ValueClass<ChartValue>::wrap({shape_id, std::move(chart)});
}
PyObject* wrap_diagram(std::uint32_t shape_id, core::DiagramData diagram) {
    return ValueClass<DiagramValue>::wrap({shape_id, std::move(diagram)});
}
PyObject* wrap_comment(core::Comment comment) { return ValueClass<core::Comment>::wrap(std::move(comment)); }
PyObject* wrap_author(core::CommentAuthor author) { return ValueClass<core::CommentAuthor>::wrap(std::move(author)); }
// Returns null for any object that is not an Image; slide_image_bytes turns that into a TypeError.
const ImageRef* image_of(PyObject* object) { return ValueClass<ImageRef>::get_if(object); }
const ObjectRef* object_of(PyObject* object) { return ValueClass<ObjectRef>::get_if(object); }

bool add_image_class(PyObject* module) {
    return ValueClass<ImageRef>::add_to(module, "velmora.Image", "An image referenced from a slide.",
                                        image_attributes, image_repr);
}

bool add_object_class(PyObject* module) {
    return ValueClass<ObjectRef>::add_to(module, "velmora.EmbeddedObject", "An embedded object (`p:oleObj`) on a slide.",
                                         object_attributes, object_repr);
}

// ChartSeries is registered only if Chart was registered first, because the two are joined with
// &&.
bool add_chart_classes(PyObject* module) {
    return ValueClass<ChartValue>::add_to(module, "velmora.Chart", "A chart on a slide: its cached words and numbers.",
                                          chart_attributes, chart_repr) &&
           ValueClass<core::Series>::add_to(module, "velmora.ChartSeries", "One series of a chart.", series_attributes,
                                            series_repr);
}

bool add_diagram_class(PyObject* module) {
    return ValueClass<DiagramValue>::add_to(module, "velmora.Diagram",
                                            "A diagram (SmartArt) on a slide: `(level, text)` per node, depth-first.",
                                            diagram_attributes, diagram_repr);
}

bool add_comment_class(PyObject* module) {
    return ValueClass<core::Comment>::add_to(module, "velmora.Comment",
                                             "A comment on a slide; replies follow their parent with `reply` set.",
                                             comment_attributes, comment_repr);
}

// -- SlideLayout ------------------------------------------------------------------

PyObject* inherited_frames(const core::SlideLayoutInfo& v) {
    // The Ref owns the new dict, so every early return below frees it; a failed PyDict_New returns
    // null right away.
    Ref frames = Ref::steal(PyDict_New());
    if (!frames) return nullptr;
    for (const auto& [shape_id, f] : v.inherited_frames) {
        Ref key = Ref::steal(number(shape_id));
        // L formats signed long long, so each frame becomes a tuple of four ints, for example (0,
        // 0, 9144000, 1143000).
        Ref frame = Ref::steal(Py_BuildValue("(LLLL)", static_cast<long long>(f.x), static_cast<long long>(f.y),
                                             static_cast<long long>(f.cx), static_cast<long long>(f.cy)));
        // A failed key, a failed tuple or a failed insert ends the whole build with null;
        // PyDict_SetItem does not steal, so key and frame release their own references.
        if (!key || !frame || PyDict_SetItem(frames.get(), key.get(), frame.get()) != 0) return nullptr;
    }
    // Ownership of the dict passes to the caller.
    return frames.release();
}

// Unlike the other value classes, name and inherited_frames have their own docstrings;
// inherited_frames uses the function above rather than a lambda.
const Attribute<core::SlideLayoutInfo> layout_attributes[] = {
    {"part", nullptr, [](const core::SlideLayoutInfo& v) { return to_py(v.part); }},
    {"name", "The layout's own name, such as `Title and Content`.",
     [](const core::SlideLayoutInfo& v) { return to_py(v.name); }},
    {"inherited_frames",
     "Shape id to `(x, y, cx, cy)` in EMU for the slide's placeholders that carry\n"
     "no transform, as their layout or master places them.",
     inherited_frames},
};

// The part is always quoted, while the name is optional.
PyObject* layout_repr(const core::SlideLayoutInfo& v) {
    return to_py("SlideLayout(part=" + debug_quoted(v.part) + ", name=" + debug_optional(v.name) + ")");
}

PyObject* wrap_layout(core::SlideLayoutInfo layout) {
    return ValueClass<core::SlideLayoutInfo>::wrap(std::move(layout));
}

// Registers SlideLayout, the type that wrap_layout and Slide.layout produce.
bool add_layout_class(PyObject* module) {
    return ValueClass<core::SlideLayoutInfo>::add_to(module, "velmora.SlideLayout",
                                                     "The layout a slide is on, and what its placeholders take from it.",
                                                     layout_attributes, layout_repr);
}

// Registers CommentAuthor, the type of the values that wrap_author produces.
bool add_author_class(PyObject* module) {
    return ValueClass<core::CommentAuthor>::add_to(module, "velmora.CommentAuthor",
                                                   "One comment author of either comments format.", author_attributes,
                                                   author_repr);
}

}  // namespace velmora::py
