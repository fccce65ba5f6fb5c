/*
 * Checks read_legacy_comments against slide containers assembled with RecordStream. comments_of
 * writes a slide container, optionally drops its last bytes, reads the comments back and renders
 * each one through describe as a single line, so every case compares plain strings. The three
 * tables cover three things: where comments are looked for (only Comment10 containers inside
 * ___PPT10 binary tag data), how the eight time fields become a date or none, and how short or
 * over-long records end a list without losing what came before.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ppt/legacy_comments.hpp"
#include "fixtures.hpp"
#include "legacy_slide_builder.hpp"
#include "legacy_streams.hpp"

namespace velmora::core {
namespace {

using testing::put16;
using testing::RecordStream;
using testing::words;
namespace rt = testing::rt;
using namespace testing::ppt;

// In the expectations below these fields render as 2006-12-05T10:12:34.567, so the third value, 2,
// never reaches the date.
constexpr CommentTime tuesday_morning = {2006, 12, 2, 5, 10, 12, 34, 567};

// Comments as one line each: author (initials) date: text, "-" for what is absent.
std::string describe(const Comment& comment) {
    // An absent author, initials or date each print as "-"; text is always present, so an empty
    // text leaves nothing after ": ".
    return comment.author.value_or("-") + " (" + comment.initials.value_or("-") + ") " + comment.date.value_or("-") +
           ": " + comment.text + (comment.reply ? " [reply]" : "");
}

// The comments of a slide container at offset 0 holding what `slide`
// writes, its last `cut` bytes removed.
std::vector<std::string> comments_of(const Write& slide, std::size_t cut = 0) {
    RecordStream s;
    s.open(rt::slide);
    slide(s);
    s.close();
    // cut must not exceed the stream's size. The container header keeps its full length, so after
    // a cut the reader meets records longer than the bytes present.
    s.bytes.resize(s.bytes.size() - cut);
    const auto container = record_at(s.bytes, 0);
    std::vector<std::string> out;
    for (const Comment& comment : read_legacy_comments(s.bytes, *container)) out.push_back(describe(comment));
    return out;
}

// name labels a failure, slide writes the container's children, and comments lists the expected
// describe lines in order.
struct CommentsCase {
    std::string name;
    Write slide;
    std::vector<std::string> comments;
    std::size_t cut = 0;
};

TEST(LegacyComments, FromTheSlideTags) {
    // CommentSpec takes author, text, initials and time, which is not the order describe prints
    // them in.
    const CommentSpec full = {"Administrator", "This is a test comment", "A", tuesday_morning};
    const std::vector<CommentsCase> cases = {
        {"no tags", [](RecordStream&) {}, {}},
        {"one comment", [&](RecordStream& s) { comments(s, {full}); },
         {"Administrator (A) 2006-12-05T10:12:34.567: This is a test comment"}},
        {"two comments in stream order", [&](RecordStream& s) {
             comments(s, {{"Ann", "First", "AN", CommentTime{2024, 1, 1, 1, 9, 5, 7, 8}}, {"Bob", "Second", "B"}});
         }, {"Ann (AN) 2024-01-01T09:05:07.008: First", "Bob (B) -: Second"}},
        {"missing records give defaults", [](RecordStream& s) { comments(s, {{.text = "Only text"}}); },
         {"- (-) -: Only text"}},
        {"empty author and initials are absent, empty text stays", [](RecordStream& s) {
             // An empty author and empty initials read as absent, but the empty text still yields
             // a comment.
             comments(s, {{"", "", "", tuesday_morning}});
         }, {"- (-) 2006-12-05T10:12:34.567: "}},
        {"several tag containers, in order", [&](RecordStream& s) {
             comments(s, {full});
             comments(s, {{.text = "Later"}});
         }, {"Administrator (A) 2006-12-05T10:12:34.567: This is a test comment", "- (-) -: Later"}},
        {"other records around the comments", [&](RecordStream& s) {
             // The unknown atom before the Comment10 container and the stray CString after it are
             // both skipped; only the container's own children make the comment.
             binary_tag(s, "___PPT10", [&](RecordStream& data) {
                 data.atom(0x2EEB, words({0, 0, 0, 0}));
                 comment10(data, full);
                 data.atom(art::cstring, utf16("stray"), 1);
             });
         }, {"Administrator (A) 2006-12-05T10:12:34.567: This is a test comment"}},
        {"a later record of a kind replaces an earlier", [](RecordStream& s) {
             // Two CString atoms of instance 1 sit in one container, and the later one sets the
             // text.
             binary_tag(s, "___PPT10", [](RecordStream& data) {
                 data.open(art::comment10);
                 data.atom(art::cstring, utf16("Draft"), 1);
                 data.atom(art::cstring, utf16("Final"), 1);
                 data.close();
             });
         }, {"- (-) -: Final"}},
        {"another tag's data", [&](RecordStream& s) { binary_tag(s, "___PPT12", [&](RecordStream& data) {
             comment10(data, full);
         }); }, {}},
        {"a comment container outside the tag data", [&](RecordStream& s) { comment10(s, full); }, {}},
        {"a tag name without its data", [&](RecordStream& s) {
             // The tag name is present, but the Comment10 container sits directly in the binary
             // tag instead of in a data record, so it is not read.
             s.open(art::prog_tags);
             s.open(art::prog_binary_tag);
             s.atom(art::cstring, utf16("___PPT10"));
             comment10(s, full);
             s.close();
             s.close();
         }, {}},
    };
    for (const CommentsCase& c : cases) EXPECT_EQ(comments_of(c.slide), c.comments) << c.name;
}

// A date prints only when every field is in range: year 1 to 9999, month 1 to 12, a day that
// exists in that month (29 February 2024 but not 2023), hour below 24, minute and second below 60,
// and milliseconds below 1000.
TEST(LegacyComments, CreationDates) {
    const std::vector<std::pair<CommentTime, std::optional<std::string>>> cases = {
        {{2007, 10, 0, 23, 9, 14, 49, 723}, "2007-10-23T09:14:49.723"},
        {{1, 1, 0, 1, 0, 0, 0, 0}, "0001-01-01T00:00:00.000"},
        {{2024, 2, 0, 29, 23, 59, 59, 999}, "2024-02-29T23:59:59.999"},
        {{2023, 2, 0, 29, 12, 0, 0, 0}, std::nullopt},
        {{0, 1, 0, 1, 12, 0, 0, 0}, std::nullopt},
        {{10000, 1, 0, 1, 12, 0, 0, 0}, std::nullopt},
        {{2024, 13, 0, 1, 12, 0, 0, 0}, std::nullopt},
        {{2024, 1, 0, 0, 12, 0, 0, 0}, std::nullopt},
        {{2024, 1, 0, 1, 24, 0, 0, 0}, std::nullopt},
        {{2024, 1, 0, 1, 12, 60, 0, 0}, std::nullopt},
        {{2024, 1, 0, 1, 12, 0, 60, 0}, std::nullopt},
        {{2024, 1, 0, 1, 12, 0, 0, 1000}, std::nullopt},
        {{0, 0, 0, 0, 0, 0, 0, 0}, std::nullopt},
    };
    for (const auto& [time, date] : cases) {
        const auto found = comments_of([&](RecordStream& s) { comments(s, {{.text = "x", .time = time}}); });
        EXPECT_EQ(found, std::vector<std::string>{"- (-) " + date.value_or("-") + ": x"}) << time[0] << "-" << time[1];
    }
}

// Damaged records never stop the reading early beyond the damage: what
// fits is read, what is cut ends its list.
TEST(LegacyComments, DamagedRecords) {
    const CommentSpec kept = {"Ann", "Kept", "AN"};
    // The Comment10Atom of tuesday_morning cut to `size` bytes.
    const auto atom_of_size = [](std::size_t size) {
        // Four bytes holding 1 and then the eight 16-bit time fields make 20 bytes. Size 20 keeps
        // the whole date; size 19 cuts into the milliseconds, so the date is dropped while the
        // text still makes a comment.
        return [size](RecordStream& s) {
            binary_tag(s, "___PPT10", [size](RecordStream& data) {
                Bytes atom = words({1});
                for (const std::uint16_t field : tuesday_morning) put16(atom, field);
                atom.resize(size);
                data.open(art::comment10);
                data.atom(art::cstring, utf16("Short"), 1);
                data.atom(art::comment10_atom, atom);
                data.close();
            });
        };
    };
    const std::vector<CommentsCase> cases = {
        {"a CString with an odd byte count", [](RecordStream& s) {
             binary_tag(s, "___PPT10", [](RecordStream& data) {
                 data.open(art::comment10);
                 // utf16("Ann") plus one odd byte at instance 0 still gives the author "Ann",
                 // while the one-byte text at instance 1 decodes to an empty string.
                 Bytes odd = utf16("Ann");
                 odd.push_back('!');
                 data.atom(art::cstring, odd, 0);
                 data.atom(art::cstring, Bytes{'x'}, 1);
                 data.close();
             });
         }, {"Ann (-) -: "}},
        {"an atom too short for the date", atom_of_size(19), {"- (-) -: Short"}},
        {"an atom without its anchor still has the date", atom_of_size(20),
         {"- (-) 2006-12-05T10:12:34.567: Short"}},
        {"a container with nothing readable gives no comment", [&](RecordStream& s) {
             binary_tag(s, "___PPT10", [&](RecordStream& data) {
                 data.open(art::comment10);
                 // A container holding only an unknown atom yields no comment, and the next
                 // Comment10 container is still read.
                 data.atom(0x2EE2, words({1}));
                 data.close();
                 comment10(data, kept);
             });
         }, {"Ann (AN) -: Kept"}},
        {"a text longer than its container ends the container's list", [](RecordStream& s) {
             binary_tag(s, "___PPT10", [](RecordStream& data) {
                 data.open(art::comment10);
                 data.atom(art::cstring, utf16("Ann"), 0);
                 const std::uint32_t text = data.atom(art::cstring, utf16("Lost"), 1);
                 data.close();
                 // atom returns the header offset, so +4 is the length field. Setting it after
                 // close makes the text run past its container: the author before it is kept and
                 // the comment gets an empty text.
                 data.set32(text + 4, 0xFFFFFFF0);
             });
         }, {"Ann (-) -: "}},
        {"a container longer than the tag data ends the data's list", [&](RecordStream& s) {
             binary_tag(s, "___PPT10", [&](RecordStream& data) {
                 comment10(data, kept);
                 const std::uint32_t lost = data.open(art::comment10);
                 data.atom(art::cstring, utf16("Lost"), 1);
                 data.close();
                 // The second container claims 0xFFFFFFFF bytes, so it is dropped whole while the
                 // complete one before it is kept.
                 data.set32(lost + 4, 0xFFFFFFFF);
             });
         }, {"Ann (AN) -: Kept"}},
        {"a stream cut inside the comments", [&](RecordStream& s) { comments(s, {kept, kept}); }, {}, 3},
    };
    for (const CommentsCase& c : cases) EXPECT_EQ(comments_of(c.slide, c.cut), c.comments) << c.name;
}

}  // namespace
}  // namespace velmora::core
