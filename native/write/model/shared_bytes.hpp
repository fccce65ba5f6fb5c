// Immutable bytes shared by every copy of a model value, so that copying a
// picture or a font between decks and planned slides never copies its data.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace velmora::write {

class SharedBytes {
public:
    SharedBytes() = default;
    explicit SharedBytes(std::vector<std::uint8_t> bytes)
        : bytes_(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))) {}

    std::span<const std::uint8_t> bytes() const {
        if (!bytes_) return {};
        return *bytes_;
    }
    std::size_t size() const { return bytes_ ? bytes_->size() : 0; }

    friend bool operator==(const SharedBytes& a, const SharedBytes& b) {
        const auto x = a.bytes(), y = b.bytes();
        return std::equal(x.begin(), x.end(), y.begin(), y.end());
    }

private:
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
};

}  // namespace velmora::write
