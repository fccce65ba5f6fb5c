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

// Registers every value class; false with an error set on failure.
bool add_shape_classes(PyObject* module);
bool add_slide_value_classes(PyObject* module);
bool add_deck_value_classes(PyObject* module);

// A list of Shape objects for the top-level shapes of `content`.
PyObject* shape_list(const std::shared_ptr<const core::SlideContent>& content);

PyObject* wrap_image(core::ImageRef image);
PyObject* wrap_object(core::ObjectRef object);
PyObject* wrap_chart(std::uint32_t shape_id, core::ChartData chart);
PyObject* wrap_diagram(std::uint32_t shape_id, core::DiagramData diagram);
PyObject* wrap_comment(core::Comment comment);
PyObject* wrap_author(core::CommentAuthor author);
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
