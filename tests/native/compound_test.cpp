/*
 * Checks the compound-file reader (core::Compound and core::read_chain) against images built by
 * compound_builder. Ordinary images cover opening errors, streams in versions 3 and 4, path
 * lookup, entry names, the mini stream and the DIFAT. Hostile images are built by patching FAT,
 * mini FAT, header and directory fields through the sectors the builder records. For those, the
 * tests require that no table or stream read grows past the file's size and that every stream
 * still returns. The last tests call read_chain directly on tiny hand-made files with four-byte
 * sectors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "compound_builder.hpp"
#include "core/base/limits.hpp"
#include "core/ppt/compound.hpp"
#include "fixtures.hpp"

namespace velmora::testing {
namespace {

using core::Compound;
using core::CompoundEntry;
using Kind = core::CompoundEntry::Kind;

// Throws rather than returning an empty value, so a test that expects the file to open fails at
// once and shows the reader's message.
Compound open_bytes(const Bytes& bytes) {
    auto compound = Compound::from_bytes(bytes);
    if (!compound) throw std::runtime_error(compound.error().to_string());
    return std::move(*compound);
}

// Returns "opened" on success so the comparison with an expected message fails visibly. It also
// requires the error to be of kind Message, which keeps format errors apart from I/O errors.
std::string open_error(const Bytes& bytes) {
    auto compound = Compound::from_bytes(bytes);
    if (compound) return "opened";
    EXPECT_EQ(compound.error().kind(), core::Error::Kind::Message);
    return compound.error().to_string();
}

// Bytes that differ from sector to sector, so a misplaced sector shows.
Bytes pattern(std::size_t length, std::uint8_t seed = 0) {
    Bytes out(length);
    // Each byte is (i × 131 + i / 509 + seed) mod 251; with seed 0, bytes 0, 1 and 2 are 0, 131
    // and 11 (262 − 251). The i / 509 term adds one every 509 bytes, so copies 512 bytes apart
    // never match byte for byte.
    for (std::size_t i = 0; i < length; ++i) out[i] = static_cast<std::uint8_t>((i * 131 + i / 509 + seed) % 251);
    return out;
}

// Repeats `data` until `length` bytes, cutting the last copy short; for example "ab" with length 5
// gives "ababa".
Bytes repeated(const Bytes& data, std::size_t length) {
    Bytes out;
    while (out.size() < length)
        out.insert(out.end(), data.begin(), data.begin() + std::min(data.size(), length - out.size()));
    return out;
}

// Sectors after the header, which itself takes one sector: a file of 10 × 512 bytes has 9. Integer
// division drops a trailing partial sector.
std::size_t sectors_in(const CompoundImage& image) { return image.bytes.size() / image.sector_size - 1; }

// A deck-like file: a nested stream, big and small streams, an empty stream
// and an empty storage.
std::vector<CompoundStream> deck_streams() {
    // With the default cutoff of 4096, the 100-, 60- and 300-byte streams go to the mini stream.
    // The 4096-byte one sits exactly at the cutoff and gets regular sectors, as do 5000 and 9000.
    return {{"PowerPoint Document", pattern(5000, 1)},
            {"Current User", pattern(100, 2)},
            {"PP97_DUALSTORAGE/PowerPoint Document", pattern(4096, 3)},
            {"PP97_DUALSTORAGE/Current User", pattern(60, 4)},
            {"\x05SummaryInformation", pattern(300, 5)},
            {"Pictures", pattern(9000, 6)},
            {"Empty", {}},
            {"ObjectPool", {}, true}};
}

// --- opening ---------------------------------------------------------------

TEST(Compound, HeaderAndDirectoryFailures) {
    const Bytes good = build_compound(deck_streams());
    // Builds a fresh image, so each case changes only one 32-bit field of an otherwise valid file.
    const auto patched = [&](std::size_t offset, std::uint32_t value, const CompoundLayout& layout = {}) {
        CompoundImage image = compound_image(deck_streams(), layout);
        image.set32(offset, value);
        return image.bytes;
    };
    // One byte short of the 512-byte header.
    Bytes short_file(good.begin(), good.begin() + 511);
    Bytes bad_signature = good;
    // Changes the last byte of the eight-byte signature.
    bad_signature[7] = 0xE0;
    // A version-4 file uses 4096-byte sectors; cutting it to 3 × 4096 − 1 bytes leaves one byte
    // less than three sectors.
    Bytes v4_two_sectors = build_compound(deck_streams(), {.major_version = 4});
    v4_two_sectors.resize(3 * 4096 - 1);
    // The version cases write 32 bits at offset 26, so the high half 0xFFFE lands in the
    // byte-order field that follows and keeps it valid. The two directory cases point the first
    // directory sector at end-of-chain or far past the file, and both report an empty directory.
    const struct {
        const char* what;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"511 bytes", short_file, "compound file: missing compound file signature"},
        {"signature", bad_signature, "compound file: missing compound file signature"},
        {"version 2", patched(compound_header::major_version, 0xFFFE0002),
         "compound file: unsupported major version 2"},
        {"version 5", patched(compound_header::major_version, 0xFFFE0005),
         "compound file: unsupported major version 5"},
        {"shift 10", build_compound(deck_streams(), {.sector_shift = 10}),
         "compound file: unsupported sector shift 10"},
        {"under three sectors", v4_two_sectors, "compound file: file shorter than three sectors"},
        {"no directory", patched(compound_header::first_directory, end_of_chain), "compound file: empty directory"},
        {"directory past the end", patched(compound_header::first_directory, 0x00FFFFFF),
         "compound file: empty directory"},
    };
    // Each message is compared in full; `what` names the case that failed.
    for (const auto& c : cases) EXPECT_EQ(open_error(c.bytes), c.message) << c.what;
}

TEST(Compound, OpensFromASourceAndReportsIoFailures) {
    const Bytes bytes = build_compound(deck_streams());
    // A source in memory opens the same way as bytes do.
    auto from_memory = Compound::open(core::MemorySource(bytes));
    ASSERT_TRUE(from_memory);
    EXPECT_EQ(from_memory->stream("Pictures"), pattern(9000, 6));

    TempFile file(bytes);
    auto source = core::FileSource::open(file.path());
    ASSERT_TRUE(source);
    // The source keeps the length it found when opening, so reads beyond the new 100 bytes fail.
    // They come back as an error of kind Io, not as a format message.
    std::filesystem::resize_file(file.path(), 100);  // shorter than the length taken at opening
    auto truncated = Compound::open(**source);
    ASSERT_FALSE(truncated);
    EXPECT_EQ(truncated.error().kind(), core::Error::Kind::Io);
}

// --- reading ---------------------------------------------------------------

class CompoundVersions : public ::testing::TestWithParam<std::uint16_t> {};

TEST_P(CompoundVersions, ReadsEveryStream) {
    const Compound compound = open_bytes(build_compound(deck_streams(), {.major_version = GetParam()}));
    // Layout shift 0 lets the builder pick shift 12 for version 4 and shift 9 for version 3.
    EXPECT_EQ(compound.sector_size(), GetParam() == 4 ? 4096u : 512u);
    for (const CompoundStream& stream : deck_streams()) {
        const auto bytes = compound.stream(stream.path);
        // A storage has no bytes, so stream() fails, yet entry() still finds it with kind storage.
        if (stream.storage) {
            EXPECT_FALSE(bytes) << stream.path;
            ASSERT_NE(compound.entry(stream.path), nullptr);
            EXPECT_EQ(compound.entry(stream.path)->kind, Kind::storage);
        } else {
            EXPECT_EQ(bytes, stream.data) << stream.path;
        }
    }
    // Entry 0 is always the root, named "Root Entry" by the builder.
    EXPECT_EQ(compound.directory().front().kind, Kind::root);
    EXPECT_EQ(compound.directory().front().name, "Root Entry");
}

TEST_P(CompoundVersions, SizeHighHalfCountsFromVersion4) {
    CompoundImage image = compound_image({{"s", pattern(5000)}}, {.major_version = GetParam()});
    // Sets the size to 2^32 + 5000, so the high 32-bit half is 1 and the low half is 5000.
    image.set_entry_size(image.index_of("s"), (std::uint64_t{1} << 32) + 5000);
    const auto bytes = open_bytes(image.bytes).stream("s");
    // Version 3 ignores the high half, which leaves 5000 bytes and the exact data.
    if (GetParam() == 3) {
        EXPECT_EQ(bytes, pattern(5000));
    } else {  // the chain's whole sectors, padding included
        // Version 4 counts the high half, so the size exceeds the chain and the read stops at its
        // end. 5000 bytes take two 4096-byte sectors, so 8192 bytes come back.
        EXPECT_EQ(bytes->size(), image.entry("s").chain.size() * image.sector_size);
    }
}

// Runs each CompoundVersions test once with major version 3 and once with 4.
INSTANTIATE_TEST_SUITE_P(Compound, CompoundVersions, ::testing::Values(3, 4));

TEST(Compound, PathLookup) {
    // Paths may give a storage, a stream or the root, and the names differ only in case or sit at
    // different depths.
    const Compound compound = open_bytes(build_compound({{"PP97_DUALSTORAGE/PowerPoint Document", pattern(5000, 1)},
                                                        {"PowerPoint Document", pattern(4096, 2)},
                                                        {"caf\xc3\xa9", pattern(10, 3)},
                                                        {"A/B/C", pattern(10, 4)}}));
    // For entries that are not found, `kind` is not checked.
    const struct {
        const char* path;
        const char* name;  // of the entry found, nullptr for none
        Kind kind;
    } cases[] = {
        {"PP97_DUALSTORAGE/PowerPoint Document", "PowerPoint Document", Kind::stream},
        {"powerpoint document", "PowerPoint Document", Kind::stream},
        {"/pp97_dualstorage//POWERPOINT DOCUMENT/", "PowerPoint Document", Kind::stream},
        {"PP97_DUALSTORAGE", "PP97_DUALSTORAGE", Kind::storage},
        {"", "Root Entry", Kind::root},
        {"/", "Root Entry", Kind::root},
        {"a/b/c", "C", Kind::stream},
        {"CAF\xc3\xa9", "caf\xc3\xa9", Kind::stream},
        {"CAF\xc3\x89", nullptr, Kind::other},  // only ASCII letters fold
        {"PowerPoint", nullptr, Kind::other},
        {"PowerPoint Document/x", nullptr, Kind::other},
        {"B", nullptr, Kind::other},  // not at the top
    };
    // Lookup folds ASCII case and ignores empty segments and slashes at either end, so "" and "/"
    // name the root. A name is only matched among the children of the storage before it, so "B" is
    // not found at the top.
    for (const auto& c : cases) {
        const CompoundEntry* entry = compound.entry(c.path);
        if (!c.name) {
            EXPECT_EQ(entry, nullptr) << c.path;
            continue;
        }
        ASSERT_NE(entry, nullptr) << c.path;
        EXPECT_EQ(entry->name, c.name) << c.path;
        EXPECT_EQ(entry->kind, c.kind) << c.path;
    }
    EXPECT_EQ(compound.stream("PP97_DUALSTORAGE/PowerPoint Document"), pattern(5000, 1));
    EXPECT_EQ(compound.stream("powerpoint document"), pattern(4096, 2));
    // Only streams yield bytes: a storage, the root and a missing name all fail.
    EXPECT_FALSE(compound.stream("PP97_DUALSTORAGE"));
    EXPECT_FALSE(compound.stream(""));
    EXPECT_FALSE(compound.stream("missing"));
}

TEST(Compound, EntriesOfOtherKindsAreNotFound) {
    for (const std::uint8_t type : {0, 3, 4, 6}) {
        CompoundImage image = compound_image({{"s", pattern(10)}});
        // Overwrites the one-byte type; the entry keeps its index and its place in the tree.
        image.bytes[image.entry_offset(image.index_of("s")) + compound_entry::type] = type;
        const Compound compound = open_bytes(image.bytes);
        // Types other than 1, 2 and 5 become Kind::other and can no longer be found by path.
        EXPECT_EQ(compound.directory()[image.index_of("s")].kind, Kind::other) << int(type);
        EXPECT_EQ(compound.entry("s"), nullptr) << int(type);
    }
}

TEST(Compound, EmptyStreamIsPresent) {
    // A zero-size stream gives an empty value that is present, not a failure.
    EXPECT_EQ(open_bytes(build_compound({{"s", {}}})).stream("s"), Bytes{});
}

TEST(Compound, ShortStreamsComeFromTheMiniStream) {
    // "small" is below the cutoff and so goes to the mini stream; "cutoff" equals it and does not.
    CompoundImage image = compound_image({{"small", pattern(100)}, {"cutoff", pattern(4096, 1)}});
    const CompoundImage::Placed& small = image.entry("small");
    ASSERT_TRUE(small.mini);
    ASSERT_FALSE(image.entry("cutoff").mini);
    EXPECT_EQ(open_bytes(image.bytes).stream("small"), pattern(100));
    EXPECT_EQ(open_bytes(image.bytes).stream("cutoff"), pattern(4096, 1));

    // The field is written as 0; both streams still read, "cutoff" still from regular sectors.
    image.set_header32(compound_header::mini_stream_cutoff, 0);  // 0 stands for 4096
    EXPECT_EQ(open_bytes(image.bytes).stream("small"), pattern(100));
    EXPECT_EQ(open_bytes(image.bytes).stream("cutoff"), pattern(4096, 1));

    // Ending the chain at its first mini sector cuts the 100-byte stream to one 64-byte mini
    // sector: the reader follows the mini FAT, not the declared size.
    image.set_mini_fat(small.chain.front(), end_of_chain);  // the mini FAT is what is followed
    const Bytes data = pattern(100);
    EXPECT_EQ(open_bytes(image.bytes).stream("small"), Bytes(data.begin(), data.begin() + 64));
}

TEST(Compound, ChainsEndingEarlyGiveWhatTheyReach) {
    const auto image = [] { return compound_image({{"a", pattern(5000)}, {"b", pattern(6000, 1)}}); };
    const auto prefix = [](const Bytes& data, std::size_t length) {
        return Bytes(data.begin(), data.begin() + length);
    };
    {  // the file ends inside the stream's third sector
        CompoundImage cut = image();
        const auto& b = cut.entry("b").chain;
        // Requires b's last sector to end the file, so cutting the file cuts only b.
        ASSERT_EQ(cut.sector_offset(b.back()) + 512, cut.bytes.size());
        // Leaves two whole sectors of b and 100 bytes of its third: 512 + 512 + 100 = 1124 bytes.
        cut.bytes.resize(cut.sector_offset(b[2]) + 100);
        EXPECT_EQ(open_bytes(cut.bytes).stream("b"), prefix(pattern(6000, 1), 1124));
    }
    {  // the chain leaves the file
        CompoundImage away = image();
        // a's second sector now links to a sector far beyond the file, so the read keeps sectors 0
        // and 1, which is 1024 bytes.
        away.set_fat(away.entry("a").chain[1], 0x00FFFFFF);
        EXPECT_EQ(open_bytes(away.bytes).stream("a"), prefix(pattern(5000), 1024));
    }
    {  // the chain ends before the size is reached
        CompoundImage ended = image();
        // Ending the chain after a's first sector leaves 512 of its 5000 bytes.
        ended.set_fat(ended.entry("a").chain[0], end_of_chain);
        EXPECT_EQ(open_bytes(ended.bytes).stream("a"), prefix(pattern(5000), 512));
    }
}

TEST(Compound, EntryNames) {
    // Builds a name as 16-bit little-endian code units.
    const auto units = [](std::initializer_list<std::uint16_t> values) {
        Bytes out;
        for (const std::uint16_t value : values) put16(out, value);
        return out;
    };
    Bytes long_name;
    for (int i = 0; i < 40; ++i) put16(long_name, 'a' + i % 26);
    // The length field counts bytes and is halved into code units, and a 0 unit ends the name. For
    // example, 5 bytes give 2 units, "Ab", and 4 bytes stop before the low surrogate, leaving a
    // lone high one. A length past 64 is held to the 64-byte field: 32 units, the alphabet then
    // "abcdef". Lone surrogates become U+FFFD, a pair becomes one four-byte UTF-8 character, and
    // control characters are kept.
    const struct {
        const char* what;
        Bytes name;
        std::uint16_t length;
        const char* expected;
    } cases[] = {
        {"plain", units({'A', 'b', 0}), 6, "Ab"},
        {"no length", units({'A', 'b', 0}), 0, ""},
        {"odd length", units({'A', 'b', 'c', 0}), 5, "Ab"},
        {"stops at 0", units({'A', 0, 'b', 0}), 8, "A"},
        {"length past 64", long_name, 200, "abcdefghijklmnopqrstuvwxyzabcdef"},
        {"surrogate pair", units({0xD83D, 0xDE00, 0}), 6, "\xF0\x9F\x98\x80"},
        {"lone high", units({0xD800, 'a', 0}), 6, "\xEF\xBF\xBD" "a"},
        {"lone low", units({0xDC00, 0}), 4, "\xEF\xBF\xBD"},
        {"high cut by length", units({'a', 0xD83D, 0xDE00}), 4, "a\xEF\xBF\xBD"},
        {"control", units({5, 'S', 0}), 6, "\x05S"},
    };
    for (const auto& c : cases) {
        CompoundImage image = compound_image({{"s", pattern(10)}});
        const std::size_t at = image.entry_offset(image.index_of("s"));
        // The name field holds 64 bytes, so the 80-byte long name is written only in part.
        std::copy_n(c.name.begin(), std::min<std::size_t>(c.name.size(), 64), image.bytes.begin() + at);
        // The 16-bit length is written little-endian, low byte first.
        image.bytes[at + compound_entry::name_length] = static_cast<std::uint8_t>(c.length);
        image.bytes[at + compound_entry::name_length + 1] = static_cast<std::uint8_t>(c.length >> 8);
        // Each case starts from a fresh image, and the entry is found by the index the builder
        // recorded, not by its changed name.
        EXPECT_EQ(open_bytes(image.bytes).directory()[image.index_of("s")].name, c.expected) << c.what;
    }
}

TEST(Compound, IncompleteDirectoryRecordIsDropped) {
    CompoundImage image = compound_image({{"s", pattern(10)}});
    const Bytes directory(image.bytes.begin() + image.sector_offset(image.directory_sectors[0]),
                          image.bytes.begin() + image.sector_offset(image.directory_sectors[0]) + 512);
    // A copy of the directory sector becomes the file's last sector and, below, the directory
    // start.
    const std::uint32_t last = image.append_sector(directory);
    image.set_header32(compound_header::first_directory, last);
    // Keeping 300 bytes of the copy holds two whole 128-byte entries (256 bytes) and 44 bytes of a
    // third, which is dropped.
    image.bytes.resize(image.sector_offset(last) + 300);
    const Compound compound = open_bytes(image.bytes);
    EXPECT_EQ(compound.directory().size(), 2u);
    EXPECT_EQ(compound.stream("s"), pattern(10));
}

TEST(Compound, DifatChainListsTheFatSectors) {
    // Enough sectors for four FAT sectors, one listed in the header and the
    // rest in the DIFAT chain.
    const std::vector<CompoundStream> streams = {{"big", pattern(200'000)}};
    // 200,000 bytes take 391 sectors and each FAT sector maps 128, so at least four FAT sectors
    // are needed. With one listed in the header, the rest fit in one DIFAT sector.
    const CompoundImage image = compound_image(streams, {.header_difat = 1});
    ASSERT_GE(image.fat_sectors.size(), 4u);
    ASSERT_EQ(image.difat_sectors.size(), 1u);
    const Compound compound = open_bytes(image.bytes);
    EXPECT_EQ(compound.stream("big"), pattern(200'000));
    // Each 512-byte FAT sector adds 128 four-byte entries.
    EXPECT_EQ(compound.fat().size(), image.fat_sectors.size() * 128);
}

TEST(Compound, HeaderFatCountCutsTheList) {
    // The header lists a sector past the end (contributing nothing), then the
    // real FAT sector; a count of 1 leaves only the first.
    const struct {
        std::uint32_t count;
        std::size_t read;
    } cases[] = {{0, 5000}, {1, 512}, {2, 5000}, {3, 5000}};
    for (const auto& c : cases) {
        CompoundImage image = compound_image({{"s", pattern(5000)}});
        // Moves the real FAT sector to the header's second slot and puts a sector past the file in
        // the first.
        image.set_header32(compound_header::difat + 4, image.fat_sectors[0]);
        image.set_header32(compound_header::difat, 0x00FFFFFF);
        // With a count of 1, only the useless first slot is read, so the FAT is empty. The chain
        // then reads its start sector and stops: 512 bytes. Counts of 0, 2 and 3 reach the real
        // sector.
        image.set_header32(compound_header::fat_sectors, c.count);
        const Compound compound = open_bytes(image.bytes);
        EXPECT_EQ(compound.stream("s")->size(), c.read) << c.count;
    }
}

// --- hostile files ---------------------------------------------------------

// A stream chain looping back to its start, the stream declaring `size`.
CompoundImage looping_stream(std::uint64_t size) {
    // The 8192-byte filler makes the file several times larger than "s". At 4608 bytes, "s" takes
    // nine sectors.
    CompoundImage image = compound_image({{"filler", pattern(8192, 1)}, {"s", pattern(4608)}});
    const auto& chain = image.entry("s").chain;
    // The last sector of s links back to its first, making a loop of nine sectors.
    image.set_fat(chain.back(), chain.front());
    image.set_entry_size(image.index_of("s"), size);
    return image;
}

// The header lists the first FAT sector, a DIFAT sector naming itself as the
// next lists the second (or only sectors past the end, so the FAT never
// completes and the loop runs to its cap).
CompoundImage looping_difat(bool names_fat) {
    CompoundImage image = compound_image({{"s", pattern(70'000)}});
    // The second FAT sector is named only here. When `names_fat` is false, every entry points past
    // the file.
    std::vector<std::uint32_t> entries(128, names_fat ? no_sector : 0x00FFFFFF);
    if (names_fat) entries[0] = image.fat_sectors.at(1);
    // The number the sector about to be appended will get, since sector n starts at (n + 1) × 512.
    const auto difat = static_cast<std::uint32_t>(image.bytes.size() / 512 - 1);
    // The sector's last entry, its link to the next DIFAT sector, names itself.
    entries.back() = difat;
    image.append_sector(sector_of(entries));
    // Clears the header's second slot, where the builder had listed the second FAT sector for
    // these 70,000 bytes.
    image.set_header32(compound_header::difat + 4, no_sector);
    // A FAT count of 0 and a DIFAT count of 0xFFFFFFFF leave nothing to stop the loop but the
    // reader's own cap.
    image.set_header32(compound_header::fat_sectors, 0);
    image.set_header32(compound_header::first_difat, difat);
    image.set_header32(compound_header::difat_sectors, 0xFFFFFFFF);
    return image;
}

// Every DIFAT entry names the one FAT sector, the header declaring no FAT
// sector count: without a cap each DIFAT sector would add 64 KiB of FAT.
CompoundImage difat_naming_one_sector(std::size_t difat_sectors) {
    CompoundImage image = compound_image({{"s", pattern(5000)}});
    const std::uint32_t fat = image.fat_sectors[0];
    // All 109 header slots name the one FAT sector.
    for (std::size_t i = 0; i < 109; ++i) image.set_header32(compound_header::difat + 4 * i, fat);
    // The first DIFAT sector is appended next; the ones after it are chained in order, and the
    // last ends with end-of-chain.
    const auto first = static_cast<std::uint32_t>(image.bytes.size() / 512 - 1);
    for (std::size_t d = 0; d < difat_sectors; ++d) {
        std::vector<std::uint32_t> entries(128, fat);
        entries.back() = d + 1 < difat_sectors ? first + d + 1 : end_of_chain;
        image.append_sector(sector_of(entries));
    }
    image.set_header32(compound_header::first_difat, first);
    image.set_header32(compound_header::difat_sectors, static_cast<std::uint32_t>(difat_sectors));
    image.set_header32(compound_header::fat_sectors, 0);
    return image;
}

CompoundImage looping_directory() {
    CompoundImage image = compound_image({{"s", pattern(5000)}});
    // The directory sector's FAT entry links to itself.
    image.set_fat(image.directory_sectors[0], image.directory_sectors[0]);
    return image;
}

CompoundImage looping_mini_fat() {
    CompoundImage image = compound_image({{"filler", pattern(5000)}, {"small", pattern(100)}});
    // The mini FAT sector's FAT entry links to itself.
    image.set_fat(image.mini_fat_sectors[0], image.mini_fat_sectors[0]);
    return image;
}

// The root's chain loops and declares 4 GiB; a short stream's mini chain
// loops too, the cutoff and its size near 4 GiB.
CompoundImage looping_mini_stream() {
    CompoundImage image = compound_image({{"filler", pattern(5000)}, {"small", pattern(100)}});
    // The root's chain holds the mini stream; its last sector links to its first, and its size
    // becomes 0xFFFFFFFF.
    const auto& root = image.entries[0].chain;
    image.set_fat(root.back(), root.front());
    image.set_entry_size(0, 0xFFFFFFFF);
    const auto& small = image.entry("small").chain;
    // The short stream's mini chain loops too, and its size is set to 0xFFFFFFF0.
    image.set_mini_fat(small.back(), small.front());
    image.set_entry_size(image.index_of("small"), 0xFFFFFFF0);
    // A cutoff of 0xFFFFFFFF keeps a size of 0xFFFFFFF0 below it, so "small" is still read from
    // the mini stream.
    image.set_header32(compound_header::mini_stream_cutoff, 0xFFFFFFFF);
    return image;
}

// Siblings and children pointing back up the tree and at themselves.
CompoundImage cycling_tree() {
    CompoundImage image = compound_image({{"A", pattern(10)}, {"B/C", pattern(20)}, {"B/D", pattern(30)}});
    const std::uint32_t a = image.index_of("A"), b = image.index_of("B"), c = image.index_of("B/C"),
                        d = image.index_of("B/D");
    // A and C are their own left siblings.
    for (const std::uint32_t entry : {a, c}) image.set_entry32(entry, compound_entry::left, entry);
    for (const std::uint32_t entry : {a, c, d}) {  // D keeps C as its left sibling
        // A, C and D point right at B and down at the root.
        image.set_entry32(entry, compound_entry::right, b);
        image.set_entry32(entry, compound_entry::child, 0);
    }
    image.set_entry32(b, compound_entry::left, a);
    image.set_entry32(b, compound_entry::right, 0);
    // The root's siblings point into the tree as well.
    image.set_entry32(0, compound_entry::left, b);
    image.set_entry32(0, compound_entry::right, c);
    return image;
}

CompoundImage huge_size() {
    CompoundImage image = compound_image({{"s", pattern(5000)}}, {.major_version = 4});
    // Version 4 reads the full 64-bit size, here 2^62.
    image.set_entry_size(image.index_of("s"), std::uint64_t{1} << 62);
    return image;
}

// Every hostile image must open, and each table read (128 bytes per directory entry, 4 per FAT or
// mini FAT entry) and each stream must fit within the file's size.
TEST(CompoundHostile, NothingReadOutgrowsTheFile) {
    const struct {
        const char* what;
        CompoundImage image;
    } cases[] = {
        {"looping stream chain", looping_stream(0xFFFFFFFF)},
        {"looping DIFAT chain", looping_difat(true)},
        {"looping DIFAT chain naming no sector", looping_difat(false)},
        {"DIFAT naming one sector", difat_naming_one_sector(2000)},
        {"looping directory chain", looping_directory()},
        {"looping mini FAT chain", looping_mini_fat()},
        {"looping mini stream chains", looping_mini_stream()},
        {"cycling directory tree", cycling_tree()},
        {"huge stream size", huge_size()},
    };
    for (const auto& c : cases) {
        const Compound compound = open_bytes(c.image.bytes);
        const std::size_t limit = c.image.bytes.size();
        EXPECT_LE(compound.directory().size() * 128, limit) << c.what;
        EXPECT_LE(compound.fat().size() * 4, limit) << c.what;
        EXPECT_LE(compound.mini_fat().size() * 4, limit) << c.what;
        std::size_t streams = 0;
        compound.for_each_stream([&](std::string_view path, const CompoundEntry&) {
            ++streams;
            const auto bytes = compound.stream(path);
            // Inside the lambda, ASSERT_TRUE returns only from the lambda, so the walk goes on
            // with the next stream.
            ASSERT_TRUE(bytes) << c.what << ": " << path;
            EXPECT_LE(bytes->size(), limit) << c.what << ": " << path;
        });
        EXPECT_GT(streams, 0u) << c.what;
    }
}

TEST(CompoundHostile, LoopingStreamChainReadsUpToItsSizeOrTheFile) {
    // 2 × 4608 + 10 = 9226 bytes: the nine-sector loop read twice, then 10 bytes more.
    const CompoundImage fits = looping_stream(2 * 4608 + 10);
    // The cap on looping chains is one step per sector of the file, so the file must hold enough
    // sectors for the declared size to be reached.
    ASSERT_GE(sectors_in(fits) * 512, 2 * 4608 + 10u);
    EXPECT_EQ(open_bytes(fits.bytes).stream("s"), repeated(pattern(4608), 2 * 4608 + 10));

    const CompoundImage lies = looping_stream(0xFFFFFFFF);
    // Declaring 0xFFFFFFFF, the read stops after as many sectors as the file has, each 512 bytes.
    EXPECT_EQ(open_bytes(lies.bytes).stream("s"), repeated(pattern(4608), sectors_in(lies) * 512));
}

TEST(CompoundHostile, LoopingDifatChainStops) {
    const CompoundImage image = looping_difat(true);
    ASSERT_EQ(image.fat_sectors.size(), 2u);
    const Compound compound = open_bytes(image.bytes);
    // 256 entries, the two real FAT sectors, for all the looping DIFAT chain.
    EXPECT_EQ(compound.fat().size(), 256u);
    EXPECT_EQ(compound.stream("s"), pattern(70'000));
    // Without the second FAT sector the chain stops where the FAT does.
    const Compound without = open_bytes(looping_difat(false).bytes);
    // Only the header's first FAT sector counts, 128 entries, so s loses the sectors mapped by the
    // second.
    EXPECT_EQ(without.fat().size(), 128u);
    EXPECT_LT(without.stream("s")->size(), 70'000u);
}

TEST(CompoundHostile, FatHoldsOneEntryPerSector) {
    const CompoundImage image = difat_naming_one_sector(2000);
    const Compound compound = open_bytes(image.bytes);
    // The FAT is held to one entry per sector of the file, rounded up to whole FAT sectors. For
    // example, 2012 sectors give 2048 entries rather than 127 entries per DIFAT sector times 2000.
    EXPECT_EQ(compound.fat().size(), (sectors_in(image) + 127) / 128 * 128);
    EXPECT_EQ(compound.stream("s"), pattern(5000));
}

TEST(CompoundHostile, LoopingDirectoryChainStopsAtTheFileSize) {
    const CompoundImage image = looping_directory();
    const Compound compound = open_bytes(image.bytes);
    // Four 128-byte entries per 512-byte sector, with the looping sector read once per sector of
    // the file.
    ASSERT_EQ(compound.directory().size(), 4 * sectors_in(image));
    // Entry 4 starts the second pass over the same sector, so it is the root again.
    EXPECT_EQ(compound.directory()[4].name, "Root Entry");
    EXPECT_EQ(compound.stream("s"), pattern(5000));
}

TEST(CompoundHostile, LoopingMiniFatChainStopsAtTheFileSize) {
    const CompoundImage image = looping_mini_fat();
    const Compound compound = open_bytes(image.bytes);
    // 128 four-byte entries per 512-byte sector, one pass per sector of the file.
    EXPECT_EQ(compound.mini_fat().size(), 128 * sectors_in(image));
    EXPECT_EQ(compound.stream("small"), pattern(100));
}

TEST(CompoundHostile, MiniChainsStopAtTheMiniStreamSize) {
    const CompoundImage image = looping_mini_stream();
    // The root's chain yields one sector per sector of the file, and the short
    // stream's loop one mini sector per mini sector of that.
    const Bytes root_sector(image.bytes.begin() + image.sector_offset(image.entries[0].chain[0]),
                            image.bytes.begin() + image.sector_offset(image.entries[0].chain[0]) + 512);
    // The mini stream is the root's one looping sector read once per file sector.
    const Bytes mini_stream = repeated(root_sector, sectors_in(image) * 512);
    const auto small = open_bytes(image.bytes).stream("small");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->size(), mini_stream.size());
    // "small" takes two 64-byte mini sectors, so its loop replays the first 128 bytes of the mini
    // stream until the stream's end.
    EXPECT_EQ(*small, repeated(Bytes(mini_stream.begin(), mini_stream.begin() + 128), mini_stream.size()));
}

TEST(CompoundHostile, CyclingTreeVisitsEachEntryOnce) {
    const CompoundImage image = cycling_tree();
    const Compound compound = open_bytes(image.bytes);
    // Lookup still finds each stream, whatever its case, despite the back links.
    EXPECT_EQ(compound.stream("A"), pattern(10));
    EXPECT_EQ(compound.stream("b/c"), pattern(20));
    EXPECT_EQ(compound.stream("B/D"), pattern(30));
    EXPECT_EQ(compound.entry("missing"), nullptr);
    EXPECT_EQ(compound.entry("B/missing"), nullptr);
    // A's child points at the root, so this path would revisit entries without end if lookups did
    // not stop.
    EXPECT_EQ(compound.entry("A/A/A/missing"), nullptr);
    std::vector<std::string> paths;
    compound.for_each_stream([&](std::string_view path, const CompoundEntry&) { paths.emplace_back(path); });
    std::sort(paths.begin(), paths.end());
    // Each stream is reported once, under the storage that really holds it.
    EXPECT_EQ(paths, (std::vector<std::string>{"A", "B/C", "B/D"}));
}

TEST(CompoundHostile, HugeSizeReadsTheChain) {
    const CompoundImage image = huge_size();
    // The 2^62 size is cut to the chain: 5000 bytes take two 4096-byte sectors.
    EXPECT_EQ(open_bytes(image.bytes).stream("s")->size(), 2 * 4096u);
}

TEST(CompoundHostile, LongSiblingChainNeedsNoRecursion) {
    // A directory of 100,000 entries, each the left sibling of the one before.
    constexpr std::uint32_t count = 100'000;
    // The root's child is entry 1, and its start is end-of-chain, so there is no mini stream.
    Bytes directory = directory_entry("Root Entry", 5, no_sector, no_sector, 1, end_of_chain);
    for (std::uint32_t i = 1; i < count; ++i) {
        // Entry i's left sibling is i + 1; the last entry, "deep", ends the line.
        const Bytes entry = directory_entry(i + 1 < count ? "x" : "deep", 2, i + 1 < count ? i + 1 : no_sector);
        directory.insert(directory.end(), entry.begin(), entry.end());
    }
    // 100,000 entries of 128 bytes are too large for the mini stream, so the list is stored as one
    // regular stream.
    CompoundImage image = compound_image({{"directory", directory}});
    // The header now takes that stream as the directory, in place of the builder's own.
    image.set_header32(compound_header::first_directory, image.entry("directory").chain.front());
    const Compound compound = open_bytes(image.bytes);
    ASSERT_EQ(compound.directory().size(), count);
    ASSERT_NE(compound.entry("deep"), nullptr);
    // "deep" is found at the end of the line, at index count − 1.
    EXPECT_EQ(compound.entry("deep") - compound.directory().data(), count - 1);
    EXPECT_EQ(compound.entry("missing"), nullptr);
    std::size_t streams = 0;
    compound.for_each_stream([&](std::string_view, const CompoundEntry&) { ++streams; });
    // Every entry but the root is a stream, and the many entries named "x" are each counted.
    EXPECT_EQ(streams, count - 1);
}

TEST(CompoundHostile, StreamWalkStopsAtTheNestingCap) {
    // Stream k lies under k nested storages named "d", so its path is "d/" k times then "s".
    std::vector<CompoundStream> streams;
    std::string storage;
    for (std::size_t depth = 1; depth <= 300; ++depth) {
        storage += "d/";
        streams.push_back({storage + "s", Bytes{static_cast<std::uint8_t>(depth)}});
    }
    const Compound compound = open_bytes(build_compound(streams));
    std::size_t visited = 0;
    compound.for_each_stream([&](std::string_view path, const CompoundEntry&) {
        ++visited;
        // Paths are 2 × depth + 1 characters long, so this requires the walk to reach depths in
        // order, one stream per depth.
        EXPECT_EQ(path.size(), 2 * visited + 1);
    });
    // The walk stops short of max_nesting_depth, so deeper streams are not reported.
    EXPECT_EQ(visited, core::max_nesting_depth - 1);
    // Lookup by path is not held to the cap: the depth-300 stream reads its byte, 300 mod 256 =
    // 44.
    EXPECT_EQ(compound.stream(streams.back().path), Bytes{300 % 256});
}

// --- the chain reader ------------------------------------------------------

TEST(ReadChain, FollowsTheTable) {
    // Four-byte sectors after a four-byte header; the file ends inside sector 4.
    const Bytes file = bytes_of("HHHHaaaabbbbccccddddee");
    // Sector 0 links to 1, 1 to 2 and 3 to 0, while 2 ends the chain and 4 links to 1. Sector 4
    // holds only "ee" before the file ends.
    const std::vector<std::uint32_t> table = {1, 2, end_of_chain, 0, 1};
    const struct {
        const char* what;
        std::uint32_t start;
        std::optional<std::uint64_t> limit;
        std::uint64_t max_steps;
        const char* expected;
    } cases[] = {
        {"whole chain", 0, std::nullopt, 100, "aaaabbbbcccc"},
        {"cut to the limit", 0, 6, 100, "aaaabb"},
        {"limit past the chain", 0, 100, 100, "aaaabbbbcccc"},
        {"special start", end_of_chain, std::nullopt, 100, ""},
        {"partial sector", 4, std::nullopt, 100, "eebbbbcccc"},
        {"back link", 3, std::nullopt, 100, "ddddaaaabbbbcccc"},
        {"past the end", 6, std::nullopt, 100, ""},
        {"step limit", 0, std::nullopt, 2, "aaaabbbb"},
    };
    for (const auto& c : cases) {
        // Reads sectors of 4 bytes after a 4-byte header, following `table`. It stops at `limit`
        // bytes, after `max_steps` sectors, at a special value, or at a sector that lies past the
        // file.
        const Bytes read = core::read_chain(file, 4, table, c.start, c.limit, c.max_steps);
        EXPECT_EQ(text_of(read), c.expected) << c.what;
    }
}

TEST(ReadChain, LoopsRunToTheStepLimitAndSectorsOutsideTheTableEnd) {
    const Bytes file = bytes_of("HHHHaaaabbbbcccc");
    const std::vector<std::uint32_t> loop = {1, 0};
    // The loop 0 → 1 → 0 goes on until five steps are taken: 20 bytes.
    EXPECT_EQ(text_of(core::read_chain(file, 4, loop, 0, std::nullopt, 5)), "aaaabbbbaaaabbbbaaaa");
    // The 10-byte limit ends the loop partway through its third sector.
    EXPECT_EQ(text_of(core::read_chain(file, 4, loop, 0, 10, 100)), "aaaabbbbaa");
    // A sector with no table entry is still read, and then the chain stops.
    EXPECT_EQ(text_of(core::read_chain(file, 4, loop, 2, std::nullopt, 100)), "cccc");  // 2 is past the table
}

}  // namespace
}  // namespace velmora::testing
