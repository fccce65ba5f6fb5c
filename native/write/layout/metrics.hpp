// Text measurement without font files: six metric families with fixed
// advance widths and line heights, and a line counter that wraps words the
// way the layout engine expects. Integer arithmetic only, so a deck lays out
// the same everywhere.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/base/function_ref.hpp"
#include "write/model/model.hpp"
#include "write/model/units.hpp"

namespace velmora::write {

struct Face {
    // The enumerator's value is the family's index.
    enum Family : std::uint8_t { calibri, cambria, sans_serif, serif, monospace, georgia };
    Family family = calibri;

    // The family whose metrics stand in for a typeface name.
    static Face for_font(std::string_view name);
    // The line height in thousandths of an em.
    std::uint32_t line_height_factor() const;

    bool operator==(const Face&) const = default;
};

// The advance of one code point in thousandths of an em.
std::uint32_t char_width(Face face, bool bold, char32_t c);

// One line of body text (90 % line spacing) at `size` points, in EMU.
Emu line_height(Face face, std::uint32_t size);
// One line of table text (100 % line spacing), in EMU.
Emu table_line_height(Face face, std::uint32_t size);

// How a run is measured: its size in points (at least 1), family and weight.
struct RunMetrics {
    std::uint32_t size = 1;
    Face face;
    bool bold = false;
};

// The lines (at least 1) that `runs` take in a box `width` EMU wide.
std::uint64_t line_count(std::span<const Run> runs, Emu width, core::FunctionRef<RunMetrics(const Run&)> measure);
// The same for a single text measured one way.
std::uint64_t line_count(std::string_view text, RunMetrics metrics, Emu width);

// The height of paragraphs set `width` wide, spacing left out: each one's
// lines at the tallest line of its runs, `line_of` giving the height of a
// line of a family at a size; a paragraph without runs is one line of `empty`.
Emu text_height(std::span<const Paragraph> paragraphs, Emu width, core::FunctionRef<RunMetrics(const Run&)> measure,
                Emu (*line_of)(Face, std::uint32_t), RunMetrics empty);

// How wide runs are set without wrapping, in EMU: the widest word, which
// a narrower line has to break, and the widest line, spaces at its ends
// left out as wrapping leaves them out.
struct TextExtent {
    Emu word = 0;
    Emu line = 0;
    bool operator==(const TextExtent&) const = default;
};
TextExtent text_extent(std::span<const Run> runs, core::FunctionRef<RunMetrics(const Run&)> measure);

}  // namespace velmora::write
