#include "write/model/image.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/base/bytes.hpp"

namespace velmora::write {

namespace {

using Bytes = std::span<const std::uint8_t>;

bool starts_with(Bytes bytes, std::initializer_list<std::uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

std::uint32_t be16(Bytes b, std::size_t at) { return (std::uint32_t{b[at]} << 8) | b[at + 1]; }
std::uint32_t be32(Bytes b, std::size_t at) { return (be16(b, at) << 16) | be16(b, at + 2); }

std::int64_t s16(Bytes b, std::size_t at) { return static_cast<std::int16_t>(core::le16(&b[at])); }
std::int64_t s32(Bytes b, std::size_t at) { return static_cast<std::int32_t>(core::le32(&b[at])); }

std::optional<NaturalSize> sized(std::int64_t width, std::int64_t height,
                                 NaturalSize::Unit unit = NaturalSize::pixels) {
    if (width <= 0 || height <= 0 || width > UINT32_MAX || height > UINT32_MAX) return std::nullopt;
    return NaturalSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), unit};
}

// Hundredths of a millimetre, rounded; a size out of range (NaN included)
// is none.
std::optional<NaturalSize> physical(double width, double height) {
    const auto in_range = [](double value) { return value >= 0.5 && value <= UINT32_MAX; };
    if (!in_range(width) || !in_range(height)) return std::nullopt;
    return sized(std::llround(width), std::llround(height), NaturalSize::hundredths_of_mm);
}

std::optional<NaturalSize> png_size(Bytes b) {
    if (b.size() < 24 || !std::equal(b.begin() + 12, b.begin() + 16, std::begin({'I', 'H', 'D', 'R'}))) {
        return std::nullopt;
    }
    return sized(be32(b, 16), be32(b, 20));
}

// Frame headers are SOF0 to SOF15 except DHT (C4), JPG (C8) and DAC (CC).
bool is_frame_header(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<NaturalSize> jpeg_size(Bytes b) {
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
            return sized(be16(b, at + 7), be16(b, at + 5));
        }
        at += be16(b, at + 2) + 2;
    }
    return std::nullopt;
}

std::optional<NaturalSize> bmp_size(Bytes b) {
    if (b.size() < 26) return std::nullopt;
    // In 64 bits: the most negative height has no 32-bit absolute value.
    return sized(std::llabs(std::int64_t{static_cast<std::int32_t>(core::le32(&b[18]))}),
                 std::llabs(std::int64_t{static_cast<std::int32_t>(core::le32(&b[22]))}));
}

// An EMF starts with its header record, which carries the signature " EMF".
constexpr std::uint32_t emf_header_type = 1;
constexpr std::uint32_t emf_signature = 0x464D4520;
constexpr std::size_t emf_signature_end = 44;
constexpr std::size_t emf_reference_device_end = 88;

bool is_emf(Bytes b) {
    return b.size() >= emf_signature_end && core::le32(&b[0]) == emf_header_type &&
           core::le32(&b[40]) == emf_signature;
}

// A WMF starts with a placeable header (its key, then a bounding box and
// the units per inch) or directly with the standard header: the type (in
// memory or on disk), the header's size in 16-bit words and the version.
constexpr std::uint32_t wmf_placeable_key = 0x9AC6CDD7;
constexpr std::size_t wmf_placeable_end = 22;

bool is_wmf(Bytes b) {
    if (b.size() >= 4 && core::le32(&b[0]) == wmf_placeable_key) return true;
    if (b.size() < 6) return false;
    const std::uint16_t type = core::le16(&b[0]), words = core::le16(&b[2]), version = core::le16(&b[4]);
    return (type == 1 || type == 2) && words == 9 && (version == 0x0100 || version == 0x0300);
}

// Right less left and bottom less top of a rectangle of four signed 32-bit
// edges at `at`.
std::pair<std::int64_t, std::int64_t> extent(Bytes b, std::size_t at) {
    return {s32(b, at + 8) - s32(b, at), s32(b, at + 12) - s32(b, at + 4)};
}

// The frame is the picture's size in hundredths of a millimetre. Without
// one, the bounds in device pixels scale by the reference device's size in
// millimetres over its size in pixels, each axis by its own.
std::optional<NaturalSize> emf_size(Bytes b) {
    const auto [frame_width, frame_height] = extent(b, 24);
    if (auto size = sized(frame_width, frame_height, NaturalSize::hundredths_of_mm)) return size;
    if (b.size() < emf_reference_device_end) return std::nullopt;
    const auto [width, height] = extent(b, 8);
    const std::int64_t device_width = s32(b, 72), device_height = s32(b, 76);
    const std::int64_t mm_width = s32(b, 80), mm_height = s32(b, 84);
    if (device_width <= 0 || device_height <= 0 || mm_width <= 0 || mm_height <= 0) return std::nullopt;
    // In doubles: the products overflow 64 bits for hostile headers.
    const auto scaled = [](std::int64_t pixels, std::int64_t millimetres, std::int64_t device_pixels) {
        return 100.0 * static_cast<double>(pixels) * static_cast<double>(millimetres) /
               static_cast<double>(device_pixels);
    };
    return physical(scaled(width, mm_width, device_width), scaled(height, mm_height, device_height));
}

// Only the placeable header records a size: its bounding box in units of
// which `inch` make an inch.
std::optional<NaturalSize> wmf_size(Bytes b) {
    if (b.size() < wmf_placeable_end || core::le32(&b[0]) != wmf_placeable_key) return std::nullopt;
    const double inch = core::le16(&b[14]);
    if (inch == 0) return std::nullopt;
    return physical(2540.0 * static_cast<double>(s16(b, 10) - s16(b, 6)) / inch,
                    2540.0 * static_cast<double>(s16(b, 12) - s16(b, 8)) / inch);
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
    if (is_emf(bytes)) return ImageFormat{emf};
    if (is_wmf(bytes)) return ImageFormat{wmf};
    return std::nullopt;
}

std::string_view ImageFormat::extension() const {
    static constexpr std::array<std::string_view, 7> extensions = {"png", "jpeg", "gif", "bmp", "tiff", "emf", "wmf"};
    return extensions[kind];
}

std::string_view ImageFormat::media_type() const {
    static constexpr std::array<std::string_view, 7> types = {"image/png",  "image/jpeg", "image/gif",  "image/bmp",
                                                              "image/tiff", "image/x-emf", "image/x-wmf"};
    return types[kind];
}

bool ImageFormat::size_optional() const { return kind == tiff || kind == emf || kind == wmf; }

namespace image {

std::optional<NaturalSize> dimensions(Bytes bytes) {
    const auto format = ImageFormat::sniff(bytes);
    if (!format) return std::nullopt;
    switch (format->kind) {
        case ImageFormat::png: return png_size(bytes);
        case ImageFormat::jpeg: return jpeg_size(bytes);
        case ImageFormat::gif:
            if (bytes.size() < 10) return std::nullopt;
            return sized(core::le16(&bytes[6]), core::le16(&bytes[8]));
        case ImageFormat::bmp: return bmp_size(bytes);
        case ImageFormat::tiff: return std::nullopt;
        case ImageFormat::emf: return emf_size(bytes);
        case ImageFormat::wmf: return wmf_size(bytes);
    }
    return std::nullopt;
}

}  // namespace image

}  // namespace velmora::write
