#include "write/model/units.hpp"

#include <cmath>

namespace velmora::write {

Emu inches_to_emu(double inches) {
    if (std::isnan(inches)) return 0;
    const double emu = std::round(inches * static_cast<double>(emu_per_inch));
    // 2^63 is exactly representable; anything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    if (emu >= limit) return std::numeric_limits<Emu>::max();
    if (emu <= -limit) return std::numeric_limits<Emu>::min();
    return static_cast<Emu>(emu);
}

}  // namespace velmora::write
