// Picture formats the writer stores, recognised by their signatures, and
// pixel sizes read from their headers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace velmora::write {

struct ImageFormat {
    enum Kind : std::uint8_t { png, jpeg, gif, bmp, tiff };
    Kind kind = png;

    static std::optional<ImageFormat> sniff(std::span<const std::uint8_t> bytes);
    // The media part's file extension.
    std::string_view extension() const;
    std::string_view media_type() const;

    bool operator==(const ImageFormat&) const = default;
};

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const PixelSize&) const = default;
};

namespace image {

// Width and height in pixels from a PNG, JPEG, GIF or BMP header; nothing for
// TIFF, for anything unreadable, and for a zero width or height.
std::optional<PixelSize> dimensions(std::span<const std::uint8_t> bytes);

}  // namespace image

}  // namespace velmora::write
