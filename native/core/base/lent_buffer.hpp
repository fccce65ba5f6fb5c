// A per-thread byte buffer for reads whose bytes are dropped once parsed.
#pragma once

#include <cstddef>

#include "core/base/bytes.hpp"

namespace velmora::core {

// The calling thread's buffer, lent to one reader at a time. A part's bytes
// are dropped as soon as their parsed value is made, so one buffer serves
// every part the thread reads, saving an allocation (and for a big part,
// fresh pages) per part. A loan taken while another is out gets a buffer of
// its own, and a buffer that a rare big part grew past `kept_capacity` is
// given back when its loan ends.
class LentBuffer {
public:
    static constexpr std::size_t kept_capacity = std::size_t{4} << 20;

    LentBuffer();
    ~LentBuffer();
    LentBuffer(const LentBuffer&) = delete;
    LentBuffer& operator=(const LentBuffer&) = delete;

    // Empty when lent.
    Bytes& bytes() { return *bytes_; }

private:
    Bytes own_;
    Bytes* bytes_;
    bool borrowed_;
};

}  // namespace velmora::core
