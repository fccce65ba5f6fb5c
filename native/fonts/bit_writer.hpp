// Bits written most significant first within each byte.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora::fonts {

class BitWriter {
public:
    void bit(bool one) {
        if (used_ == 0) bytes_.push_back(0);
        if (one) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> used_);
        used_ = (used_ + 1) & 7;
    }

    // The low `count` bits of `value`, most significant first.
    void bits(std::uint32_t value, unsigned count) {
        while (count > 0) bit((value >> --count) & 1);
    }

    // The bytes so far; a partial last byte is padded with zero bits.
    std::vector<std::uint8_t> take() && { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
    unsigned used_ = 0;  // bits used in the last byte, 0 when it is full
};

}  // namespace velmora::fonts
