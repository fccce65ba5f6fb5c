// Pictures of a legacy deck's picture store: the OfficeArt BLIP records of
// [MS-ODRAW] unwrapped into ordinary image files.
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "core/archive/inflate.hpp"
#include "core/ppt/legacy_deck.hpp"

namespace velmora::core {
namespace {

enum class BlipKind : std::uint8_t { metafile, bitmap, dib };

struct BlipType {
    std::uint16_t type;
    std::string_view content_type;
    std::array<std::uint16_t, 2> two_uid_instances;  // the instances that add rgbUid2
    BlipKind kind;
};

constexpr std::array<BlipType, 8> blip_types{{
    {0xF01A, "image/x-emf", {0x3D5, 0x3D5}, BlipKind::metafile},
    {0xF01B, "image/x-wmf", {0x217, 0x217}, BlipKind::metafile},
    {0xF01C, "image/x-pict", {0x543, 0x543}, BlipKind::metafile},
    {0xF01D, "image/jpeg", {0x46B, 0x6E3}, BlipKind::bitmap},
    {0xF01E, "image/png", {0x6E1, 0x6E1}, BlipKind::bitmap},
    {0xF01F, "image/bmp", {0x7A9, 0x7A9}, BlipKind::dib},
    {0xF029, "image/tiff", {0x6E5, 0x6E5}, BlipKind::bitmap},
    {0xF02A, "image/jpeg", {0x46B, 0x6E3}, BlipKind::bitmap},  // CMYK
}};

constexpr std::uint64_t uid_size = 16;
// OfficeArtMetafileHeader: cbSize, rcBounds, ptSize, cbSave, compression, filter.
constexpr std::uint64_t metafile_header_size = 34;
constexpr std::uint64_t metafile_compression_at = 32;
constexpr std::uint8_t compression_deflate = 0;
constexpr std::uint64_t zlib_header_size = 2;
constexpr std::uint64_t bmp_file_header_size = 14;
constexpr std::uint32_t bi_bitfields = 3;

const BlipType* blip_type(std::uint16_t type) {
    for (const BlipType& blip : blip_types)
        if (blip.type == type) return &blip;
    return nullptr;
}

// A metafile is stored after its header, zlib-wrapped unless the compression
// byte says it is stored as is.
std::optional<Bytes> metafile(ByteView data, std::uint64_t uids) {
    if (data.size() < uids + metafile_header_size) return std::nullopt;
    const ByteView stored = data.subspan(uids + metafile_header_size);
    if (data[uids + metafile_compression_at] != compression_deflate) return Bytes(stored.begin(), stored.end());
    if (stored.size() < zlib_header_size) return std::nullopt;
    // cbSize is the declared uncompressed size. Our decoder grows its buffer
    // with the output actually produced and stops past the larger of cbSize
    // and a 64 MiB margin, so a hostile cbSize costs no memory by itself.
    Bytes out;
    if (!inflate(stored.subspan(zlib_header_size), field32(data, uids), out)) return std::nullopt;
    return out;
}

// A DIB becomes a BMP file by prefixing the 14-byte BITMAPFILEHEADER, whose
// pixel offset skips the info header, the colour table and, for a 40-byte
// header with BI_BITFIELDS, the three colour masks. Fields the DIB is too
// short to hold take their usual defaults (field32 gives 0 for the others).
Bytes bmp_file(ByteView dib) {
    const std::uint64_t n = dib.size();
    const std::uint64_t header_size = n < 4 ? 40 : field32(dib, 0);
    const std::uint16_t bit_count = n < 16 ? 24 : field16(dib, 14);
    const bool bitfields = field32(dib, 16) == bi_bitfields;
    const std::uint32_t colours_used = field32(dib, 32);
    const std::uint64_t colours =
        colours_used != 0 ? colours_used : std::uint64_t{1} << std::min<std::uint16_t>(bit_count, 8);
    const std::uint64_t palette = bit_count >= 1 && bit_count <= 8 ? 4 * colours : 0;
    const std::uint64_t masks = header_size == 40 && bitfields ? 12 : 0;
    const std::uint64_t pixels = bmp_file_header_size + header_size + palette + masks;

    Bytes out;
    out.reserve(bmp_file_header_size + n);
    out.push_back('B');
    out.push_back('M');
    append_le32(out, bmp_file_header_size + n);
    append_le32(out, 0);
    append_le32(out, pixels);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

}  // namespace

struct LegacyDeck::StoredBlip {
    ByteView source;
    Rec rec;
    const BlipType* blip;
};

std::optional<LegacyDeck::StoredBlip> LegacyDeck::stored_blip(std::uint32_t reference) const {
    if (reference == 0 || reference > picture_store_.size()) return std::nullopt;
    const BlipSource& entry = picture_store_[reference - 1];
    if (entry.kind == BlipSource::Kind::none) return std::nullopt;
    const ByteView source = entry.kind == BlipSource::Kind::embedded ? document_ : pictures_;
    const auto rec = record_at(source, entry.offset);
    if (!rec) return std::nullopt;
    const BlipType* blip = blip_type(rec->type);
    if (!blip) return std::nullopt;
    return StoredBlip{source, *rec, blip};
}

std::optional<std::string_view> LegacyDeck::picture_content_type(std::uint32_t reference) const {
    const auto stored = stored_blip(reference);
    if (!stored) return std::nullopt;
    return stored->blip->content_type;
}

std::optional<LegacyPicture> LegacyDeck::picture(std::uint32_t reference) const {
    const auto stored = stored_blip(reference);
    if (!stored) return std::nullopt;
    const auto& [source, rec, blip] = *stored;
    const ByteView data = record_data(source, rec);
    const bool two_uids = rec.instance == blip->two_uid_instances[0] || rec.instance == blip->two_uid_instances[1];
    const std::uint64_t uids = two_uids ? 2 * uid_size : uid_size;
    std::optional<Bytes> bytes;
    if (blip->kind == BlipKind::metafile) {
        bytes = metafile(data, uids);
    } else if (data.size() > uids) {
        // The bitmap follows the UIDs and a one-byte tag.
        const ByteView image = data.subspan(uids + 1);
        bytes = blip->kind == BlipKind::dib ? bmp_file(image) : Bytes(image.begin(), image.end());
    }
    if (!bytes) return std::nullopt;
    return LegacyPicture{std::move(*bytes), std::string(blip->content_type)};
}

}  // namespace velmora::core
