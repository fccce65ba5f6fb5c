// The order a reader's eye takes the shapes of one level of a slide's tree
// in, from their frames rather than from their place in the document.
#pragma once

#include <span>
#include <vector>

#include "core/model/content.hpp"

namespace velmora::core {

// `shapes` in reading order: with `titles_first`, title placeholders first
// (in document order); then the shapes with a frame row by row, top to
// bottom, and left to right within a row; then the shapes without a frame in
// document order.
//
// A shape joins the row of the shape that opened it when its top edge lies
// within half the smaller of the two heights below that shape's top edge. A
// shape that would join but overlaps two or more of the row's shapes
// horizontally spans their columns: it closes the row and stands as a row of
// its own. Frames are taken as the eye sees them: a shape turned a quarter
// turn either way has its width and height swapped about its centre.
std::vector<const Shape*> reading_order(std::span<const Shape> shapes, bool titles_first);

}  // namespace velmora::core
