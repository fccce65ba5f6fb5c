// Saving to files: through a temporary file beside the target, which
// replaces it only once whole.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/opc/package.hpp"
#include "write/save/file.hpp"
#include "write_deck.hpp"

namespace velmora::write {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::ascii;
using testing::noise;
using testing::sample_deck;

// Each test works in a fresh directory under the system temporary directory, removed afterwards,
// so listing shows exactly what a save leaves behind, including any temporary file beside the
// target.
class WriteSave : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the string's own buffer is passed and
        // afterwards holds the directory's real name.
        std::string pattern = (fs::temp_directory_path() / "velmora-write-save-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The error_code overload reports failure instead of throwing, so teardown cannot fail a
        // test that passed.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    static Bytes read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // istreambuf_iterator copies raw bytes without skipping whitespace; a file that cannot be
        // opened reads as empty.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void put_file(const fs::path& path, const Bytes& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The names in the directory, sorted.
    std::vector<std::string> listing(const fs::path& directory) const {
        std::vector<std::string> out;
        for (const auto& item : fs::directory_iterator(directory)) out.push_back(item.path().filename().string());
        std::ranges::sort(out);
        return out;
    }

    fs::path dir_;
};

// Saving to a path must give exactly to_bytes' output, leave only the target in the directory, and
// produce a package that opens and holds the second slide.
TEST_F(WriteSave, WritesTheSameBytesAsToBytes) {
    const Presentation deck = sample_deck();
    const fs::path path = dir_ / "deck.pptx";
    const auto saved = deck.save(path.string());
    ASSERT_TRUE(saved.has_value()) << saved.error().to_string();
    const auto bytes = deck.to_bytes();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(read(path), *bytes);
    EXPECT_EQ(listing(dir_), (std::vector<std::string>{"deck.pptx"}));
    const auto package = core::Package::open_path(path.string());
    ASSERT_TRUE(package.has_value());
    EXPECT_TRUE(package->has("/ppt/slides/slide2.xml"));
}

TEST_F(WriteSave, ReplacesAnExistingFile) {
    const fs::path path = dir_ / "deck.pptx";
    // The old content differs from the new, so equality after saving shows none of it remains.
    put_file(path, ascii("an older deck, longer than nothing"));
    const Presentation deck = sample_deck();
    ASSERT_TRUE(deck.save(path.string()).has_value());
    EXPECT_EQ(read(path), *deck.to_bytes());
    EXPECT_EQ(listing(dir_), (std::vector<std::string>{"deck.pptx"}));
}

TEST_F(WriteSave, MissingDirectoryFailsWithAnIoErrorAndCreatesNothing) {
    // The parent directory does not exist: save must not create it, and fails with an Io error
    // whose text is "io: " followed by some detail.
    const fs::path path = dir_ / "missing" / "deck.pptx";
    const auto saved = sample_deck().save(path.string());
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().kind(), Error::Kind::Io);
    EXPECT_TRUE(saved.error().to_string().starts_with("io: ")) << saved.error().to_string();
    EXPECT_GT(saved.error().to_string().size(), 4u);
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    EXPECT_TRUE(listing(dir_).empty());
}

TEST_F(WriteSave, DirectoryAtThePathFailsAndLeavesNoTemporaryFile) {
    const fs::path path = dir_ / "deck.pptx";
    // A directory occupies the target's name, so replacing it must fail, and the directory and its
    // file must stay as they were.
    fs::create_directory(path);
    put_file(path / "inside.txt", ascii("kept"));
    const auto saved = sample_deck().save(path.string());
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().kind(), Error::Kind::Io);
    EXPECT_TRUE(saved.error().to_string().starts_with("io: ")) << saved.error().to_string();
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(listing(path), (std::vector<std::string>{"inside.txt"}));
    EXPECT_EQ(read(path / "inside.txt"), ascii("kept"));
    // A leftover temporary file would start with this prefix; naming it in the message shows which
    // one stayed.
    for (const std::string& name : listing(dir_)) EXPECT_FALSE(name.starts_with("deck.pptx.velmora-")) << name;
    EXPECT_EQ(listing(dir_), (std::vector<std::string>{"deck.pptx"}));
}

TEST_F(WriteSave, DeckThatFailsToBuildLeavesTheExistingFileUntouched) {
    const fs::path path = dir_ / "deck.pptx";
    const Bytes old = ascii("the previous deck");
    put_file(path, old);
    Presentation deck = sample_deck();
    // Rows of two cells then one make the deck fail to build with TableShape, before any file is
    // written, so the old bytes stay.
    deck.slides[0].blocks.push_back(testing::table_block({{"a", "b"}, {"c"}}));
    const auto saved = deck.save(path.string());
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().kind(), Error::Kind::TableShape);
    EXPECT_EQ(read(path), old);
    EXPECT_EQ(listing(dir_), (std::vector<std::string>{"deck.pptx"}));
}

TEST_F(WriteSave, WriteFileReplacesTheFileAndLeavesNothingElse) {
    const fs::path path = dir_ / "bytes.bin";
    // Writes in turn short text, nothing, noise(200000) and short text again; the short write
    // after the long one shows the file is replaced whole, and empty input must give an empty
    // file.
    for (const Bytes& bytes : {ascii("first"), Bytes{}, noise(200000), ascii("last")}) {
        ASSERT_TRUE(write_file(path.string(), bytes).has_value());
        EXPECT_EQ(read(path), bytes);
        EXPECT_EQ(listing(dir_), (std::vector<std::string>{"bytes.bin"}));
    }
}

}  // namespace
}  // namespace velmora::write
