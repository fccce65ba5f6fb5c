// The ZIP archive of a deck's parts, read back field by field and inflated
// with zlib, and Zip64 end records once the parts are too many for the
// classic one.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/archive/source.hpp"
#include "core/archive/zip.hpp"
#include "core/opc/package.hpp"
#include "write/package/parts.hpp"
#include "write/package/writer.hpp"
#include "write_deck.hpp"

namespace velmora::write {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ascii;
using testing::noise;
using testing::sample_deck;

// Reads the little-endian 16-bit field at byte offset at, the order ZIP stores every field in, so
// the bytes 0x50 0x4B give 0x4B50. vector::at makes a read past the end throw std::out_of_range
// rather than read beyond the buffer.
std::uint16_t u16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8)); }
// Joins two 16-bit halves with the low half first, so the signature bytes 50 4B 03 04 read as
// 0x04034B50.
std::uint32_t u32(const Bytes& b, std::size_t at) { return u16(b, at) | (std::uint32_t{u16(b, at + 2)} << 16); }

std::uint32_t crc_of(const Bytes& bytes) {
    // The seed is what zlib returns for an empty input, so the result is the plain CRC-32 of the
    // whole buffer, the value the writer must store in each header.
    return static_cast<std::uint32_t>(::crc32(::crc32(0, nullptr, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

// Raw DEFLATE data inflated by zlib; nothing when the stream is broken,
// incomplete or followed by more bytes.
std::optional<Bytes> inflate_raw(const Bytes& data, std::size_t expected_size) {
    // Zero-initialising leaves zalloc, zfree and opaque null, which makes zlib use its default
    // allocator.
    z_stream stream{};
    // A window of -15 tells zlib the input is raw DEFLATE with no zlib header or Adler-32 trailer,
    // which is how ZIP stores compressed data.
    if (inflateInit2(&stream, -15) != Z_OK) return std::nullopt;
    // The buffer holds one byte more than expected. A stream that decodes to too many bytes either
    // runs out of room and never reaches Z_STREAM_END, or yields a longer vector that the caller's
    // equality check rejects.
    Bytes out(expected_size + 1);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // Input and output are both complete, so one Z_FINISH call must finish the stream. Any other
    // status means the data is broken, truncated or too long.
    const int status = inflate(&stream, Z_FINISH);
    // Input left over after the stream's end also counts as failure. This catches a header whose
    // compressed size claims more bytes than the DEFLATE stream uses.
    const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
    // Trims the buffer to the bytes actually produced before the stream is released.
    out.resize(stream.total_out);
    inflateEnd(&stream);
    if (!whole) return std::nullopt;
    return out;
}

// Walks an archive the writer made, checking every header against `parts`.
void expect_archive_of(const Bytes& zip, const std::vector<PartOut>& parts) {
    // Each local header's offset, in part order, so the second pass can check every directory
    // entry's offset against it.
    std::vector<std::uint32_t> offsets;
    std::size_t at = 0;
    for (const PartOut& part : parts) {
        SCOPED_TRACE(part.name);
        // A local header has 30 fixed bytes before the name. Asserting this keeps the fixed-offset
        // reads below inside the buffer.
        ASSERT_LE(at + 30, zip.size());
        offsets.push_back(static_cast<std::uint32_t>(at));
        EXPECT_EQ(u32(zip, at), 0x04034B50u);
        EXPECT_EQ(u16(zip, at + 4), 20u);  // version needed
        EXPECT_EQ(u16(zip, at + 6), 0u);   // flags: no descriptor, no encryption, no UTF-8 flag
        // The part's compress flag picks method 8, DEFLATE, or 0, stored.
        EXPECT_EQ(u16(zip, at + 8), part.compress ? 8u : 0u);
        EXPECT_EQ(u16(zip, at + 10), 0u);   // time
        EXPECT_EQ(u16(zip, at + 12), 33u);  // 1 January 1980
        EXPECT_EQ(u32(zip, at + 14), crc_of(part.bytes));
        // The compressed size is not predicted. It is read from the header and then proved by
        // inflating exactly that many bytes.
        const std::uint32_t compressed = u32(zip, at + 18);
        // Uncompressed size.
        EXPECT_EQ(u32(zip, at + 22), part.bytes.size());
        const std::uint16_t name_length = u16(zip, at + 26);
        EXPECT_EQ(u16(zip, at + 28), 0u);  // extra field
        ASSERT_LE(at + 30 + name_length + compressed, zip.size());
        // The name follows the fixed header directly because the extra field length is zero.
        EXPECT_EQ(std::string(zip.begin() + at + 30, zip.begin() + at + 30 + name_length), part.name);
        const Bytes data(zip.begin() + at + 30 + name_length, zip.begin() + at + 30 + name_length + compressed);
        if (part.compress) {
            const auto inflated = inflate_raw(data, part.bytes.size());
            ASSERT_TRUE(inflated.has_value());
            EXPECT_EQ(*inflated, part.bytes);
        } else {
            // A stored entry must have equal compressed and uncompressed sizes and carry the
            // part's bytes unchanged.
            EXPECT_EQ(compressed, part.bytes.size());
            EXPECT_EQ(data, part.bytes);
        }
        // No data descriptor follows the data, since flag bit 3 is clear, so the next local header
        // starts right after this entry's data.
        at += 30 + name_length + compressed;
    }

    // The central directory must start right after the last entry's data. The end record's
    // directory offset is checked against this position.
    const std::size_t directory = at;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const PartOut& part = parts[i];
        SCOPED_TRACE("directory " + part.name);
        // A directory entry has 46 fixed bytes before its name.
        ASSERT_LE(at + 46, zip.size());
        const std::uint32_t local = offsets[i];
        EXPECT_EQ(u32(zip, at), 0x02014B50u);
        EXPECT_EQ(u16(zip, at + 4), 20u);  // made by
        // Version, flags, method, time, date, CRC, sizes and name length as in the local header.
        EXPECT_EQ(Bytes(zip.begin() + at + 6, zip.begin() + at + 30), Bytes(zip.begin() + local + 4, zip.begin() + local + 28));
        // The name length sits at directory offset 28, local offset 26, inside the range just
        // compared, so both headers agree on it.
        const std::uint16_t name_length = u16(zip, at + 28);
        EXPECT_EQ(u16(zip, at + 30), 0u);  // extra field
        EXPECT_EQ(u16(zip, at + 32), 0u);  // comment
        EXPECT_EQ(u16(zip, at + 34), 0u);  // disk
        EXPECT_EQ(u16(zip, at + 36), 0u);  // internal attributes
        EXPECT_EQ(u32(zip, at + 38), 0u);  // external attributes
        // The relative offset must point back at the local header found in the first pass.
        EXPECT_EQ(u32(zip, at + 42), local);
        EXPECT_EQ(std::string(zip.begin() + at + 46, zip.begin() + at + 46 + name_length), part.name);
        at += 46 + name_length;
    }

    ASSERT_EQ(zip.size(), at + 22) << "the end record, without a comment, ends the archive";
    EXPECT_EQ(u32(zip, at), 0x06054B50u);
    // The fields after the signature are: this disk, the directory's disk, entries on this disk,
    // total entries, directory size, directory offset and comment length.
    EXPECT_EQ(u16(zip, at + 4), 0u);
    EXPECT_EQ(u16(zip, at + 6), 0u);
    EXPECT_EQ(u16(zip, at + 8), parts.size());
    EXPECT_EQ(u16(zip, at + 10), parts.size());
    // The directory size is the span from the first directory entry to the end record.
    EXPECT_EQ(u32(zip, at + 12), at - directory);
    EXPECT_EQ(u32(zip, at + 16), directory);
    EXPECT_EQ(u16(zip, at + 20), 0u);
}

// The parts cover compressible XML, empty parts under both methods, incompressible stored data and
// a large deflated input.
std::vector<PartOut> sample_parts() {
    std::string repeated;
    // Five thousand lines cycling through seven numbers make XML so repetitive that the whole
    // archive must come out smaller than this one part.
    for (int i = 0; i < 5000; ++i) repeated += "<a:p><a:r><a:t>line " + std::to_string(i % 7) + "</a:t></a:r></a:p>";
    return {
        {"[Content_Types].xml", ascii("<Types/>"), true},
        {"ppt/slides/slide1.xml", ascii(repeated), true},
        {"ppt/empty.xml", {}, true},
        {"ppt/media/image1.png", noise(70000), false},
        {"ppt/fonts/font1.fntdata", noise(100000), true},  // deflated output past one 32 KiB chunk
        {"ppt/media/empty.bin", {}, false},
    };
}

TEST(WriteArchive, HeadersDirectoryAndEndRecordDescribeEveryEntry) {
    const std::vector<PartOut> parts = sample_parts();
    // The header walk below both reads and inflates every entry, so it fails on any size, CRC or
    // offset that does not match.
    const auto zip = write_archive(parts);
    ASSERT_TRUE(zip.has_value()) << zip.error().to_string();
    expect_archive_of(*zip, parts);
    // Deflating shrinks repetitive XML.
    EXPECT_LT(zip->size(), parts[1].bytes.size());
}

TEST(WriteArchive, NoPartsGiveOnlyTheEndRecord) {
    const auto zip = write_archive({});
    ASSERT_TRUE(zip.has_value());
    // With no entries, every count, the directory size, the directory offset and the comment
    // length are zero. The archive is therefore the end record signature followed by 18 zero
    // bytes.
    EXPECT_EQ(*zip, (Bytes{0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(WriteArchive, SameInputGivesSameBytes) {
    const std::vector<PartOut> parts = sample_parts();
    const auto first = write_archive(parts);
    // The second run builds its input anew. Equal output therefore also needs sample_parts to
    // return equal parts on each call, and the writer must add nothing that varies between runs.
    const auto second = write_archive(sample_parts());
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*first, *second);
}

TEST(WriteArchive, TheProjectReaderOpensItWithoutDefects) {
    const std::vector<PartOut> parts = sample_parts();
    const auto zip = write_archive(parts);
    ASSERT_TRUE(zip.has_value());
    // The archive is opened through the project's package reader, whose archive view the checks
    // below query.
    const auto archive_package = core::Package::from_bytes(*zip);
    ASSERT_TRUE(archive_package.has_value());
    const core::Archive& archive = archive_package->archive();
    // For the writer's output, every flag and counter below must be at its false or zero value.
    EXPECT_FALSE(archive.reconstructed());
    EXPECT_FALSE(archive.zip64());
    EXPECT_EQ(archive.shift(), 0);
    EXPECT_EQ(archive.unaccounted_bytes(), 0u);
    ASSERT_EQ(archive.entries().size(), parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(archive.entries()[i].name, parts[i].name);
        Bytes out;
        // Reading each entry back through the reader checks its method and sizes independently of
        // this file's own inflate_raw.
        ASSERT_TRUE(archive.read(archive.entries()[i], out).has_value()) << parts[i].name;
        EXPECT_EQ(out, parts[i].bytes) << parts[i].name;
    }
}

TEST(WriteArchive, Zip64EndRecordsFromTheCountTheEndRecordCannotHold) {
    // 65,535 is the end record's marker for "see the Zip64 record", so that count needs one already;
    // the counts below it, none (WriteZipHeaders).
    for (const std::size_t count : {65535, 65536}) {
        SCOPED_TRACE(count);
        // Every part starts value-initialised and is overwritten in the loop below.
        std::vector<PartOut> parts(count);
        // Short names "p/0", "p/1" and so on, each holding its index as text and stored, keep
        // every offset and size far below the 32-bit limits.
        for (std::size_t i = 0; i < count; ++i) parts[i] = {"p/" + std::to_string(i), ascii(std::to_string(i)), false};
        const auto zip = write_archive(parts);
        ASSERT_TRUE(zip.has_value()) << zip.error().to_string();
        // The classic end record carries no comment, so it occupies the last 22 bytes.
        const std::size_t end = zip->size() - 22;
        EXPECT_EQ(u32(*zip, end), 0x06054B50u);
        // The total-entries field at offset 10 holds 0xFFFF in both cases, including 65,535, where
        // the real count would fit.
        EXPECT_EQ(u16(*zip, end + 10), 0xFFFFu) << "the classic count holds its marker";
        // The Zip64 end-of-central-directory locator is 20 bytes long and must sit immediately
        // before the classic end record.
        EXPECT_EQ(u32(*zip, end - 20), 0x07064B50u) << "the Zip64 locator before the end record";

        // The archive is opened directly, without the package layer, so only the ZIP structure is
        // checked.
        const auto archive = core::Archive::open(std::make_shared<core::MemorySource>(*zip));
        ASSERT_TRUE(archive.has_value()) << archive.error().to_string();
        EXPECT_TRUE(archive->zip64());
        EXPECT_FALSE(archive->directory_incomplete());
        EXPECT_EQ(archive->shift(), 0);
        EXPECT_EQ(archive->unaccounted_bytes(), 0u);
        std::vector<std::string> names;
        for (const core::Entry& entry : archive->entries()) names.push_back(entry.name);
        std::vector<std::string> expected;
        for (const PartOut& part : parts) expected.push_back(part.name);
        EXPECT_EQ(names, expected);
        // Every offset and size fits: the entries themselves stay classic.
        const auto zip64_entry = [](const core::Entry& e) { return e.version_needed != 20 || !e.extra_ids.empty(); };
        EXPECT_EQ(std::ranges::count_if(archive->entries(), zip64_entry), 0);
        Bytes last;
        // Reading the last entry checks that the directory found through the Zip64 records leads
        // all the way to the archive's final entry.
        ASSERT_TRUE(archive->read(archive->entries().back(), last).has_value());
        EXPECT_EQ(last, parts.back().bytes);
    }
}

// ---------------------------------------------------------------- whole decks

TEST(WriteArchive, DeckBytesAreStableAndOpenInBuildOrder) {
    const Presentation deck = sample_deck();
    const auto first = deck.to_bytes();
    const auto second = deck.to_bytes();
    ASSERT_TRUE(first.has_value()) << first.error().to_string();
    ASSERT_TRUE(second.has_value());
    // Two serialisations of one deck must match byte for byte.
    EXPECT_EQ(*first, *second);

    // parts::build returns the parts in archive order. The same header walk therefore checks that
    // to_bytes writes exactly the built parts, in build order.
    const auto parts = parts::build(deck);
    ASSERT_TRUE(parts.has_value());
    expect_archive_of(*first, *parts);

    auto package = core::Package::from_bytes(*first);
    ASSERT_TRUE(package.has_value());
    const auto& entries = package->archive().entries();
    ASSERT_EQ(entries.size(), parts->size());
    for (std::size_t i = 0; i < parts->size(); ++i) {
        EXPECT_EQ(entries[i].name, (*parts)[i].name);
        // The content types stream is no part of the package; every other entry is.
        const std::string& name = (*parts)[i].name;
        // Package part names are absolute, hence the leading slash.
        EXPECT_EQ(package->has("/" + name), name != "[Content_Types].xml") << name;
        Bytes out;
        ASSERT_TRUE(package->archive().read(entries[i], out).has_value()) << name;
        EXPECT_EQ(out, (*parts)[i].bytes) << name;
    }
    // The content types stream must parse without error before the two lookups below can mean
    // anything.
    EXPECT_FALSE(package->content_types().parse_error.has_value());
    // The slide's type comes from an override and the PNG's from the png default, so these two
    // lookups exercise both kinds of entry.
    EXPECT_EQ(package->content_type_of("/ppt/slides/slide2.xml"),
              "application/vnd.openxmlformats-officedocument.presentationml.slide+xml");
    EXPECT_EQ(package->content_type_of("/ppt/media/image1.png"), "image/png");
    EXPECT_TRUE(package->defects().invalid_names.empty());
    EXPECT_TRUE(package->defects().collisions.empty());
}

TEST(WriteArchive, DeckThatFailsToBuildGivesItsError) {
    Presentation deck = sample_deck();
    // The second row has one cell while the first has two.
    deck.slides[1].blocks.push_back(testing::table_block({{"a", "b"}, {"c"}}));
    const auto bytes = deck.to_bytes();
    ASSERT_FALSE(bytes.has_value());
    // The build error reaches to_bytes' caller with its message unchanged.
    EXPECT_EQ(bytes.error().to_string(), "table row 1 has 1 cells but the table has 2 columns");
}

}  // namespace
}  // namespace velmora::write
