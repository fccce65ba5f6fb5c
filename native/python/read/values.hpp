// The value classes of the reading API: read-only copies of core values
// that keep no link to their document. Shapes and their paragraphs, runs,
// tables, rows and cells share the slide content they came from.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <memory>

#include "core/document/document.hpp"

namespace velmora::py {

// Each adds its class, or the classes named, to the module; false with an
// error set on failure.
bool add_shape_class(PyObject* module);
bool add_table_classes(PyObject* module);      // Table, Row, Cell
bool add_paragraph_classes(PyObject* module);  // Paragraph, Run
bool add_image_class(PyObject* module);
bool add_object_class(PyObject* module);
bool add_chart_classes(PyObject* module);  // Chart, ChartSeries
bool add_diagram_class(PyObject* module);
bool add_comment_class(PyObject* module);
bool add_author_class(PyObject* module);
bool add_layout_class(PyObject* module);
bool add_section_class(PyObject* module);
bool add_core_properties_class(PyObject* module);
bool add_app_properties_class(PyObject* module);
bool add_presentation_classes(PyObject* module);  // Presentation, SlideId, MasterId
bool add_report_class(PyObject* module);
bool add_defects_class(PyObject* module);

// A list of Shape objects for the top-level shapes of `content`.
PyObject* shape_list(const std::shared_ptr<const core::SlideContent>& content);
// `(Shape, text)` tuples for shapes of `content` and their texts.
PyObject* shape_text_list(const std::shared_ptr<const core::SlideContent>& content,
                          const std::vector<std::pair<const core::Shape*, std::string>>& texts);

PyObject* wrap_image(core::ImageRef image);
PyObject* wrap_object(core::ObjectRef object);
PyObject* wrap_chart(std::uint32_t shape_id, core::ChartData chart);
PyObject* wrap_diagram(std::uint32_t shape_id, core::DiagramData diagram);
PyObject* wrap_comment(core::Comment comment);
PyObject* wrap_author(core::CommentAuthor author);
PyObject* wrap_layout(core::SlideLayoutInfo layout);
PyObject* wrap_section(core::SectionSlides section);
PyObject* wrap_core_properties(core::CoreProperties properties);
PyObject* wrap_app_properties(core::AppProperties properties);
PyObject* wrap_presentation(core::Presentation presentation);
PyObject* wrap_report(core::ExtractReport report);
PyObject* wrap_defects(core::DocumentDefects defects);

// The reference an Image or EmbeddedObject holds; null for other objects.
const core::ImageRef* image_of(PyObject* object);
const core::ObjectRef* object_of(PyObject* object);

}  // namespace velmora::py
