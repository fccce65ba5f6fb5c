/*
 * Derives a slide's fixed rectangles from its size: the size is first clamped into the allowed
 * range, then each rectangle is placed by margin and offsets and clipped to the slide.
 */
#include "write/layout/engine.hpp"

#include <algorithm>

namespace velmora::write {

namespace {

// The part of `rect` on a slide of `size`.
Rect clip(Rect rect, SlideSize size) {
    // Clamping x and y first lets width and height shrink to what remains, so a rectangle past the
    // right edge keeps x at the slide width and a width of zero.
    const Emu x = std::clamp<Emu>(rect.x, 0, size.cx);
    const Emu y = std::clamp<Emu>(rect.y, 0, size.cy);
    return {x, y, std::clamp<Emu>(rect.w, 0, size.cx - x), std::clamp<Emu>(rect.h, 0, size.cy - y)};
}

}  // namespace

Geometry::Geometry(SlideSize slide)
    : size{std::clamp(slide.cx, smallest_slide_side, largest_slide_side), std::clamp(slide.cy, smallest_slide_side, largest_slide_side)} {
    const Emu width = size.cx, height = size.cy;
    margin = width * 55 / 800;
    column_gap = width / 40;
    const Emu content_width = width - 2 * margin;
    title = clip({margin, 365125, content_width, 1325563}, size);
    body = clip({margin, 1825625, content_width, height - 2506662}, size);
    centred_title = clip({margin, height / 6, content_width, 2387600}, size);
    subtitle = clip({width / 8, height / 6 + 2479675, width * 3 / 4, 1655762}, size);
    untitled_body = clip({margin, 457200, content_width, height - 1138237}, size);
}

}  // namespace velmora::write
