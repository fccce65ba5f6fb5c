// Slide backgrounds: a solid colour, a linear gradient or a stretched picture.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "write/model/color.hpp"
#include "write/model/shared_bytes.hpp"

namespace velmora::write {

struct Background {
    struct Solid {
        Color color;
        bool operator==(const Solid&) const = default;
    };
    struct Stop {
        std::uint8_t percent = 0;
        Color color;
        bool operator==(const Stop&) const = default;
    };
    struct Gradient {
        std::vector<Stop> stops;
        // Whole degrees, below 360; 90 runs top to bottom.
        std::uint16_t angle = 90;
        bool operator==(const Gradient&) const = default;
    };
    struct Picture {
        SharedBytes data;
        bool operator==(const Picture&) const = default;
    };

    std::variant<Solid, Gradient, Picture> fill;

    // The gradient with stops (0, start) and (100, end); the angle is taken
    // modulo 360.
    static Background linear(Color start, Color end, std::uint32_t angle = 90);
    static Background gradient(std::vector<Stop> stops, std::uint32_t angle = 90);

    bool operator==(const Background&) const = default;
};

}  // namespace velmora::write
