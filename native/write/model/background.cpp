/*
 * Both factories build gradients; `linear` gives stops at 0 and 100, and the angle is reduced
 * modulo 360 (450 becomes 90).
 */
#include "write/model/background.hpp"

namespace velmora::write {

Background Background::linear(Color start, Color end, std::uint32_t angle) {
    return gradient({{0, start}, {100, end}}, angle);
}

Background Background::gradient(std::vector<Stop> stops, std::uint32_t angle) {
    return {Gradient{std::move(stops), static_cast<std::uint16_t>(angle % 360)}};
}

}  // namespace velmora::write
