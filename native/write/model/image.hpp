// Picture formats the writer stores, recognised by their signatures, and
// natural sizes read from their headers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace velmora::write {

struct ImageFormat {
    enum Kind : std::uint8_t { png, jpeg, gif, bmp, tiff, emf, wmf };
    Kind kind = png;

    static std::optional<ImageFormat> sniff(std::span<const std::uint8_t> bytes);
    // The media part's file extension.
    std::string_view extension() const;
    std::string_view media_type() const;
    // Whether a picture of this format may hold no size the writer reads: a
    // TIFF keeps it in a tag, a WMF without a placeable header keeps none,
    // and an EMF's frame and bounds may both be empty. Such pictures are
    // placed at 4:3 rather than refused.
    bool size_optional() const;

    bool operator==(const ImageFormat&) const = default;
};

// A picture's natural size. Raster formats record pixels, whose physical
// size rests on a resolution the writer never assumes; metafiles record a
// physical size, kept here in hundredths of a millimetre. Layout uses only
// the aspect ratio, which either unit gives.
struct NaturalSize {
    enum Unit : std::uint8_t { pixels, hundredths_of_mm };
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Unit unit = pixels;
    bool operator==(const NaturalSize&) const = default;
};

namespace image {

// The size from a PNG, JPEG, GIF or BMP header in pixels, or from an EMF
// header (its frame, else its bounds through its reference device) or a
// placeable WMF header in hundredths of a millimetre; nothing for TIFF, a
// WMF without a placeable header, anything unreadable, and a zero width or
// height.
std::optional<NaturalSize> dimensions(std::span<const std::uint8_t> bytes);

}  // namespace image

}  // namespace velmora::write
