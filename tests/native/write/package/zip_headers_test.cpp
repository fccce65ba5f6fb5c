// The ZIP records the package writer lays out, field by field: classic
// records for what fits, Zip64 extra fields and end records for sizes,
// offsets and counts that do not, read back with the project's own
// extra-field reader. Values past 4 GiB are given directly, without
// writing that many bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/archive/zip_records.hpp"
#include "core/base/bytes.hpp"
#include "write/package/zip_headers.hpp"

namespace velmora::write::zip {
namespace {

using Bytes = std::vector<std::uint8_t>;
using core::le16;
using core::le32;
using core::le64;

// One GiB, 2^30; four or more of them exceed any 32-bit field, so 5 * gib = 5368709120 cannot be
// stored as a classic size or offset.
constexpr std::uint64_t gib = std::uint64_t{1} << 30;
// The all-ones value of a 32-bit field, which sends ZIP readers to the Zip64 extra field for the
// real value; the cases show that a value exactly equal to it also goes to Zip64, since a reader
// could not tell it from the marker.
constexpr std::uint32_t marker = 0xFFFFFFFF;

// One entry and the header bytes it must produce; version is 20 when nothing overflows and 45
// whenever any Zip64 data is written.
struct HeaderCase {
    const char* label;
    EntryRecord entry;
    std::uint16_t version;
    // What the fixed fields hold, and the Zip64 values after the name.
    std::uint32_t compressed_field;
    std::uint32_t size_field;
    std::uint32_t offset_field;
    // The local list is the uncompressed then the compressed size, both whenever either reaches
    // the marker, and never the offset, which a local header lacks; the central list holds the
    // same pair when needed, plus the offset when it reaches the marker.
    std::vector<std::uint64_t> local_extra;
    std::vector<std::uint64_t> central_extra;
};

// The entry's fields are name, crc, compressed size, size, offset and deflated. In "compressed
// size alone at the marker" only the compressed size overflows, yet both fixed size fields read as
// the marker and both values appear, uncompressed (marker - 15) first.
const std::vector<HeaderCase> header_cases = {
    {"everything fits", {"a.xml", 0x12345678, 10, 30, 1000, true}, 20, 10, 30, 1000, {}, {}},
    {"offset past 4 GiB", {"a.xml", 1, 10, 30, 5 * gib, true}, 45, 10, 30, marker, {}, {5 * gib}},
    {"offset at the marker", {"a.xml", 1, 10, 30, marker, true}, 45, 10, 30, marker, {}, {marker}},
    {"stored size past 4 GiB", {"m.bin", 2, 6 * gib, 6 * gib, 0, false}, 45, marker, marker, 0,
     {6 * gib, 6 * gib}, {6 * gib, 6 * gib}},
    {"compressed size alone at the marker", {"f.bin", 3, marker, marker - 15, 64, true}, 45, marker, marker, 64,
     {marker - 15, marker}, {marker - 15, marker}},
    {"everything past 4 GiB", {"m.bin", 4, 5 * gib, 6 * gib, 7 * gib, true}, 45, marker, marker, marker,
     {6 * gib, 5 * gib}, {6 * gib, 5 * gib, 7 * gib}},
};

// The Zip64 extra field holding `values`, or nothing.
Bytes zip64_extra(const std::vector<std::uint64_t>& values) {
    Bytes out;
    // No values means no extra field at all, so the header's extra length must read 0.
    if (values.empty()) return out;
    // Header id 0x0001 marks the Zip64 extended information field; its length counts only the data
    // at 8 bytes per value, so two values give a length of 16 and 20 bytes in all.
    core::append_le16(out, 0x0001);
    core::append_le16(out, 8 * values.size());
    for (std::uint64_t value : values) core::append_le64(out, value);
    return out;
}

// Checks the fields from the flags to the extra field's length, at `at`.
void expect_shared_fields(const Bytes& out, std::size_t at, const HeaderCase& c) {
    // at is 6 in a local header, after signature and version needed, and 8 in a central one, which
    // also has version made by; from there both layouts match.
    EXPECT_EQ(le16(&out[at]), 0u);  // flags
    // Method 8 is deflate, 0 is stored.
    EXPECT_EQ(le16(&out[at + 2]), c.entry.deflated ? 8u : 0u);
    EXPECT_EQ(le16(&out[at + 4]), 0u);   // time
    // DOS date bits: day 1 in the low five bits plus month 1 shifted left by five gives 1 + 32 =
    // 33, with year offset 0.
    EXPECT_EQ(le16(&out[at + 6]), 33u);  // 1 January 1980
    EXPECT_EQ(le32(&out[at + 8]), c.entry.crc);
    EXPECT_EQ(le32(&out[at + 12]), c.compressed_field);
    EXPECT_EQ(le32(&out[at + 16]), c.size_field);
    EXPECT_EQ(le16(&out[at + 20]), c.entry.name.size());
}

TEST(WriteZipHeaders, LocalHeaderCarriesBothSizesInZip64WhenEitherNeedsIt) {
    for (const HeaderCase& c : header_cases) {
        SCOPED_TRACE(c.label);
        Bytes out;
        append_local_header(out, c.entry);
        const Bytes extra = zip64_extra(c.local_extra);
        // A local header is 30 fixed bytes, then the name, then the extra field, and nothing after
        // them.
        ASSERT_EQ(out.size(), 30 + c.entry.name.size() + extra.size());
        EXPECT_EQ(le32(&out[0]), core::local_signature);
        EXPECT_EQ(le16(&out[4]), c.version);
        expect_shared_fields(out, 6, c);
        EXPECT_EQ(le16(&out[28]), extra.size());
        EXPECT_EQ(std::string(out.begin() + 30, out.begin() + 30 + c.entry.name.size()), c.entry.name);
        EXPECT_EQ(Bytes(out.begin() + 30 + c.entry.name.size(), out.end()), extra);

        // The reader's view, as when it rebuilds a directory from local headers.
        core::Entry read;
        // The fixed fields at 18 and 22 hold the compressed and uncompressed sizes; the walk must
        // replace each marker with the extra field's value, so the result matches the entry only
        // if every marker has a value behind it. The offset argument is 0 because a local header
        // has no offset field.
        read.compressed_size = le32(&out[18]);
        read.uncompressed_size = le32(&out[22]);
        core::walk_extra_field(core::ByteView(out).subspan(30 + c.entry.name.size()), le32(&out[18]),
                               le32(&out[22]), 0, read);
        EXPECT_EQ(read.compressed_size, c.entry.compressed_size);
        EXPECT_EQ(read.uncompressed_size, c.entry.size);
    }
}

TEST(WriteZipHeaders, CentralHeaderCarriesWhatDoesNotFitInZip64) {
    for (const HeaderCase& c : header_cases) {
        SCOPED_TRACE(c.label);
        Bytes out;
        append_central_header(out, c.entry);
        const Bytes extra = zip64_extra(c.central_extra);
        // A central header is 46 fixed bytes, then the name and the extra field; no comment
        // follows, as its length at 32 is 0.
        ASSERT_EQ(out.size(), 46 + c.entry.name.size() + extra.size());
        EXPECT_EQ(le32(&out[0]), core::central_signature);
        EXPECT_EQ(le16(&out[4]), c.version);  // made by
        EXPECT_EQ(le16(&out[6]), c.version);
        expect_shared_fields(out, 8, c);
        EXPECT_EQ(le16(&out[30]), extra.size());
        EXPECT_EQ(le16(&out[32]), 0u);  // comment
        EXPECT_EQ(le16(&out[34]), 0u);  // disk
        EXPECT_EQ(le16(&out[36]), 0u);  // internal attributes
        EXPECT_EQ(le32(&out[38]), 0u);  // external attributes
        EXPECT_EQ(le32(&out[42]), c.offset_field);
        EXPECT_EQ(std::string(out.begin() + 46, out.begin() + 46 + c.entry.name.size()), c.entry.name);
        EXPECT_EQ(Bytes(out.begin() + 46 + c.entry.name.size(), out.end()), extra);

        // The reader's view: the fixed fields where they fit, the extra field's values where they do not.
        core::Entry read;
        read.compressed_size = le32(&out[20]);
        read.uncompressed_size = le32(&out[24]);
        // The offset is read from position 42 as well, so the walk must fill in all three values
        // that reached the marker.
        read.local_header_offset = le32(&out[42]);
        core::walk_extra_field(core::ByteView(out).subspan(46 + c.entry.name.size()), le32(&out[20]),
                               le32(&out[24]), le32(&out[42]), read);
        EXPECT_EQ(read.compressed_size, c.entry.compressed_size);
        EXPECT_EQ(read.uncompressed_size, c.entry.size);
        EXPECT_EQ(read.local_header_offset, c.entry.offset);
    }
}

// A directory's totals and what the classic end record must show; zip64 says whether a Zip64 end
// record and its locator come before it.
struct EndCase {
    const char* label;
    std::uint64_t entries;
    std::uint64_t directory_offset;
    std::uint64_t directory_size;
    bool zip64;
    // What the classic end record's fields hold.
    std::uint16_t count_field;
    std::uint32_t size_field;
    std::uint32_t offset_field;
};

TEST(WriteZipHeaders, Zip64EndRecordAndLocatorOnlyWhenTheClassicRecordCannotHoldTheDirectory) {
    // 65535 is the 16-bit count's marker, so it and anything above need the Zip64 record; only the
    // fields that overflow hold a marker, the others keep their real values.
    const std::vector<EndCase> cases = {
        {"small", 3, 100, 50, false, 3, 50, 100},
        {"count below the marker", 65534, 100, 50, false, 65534, 50, 100},
        // The marker itself sends readers to a Zip64 record.
        {"count at the marker", 65535, 100, 50, true, 0xFFFF, 50, 100},
        {"count past the marker", 70000, 100, 50, true, 0xFFFF, 50, 100},
        {"directory past 4 GiB", 3, 5 * gib, 50, true, 3, 50, marker},
        {"directory size at the marker", 3, 100, marker, true, 3, marker, 100},
    };
    // Seven bytes ahead of the records make the locator's offset non-zero, so it must point at 7,
    // not 0, and they must come through unchanged.
    const Bytes before = {1, 2, 3, 4, 5, 6, 7};
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes out = before;
        append_end_records(out, c.entries, c.directory_offset, c.directory_size);
        // A Zip64 end record is 56 bytes, its locator 20, the classic end record 22; the classic
        // record is last in every case.
        ASSERT_EQ(out.size(), before.size() + (c.zip64 ? 56 + 20 : 0) + 22);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + before.size()), before);
        if (c.zip64) {
            const std::uint8_t* record = &out[before.size()];
            EXPECT_EQ(le32(record), core::zip64_end_signature);
            // 44 is 56 less the 4-byte signature and this 8-byte size field.
            EXPECT_EQ(le64(record + 4), 44u);  // the rest of the record
            // Version made by and version needed, both 45.
            EXPECT_EQ(le16(record + 12), 45u);
            EXPECT_EQ(le16(record + 14), 45u);
            // This disk and the disk where the directory starts, both 0 for a single-file archive.
            EXPECT_EQ(le32(record + 16), 0u);
            EXPECT_EQ(le32(record + 20), 0u);
            // Entries on this disk and in total, equal because there is only one disk.
            EXPECT_EQ(le64(record + 24), c.entries);
            EXPECT_EQ(le64(record + 32), c.entries);
            EXPECT_EQ(le64(record + 40), c.directory_size);
            EXPECT_EQ(le64(record + 48), c.directory_offset);
            const std::uint8_t* locator = record + 56;
            EXPECT_EQ(le32(locator), core::zip64_locator_signature);
            // Disk holding the Zip64 end record is 0, and the total number of disks is 1.
            EXPECT_EQ(le32(locator + 4), 0u);
            EXPECT_EQ(le64(locator + 8), before.size()) << "where the Zip64 end record begins";
            EXPECT_EQ(le32(locator + 16), 1u);
        }
        const std::uint8_t* end = &out[out.size() - 22];
        EXPECT_EQ(le32(end), core::end_signature);
        // The two disk numbers, then entries on this disk and in total, which match with one disk.
        EXPECT_EQ(le16(end + 4), 0u);
        EXPECT_EQ(le16(end + 6), 0u);
        EXPECT_EQ(le16(end + 8), c.count_field);
        EXPECT_EQ(le16(end + 10), c.count_field);
        EXPECT_EQ(le32(end + 12), c.size_field);
        EXPECT_EQ(le32(end + 16), c.offset_field);
        // No archive comment.
        EXPECT_EQ(le16(end + 20), 0u);
    }
}

}  // namespace
}  // namespace velmora::write::zip
