// The classes of the `write` submodule, each a builder over one value of the
// writer's deck model.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "write/builder_class.hpp"
#include "write/model/model.hpp"

namespace velmora::py::writing {

using PresentationClass = BuilderClass<write::Presentation>;
using SlideClass = BuilderClass<write::Slide>;
using ParagraphClass = BuilderClass<write::Paragraph>;
using RunClass = BuilderClass<write::Run>;
using ThemeClass = BuilderClass<write::Theme>;
using BackgroundClass = BuilderClass<write::Background>;
using PictureClass = BuilderClass<write::Picture>;
using TableClass = BuilderClass<write::Table>;
using ChartClass = BuilderClass<write::Chart>;

// Each adds its class, or the classes named, to `module`; false with an error set.
bool add_presentation_class(PyObject* module);
bool add_slide_class(PyObject* module);
bool add_text_classes(PyObject* module);   // Paragraph, Run
bool add_theme_class(PyObject* module);
bool add_background_class(PyObject* module);
bool add_media_classes(PyObject* module);  // Picture, Table, Chart
bool add_from_markdown(PyObject* module);

}  // namespace velmora::py::writing
