/*
 * Tests how a legacy deck finds and decodes pictures from its picture store. Small helpers
 * assemble raw Office Art records: a record header, UIDs, metafile and bitmap headers, and FBSE
 * entries that either point into a separate Pictures stream or carry the BLIP after their own
 * fields. deck_with_store wraps those entries in a minimal document stream with a persist
 * directory, a user edit and a Current User stream, then opens the result as a LegacyDeck.
 * picture_of reads a reference back as bytes and content type. The cases cover each BLIP kind,
 * zlib-packed metafiles, DIBs turned into BMP files, data cut short, and references out of range.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "compound_builder.hpp"
#include "core/ppt/legacy_deck.hpp"
#include "fixtures.hpp"
#include "legacy_streams.hpp"

namespace velmora::core {
namespace {

using testing::put16;
using testing::put32;
using testing::RecordStream;
namespace rt = testing::rt;

// Record types of the BLIP kinds the tests build; PNG's type comes from rt.
constexpr std::uint16_t blip_emf = 0xF01A;
constexpr std::uint16_t blip_wmf = 0xF01B;
constexpr std::uint16_t blip_pict = 0xF01C;
constexpr std::uint16_t blip_jpeg = 0xF01D;
constexpr std::uint16_t blip_dib = 0xF01F;
constexpr std::uint16_t blip_tiff = 0xF029;
constexpr std::uint16_t blip_cmyk_jpeg = 0xF02A;

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A record: its header, with `length` when given (else the data's size), and the data.
Bytes record(std::uint16_t type, std::uint16_t instance, const Bytes& data, std::optional<std::uint32_t> length = {}) {
    Bytes out;
    // The first 16-bit field holds the instance shifted up four bits, leaving its low four bits
    // zero.
    put16(out, static_cast<std::uint16_t>(instance << 4));
    put16(out, type);
    // An explicit length lets a case make the header claim more bytes than follow it.
    put32(out, length.value_or(static_cast<std::uint32_t>(data.size())));
    return cat({out, data});
}

// Each UID is 16 bytes of 0xAA; the mismatched-instance bitmap case relies on that fill when it
// expects 15 of those bytes back.
Bytes uids(int count) { return Bytes(16 * count, 0xAA); }

// OfficeArtMetafileHeader: cbSize, rcBounds, ptSize, cbSave, compression, filter.
Bytes metafile_header(std::uint32_t size, std::uint8_t compression) {
    // The header is 34 bytes: 4 for cbSize, 24 filler bytes of 0x11 for rcBounds and ptSize, 4 for
    // cbSave, then the compression byte and the filter byte 0xFE. The cases use compression 0 for
    // zlib data and 0xFE for bytes stored as they are.
    Bytes out;
    put32(out, size);
    out.resize(out.size() + 16 + 8, 0x11);
    put32(out, 0);
    out.push_back(compression);
    out.push_back(0xFE);
    return out;
}

// zlib's own two header bytes before the raw DEFLATE stream.
Bytes zlib_wrapped(const Bytes& data) { return cat({{0x78, 0x9C}, testing::zlib_deflate(data)}); }

// A BITMAPINFOHEADER: biSize, biWidth, biHeight, biPlanes, biBitCount,
// biCompression, biSizeImage, resolutions, biClrUsed, biClrImportant.
Bytes dib_header(std::uint32_t size, std::uint16_t bit_count, std::uint32_t compression = 0,
                 std::uint32_t colours_used = 0) {
    // With size 40 the header is 40 bytes and describes a 2 by 2 image with one plane; the cases
    // pass compression 3 for BI_BITFIELDS.
    Bytes out;
    put32(out, size);
    put32(out, 2);
    put32(out, 2);
    put16(out, 1);
    put16(out, bit_count);
    put32(out, compression);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, colours_used);
    put32(out, 0);
    return out;
}

// The BMP file a DIB becomes: its 14-byte file header, then the DIB.
Bytes bmp(const Bytes& dib, std::uint32_t pixel_offset) {
    // The file header is 14 bytes: the BM signature, the whole file's size, four reserved zero
    // bytes, and the offset where the pixels start.
    Bytes out = {'B', 'M'};
    put32(out, static_cast<std::uint32_t>(dib.size() + 14));
    put32(out, 0);
    put32(out, pixel_offset);
    return cat({out, dib});
}

// An FBSE whose BLIP lies at `offset` in the Pictures stream, or none for 0xFFFFFFFF.
Bytes fbse_delayed(std::uint32_t offset) {
    // The FBSE fixed part is 36 zero bytes, with the Pictures-stream offset written at byte 28.
    Bytes data(36, 0);
    std::memcpy(&data[28], &offset, 4);
    return record(rt::fbse, 0, data);
}

// An FBSE holding `blip` after its fixed part and a two-byte name.
Bytes fbse_holding(const Bytes& blip) {
    Bytes data(36, 0);
    // Byte 33 is set to 2, the length of the two-byte name that follows; the BLIP comes right
    // after that name.
    data[33] = 2;
    return record(rt::fbse, 0, cat({data, {'n', 0}, blip}));
}

// A deck whose picture store holds `entries` (whole records) and, when not
// empty, a Pictures stream.
Result<LegacyDeck> deck_with_store(const std::vector<Bytes>& entries, const Bytes& pictures) {
    RecordStream doc;
    // The document container holds a document atom and a drawing group whose BStore container
    // receives the entries as raw bytes, then an empty slide list.
    doc.open(rt::document);
    doc.atom(rt::document_atom, testing::document_atom(5760, 4320, 4320, 5760));
    doc.open(rt::drawing_group);
    doc.open(rt::dgg_container);
    doc.open(rt::bstore_container);
    for (const Bytes& entry : entries) doc.bytes.insert(doc.bytes.end(), entry.begin(), entry.end());
    // These three closes end the BStore, the store container and the drawing group, in that order,
    // so that each length covers the entries.
    doc.close();
    doc.close();
    doc.close();
    doc.open(rt::slide_list_with_text);
    doc.close();
    doc.close();
    // The persist directory and the user edit follow the document container, and Current User is
    // built from the edit atom's position so that LegacyDeck::open can reach the document.
    const std::uint32_t directory = doc.atom(rt::persist_directory_atom, testing::persist_directory({{1, {0}}}));
    const std::uint32_t edit = doc.atom(rt::user_edit_atom, testing::user_edit(0, directory, 1));
    std::vector<testing::CompoundStream> streams = {{"PowerPoint Document", doc.bytes},
                                                    {"Current User", testing::current_user(edit)}};
    // Empty picture bytes give a deck with no Pictures stream at all, which NoPicturesStream
    // relies on.
    if (!pictures.empty()) streams.push_back({"Pictures", pictures});
    auto compound = Compound::from_bytes(testing::build_compound(streams));
    // A compound that fails to parse becomes this function's error, so the tests' ASSERT_TRUE
    // reports it.
    if (!compound) return fail(compound.error());
    return LegacyDeck::open(*compound);
}

using Picture = std::optional<std::pair<Bytes, std::string>>;

Picture picture_of(const LegacyDeck& deck, std::uint32_t reference) {
    // A reference that deck.picture cannot resolve gives nullopt; a found picture's bytes and
    // content type are moved into the pair.
    auto found = deck.picture(reference);
    if (!found) return std::nullopt;
    return std::pair{std::move(found->bytes), std::move(found->content_type)};
}

struct BlipCase {
    std::string name;
    Bytes blip;  // the whole record
    Picture expected;
};

// Each BLIP is read from the Pictures stream (after some other bytes) and
// from an FBSE in the document stream alike.
void check_blips(const std::vector<BlipCase>& cases) {
    for (const BlipCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The Pictures stream starts with three filler bytes, so the FBSE points at offset 3;
        // reference 1 is the store's first and only entry.
        const auto delayed = deck_with_store({fbse_delayed(3)}, cat({{1, 2, 3}, c.blip}));
        ASSERT_TRUE(delayed) << delayed.error().to_string();
        EXPECT_EQ(picture_of(*delayed, 1), c.expected) << "in the Pictures stream";
        const auto embedded = deck_with_store({fbse_holding(c.blip)}, {});
        ASSERT_TRUE(embedded) << embedded.error().to_string();
        // This checks that the embedded deck really took the embedded path, so the two lookups
        // test different sources.
        ASSERT_EQ(embedded->picture_store().front().kind, BlipSource::Kind::embedded);
        EXPECT_EQ(picture_of(*embedded, 1), c.expected) << "embedded";
        // The type comes from the record header alone.
        if (c.expected) {
            EXPECT_EQ(delayed->picture_content_type(1), c.expected->second);
        }
    }
}

TEST(LegacyPicture, Bitmaps) {
    const Bytes image = testing::bytes_of("image bytes");
    // A bitmap BLIP's data is its UIDs, then one tag byte 0xFF that the reader skips, then the
    // image bytes it returns.
    const auto bitmap = [&](std::uint16_t type, std::uint16_t instance, int uid_count) {
        return record(type, instance, cat({uids(uid_count), {0xFF}, image}));
    };
    const auto found = [&](const char* content_type) { return Picture{{image, content_type}}; };
    // A jpeg with instance 0x6E1 has two UIDs written but is read with one. The reader skips 16
    // bytes and takes the first 0xAA of the second UID as the tag, so it returns 15 bytes of 0xAA,
    // the real 0xFF and the image. The tag alone gives an empty picture, and a missing tag gives
    // none. A two-UID instance with one UID and a tag has 17 bytes, too short to read.
    check_blips({
        {"jpeg, one UID", bitmap(blip_jpeg, 0x46A, 1), found("image/jpeg")},
        {"jpeg 0x46B, two UIDs", bitmap(blip_jpeg, 0x46B, 2), found("image/jpeg")},
        {"jpeg 0x6E2, one UID", bitmap(blip_jpeg, 0x6E2, 1), found("image/jpeg")},
        {"jpeg 0x6E3, two UIDs", bitmap(blip_jpeg, 0x6E3, 2), found("image/jpeg")},
        {"png, one UID", bitmap(rt::blip_png, 0x6E0, 1), found("image/png")},
        {"png, two UIDs", bitmap(rt::blip_png, 0x6E1, 2), found("image/png")},
        {"tiff, one UID", bitmap(blip_tiff, 0x6E4, 1), found("image/tiff")},
        {"tiff, two UIDs", bitmap(blip_tiff, 0x6E5, 2), found("image/tiff")},
        {"cmyk jpeg, one UID", bitmap(blip_cmyk_jpeg, 0x6E2, 1), found("image/jpeg")},
        {"cmyk jpeg 0x46B, two UIDs", bitmap(blip_cmyk_jpeg, 0x46B, 2), found("image/jpeg")},
        {"cmyk jpeg 0x6E3, two UIDs", bitmap(blip_cmyk_jpeg, 0x6E3, 2), found("image/jpeg")},
        {"png's two-UID instance on a jpeg has one", bitmap(blip_jpeg, 0x6E1, 2),
         Picture{{cat({Bytes(15, 0xAA), {0xFF}, image}), "image/jpeg"}}},
        {"only the tag after the UID", record(rt::blip_png, 0x6E0, cat({uids(1), {0xFF}})),
         Picture{{Bytes{}, "image/png"}}},
        {"no byte after the UID", record(rt::blip_png, 0x6E0, uids(1)), std::nullopt},
        {"second UID missing", record(rt::blip_png, 0x6E1, cat({uids(1), {0xFF}})), std::nullopt},
        {"unknown type", record(0xF020, 0, cat({uids(1), {0xFF}, image})), std::nullopt},
        {"an FBSE is no BLIP", fbse_delayed(0), std::nullopt},
    });
}

TEST(LegacyPicture, Metafiles) {
    const Bytes emf = testing::bytes_of(" EMF metafile records, EMF metafile records, EMF metafile records");
    const Bytes packed = zlib_wrapped(emf);
    const auto size = static_cast<std::uint32_t>(emf.size());
    // A metafile BLIP has no tag byte: the UIDs are followed by the 34-byte header and then zlib
    // data, which inflates back to the emf bytes.
    const auto deflated = [&](std::uint16_t type, std::uint16_t instance, int uid_count) {
        return record(type, instance, cat({uids(uid_count), metafile_header(size, 0), packed}));
    };
    const auto found = [&](const char* content_type) { return Picture{{emf, content_type}}; };
    // With 0xFE the bytes come back as stored, and a declared size of 4 neither caps nor rejects
    // the inflated output. 33 header bytes are one short. With instance 0x3D5 two UIDs are
    // expected, so one UID plus the header leaves 18 header bytes. A zlib header with no DEFLATE
    // data, bad data and half the data give no picture, even with a declared size of 0.
    check_blips({
        {"emf, one UID", deflated(blip_emf, 0x3D4, 1), found("image/x-emf")},
        {"emf, two UIDs", deflated(blip_emf, 0x3D5, 2), found("image/x-emf")},
        {"wmf, one UID", deflated(blip_wmf, 0x216, 1), found("image/x-wmf")},
        {"wmf, two UIDs", deflated(blip_wmf, 0x217, 2), found("image/x-wmf")},
        {"pict, one UID", deflated(blip_pict, 0x542, 1), found("image/x-pict")},
        {"pict, two UIDs", deflated(blip_pict, 0x543, 2), found("image/x-pict")},
        {"stored as is (0xFE)", record(blip_emf, 0x3D4, cat({uids(1), metafile_header(size, 0xFE), packed})),
         Picture{{packed, "image/x-emf"}}},
        {"declared size below the output", record(blip_emf, 0x3D4, cat({uids(1), metafile_header(4, 0), packed})),
         found("image/x-emf")},
        {"header cut", record(blip_emf, 0x3D4, cat({uids(1), Bytes(33, 0)})), std::nullopt},
        {"header cut by the second UID", record(blip_emf, 0x3D5, cat({uids(1), metafile_header(size, 0xFE)})),
         std::nullopt},
        {"header without data, stored", record(blip_wmf, 0x216, cat({uids(1), metafile_header(0, 0xFE)})),
         Picture{{Bytes{}, "image/x-wmf"}}},
        {"one byte of zlib header", record(blip_wmf, 0x216, cat({uids(1), metafile_header(0, 0), {0x78}})),
         std::nullopt},
        {"zlib header only", record(blip_wmf, 0x216, cat({uids(1), metafile_header(0, 0), {0x78, 0x9C}})),
         std::nullopt},
        {"bad compressed data",
         record(blip_emf, 0x3D4, cat({uids(1), metafile_header(size, 0), {0x78, 0x9C, 0xFF, 0xFF, 0xFF}})),
         std::nullopt},
        {"compressed data cut",
         record(blip_emf, 0x3D4,
                cat({uids(1), metafile_header(size, 0), Bytes(packed.begin(), packed.begin() + packed.size() / 2)})),
         std::nullopt},
    });
}

TEST(LegacyPicture, DibBecomesBmp) {
    // A DIB becomes a BMP by putting the 14-byte file header in front; the pixel offset is 14 plus
    // the header size plus any masks and palette.
    const Bytes pixels(16, 0x5A);
    const auto dib_case = [&](std::string name, const Bytes& dib, std::uint32_t pixel_offset) {
        return BlipCase{std::move(name), record(blip_dib, 0x7A8, cat({uids(1), {0xFF}, dib})),
                        Picture{{bmp(dib, pixel_offset), "image/bmp"}}};
    };
    // At 8 bits per pixel with biClrUsed 0, the palette has 256 entries of 4 bytes each: 14 + 40 +
    // 1024 = 1078.
    const Bytes eight_bit = cat({dib_header(40, 8), Bytes(1024, 0), pixels});
    // 32 bits per pixel with BI_BITFIELDS after a 40-byte header carries three 4-byte masks, 12
    // bytes, before the pixels.
    const Bytes bitfields = cat({dib_header(40, 32, 3), Bytes(12, 0xFF), pixels});
    // Only the first bytes of a header: biSize 40, then biBitCount 8 and BI_BITFIELDS partly present.
    const Bytes header = dib_header(40, 8, 3, 7);
    // first(n) keeps only the first n header bytes, so every field past the cut is read as
    // missing.
    const auto first = [&](std::size_t n) { return Bytes(header.begin(), header.begin() + n); };
    // 1 bpp gives 2 palette entries, 8 bytes; biClrUsed 3 gives 12; 16, 24 and 0 bpp get no
    // palette; a 124-byte V5 header holds its masks itself. In cut headers: under 4 bytes biSize
    // counts as 40; under 16 the bit count counts as 24; under 20 compression is absent, so 8 bpp
    // keeps 1024 palette bytes; under 36 biClrUsed counts as 0 after 12 mask bytes; at 36 it reads
    // 7 colours, 28 bytes.
    check_blips({
        dib_case("8 bpp, biClrUsed 0", eight_bit, 1078),
        {"two UIDs", record(blip_dib, 0x7A9, cat({uids(2), {0xFF}, eight_bit})),
         Picture{{bmp(eight_bit, 1078), "image/bmp"}}},
        dib_case("1 bpp", cat({dib_header(40, 1), pixels}), 14 + 40 + 8),
        dib_case("4 bpp, biClrUsed 3", cat({dib_header(40, 4, 0, 3), pixels}), 14 + 40 + 12),
        dib_case("24 bpp", cat({dib_header(40, 24), pixels}), 54),
        dib_case("16 bpp with biClrUsed has no palette", cat({dib_header(40, 16, 0, 5), pixels}), 54),
        dib_case("0 bpp", cat({dib_header(40, 0), pixels}), 54),
        dib_case("BI_BITFIELDS masks", bitfields, 14 + 40 + 12),
        dib_case("BI_BITFIELDS in a V5 header has its masks inside", cat({dib_header(124, 32, 3), Bytes(84, 0)}),
                 14 + 124),
        dib_case("empty", {}, 54),
        dib_case("n < 4: biSize 40", {40, 0, 0}, 54),
        dib_case("n < 16: 24 bpp", first(15), 54),
        dib_case("n < 20: no BI_BITFIELDS", first(19), 14 + 40 + 1024),
        dib_case("n < 36: biClrUsed 0", first(35), 14 + 40 + 12 + 1024),
        dib_case("n = 36 reads biClrUsed", first(36), 14 + 40 + 12 + 28),
    });
}

TEST(LegacyPicture, DataCutAtTheSourcesEnd) {
    const Bytes image = testing::bytes_of("png");
    // The header claims 1000 bytes while the stream ends right after the image; the picture is
    // what remains up to the stream's end.
    const Bytes overstated = record(rt::blip_png, 0x6E0, cat({uids(1), {0xFF}, image}), 1000);
    const auto deck = deck_with_store({fbse_delayed(0)}, overstated);
    ASSERT_TRUE(deck) << deck.error().to_string();
    EXPECT_EQ(picture_of(*deck, 1), (Picture{{image, "image/png"}}));
}

TEST(LegacyPicture, References) {
    const Bytes png = testing::bytes_of("png");
    const Bytes blip = record(rt::blip_png, 0x6E0, cat({uids(1), {0xFF}, png}));
    // Three zero bytes after the BLIP leave a tail too short for an 8-byte record header.
    const Bytes pictures = cat({blip, Bytes(3, 0)});
    const std::uint32_t past = static_cast<std::uint32_t>(pictures.size());
    const auto deck = deck_with_store(
        {
            fbse_delayed(0),           // 1: in the Pictures stream
            fbse_holding(blip),        // 2: embedded in its FBSE
            blip,                      // 3: a BLIP standing in the store itself
            fbse_delayed(0xFFFFFFFF),  // 4: no picture
            fbse_delayed(past - 3),    // 5: header cut by the stream's end
            fbse_delayed(past),        // 6: at the stream's end
            fbse_delayed(0xFFFFFFF0),  // 7: far past it
        },
        pictures);
    ASSERT_TRUE(deck) << deck.error().to_string();
    // References are 1-based, so 0 and 8 fall outside the seven entries.
    ASSERT_EQ(deck->picture_store().size(), 7u);
    const Picture found{{png, "image/png"}};
    // Entry 3 shows that a bare BLIP standing in the store is read directly. Entries 4 to 7 have
    // no readable picture: the offset 0xFFFFFFFF, a 3-byte tail, the exact end, and an offset near
    // the 32-bit limit.
    const std::vector<std::pair<std::uint32_t, Picture>> cases = {
        {0, std::nullopt}, {1, found},        {2, found},        {3, found},         {4, std::nullopt},
        {5, std::nullopt}, {6, std::nullopt}, {7, std::nullopt}, {8, std::nullopt}, {0xFFFFFFFF, std::nullopt},
    };
    for (const auto& [reference, expected] : cases) {
        EXPECT_EQ(picture_of(*deck, reference), expected) << reference;
        // picture_content_type must agree with picture on whether each reference resolves.
        EXPECT_EQ(deck->picture_content_type(reference).has_value(), expected.has_value()) << reference;
    }
}

TEST(LegacyPicture, NoPicturesStream) {
    // The FBSE points at offset 0 of a Pictures stream the deck does not have, so nothing is
    // found.
    const auto deck = deck_with_store({fbse_delayed(0)}, {});
    ASSERT_TRUE(deck) << deck.error().to_string();
    EXPECT_EQ(picture_of(*deck, 1), std::nullopt);
}

}  // namespace
}  // namespace velmora::core
