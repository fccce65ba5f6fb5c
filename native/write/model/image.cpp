#include "write/model/image.hpp"

#include <array>
#include <cstdlib>

#include "core/base/bytes.hpp"

namespace velmora::write {

namespace {

using Bytes = std::span<const std::uint8_t>;

bool starts_with(Bytes bytes, std::initializer_list<std::uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

std::uint32_t be16(Bytes b, std::size_t at) { return (std::uint32_t{b[at]} << 8) | b[at + 1]; }
std::uint32_t be32(Bytes b, std::size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }

std::optional<PixelSize> nonzero(std::uint64_t width, std::uint64_t height) {
    if (width == 0 || height == 0 || width > UINT32_MAX || height > UINT32_MAX) return std::nullopt;
    return PixelSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

std::optional<PixelSize> png_size(Bytes b) {
    if (b.size() < 24 || !std::equal(b.begin() + 12, b.begin() + 16, std::begin({'I', 'H', 'D', 'R'}))) {
        return std::nullopt;
    }
    return nonzero(be32(b, 16), be32(b, 20));
}

// Frame headers are SOF0 to SOF15 except DHT (C4), JPG (C8) and DAC (CC).
bool is_frame_header(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<PixelSize> jpeg_size(Bytes b) {
    std::size_t at = 2;
    while (at + 1 < b.size()) {
        if (b[at] != 0xFF) return std::nullopt;
        const std::uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // a fill byte
            at += 1;
            continue;
        }
        if ((marker >= 0xD0 && marker <= 0xD9) || marker == 0x01) {  // no segment
            at += 2;
            continue;
        }
        if (at + 4 > b.size()) return std::nullopt;
        if (is_frame_header(marker)) {
            if (at + 9 > b.size()) return std::nullopt;
            return nonzero(be16(b, at + 7), be16(b, at + 5));
        }
        at += be16(b, at + 2) + 2;
    }
    return std::nullopt;
}

std::optional<PixelSize> bmp_size(Bytes b) {
    if (b.size() < 26) return std::nullopt;
    // In 64 bits: the most negative height has no 32-bit absolute value.
    return nonzero(std::llabs(std::int64_t{static_cast<std::int32_t>(core::le32(&b[18]))}),
                   std::llabs(std::int64_t{static_cast<std::int32_t>(core::le32(&b[22]))}));
}

}  // namespace

std::optional<ImageFormat> ImageFormat::sniff(Bytes bytes) {
    if (starts_with(bytes, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A})) return ImageFormat{png};
    if (bytes.size() < 3) {
        if (bytes.size() == 2 && starts_with(bytes, {'B', 'M'})) return ImageFormat{bmp};
        return std::nullopt;
    }
    if (starts_with(bytes, {0xFF, 0xD8, 0xFF})) return ImageFormat{jpeg};
    if (starts_with(bytes, {'G', 'I', 'F', '8', '7', 'a'}) || starts_with(bytes, {'G', 'I', 'F', '8', '9', 'a'})) {
        return ImageFormat{gif};
    }
    if (starts_with(bytes, {'B', 'M'})) return ImageFormat{bmp};
    if (starts_with(bytes, {0x49, 0x49, 0x2A, 0x00}) || starts_with(bytes, {0x4D, 0x4D, 0x00, 0x2A})) {
        return ImageFormat{tiff};
    }
    return std::nullopt;
}

std::string_view ImageFormat::extension() const {
    static constexpr std::array<std::string_view, 5> extensions = {"png", "jpeg", "gif", "bmp", "tiff"};
    return extensions[kind];
}

std::string_view ImageFormat::media_type() const {
    static constexpr std::array<std::string_view, 5> types = {"image/png", "image/jpeg", "image/gif",
                                                              "image/bmp", "image/tiff"};
    return types[kind];
}

namespace image {

std::optional<PixelSize> dimensions(Bytes bytes) {
    const auto format = ImageFormat::sniff(bytes);
    if (!format) return std::nullopt;
    switch (format->kind) {
        case ImageFormat::png: return png_size(bytes);
        case ImageFormat::jpeg: return jpeg_size(bytes);
        case ImageFormat::gif:
            if (bytes.size() < 10) return std::nullopt;
            return nonzero(core::le16(&bytes[6]), core::le16(&bytes[8]));
        case ImageFormat::bmp: return bmp_size(bytes);
        case ImageFormat::tiff: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace image

}  // namespace velmora::write
