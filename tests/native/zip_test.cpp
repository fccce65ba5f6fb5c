/*
 * Tests the zip Archive reader on archives that the fixtures' build_zip assembles in memory,
 * sometimes damaged, shifted or cut on purpose. The cases cover normal reading, prefixes, comments
 * and trailing bytes, rebuilding the entry list from local headers when the central directory is
 * cut or gone, Zip64 records, structural and per-entry errors, file-backed against memory-backed
 * sources, chunked reading, and crc32. Small helpers turn opening and reading into strings, so a
 * single EXPECT_EQ checks either the content or the exact error text. The recovery tests take
 * their inputs from a table that recovery_cases builds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>

#include "core/archive/crc32.hpp"
#include "core/archive/zip.hpp"
#include "fixtures.hpp"

#include <zlib.h>

namespace velmora::testing {
namespace {

using core::Archive;

// Opens the bytes through a MemorySource and throws the error text if opening fails, so a test
// that needs an archive stops with the reason instead of using an empty result.
Archive open_memory(const Bytes& bytes) {
    auto archive = Archive::open(std::make_shared<core::MemorySource>(bytes));
    if (!archive) throw std::runtime_error(archive.error().to_string());
    return std::move(*archive);
}

// Gives "opened" on success, so comparing it to an expected error message fails with readable
// output in either direction.
std::string open_error(const Bytes& bytes) {
    auto archive = Archive::open(std::make_shared<core::MemorySource>(bytes));
    return archive ? "opened" : archive.error().to_string();
}

// Gives "<absent>" when no entry has the name, the entry's text when reading succeeds, or the
// error's text when it fails, so content and errors are compared the same way.
std::string read_text(const Archive& archive, std::string_view name) {
    const core::Entry* entry = archive.find(name);
    if (!entry) return "<absent>";
    Bytes out;
    auto read = archive.read(*entry, out);
    return read ? text_of(out) : read.error().to_string();
}

// One deflated entry and one stored entry, with 5-byte and 7-byte names; several offsets below are
// worked out from these lengths.
std::vector<ZipItem> two_items() {
    return {{.name = "a.xml", .data = bytes_of("<a>first</a>"), .deflate = true},
            {.name = "b/c.txt", .data = bytes_of("second, stored")}};
}

void expect_two_items(const Archive& archive) {
    EXPECT_EQ(read_text(archive, "a.xml"), "<a>first</a>");
    EXPECT_EQ(read_text(archive, "b/c.txt"), "second, stored");
}

// Takes a clean archive with a comment and checks every layout fact the reader reports against
// what build_zip recorded while writing it.
TEST(Archive, ReadsAPlainArchive) {
    const BuiltZip zip = build_zip(two_items(), {.comment = "hi"});
    const Archive archive = open_memory(zip.bytes);
    ASSERT_EQ(archive.entries().size(), 2u);
    expect_two_items(archive);
    EXPECT_EQ(text_of(archive.comment()), "hi");
    EXPECT_EQ(archive.end_record_offset(), zip.end_offset);
    EXPECT_EQ(archive.declared_directory_offset(), zip.directory_offset);
    EXPECT_EQ(archive.declared_entry_count(), 2u);
    EXPECT_EQ(archive.shift(), 0);
    EXPECT_EQ(archive.unaccounted_bytes(), 0u);
    EXPECT_FALSE(archive.zip64() || archive.reconstructed() || archive.directory_incomplete());
    EXPECT_TRUE(archive.tail_window().empty());
    // A central record is 46 fixed bytes plus its name, and here there is no extra field; "a.xml"
    // adds 5, so the second record starts 51 bytes into the directory.
    EXPECT_EQ(archive.entries()[1].central_record_offset, zip.directory_offset + 46 + 5);
}

// The 100 junk bytes move the whole archive, while its stored offsets still count from its own
// start; the entry keeps offset 0 and the reader adds the shift of 100 when it reads.
TEST(Archive, PrefixedArchiveIsShifted) {
    const BuiltZip zip = build_zip(two_items(), {.prefix = Bytes(100, 'j')});
    const Archive archive = open_memory(zip.bytes);
    EXPECT_EQ(archive.shift(), 100);
    EXPECT_EQ(archive.entries()[0].local_header_offset, 0u);
    expect_two_items(archive);
}

// The comment holds a false end-record signature followed by 30 bytes, and it lies nearer the end
// than the real record; the reader must reject it and still find the real end record.
TEST(Archive, CommentHoldingAnEndSignatureIsSkipped) {
    const std::string comment = std::string("PK\x05\x06", 4) + std::string(30, 'c');
    const BuiltZip zip = build_zip(two_items(), {.comment = comment});
    const Archive archive = open_memory(zip.bytes);
    EXPECT_EQ(archive.end_record_offset(), zip.end_offset);
    EXPECT_EQ(text_of(archive.comment()), comment);
    expect_two_items(archive);
}

// Bytes after the end record's declared comment are counted as unaccounted, and the comment keeps
// only its declared length.
TEST(Archive, AppendedBytesAreUnaccounted) {
    const BuiltZip zip = build_zip(two_items(), {.comment = "c", .appended = Bytes(37, 0xAB)});
    const Archive archive = open_memory(zip.bytes);
    EXPECT_EQ(archive.unaccounted_bytes(), 37u);
    EXPECT_EQ(text_of(archive.comment()), "c");
    expect_two_items(archive);
}

// The 14-byte comment loses its last 5 bytes, leaving 9 ("a long co"); the reader keeps what
// remains and does not reject the archive.
TEST(Archive, CommentCutShortByTheEndOfFile) {
    BuiltZip zip = build_zip(two_items(), {.comment = "a long comment"});
    zip.bytes.resize(zip.bytes.size() - 5);
    const Archive archive = open_memory(zip.bytes);
    EXPECT_EQ(text_of(archive.comment()), "a long co");
    expect_two_items(archive);
}

// Five entries mix stored and deflated data, signed and unsigned data descriptors, and a plain
// entry at the end, so rebuilding must find the end of each kind of data without the directory.
TEST(Archive, CutDirectoryIsRebuiltFromLocalHeaders) {
    std::vector<ZipItem> items = two_items();
    items.push_back({.name = "d1.bin", .data = bytes_of("described, signed"), .deflate = true, .descriptor = true});
    items.push_back({.name = "d2.bin",
                     .data = bytes_of("described, unsigned"),
                     .descriptor = true,
                     .signed_descriptor = false});
    items.push_back({.name = "last.txt", .data = bytes_of("last")});
    BuiltZip zip = build_zip(items);
    // Only the first 20 bytes of the central directory remain, too few for even one 46-byte
    // record.
    zip.bytes.resize(zip.directory_offset + 20);
    const Archive archive = open_memory(zip.bytes);
    EXPECT_TRUE(archive.reconstructed());
    ASSERT_EQ(archive.entries().size(), 5u);
    expect_two_items(archive);
    EXPECT_EQ(read_text(archive, "d1.bin"), "described, signed");
    EXPECT_EQ(read_text(archive, "d2.bin"), "described, unsigned");
    EXPECT_EQ(read_text(archive, "last.txt"), "last");
    EXPECT_EQ(archive.entries()[2].crc32, core::crc32(bytes_of("described, signed")));
    EXPECT_EQ(archive.declared_entry_count(), 5u);
    EXPECT_EQ(archive.end_record_offset(), 0u);
    EXPECT_TRUE(archive.comment().empty());
    EXPECT_TRUE(archive.entries()[0].extra_ids.empty());
    EXPECT_FALSE(archive.cut_entry());
}

TEST(Archive, DescriptorThatDoesNotEndAtTheBoundaryIsSkipped) {
    // Junk between the descriptor and the next header: the entry is not recovered.
    std::vector<ZipItem> items = {{.name = "d.bin", .data = bytes_of("data"), .descriptor = true}};
    // Takes only the local part of the first archive, adds one junk byte, and then adds 40 bytes
    // of the second archive, which cover e.txt's 30-byte header, 5-byte name and 1-byte data.
    BuiltZip first = build_zip(items);
    Bytes bytes(first.bytes.begin(), first.bytes.begin() + static_cast<std::ptrdiff_t>(first.directory_offset));
    bytes.push_back('!');
    const BuiltZip second = build_zip({{.name = "e.txt", .data = bytes_of("e")}});
    bytes.insert(bytes.end(), second.bytes.begin(), second.bytes.begin() + 40);
    const Archive archive = open_memory(bytes);
    ASSERT_EQ(archive.entries().size(), 1u);
    EXPECT_EQ(archive.entries()[0].name, "e.txt");
}

// The length must not exceed bytes.size(); the iterator arithmetic does no bounds check.
Bytes cut(const Bytes& bytes, std::uint64_t length) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

// Gives bytes.size() when part does not occur, because std::search then returns the end iterator.
std::uint64_t offset_of(const Bytes& bytes, const Bytes& part) {
    return static_cast<std::uint64_t>(std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) -
                                      bytes.begin());
}

// A complete archive of its own, stored in the outer one as a deck stores
// an embedded workbook: its local headers must not be taken for the outer's.
const Bytes& workbook() {
    // Built once and kept in a static, so every call hands back the same bytes, and offset_of can
    // find them inside each outer archive that stores them.
    static const Bytes bytes =
        build_zip({{.name = "[Content_Types].xml", .data = bytes_of("<book types/>"), .deflate = true},
                   {.name = "xl/workbook.xml", .data = bytes_of("<workbook/>")},
                   {.name = "xl/worksheets/sheet1.xml", .data = bytes_of("<sheet/>")}})
            .bytes;
    return bytes;
}

// Uses the same name as the workbook's first entry but different content, so a reader that took
// the inner header for the outer one would give the wrong text.
ZipItem deck_types() { return {.name = "[Content_Types].xml", .data = bytes_of("<deck types/>"), .deflate = true}; }
// The workbook as a stored entry, with the layout `item` asks for.
ZipItem embedded(ZipItem item = {}) {
    // Only the name and the data are replaced; layout flags such as descriptor or zip64_extra in
    // the argument are kept.
    item.name = "embedded.xlsx";
    item.data = workbook();
    return item;
}
// A 9-character name with 5 bytes of stored data; the offset arithmetic in recovery_cases depends
// on both lengths.
ZipItem after() { return {.name = "after.txt", .data = bytes_of("after")}; }

using ReadResults = std::vector<std::pair<std::string, std::string>>;

// One rebuilding case: a label for failure output, the damaged bytes, the expected name and read
// result of each entry in order, and the entry expected to be reported as cut off, if there is
// one.
struct RecoveryCase {
    std::string what;
    Bytes bytes;
    ReadResults entries;  // each entry's name and what reading it gives, in order
    std::optional<std::string> cut_entry;
};

std::vector<RecoveryCase> recovery_cases() {
    const std::string book = text_of(workbook());
    const ReadResults all = {{"[Content_Types].xml", "<deck types/>"}, {"embedded.xlsx", book}, {"after.txt", "after"}};
    std::vector<RecoveryCase> cases;

    const BuiltZip plain = build_zip({deck_types(), embedded(), after()});
    // Cutting at directory_offset + 20 leaves a fragment of the directory; cutting at
    // directory_offset removes it completely. Both must give all three entries.
    cases.push_back({"directory cut short", cut(plain.bytes, plain.directory_offset + 20), all, std::nullopt});
    cases.push_back({"directory gone", cut(plain.bytes, plain.directory_offset), all, std::nullopt});

    // With a descriptor, the local header does not give the embedded entry's size, so the scan has
    // to move past the inner archive's own headers and end record to find where that data ends.
    const BuiltZip deferred = build_zip({deck_types(), embedded({.descriptor = true}), after()});
    cases.push_back({"descriptor after the stored archive", cut(deferred.bytes, deferred.directory_offset + 20), all,
                     std::nullopt});

    const BuiltZip zip64 = build_zip({deck_types(), embedded({.zip64_extra = true}), after()});
    cases.push_back({"sizes in local Zip64 blocks", cut(zip64.bytes, zip64.directory_offset + 20), all, std::nullopt});

    // Its end record is then the last thing in the bytes.
    const BuiltZip last = build_zip({deck_types(), after(), embedded()});
    // The embedded workbook comes last, so after the cut its end record is the final 22 bytes of
    // the input and must not be taken for the outer archive's end record.
    cases.push_back({"stored archive last, directory gone", cut(last.bytes, last.directory_offset),
                     {{"[Content_Types].xml", "<deck types/>"}, {"after.txt", "after"}, {"embedded.xlsx", book}},
                     std::nullopt});

    // The first occurrence of the workbook bytes is the stored data of embedded.xlsx, because the
    // entries before it are too short to hold it.
    const std::uint64_t book_start = offset_of(plain.bytes, workbook());
    const std::string lost_book =
        "zip: data of embedded.xlsx runs past the end of the archive at offset " + std::to_string(book_start);
    // Cut points from 1 byte into the inner archive up to its last byte, including size-22, which
    // is where its 22-byte end record begins because it has no comment. Each one loses after.txt
    // and reports embedded.xlsx as cut, with the error placed at its data start.
    for (const std::uint64_t into : {std::uint64_t{1}, std::uint64_t{40}, workbook().size() / 2,
                                     workbook().size() - 22, workbook().size() - 1}) {
        cases.push_back({"cut " + std::to_string(into) + " bytes into the stored archive",
                         cut(plain.bytes, book_start + into),
                         {{"[Content_Types].xml", "<deck types/>"}, {"embedded.xlsx", lost_book}}, "embedded.xlsx"});
    }
    // After the workbook data comes after.txt's 30-byte header and 9-byte name, so this is where
    // its data begins; cutting 2 bytes further leaves 2 of its 5 bytes.
    const std::uint64_t after_data = book_start + workbook().size() + 30 + 9;
    cases.push_back({"cut inside the entry after it", cut(plain.bytes, after_data + 2),
                     {{"[Content_Types].xml", "<deck types/>"}, {"embedded.xlsx", book},
                      {"after.txt", "zip: data of after.txt runs past the end of the archive at offset " +
                                        std::to_string(after_data)}},
                     "after.txt"});

    // The cut 20 bytes before the directory removes the end of a descriptor-sized entry; the entry
    // is named only through cut_entry and is left out of the entries list.
    const BuiltZip notes = build_zip({deck_types(), {.name = "notes.txt", .data = bytes_of("deferred notes"),
                                                     .descriptor = true}});
    cases.push_back({"cut inside a deferred-size entry", cut(notes.bytes, notes.directory_offset - 20),
                     {{"[Content_Types].xml", "<deck types/>"}}, "notes.txt"});

    // A declared size ending inside the next header is not trusted to hide it.
    BuiltZip overstated =
        build_zip({{.name = "a.txt", .data = bytes_of("aaaa")}, {.name = "b.txt", .data = bytes_of("b")}});
    // Offset 18 of the first local header is its compressed-size field; the value 12 makes a.txt's
    // declared data run 8 bytes into b.txt's header, which starts at 30 + 5 + 4 = 39.
    overstated.bytes[18] = 4 + 8;
    cases.push_back({"declared size leading nowhere", cut(overstated.bytes, overstated.directory_offset),
                     {{"a.txt", "aaaa" + text_of(core::ByteView(overstated.bytes).subspan(30 + 5 + 4, 8))},
                      {"b.txt", "b"}},
                     std::nullopt});
    return cases;
}

// Every case must be rebuilt, give its entries in layout order with the expected read results or
// errors, and name the same cut entry. c.what labels each failure.
TEST(Archive, RebuildingSkipsTheDataOfEveryEntry) {
    for (const RecoveryCase& c : recovery_cases()) {
        const Archive archive = open_memory(c.bytes);
        EXPECT_TRUE(archive.reconstructed()) << c.what;
        ReadResults read;
        for (const core::Entry& entry : archive.entries())
            read.emplace_back(entry.name, read_text(archive, entry.name));
        EXPECT_EQ(read, c.entries) << c.what;
        EXPECT_EQ(archive.cut_entry(), c.cut_entry) << c.what;
    }
}

// The sizes exist only in the local Zip64 extra block; 16 is the length of "<big>zip64</big>", and
// extra id 1 is the Zip64 block.
TEST(Archive, RebuildingTakesSizesFromLocalZip64Blocks) {
    const BuiltZip zip = build_zip({{.name = "big.xml", .data = bytes_of("<big>zip64</big>"), .deflate = true,
                                     .zip64_extra = true}});
    const Archive archive = open_memory(cut(zip.bytes, zip.directory_offset));
    ASSERT_EQ(archive.entries().size(), 1u);
    const core::Entry& entry = archive.entries()[0];
    EXPECT_EQ(entry.uncompressed_size, 16u);
    EXPECT_EQ(entry.compressed_size, zlib_deflate(bytes_of("<big>zip64</big>")).size());
    EXPECT_EQ(entry.extra_ids, std::vector<std::uint16_t>{1});
    EXPECT_EQ(read_text(archive, "big.xml"), "<big>zip64</big>");
}

// 200,000 deferred-size headers in a row whose descriptors never fit: each
// tries a bounded number of boundaries, so the scan stays linear.
TEST(Archive, RebuildingBoundsTheWorkOfASignatureStorm) {
    // Each fake header has version 20, flag bit 3 set, zeroed method, times, crc and sizes, a
    // 1-byte name and no extra field: 31 bytes, with a descriptor that is never found.
    Bytes storm_header;
    put32(storm_header, 0x04034B50);
    put16(storm_header, 20);
    put16(storm_header, 8);  // sizes deferred to a descriptor
    // Zero-fills offsets 8 to 25, which leaves the name length as the next field written.
    storm_header.resize(26, 0);
    put16(storm_header, 1);
    put16(storm_header, 0);
    storm_header.push_back('x');
    Bytes bytes;
    for (int i = 0; i < 200000; ++i) bytes.insert(bytes.end(), storm_header.begin(), storm_header.end());
    const BuiltZip real = build_zip({{.name = "real.txt", .data = bytes_of("real")}});
    const Bytes real_entry = cut(real.bytes, real.directory_offset);
    bytes.insert(bytes.end(), real_entry.begin(), real_entry.end());
    const Archive archive = open_memory(bytes);
    ASSERT_EQ(archive.entries().size(), 1u);
    EXPECT_EQ(read_text(archive, "real.txt"), "real");
    EXPECT_FALSE(archive.cut_entry());
}

// Every input here must fail with the same message, including a lone local header whose name
// length is zero.
TEST(Archive, WhatIsNotAnArchive) {
    Bytes empty_name_header;
    put32(empty_name_header, 0x04034B50);
    // Signature followed by zeros up to 46 bytes, so the name length and every other field read as
    // zero.
    empty_name_header.resize(30 + 16, 0);
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"zeros", Bytes(5000, 0)},
        {"text", bytes_of("just some text, no archive here")},
        {"local header with an empty name", empty_name_header},
    };
    for (const auto& c : cases) EXPECT_EQ(open_error(c.bytes), "not a zip archive") << c.what;
}

// The third entry repeats the first name, so its index 2 is recorded as a duplicate, and find
// resolves "x" to the first entry.
TEST(Archive, DuplicateNamesAreRecorded) {
    const BuiltZip zip = build_zip({{.name = "x", .data = bytes_of("one")},
                                    {.name = "y", .data = bytes_of("other")},
                                    {.name = "x", .data = bytes_of("two")}});
    const Archive archive = open_memory(zip.bytes);
    EXPECT_EQ(archive.duplicates(), std::vector<std::size_t>{2});
    EXPECT_EQ(read_text(archive, "x"), "one");
}

// A compression method of 12 and flag bit 0 (encryption) each make only their own entry fail with
// an unsupported error, while the entry after them still reads.
TEST(Archive, UnreadableEntriesFailAloneWithTheirReason) {
    const BuiltZip zip = build_zip({{.name = "shrunk.bin", .data = bytes_of("abc"), .method = 12},
                                    {.name = "secret.bin", .data = bytes_of("abc"), .flags = 1},
                                    {.name = "fine.txt", .data = bytes_of("fine")}});
    const Archive archive = open_memory(zip.bytes);
    EXPECT_EQ(read_text(archive, "shrunk.bin"), "unsupported: zip compression method 12 for shrunk.bin");
    EXPECT_EQ(read_text(archive, "secret.bin"), "unsupported: encrypted zip entry secret.bin");
    EXPECT_EQ(read_text(archive, "fine.txt"), "fine");
}

// With no sizes in the directory, each entry's data is read up to the next local header.
TEST(Archive, DeferredSizeReadsUpToTheNextHeader) {
    const BuiltZip zip = build_zip({{.name = "first.xml", .data = bytes_of("<deferred/>"), .defer_central_sizes = true},
                                    {.name = "second.xml", .data = bytes_of("<next/>"), .defer_central_sizes = true}});
    const Archive archive = open_memory(zip.bytes);
    EXPECT_EQ(read_text(archive, "first.xml"), "<deferred/>");
    // The last one runs up to the central directory.
    EXPECT_EQ(read_text(archive, "second.xml"), "<next/>");
}

// An archive with no entries consists only of the 22-byte end record.
TEST(Archive, EmptyArchive) {
    const BuiltZip zip = build_zip({});
    ASSERT_EQ(zip.bytes.size(), 22u);
    const Archive archive = open_memory(zip.bytes);
    EXPECT_TRUE(archive.entries().empty());
    EXPECT_FALSE(archive.directory_incomplete());
}

TEST(Archive, Zip64Records) {
    std::vector<ZipItem> items = two_items();
    // 14 is the length of "second, stored", which is the size this entry's Zip64 extra gives.
    items[1].zip64_extra = true;
    const BuiltZip zip = build_zip(items, {.zip64 = true});
    const Archive archive = open_memory(zip.bytes);
    EXPECT_TRUE(archive.zip64());
    EXPECT_EQ(archive.declared_entry_count(), 2u);
    EXPECT_EQ(archive.entries()[1].extra_ids, std::vector<std::uint16_t>{1});
    EXPECT_EQ(archive.entries()[1].uncompressed_size, 14u);
    expect_two_items(archive);
}

// The 64-byte prefix puts the Zip64 record 64 bytes after where the locator says; the reader must
// find it next to the locator instead.
TEST(Archive, Zip64RecordFoundBesideTheLocatorWhenShifted) {
    const BuiltZip zip = build_zip(two_items(), {.prefix = Bytes(64, 'p'), .zip64 = true});
    const Archive archive = open_memory(zip.bytes);
    EXPECT_EQ(archive.shift(), 64);
    expect_two_items(archive);
}

TEST(Archive, StructuralFailures) {
    const BuiltZip zip64 = build_zip(two_items(), {.zip64 = true});
    // The Zip64 locator is 20 bytes long and sits right before the end record; with no extensible
    // data, the Zip64 end record takes the 56 bytes before the locator.
    const std::uint64_t locator = zip64.end_offset - 20;

    Bytes no_locator = zip64.bytes;
    // Damaging the first signature byte of each record produces the two failures, and each error
    // is placed at the damaged record.
    no_locator[locator] = 'X';
    Bytes no_record = zip64.bytes;
    no_record[locator - 56] = 'X';

    const struct {
        const char* what;
        Bytes bytes;
        std::string message;
    } cases[] = {
        {"zip64 needed, no locator", no_locator,
         "zip: end record needs a Zip64 record that is missing at offset " + std::to_string(zip64.end_offset)},
        {"locator without a record", no_record,
         "zip: zip64 end of central directory record not found at offset " + std::to_string(locator - 56)},
    };
    for (const auto& c : cases) EXPECT_EQ(open_error(c.bytes), c.message) << c.what;
}

TEST(Archive, ShortDirectoryIsIncomplete) {
    // The end record declares 3 more entries than the directory holds (5 instead of 2); the
    // present records are still read, and the directory is marked incomplete.
    const BuiltZip zip = build_zip(two_items(), {.declared_count_delta = 3});
    const Archive archive = open_memory(zip.bytes);
    EXPECT_TRUE(archive.directory_incomplete());
    EXPECT_EQ(archive.entries().size(), 2u);
    EXPECT_EQ(archive.declared_entry_count(), 5u);
}

TEST(Archive, ReadingStopsAtTheDeclaredCount) {
    // With one fewer entry declared than written, reading stops after the first record, and the
    // directory does not count as incomplete.
    const BuiltZip zip = build_zip(two_items(), {.declared_count_delta = -1});
    const Archive archive = open_memory(zip.bytes);
    EXPECT_FALSE(archive.directory_incomplete());
    ASSERT_EQ(archive.entries().size(), 1u);
}

TEST(Archive, DamagedEntriesGiveLocatedErrors) {
    BuiltZip zip = build_zip(two_items());
    Bytes bad_signature = zip.bytes;
    // Only the first local header is damaged, so its read and local_header fail at offset 0, while
    // b/c.txt still reads.
    bad_signature[0] = 'Q';
    const Archive archive = open_memory(bad_signature);
    EXPECT_EQ(read_text(archive, "a.xml"), "zip: bad local header signature at offset 0");
    EXPECT_EQ(read_text(archive, "b/c.txt"), "second, stored");

    auto header = archive.local_header(archive.entries()[0]);
    ASSERT_FALSE(header);
    EXPECT_EQ(header.error().to_string(), "zip: bad local header signature at offset 0");

    // A directory record that points beyond the archive, and one whose data runs past the end.
    Bytes far = build_zip({{.name = "far", .data = bytes_of("x"), .zip64_extra = true}}).bytes;
    const Bytes offset_value = [] { Bytes v; put64(v, 65535); return v; }();
    // The last 8 bytes of the central record, which ends 22 bytes before the end of the file, are
    // the Zip64 block's local-header offset; setting it to 65535 points past the archive.
    std::copy(offset_value.begin(), offset_value.end(), far.end() - 22 - 8);  // the Zip64 block's offset
    const Archive far_archive = open_memory(far);
    EXPECT_EQ(read_text(far_archive, "far"), "zip: local header out of bounds at offset 65535");

    Bytes long_data = build_zip({{.name = "long", .data = bytes_of("xyz")}}).bytes;
    // 22 + 4 + 46 bytes back from the end is the start of the only central record ("long" has 4
    // letters); 20 bytes on is its compressed size. At 200 the data runs past the end from offset
    // 34, which is 30 + 4.
    long_data[long_data.size() - 22 - 4 - 46 + 20] = 200;  // compressed size in the directory
    const Archive long_archive = open_memory(long_data);
    EXPECT_EQ(read_text(long_archive, "long"), "zip: data of long runs past the end of the archive at offset 34");
}

TEST(Archive, LocalHeaderFacts) {
    const BuiltZip zip = build_zip(two_items(), {.prefix = Bytes(10, 0)});
    const Archive archive = open_memory(zip.bytes);
    auto header = archive.local_header(archive.entries()[1]);
    ASSERT_TRUE(header);
    EXPECT_EQ(text_of(header->raw_name), "b/c.txt");
    EXPECT_EQ(header->uncompressed_size, 14u);
    EXPECT_EQ(header->method, 0);
    // The data offset is absolute: the 10-byte prefix, plus the entry's offset, plus the 30-byte
    // header, plus the 7-byte name "b/c.txt".
    const std::uint64_t start = 10 + archive.entries()[1].local_header_offset + 30 + 7;
    EXPECT_EQ(header->data_offset, start);
}

TEST(Archive, InvalidUtf8NamesAreReplaced) {
    // 0xFF is never valid UTF-8, and 0xC3 is followed by 'n' instead of a continuation byte; each
    // becomes U+FFFD (EF BF BD), while raw_name keeps the original bytes.
    const BuiltZip zip = build_zip({{.name = "bad\xFF\xC3name", .data = bytes_of("v")}});
    const Archive archive = open_memory(zip.bytes);
    EXPECT_EQ(archive.entries()[0].name, "bad\xEF\xBF\xBD\xEF\xBF\xBDname");
    EXPECT_EQ(text_of(archive.entries()[0].raw_name), "bad\xFF\xC3name");
}

TEST(Archive, FileSourceMatchesMemory) {
    // Larger than the whole-file window, so reads come from the tail window and from the file.
    std::vector<ZipItem> items = two_items();
    // 400000 seeded random bytes, so the data barely compresses and the file is the same on every
    // run.
    Bytes big(400000);
    std::mt19937 random(5);
    for (auto& b : big) b = static_cast<std::uint8_t>(random());
    items.insert(items.begin(), {.name = "big.bin", .data = big, .deflate = true});
    items.push_back({.name = "deferred.txt", .data = bytes_of("deferred at end"), .defer_central_sizes = true});
    const BuiltZip zip = build_zip(items, {.prefix = Bytes(3, 'p')});
    const TempFile file(zip.bytes);
    auto archive = Archive::open_path(file.path());
    ASSERT_TRUE(archive);
    // For a file this large, the tail window is expected to hold exactly 0x10800 bytes.
    EXPECT_EQ(archive->tail_window().size(), 0x10800u);
    EXPECT_EQ(archive->shift(), 3);
    Bytes out;
    ASSERT_TRUE(archive->read(*archive->find("big.bin"), out));
    EXPECT_EQ(out, big);
    expect_two_items(*archive);
    EXPECT_EQ(read_text(*archive, "deferred.txt"), "deferred at end");
}

// Streamed reading hands on exactly what `read` gives, or fails the same way.
TEST(Archive, ReadChunksAgreesWithRead) {
    Bytes big(3'000'000);
    std::mt19937 random(11);
    // Values limited to 0-15, so deflate gives compressed data that spans many chunks.
    for (auto& b : big) b = static_cast<std::uint8_t>(random() % 16);
    const BuiltZip zip = build_zip({{.name = "stored.bin", .data = big},
                                    {.name = "deflated.bin", .data = big, .deflate = true},
                                    {.name = "deferred.txt", .data = bytes_of("deferred"), .defer_central_sizes = true},
                                    {.name = "shrunk.bin", .data = bytes_of("abc"), .method = 12},
                                    {.name = "secret.bin", .data = bytes_of("abc"), .flags = 1},
                                    {.name = "small.txt", .data = bytes_of("small")}},
                                   {.prefix = Bytes(7, 'p')});
    const TempFile file(zip.bytes);
    auto from_file = Archive::open_path(file.path());
    ASSERT_TRUE(from_file);
    const Archive in_memory = open_memory(zip.bytes);
    // Checks both the file-backed and the memory-backed archive: errors must match exactly, and
    // successful streams must join to the same bytes as read, in chunks of at most 1 MiB.
    for (const Archive* archive : {static_cast<const Archive*>(&*from_file), &in_memory}) {
        for (const core::Entry& entry : archive->entries()) {
            Bytes whole;
            auto read = archive->read(entry, whole);
            Bytes joined;
            std::size_t largest = 0;
            auto streamed = archive->read_chunks(entry, [&](core::ByteView chunk) {
                joined.insert(joined.end(), chunk.begin(), chunk.end());
                largest = std::max(largest, chunk.size());
            });
            ASSERT_EQ(bool(read), bool(streamed)) << entry.name;
            if (!read) {
                EXPECT_EQ(read.error(), streamed.error()) << entry.name;
                continue;
            }
            EXPECT_EQ(joined, whole) << entry.name;
            EXPECT_LE(largest, std::size_t{1} << 20) << entry.name;
        }
    }
}

TEST(Archive, PathFailuresAreIoErrors) {
    // A missing file reports the system's error text; a name with an embedded NUL and a directory
    // both fail as Io errors.
    auto missing = Archive::open_path("/nonexistent/velmora/deck.pptx");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().to_string(), "io: No such file or directory");
    auto with_nul = Archive::open_path(std::string("deck\0.pptx", 10));
    ASSERT_FALSE(with_nul);
    EXPECT_EQ(with_nul.error().kind(), core::Error::Kind::Io);
    auto directory = Archive::open_path("/tmp");
    ASSERT_FALSE(directory);
    EXPECT_EQ(directory.error().kind(), core::Error::Kind::Io);
}

TEST(Crc32, AgreesWithZlibAndChains) {
    Bytes data(1000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // Prefix lengths include 0 and values on each side of 8, each compared against zlib's crc32
    // started from 0.
    for (std::size_t n : {0, 1, 7, 8, 9, 1000}) {
        const core::ByteView view(data.data(), n);
        EXPECT_EQ(core::crc32(view), ::crc32(0, data.data(), static_cast<uInt>(n))) << n;
    }
    // 0xCBF43926 is the standard CRC-32 check value for "123456789".
    EXPECT_EQ(core::crc32(bytes_of("123456789")), 0xCBF43926u);
    const core::ByteView whole(data);
    // Passing the first 300 bytes' crc as the seed for the rest must give the crc of the whole
    // buffer.
    EXPECT_EQ(core::crc32(whole.subspan(300), core::crc32(whole.first(300))), core::crc32(whole));
}

}  // namespace
}  // namespace velmora::testing
