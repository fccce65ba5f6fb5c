// Units of the writer: positions and sizes in EMU (914400 per inch, 12700 per
// point), with arithmetic that saturates instead of overflowing, so hostile
// sizes and very long texts give huge measurements, never undefined ones.
#pragma once

#include <cstdint>
#include <limits>

namespace velmora::write {

using Emu = std::int64_t;

inline constexpr Emu emu_per_inch = 914400;
inline constexpr Emu emu_per_point = 12700;

// round(inches × 914400), halves away from zero, saturating at the 64-bit
// limits; NaN gives 0.
Emu inches_to_emu(double inches);

inline Emu saturating_add(Emu a, Emu b) {
    Emu sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<Emu>::max() : std::numeric_limits<Emu>::min();
}

inline Emu saturating_mul(Emu a, Emu b) {
    Emu product;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    return (a < 0) != (b < 0) ? std::numeric_limits<Emu>::min() : std::numeric_limits<Emu>::max();
}

struct Rect {
    Emu x = 0;
    Emu y = 0;
    Emu w = 0;
    Emu h = 0;
    bool operator==(const Rect&) const = default;
};

// How far a list paragraph's text sits right of its bullet, and of its
// number, which is wider ("10." where a bullet is one character).
inline constexpr Emu bullet_indent = 228600;
inline constexpr Emu number_indent = 342900;

// The sides a presentation's slides may have.
inline constexpr Emu smallest_slide_side = 914400;
inline constexpr Emu largest_slide_side = 51206400;

// A slide's width and height.
struct SlideSize {
    Emu cx = 12192000;
    Emu cy = 6858000;
    bool operator==(const SlideSize&) const = default;
};

}  // namespace velmora::write
