// The first steps of every content parser: find the part's root element and
// hand it over, with reader errors turned into core errors.
#pragma once

#include <string_view>

#include "core/base/error.hpp"
#include "core/base/function_ref.hpp"
#include "core/xml/xml.hpp"

namespace velmora::core {

using RootReader = FunctionRef<xml::XmlStatus(xml::Reader&, const xml::Event&)>;

// What a part without any element means to its parser.
enum class EmptyPart { fails, is_empty };

// Hands the part's root (the first start element, whatever its name) to
// `read_root`, which goes on from just after it; the rest of the part is then
// read for errors. Errors are Xml errors with an empty part name for the
// caller to fill in. A part without any element fails with "no root element",
// or reads as empty when `empty` says so.
Status read_part_root(std::string_view bytes, RootReader read_root, EmptyPart empty = EmptyPart::fails);

}  // namespace velmora::core
