/*
 * Exercises LegacyDeck::open and the record helpers beneath it on compound files built in memory.
 * DeckBuilder appends records to a document stream and gathers persist id to offset entries;
 * edit() writes them as a persist directory followed by a user edit chained to the previous one.
 * streams() pairs that stream with a Current User stream naming the newest edit, and open_streams
 * packs both into a compound file and opens it. check compares only the Expected fields a case
 * sets, plus recovered. Separate tables cover record scanning, UTF-16 decoding, open failures,
 * slide lists, document atom fields, edit chains, orphan recovery, notes, the picture store, and
 * hostile inputs whose work must stay bounded.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compound_builder.hpp"
#include "core/ppt/legacy_deck.hpp"
#include "fixtures.hpp"
#include "legacy_streams.hpp"

namespace velmora::core {
namespace {

using testing::ascii;
using testing::CompoundStream;
using testing::PersistRun;
using testing::RecordStream;
using testing::words;
namespace rt = testing::rt;

// This is the persist id of the document container in most decks, and the document reference each
// edit names by default.
constexpr std::uint32_t document_id = 1;
// This is the first persist id the deck assigns to a recovered slide; further ones count up from
// it, as the Recovery cases expect.
constexpr std::uint32_t fresh_id = 0xF00000;

// An outline text: its text type and its paragraphs joined by "\n".
using Text = std::pair<std::uint32_t, std::string>;

// Listed serves both as input to slide_list and as the expected form of a deck's slide entries,
// compared field by field.
struct Listed {
    std::uint32_t persist_id;
    std::uint32_t slide_id;
    std::vector<Text> texts;
    bool operator==(const Listed&) const = default;
};

// Lets gtest print a Listed in failure messages as {persist, slide, type:"text" ...}.
void PrintTo(const Listed& listed, std::ostream* out) {
    *out << "{" << listed.persist_id << ", " << listed.slide_id << ",";
    for (const auto& [type, text] : listed.texts) *out << " " << type << ":\"" << text << "\"";
    *out << "}";
}

// A deck under construction: records appended to the document stream, and
// the persist entries the next edit's directory will hold.
struct DeckBuilder {
    RecordStream doc;
    // Maps persist id to offset; the ordered map hands edit() the ids in ascending order, which
    // its run building relies on.
    std::map<std::uint32_t, std::uint32_t> entries;
    // Holds the offset of the newest user edit, 0 while none has been written; each new edit names
    // it as its predecessor.
    std::uint32_t last_edit = 0;
    // Holds the directory offset written by the last edit(), which tests reuse to add more edits
    // sharing that directory.
    std::uint32_t last_directory = 0;

    // Writes a 40-byte slide container: its 8-byte header, an 8-byte SlideAtom header and 24 zero
    // bytes. Returns the container's offset.
    std::uint32_t slide() {
        const std::uint32_t at = doc.open(rt::slide);
        doc.atom(rt::slide_atom, Bytes(24));
        doc.close();
        return at;
    }
    // The slide_id in the NotesAtom is what links these notes to a slide.
    std::uint32_t notes(std::uint32_t slide_id) {
        const std::uint32_t at = doc.open(rt::notes);
        doc.atom(rt::notes_atom, words({slide_id, 0}));
        doc.close();
        return at;
    }
    // Instance 0 is the list read as slides; cases use 1 for a list that must be ignored and 2 for
    // the notes list. Each entry writes its persist atom, then one header and one text-bytes atom
    // per text.
    void slide_list(const std::vector<Listed>& slides, std::uint16_t instance = 0) {
        doc.open(rt::slide_list_with_text, instance);
        for (const Listed& slide : slides) {
            doc.atom(rt::slide_persist_atom, testing::slide_persist(slide.persist_id, slide.slide_id));
            for (const auto& [type, text] : slide.texts) {
                doc.atom(rt::text_header_atom, words({type}));
                doc.atom(rt::text_bytes_atom, ascii(text));
            }
        }
        doc.close();
    }
    // A document container around a DocumentAtom and whatever `children` write.
    std::uint32_t document(const std::function<void()>& children) {
        const std::uint32_t at = doc.open(rt::document);
        // With these values the deck reports 9144000 by 6858000 for slides, and the transpose for
        // notes.
        doc.atom(rt::document_atom, testing::document_atom(5760, 4320, 4320, 5760));
        children();
        doc.close();
        return at;
    }
    // Writes the collected entries as a persist directory and a user edit
    // after it, chained to the previous edit; returns the edit's offset.
    std::uint32_t edit(std::uint32_t document_ref = document_id, std::optional<std::uint32_t> encrypt = {}) {
        std::vector<PersistRun> runs;
        for (const auto& [id, offset] : entries) {
            // cPersist has 12 bits: longer runs of ids are split.
            const bool extends = !runs.empty() && runs.back().first + runs.back().offsets.size() == id &&
                                 runs.back().offsets.size() < 4095;
            if (!extends) runs.push_back({id, {}});
            runs.back().offsets.push_back(offset);
        }
        // Clearing here means each edit's directory holds only the entries set since the previous
        // edit.
        entries.clear();
        last_directory = doc.atom(rt::persist_directory_atom, testing::persist_directory(runs));
        // The edit names the previous edit, its own directory, the document's persist id and, when
        // given, an encryption session id.
        last_edit = doc.atom(rt::user_edit_atom, testing::user_edit(last_edit, last_directory, document_ref, encrypt));
        return last_edit;
    }
    std::vector<CompoundStream> streams(std::uint32_t token = testing::plain_token) const {
        // The token defaults to plain; passing testing::encrypted_token marks the deck as
        // encrypted in the Current User stream.
        return {{"PowerPoint Document", doc.bytes}, {"Current User", testing::current_user(last_edit, token)}};
    }
};

// One edit over slide containers for `slides` (persist ids as listed) and a
// document container holding their slide list.
DeckBuilder simple_deck(const std::vector<Listed>& slides) {
    DeckBuilder deck;
    // Slides are written first, so the first listed slide sits at offset 0 and the next one at 40.
    for (const Listed& slide : slides) deck.entries[slide.persist_id] = deck.slide();
    deck.entries[document_id] = deck.document([&] { deck.slide_list(slides); });
    deck.edit();
    return deck;
}

Result<LegacyDeck> open_streams(const std::vector<CompoundStream>& streams) {
    auto compound = Compound::from_bytes(testing::build_compound(streams));
    // If the built bytes fail to parse as a compound file, that failure is returned as the deck's.
    if (!compound) return fail(compound.error());
    return LegacyDeck::open(*compound);
}

// Reduces each SlideEntry to a Listed, joining a text's paragraphs with "\n" through TextBody.
std::vector<Listed> listed(const LegacyDeck& deck) {
    std::vector<Listed> out;
    for (const SlideEntry& entry : deck.slides()) {
        Listed& slide = out.emplace_back(entry.persist_id, entry.slide_id);
        for (const OutlineText& text : entry.texts)
            slide.texts.emplace_back(text.text_type, TextBody{text.paragraphs}.text());
    }
    return out;
}

// -- records and strings ------------------------------------------------------

struct RecordsCase {
    std::string name;
    Bytes bytes;
    std::uint64_t start, end;
    std::vector<std::uint64_t> data_offsets;  // of the records found
};

// Writes a record header as laid out here: a 16-bit word holding version and instance, a 16-bit
// type and a 32-bit length, 8 bytes in all.
Bytes header(std::uint16_t word, std::uint16_t type, std::uint32_t length) {
    Bytes out;
    testing::put16(out, word);
    testing::put16(out, type);
    testing::put32(out, length);
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// records(bytes, start, end) yields records laid end to end from start. It keeps a record only
// when its header and its whole data lie before both end and the byte count, and it stops at the
// first record that does not.
TEST(LegacyRecords, LaidEndToEndUpToTheBound) {
    // The bytes are a header of length 2, two data bytes, then a header of length 0: 18 bytes with
    // data at 8 and 18. End 17 cuts the second header (bytes 10 to 18), and end 9 cuts the first
    // data (bytes 8 to 10).
    const Bytes two = concat({header(0, 1, 2), Bytes(2), header(0, 2, 0)});
    // With a length near 2^32 the data runs past the bytes even when end is the largest 64-bit
    // value, and the record is still rejected.
    const std::vector<RecordsCase> cases = {
        {"two records", two, 0, 100, {8, 18}},
        {"end cuts the second header", two, 0, 17, {8}},
        {"end cuts the first data", two, 0, 9, {}},
        {"start inside", two, 10, 100, {18}},
        {"start past end", two, 30, 100, {}},
        {"start past the bytes", two, 1000, 2000, {}},
        {"data running past the end stops there",
         concat({header(0, 1, 0), header(0, 2, 20), Bytes(4), header(0, 3, 0)}), 0, 100, {8}},
        {"length near 2^32", concat({header(0, 1, 0xFFFFFFFF), Bytes(8)}), 0, 0xFFFFFFFFFFFFFFFF, {}},
        {"trailing partial header", concat({header(0, 1, 0), Bytes(7)}), 0, 100, {8}},
    };
    for (const RecordsCase& c : cases) {
        std::vector<std::uint64_t> offsets;
        for (const Rec& rec : records(c.bytes, c.start, c.end)) offsets.push_back(rec.offset);
        EXPECT_EQ(offsets, c.data_offsets) << c.name;
    }
}

TEST(LegacyRecords, HeaderFields) {
    // The word 0x123F splits into version 0xF in its low 4 bits and instance 0x123 in its upper
    // 12.
    const Bytes bytes = header(0x123F, 0x0FF0, 0);
    const std::vector<Rec> found = records(bytes, 0, bytes.size());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].version, 0xF);
    EXPECT_EQ(found[0].instance, 0x123);
    EXPECT_EQ(found[0].type, 0x0FF0);
    EXPECT_EQ(found[0].length, 0u);
}

TEST(LegacyRecords, Utf16String) {
    // Decoding stops at a zero unit and drops a trailing odd byte. A surrogate pair joins into one
    // four-byte UTF-8 sequence, and a lone high or low surrogate becomes U+FFFD before decoding
    // goes on.
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {{'A', 0, 'B', 0}, "AB"},
        {{'A', 0, 0, 0, 'B', 0}, "A"},
        {{'A', 0, 'B'}, "A"},
        {{0xE9, 0x00}, "\xC3\xA9"},
        {{0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},
        {{0x3D, 0xD8, 'A', 0}, "\xEF\xBF\xBD" "A"},
        {{0x00, 0xDE, 'A', 0}, "\xEF\xBF\xBD" "A"},
        {{0x3D, 0xD8}, "\xEF\xBF\xBD"},
        {{}, ""},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(utf16_string(bytes), text);
}

// -- failures -------------------------------------------------------------------

struct FailureCase {
    std::string name;
    std::function<std::vector<CompoundStream>()> build;
    std::string message;  // as the error renders
};

std::vector<CompoundStream> with_current_user(Bytes current_user) {
    // Returns a valid one-slide document stream paired with whatever Current User bytes a case
    // needs.
    DeckBuilder deck = simple_deck({{2, 256, {}}});
    return {{"PowerPoint Document", deck.doc.bytes}, {"Current User", std::move(current_user)}};
}

TEST(LegacyDeckOpen, Failures) {
    // These are compared as the error renders them; ErrorKinds checks the error kinds themselves.
    const std::string unsupported = "unsupported: PowerPoint 95 or unknown presentation format";
    const std::string encrypted = "encrypted: legacy .ppt encrypted with a password";
    const std::vector<FailureCase> cases = {
        {"no document stream",
         [] { return std::vector<CompoundStream>{{"Current User", testing::current_user(0)}}; },
         "ppt: no PowerPoint Document stream"},
        {"no current user stream",
         [] { return std::vector<CompoundStream>{{"PowerPoint Document", Bytes(64)}}; },
         "ppt: no Current User stream"},
        {"current user too short", [] { return with_current_user(Bytes(7, 0)); }, unsupported},
        {"current user of another type",
         [] {
             Bytes user = testing::current_user(0);
             // Altering byte 2 of an otherwise valid Current User stream is enough to make it
             // unsupported.
             user[2] = 0xF7;
             return with_current_user(user);
         },
         unsupported},
        {"encrypted header token",
         [] { return simple_deck({{2, 256, {}}}).streams(testing::encrypted_token); }, encrypted},
        {"encrypted session container",
         [] {
             DeckBuilder deck;
             deck.entries[2] = deck.slide();
             deck.doc.open(rt::crypt_session_10_container);
             deck.doc.atom(0x2F15, Bytes(16));
             deck.doc.close();
             // The container spans 32 bytes (an 8-byte header, an 8-byte atom header and 16 data
             // bytes), so this is its offset; the edit below names 9 as the encryption session.
             deck.entries[9] = deck.doc.size() - 32;
             deck.entries[document_id] = deck.document([&] { deck.slide_list({{2, 256, {}}}); });
             deck.edit(document_id, 9);
             return deck.streams();
         },
         encrypted},
        {"current edit past the stream", [] { return with_current_user(testing::current_user(1 << 20)); },
         "ppt: user edit atom missing"},
        {"current edit on another record", [] { return with_current_user(testing::current_user(8)); },
         "ppt: user edit atom missing"},
        {"older edit on another record",
         [] {
             DeckBuilder deck = simple_deck({{2, 256, {}}});
             // Offset 8 is the SlideAtom inside the first slide container, so the new edit's
             // predecessor is not a user edit. Opening fails even though the newest edit itself is
             // valid.
             deck.last_edit = 8;  // inside the slide container
             deck.entries[document_id] = 0;
             deck.edit();
             return deck.streams();
         },
         "ppt: user edit atom missing"},
        {"persist directory elsewhere",
         [] {
             DeckBuilder deck = simple_deck({{2, 256, {}}});
             // +8 skips the edit's header and +12 reaches the field naming its directory; 0 points
             // that field at the slide container.
             deck.doc.set32(deck.last_edit + 8 + 12, 0);
             return deck.streams();
         },
         "ppt: persist directory missing"},
        {"persist directory past the stream",
         [] {
             DeckBuilder deck = simple_deck({{2, 256, {}}});
             // Four bytes before the end cannot hold a directory's 8-byte header.
             deck.doc.set32(deck.last_edit + 8 + 12, deck.doc.size() - 4);
             return deck.streams();
         },
         "ppt: persist directory missing"},
        {"no edits", [] { return with_current_user(testing::current_user(0)); },
         "ppt: document container not in the persist directory"},
        {"document id unmapped",
         [] {
             DeckBuilder deck;
             deck.entries[2] = deck.slide();
             deck.entries[document_id] = deck.document([] {});
             // The edit names persist id 7, which no directory maps.
             deck.edit(7);
             return deck.streams();
         },
         "ppt: document container not in the persist directory"},
        {"document entry on a slide",
         [] {
             DeckBuilder deck;
             // The document id maps to a slide container, which is not a document container.
             deck.entries[document_id] = deck.slide();
             deck.edit();
             return deck.streams();
         },
         "ppt: document container missing"},
        {"document container of version 0",
         [] {
             DeckBuilder deck;
             // Written as an atom, the record has version 0 and so is not read as a container.
             deck.entries[document_id] = deck.doc.atom(rt::document, Bytes(8));
             deck.edit();
             return deck.streams();
         },
         "ppt: document container missing"},
        {"document entry past the stream",
         [] {
             DeckBuilder deck;
             deck.entries[document_id] = 0xFFFFFFF0;
             deck.edit();
             return deck.streams();
         },
         "ppt: document container missing"},
    };
    for (const FailureCase& c : cases) {
        // Every case must fail, and its rendered error must match exactly.
        const auto deck = open_streams(c.build());
        ASSERT_FALSE(deck) << c.name;
        EXPECT_EQ(deck.error().to_string(), c.message) << c.name;
    }
}

// Uses the same inputs as three failure cases, but compares Error values, so the kind
// (unsupported, encrypted or plain message) is checked and not only the text.
TEST(LegacyDeckOpen, ErrorKinds) {
    // Four bytes are too short for the Current User stream.
    const auto unsupported = open_streams(with_current_user(Bytes(4, 0)));
    ASSERT_FALSE(unsupported);
    EXPECT_EQ(unsupported.error(), Error::unsupported("PowerPoint 95 or unknown presentation format"));
    const auto encrypted = open_streams(simple_deck({{2, 256, {}}}).streams(testing::encrypted_token));
    ASSERT_FALSE(encrypted);
    EXPECT_EQ(encrypted.error(), Error::encrypted("legacy .ppt encrypted with a password"));
    // An edit offset of 0 reads as no edits at all, so the directory stays empty instead of the
    // record at 0 being rejected as no user edit.
    const auto missing = open_streams(with_current_user(testing::current_user(0)));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), Error::message("ppt: document container not in the persist directory"));
}

// -- what an open deck shows ------------------------------------------------------

using Size = std::pair<std::int64_t, std::int64_t>;
using Slides = std::vector<Listed>;

// Each optional field is compared only when set, while recovered is always compared and defaults
// to false. For the sizes and the size type, the outer optional means "check" and the inner one is
// the expected value, which may be none.
struct Expected {
    std::optional<std::vector<Listed>> slides;
    // std::nullopt requires the id to be absent from the deck's merged directory.
    std::map<std::uint32_t, std::optional<std::uint64_t>> persist;  // id to offset, or unmapped
    bool recovered = false;
    std::optional<std::map<std::uint32_t, std::uint32_t>> notes;
    std::optional<std::vector<std::pair<BlipSource::Kind, std::uint64_t>>> pictures;
    std::optional<std::optional<Size>> slide_size, notes_size;
    std::optional<std::uint16_t> first_slide_number;
    std::optional<std::optional<std::string>> slide_size_type;
};

struct Built {
    std::vector<CompoundStream> streams;
    Expected expected;
};

struct OpenCase {
    std::string name;
    std::function<Built()> build;
};

void check(const std::string& name, const Built& built) {
    SCOPED_TRACE(name);
    const auto deck = open_streams(built.streams);
    // A failed open stops the case here, with the error printed.
    ASSERT_TRUE(deck) << deck.error().to_string();
    const Expected& expected = built.expected;
    if (expected.slides) {
        EXPECT_EQ(listed(*deck), *expected.slides);
    }
    for (const auto& [id, offset] : expected.persist) {
        const auto found = deck->persist_directory().find(id);
        // An absent id becomes std::nullopt so that it compares against an expected "unmapped".
        const auto actual = found == deck->persist_directory().end() ? std::nullopt : std::optional(found->second);
        EXPECT_EQ(actual, offset) << "id " << id;
    }
    EXPECT_EQ(deck->recovered(), expected.recovered);
    if (expected.notes) {
        // Copied into a std::map to compare with the expected map whatever container the deck
        // hands out.
        EXPECT_EQ(std::map(deck->notes_by_slide().begin(), deck->notes_by_slide().end()), *expected.notes);
    }
    if (expected.pictures) {
        std::vector<std::pair<BlipSource::Kind, std::uint64_t>> store;
        for (const BlipSource& source : deck->picture_store()) store.emplace_back(source.kind, source.offset);
        EXPECT_EQ(store, *expected.pictures);
    }
    if (expected.slide_size) {
        EXPECT_EQ(deck->slide_size(), *expected.slide_size);
    }
    if (expected.notes_size) {
        EXPECT_EQ(deck->notes_size(), *expected.notes_size);
    }
    if (expected.first_slide_number) {
        EXPECT_EQ(deck->first_slide_number(), *expected.first_slide_number);
    }
    if (expected.slide_size_type) {
        EXPECT_EQ(deck->slide_size_type(), *expected.slide_size_type);
    }
}

TEST(LegacyDeckOpen, SlideList) {
    const std::vector<OpenCase> cases = {
        {"two slides with outline texts",
         [] {
             const std::vector<Listed> slides = {{2, 256, {{0, "Title"}, {1, "Body"}}}, {3, 257, {{0, "Second"}}}};
             DeckBuilder deck = simple_deck(slides);
             // Each slide container is 40 bytes long, so the two slides land at offsets 0 and 40.
             return Built{deck.streams(), {.slides = slides, .persist = {{2, 0}, {3, 40}}}};
         }},
        {"dual storage read from the inner streams",
         [] {
             // The outer streams hold one slide, and the same paths under PP97_DUALSTORAGE/ hold a
             // different deck; the slides expected are the inner ones.
             std::vector<CompoundStream> streams = simple_deck({{2, 256, {{0, "Outer"}}}}).streams();
             for (CompoundStream& stream : simple_deck({{2, 256, {{0, "Inner"}}}, {3, 300, {}}}).streams()) {
                 stream.path = "PP97_DUALSTORAGE/" + stream.path;
                 streams.push_back(std::move(stream));
             }
             return Built{streams, {.slides = Slides{{2, 256, {{0, "Inner"}}}, {3, 300, {}}}}};
         }},
        {"text before the first slide is dropped, a short header gives type 4",
         [] {
             DeckBuilder deck;
             deck.entries[2] = deck.slide();
             deck.entries[document_id] = deck.document([&] {
                 // A text before any persist atom belongs to no slide and is dropped. The later
                 // 2-byte text header is too short for a type, which then reads as 4.
                 deck.doc.open(rt::slide_list_with_text);
                 deck.doc.atom(rt::text_header_atom, words({0}));
                 deck.doc.atom(rt::text_bytes_atom, ascii("lost"));
                 deck.doc.atom(rt::slide_persist_atom, testing::slide_persist(2, 256));
                 deck.doc.atom(rt::text_header_atom, Bytes(2));
                 deck.doc.atom(rt::text_bytes_atom, ascii("kept"));
                 deck.doc.close();
             });
             deck.edit();
             return Built{deck.streams(), {.slides = Slides{{2, 256, {{4, "kept"}}}}}};
         }},
        {"a text without characters takes nothing from the next entry",
         [] {
             DeckBuilder deck;
             deck.entries[2] = deck.slide();
             deck.entries[3] = deck.slide();
             deck.entries[document_id] = deck.document([&] {
                 deck.doc.open(rt::slide_list_with_text);
                 deck.doc.atom(rt::slide_persist_atom, testing::slide_persist(2, 256));
                 // A header with no bytes after it ends as an empty text, and the next header
                 // starts a new text, so "theirs" goes only to slide 3's second text.
                 deck.doc.atom(rt::text_header_atom, words({0}));
                 deck.doc.atom(rt::slide_persist_atom, testing::slide_persist(3, 257));
                 deck.doc.atom(rt::text_header_atom, words({1}));
                 deck.doc.atom(rt::text_header_atom, words({0}));
                 deck.doc.atom(rt::text_bytes_atom, ascii("theirs"));
                 deck.doc.close();
             });
             deck.edit();
             return Built{deck.streams(), {.slides = Slides{{2, 256, {{0, ""}}}, {3, 257, {{1, ""}, {0, "theirs"}}}}}};
         }},
        {"cut slide persist atom and lists of other instances",
         [] {
             DeckBuilder deck;
             deck.entries[2] = deck.slide();
             deck.entries[document_id] = deck.document([&] {
                 // A list of instance 1 is ignored. The 12-byte persist atom after it still yields
                 // persist id 2, with slide id 0.
                 deck.slide_list({{9, 900, {{0, "master"}}}}, 1);
                 deck.doc.open(rt::slide_list_with_text);
                 deck.doc.atom(rt::slide_persist_atom, words({2, 0, 0}));
                 deck.doc.close();
             });
             deck.edit();
             return Built{deck.streams(), {.slides = Slides{{2, 0, {}}}}};
         }},
        {"a slide list whose length lies keeps the records before",
         [] {
             DeckBuilder deck;
             deck.entries[2] = deck.slide();
             deck.entries[document_id] = deck.document([&] {
                 deck.doc.open(rt::slide_list_with_text);
                 deck.doc.atom(rt::slide_persist_atom, testing::slide_persist(2, 256));
                 const std::uint32_t liar = deck.doc.atom(rt::text_header_atom, words({0}));
                 // The header atom's length is set to 0x7FFFFFFF, past the list and the stream.
                 // The persist atom before it is kept, and the liar adds no text.
                 deck.doc.set32(liar + 4, 0x7FFFFFFF);
                 deck.doc.close();
             });
             deck.edit();
             return Built{deck.streams(), {.slides = Slides{{2, 256, {}}}}};
         }},
    };
    for (const OpenCase& c : cases) check(c.name, c.build());
}

TEST(LegacyDeckOpen, DocumentAtom) {
    // Sizes are scaled by 1587.5 and rounded down: 5760 gives 9144000, 4320 gives 6858000, 8 gives
    // 12700, 1 gives 1587 and 3 gives 4762. A size that is not positive makes the whole pair
    // absent. Size types 0 to 5 map to names, and 6 maps to none.
    struct AtomCase {
        std::string name;
        Bytes atom;
        std::optional<Size> slide_size, notes_size;
        std::uint16_t first;
        std::optional<std::string> type;
    };
    Bytes cut = testing::document_atom(5760, 4320, 0, 0);
    // Cut to 33 bytes, the atom still gives the slide size and first slide number 1, but no notes
    // size and no size type.
    cut.resize(33);
    const std::vector<AtomCase> cases = {
        {"screen", testing::document_atom(5760, 4320, 4320, 5760, 1, 0), Size{9144000, 6858000},
         Size{6858000, 9144000}, 1, "screen4x3"},
        {"odd size halved down", testing::document_atom(1, 3, 7, 9, 5, 5), Size{1587, 4762}, Size{11112, 14287}, 5,
         "banner"},
        {"sizes not positive", testing::document_atom(0, 4320, 4320, -1, 0, 2), std::nullopt, std::nullopt, 0, "A4"},
        {"unknown size type", testing::document_atom(5760, 4320, 4320, 5760, 1, 6), Size{9144000, 6858000},
         Size{6858000, 9144000}, 1, std::nullopt},
        {"cut before firstSlideNumber", cut, Size{9144000, 6858000}, std::nullopt, 1, std::nullopt},
    };
    // The names are indexed by size type value, and each type is added with 8 by 8 sizes, which
    // scale to 12700.
    const std::vector<std::string> names = {"screen4x3", "letter", "A4", "35mm", "overhead", "banner"};
    std::vector<AtomCase> all = cases;
    for (std::uint16_t type = 0; type < names.size(); ++type)
        all.push_back({"type " + names[type], testing::document_atom(8, 8, 8, 8, 1, type), Size{12700, 12700},
                       Size{12700, 12700}, 1, names[type]});
    for (const AtomCase& c : all) {
        check(c.name, [&] {
            DeckBuilder deck;
            const std::uint32_t at = deck.doc.open(rt::document);
            deck.doc.atom(rt::document_atom, c.atom);
            deck.doc.close();
            // A document container without a slide list gives an empty slide list.
            deck.entries[document_id] = at;
            deck.edit();
            return Built{deck.streams(),
                         {.slides = std::vector<Listed>{}, .slide_size = c.slide_size, .notes_size = c.notes_size,
                          .first_slide_number = c.first, .slide_size_type = c.type}};
        }());
    }
}

TEST(LegacyDeckOpen, EditChain) {
    const std::vector<OpenCase> cases = {
        {"the newest edit re-maps a slide",
         [] {
             DeckBuilder deck;
             const std::uint32_t old_slide = deck.slide();
             const std::uint32_t kept = deck.slide();
             const std::uint32_t document =
                 deck.document([&] { deck.slide_list({{2, 256, {}}, {3, 257, {}}}); });
             // The first edit maps all three ids; the second maps only 2, to the new slide. The
             // merged directory keeps 3 and the document from the older edit.
             deck.entries = {{document_id, document}, {2, old_slide}, {3, kept}};
             deck.edit();
             const std::uint32_t new_slide = deck.slide();
             deck.entries[2] = new_slide;
             deck.edit();
             return Built{deck.streams(), {.persist = {{2, new_slide}, {3, kept}, {document_id, document}}}};
         }},
        {"an older edit pointing forward is not followed",
         [] {
             DeckBuilder deck = simple_deck({{2, 256, {}}});
             const std::uint32_t newest = deck.last_edit;
             // Resetting to 0 makes the edit written below chain to nothing.
             deck.last_edit = 0;
             deck.entries[2] = 0xFFFF;
             deck.entries[5] = 0;
             const std::uint32_t later = deck.edit();
             // +8 skips the header and +8 more reaches the previous-edit field. The newest edit
             // now names a later offset as its predecessor, which is not followed, so 2 keeps
             // offset 0 and 5 stays unmapped.
             deck.doc.set32(newest + 8 + 8, later);
             deck.last_edit = newest;
             return Built{deck.streams(), {.persist = {{2, 0}, {5, std::nullopt}}}};
         }},
        {"an edit naming itself as the last ends the chain",
         [] {
             DeckBuilder deck = simple_deck({{2, 256, {}}});
             // A predecessor equal to the edit's own offset ends the chain instead of looping on
             // it.
             deck.doc.set32(deck.last_edit + 8 + 8, deck.last_edit);
             return Built{deck.streams(), {.slides = Slides{{2, 256, {}}}}};
         }},
        {"an encryption session id that names no crypt container",
         [] {
             DeckBuilder deck;
             deck.entries[2] = deck.slide();
             deck.entries[document_id] = deck.document([&] { deck.slide_list({{2, 256, {}}}); });
             // Session id 2 names a slide container, not a crypt container, so the deck opens as
             // unencrypted.
             deck.edit(document_id, 2);
             return Built{deck.streams(), {.slides = Slides{{2, 256, {}}}}};
         }},
        {"a directory cut at the stream end",
         [] {
             DeckBuilder deck = simple_deck({{2, 256, {}}});
             // A newest directory mapping id 18, then announcing 4095 ids from
             // 40 and running to the end of the stream: its own user edit
             // (36 bytes) and 8 more bytes give ids 40 to 50.
             const std::uint32_t directory =
                 deck.doc.atom(rt::persist_directory_atom, words({1u << 20 | 18, 0, 4095u << 20 | 40}));
             // The length field is set past the stream, so the entries are read up to the stream's
             // end.
             deck.doc.set32(directory + 4, 0xFFFFFF);
             deck.last_edit = deck.doc.atom(rt::user_edit_atom, testing::user_edit(deck.last_edit, directory, 1));
             deck.doc.bytes.resize(deck.doc.size() + 8, 0xAB);
             // Id 40 reads the first four bytes of the user edit's header, a zero version and
             // instance word followed by the type, so it equals the type shifted left by 16.
             return Built{deck.streams(), {.persist = {{document_id, 40},
                                                       {2, 0},
                                                       {18, 0},
                                                       {40, rt::user_edit_atom << 16},
                                                       {50, 0xABABABAB},
                                                       {51, std::nullopt}}}};
         }},
    };
    for (const OpenCase& c : cases) check(c.name, c.build());
}

// Many edits naming one large directory: it is merged once (merged again it
// would use up the directory bytes a stream allows, and the oldest edit's
// entries would be lost), and the chain stops after 4096 edits older than the
// newest.
TEST(LegacyDeckOpen, ThousandsOfEditsOnOneDirectory) {
    for (const std::uint32_t shared_edits : {4096u, 4097u, 20000u}) {
        DeckBuilder deck;
        const std::uint32_t first_slide = deck.slide();
        deck.entries[7] = first_slide;
        // document_ref 0 means this oldest edit names no document.
        deck.edit(0);  // the oldest edit, alone in mapping id 7
        deck.entries[2] = deck.slide();
        deck.entries[document_id] = deck.document([&] { deck.slide_list({{2, 256, {}}}); });
        // These 60000 consecutive ids are split by edit() into runs of at most 4095 ids each.
        for (std::uint32_t id = 1000; id < 1000 + 60000; ++id) deck.entries[id] = first_slide;
        deck.edit();
        // Each added edit names the previous edit and the same directory; together with the edit
        // above there are shared_edits of them.
        for (std::uint32_t i = 1; i < shared_edits; ++i)
            deck.last_edit =
                deck.doc.atom(rt::user_edit_atom, testing::user_edit(deck.last_edit, deck.last_directory, document_id));
        // The oldest edit lies shared_edits edits behind the newest, so it is merged only up to
        // 4096.
        const bool oldest_reached = shared_edits <= 4096;
        check("edits " + std::to_string(shared_edits),
              {deck.streams(),
               {.slides = Slides{{2, 256, {}}},
                .persist = {{7, oldest_reached ? std::optional<std::uint64_t>(first_slide) : std::nullopt},
                            {1000 + 59999, first_slide}}}});
    }
}

TEST(LegacyDeckOpen, Recovery) {
    const std::vector<OpenCase> cases = {
        {"a slide whose persist entry was removed",
         [] {
             DeckBuilder deck;
             deck.entries[2] = deck.slide();
             const std::uint32_t lost = deck.slide();
             // Slide 3's container is written but never entered in the directory. The walk over
             // the stream finds it as an orphan, gives it fresh_id, rewrites the list entry and
             // leaves 3 unmapped.
             deck.entries[document_id] = deck.document([&] { deck.slide_list({{2, 256, {}}, {3, 257, {{0, "Lost"}}}}); });
             deck.edit();
             return Built{deck.streams(), {.slides = Slides{{2, 256, {}}, {fresh_id, 257, {{0, "Lost"}}}},
                                           .persist = {{fresh_id, lost}, {3, std::nullopt}},
                                           .recovered = true}};
         }},
        {"fresh ids go on from the last one",
         [] {
             DeckBuilder deck;
             const std::uint32_t first = deck.slide();
             const std::uint32_t second = deck.slide();
             // Neither slide is in the directory, so the two orphans take fresh_id and fresh_id +
             // 1 in list order.
             deck.entries[document_id] = deck.document([&] { deck.slide_list({{2, 256, {}}, {3, 257, {}}}); });
             deck.edit();
             return Built{deck.streams(), {.slides = Slides{{fresh_id, 256, {}}, {fresh_id + 1, 257, {}}},
                                           .persist = {{fresh_id, first}, {fresh_id + 1, second}},
                                           .recovered = true}};
         }},
        {"more broken entries than orphans",
         [] {
             DeckBuilder deck;
             const std::uint32_t orphan = deck.slide();
             // Ids 4 (a version-0 record), 5 (past the stream) and 6 (unmapped) are all broken,
             // but only one orphan exists. It replaces the first broken entry, 5 and 6 keep their
             // ids, and fresh_id + 1 stays unmapped.
             deck.entries[4] = deck.doc.atom(rt::slide, Bytes(4));  // version 0: not a slide container
             deck.entries[5] = 0xFFFFFFFC;
             deck.entries[document_id] =
                 deck.document([&] { deck.slide_list({{4, 256, {}}, {5, 257, {}}, {6, 258, {}}}); });
             deck.edit();
             return Built{deck.streams(), {.slides = Slides{{fresh_id, 256, {}}, {5, 257, {}}, {6, 258, {}}},
                                           .persist = {{fresh_id, orphan}, {fresh_id + 1, std::nullopt}},
                                           .recovered = true}};
         }},
        {"no orphan: nothing recovered",
         [] {
             DeckBuilder deck;
             deck.entries[2] = deck.slide();
             deck.entries[document_id] = deck.document([&] { deck.slide_list({{2, 256, {}}, {3, 257, {}}}); });
             deck.edit();
             // Id 3 is unmapped but no orphan container exists, so the entry stays as it is and
             // nothing counts as recovered.
             return Built{deck.streams(), {.slides = Slides{{2, 256, {}}, {3, 257, {}}}, .recovered = false}};
         }},
        {"the walk stops at a record running past the end",
         [] {
             DeckBuilder deck;
             deck.entries[document_id] = deck.document([&] { deck.slide_list({{2, 256, {}}}); });
             deck.edit();
             const std::uint32_t liar = deck.doc.atom(0x1234, Bytes(4));
             // The record after the edit claims 0xFFFF bytes, so the walk ends there and the slide
             // written after it is never found.
             deck.doc.set32(liar + 4, 0xFFFF);
             deck.slide();  // after the liar, unseen
             return Built{deck.streams(), {.slides = Slides{{2, 256, {}}}, .recovered = false}};
         }},
    };
    for (const OpenCase& c : cases) check(c.name, c.build());
}

TEST(LegacyDeckOpen, Notes) {
    const std::vector<OpenCase> cases = {
        {"notes linked by their NotesAtom, the last one winning",
         [] {
             DeckBuilder deck;
             deck.entries[2] = deck.slide();
             deck.entries[3] = deck.slide();
             deck.entries[10] = deck.notes(256);
             deck.entries[11] = deck.notes(257);
             deck.entries[12] = deck.notes(256);
             deck.entries[13] = deck.notes(0);
             deck.entries[14] = deck.slide();
             deck.entries[document_id] = deck.document([&] {
                 deck.slide_list({{2, 256, {}}, {3, 257, {}}});
                 // In the notes list (instance 2), 10 and 12 both name slide 256 and the later 12
                 // wins, while 11 names 257. Id 13 names slide 0 and is skipped, 14 is a slide
                 // container, and 15 is unmapped.
                 deck.slide_list({{10, 0, {}}, {11, 0, {}}, {12, 0, {}}, {13, 0, {}}, {14, 0, {}}, {15, 0, {}}}, 2);
             });
             deck.edit();
             return Built{deck.streams(), {.notes = std::map<std::uint32_t, std::uint32_t>{{256, 12}, {257, 11}}}};
         }},
        {"the NotesAtom after other records",
         [] {
             DeckBuilder deck;
             deck.entries[2] = deck.slide();
             const std::uint32_t notes = deck.doc.open(rt::notes);
             // An unknown atom precedes the NotesAtom, and the NotesAtom is still found.
             deck.doc.atom(0x1234, Bytes(3));
             deck.doc.atom(rt::notes_atom, words({256, 0}));
             deck.doc.close();
             deck.entries[10] = notes;
             deck.entries[document_id] = deck.document([&] {
                 deck.slide_list({{2, 256, {}}});
                 deck.slide_list({{10, 0, {}}}, 2);
             });
             deck.edit();
             return Built{deck.streams(), {.notes = std::map<std::uint32_t, std::uint32_t>{{256, 10}}}};
         }},
    };
    for (const OpenCase& c : cases) check(c.name, c.build());
}

TEST(LegacyDeckOpen, PictureStore) {
    DeckBuilder deck;
    std::vector<std::pair<BlipSource::Kind, std::uint64_t>> expected;
    // Builds an FBSE body: 36 zero bytes with the delay offset copied, in host byte order, into
    // bytes 28 to 31, the name length at byte 33, then that many name bytes.
    const auto fbse = [](std::uint32_t delay, std::uint8_t name_length) {
        Bytes data(36 + name_length, 'n');
        std::fill_n(data.begin(), 36, std::uint8_t{0});
        std::memcpy(&data[28], &delay, 4);
        data[33] = name_length;
        return data;
    };
    deck.entries[document_id] = deck.document([&] {
        deck.doc.open(rt::drawing_group);
        deck.doc.open(rt::dgg_container);
        deck.doc.atom(0xF006, Bytes(16));
        deck.doc.open(rt::bstore_container);
        // An FBSE holding its BLIP after a two-byte name.
        Bytes embedded = fbse(0, 2);
        // Nine bytes follow the name: an 8-byte record header whose length is 1, then one data
        // byte. The source is that header's offset, past the atom header, the 36 fixed bytes and
        // the 2-byte name.
        embedded.insert(embedded.end(), {0, 0, 0x1E, 0xF0, 1, 0, 0, 0, 0x89});
        const std::uint32_t first = deck.doc.atom(rt::fbse, embedded);
        expected.emplace_back(BlipSource::Kind::embedded, first + 8 + 36 + 2);
        // Nothing follows the name, so the source is the delay offset into the Pictures stream.
        deck.doc.atom(rt::fbse, fbse(1234, 0));
        expected.emplace_back(BlipSource::Kind::pictures_stream, 1234);
        // Seven bytes after the name: no room for a header.
        Bytes short_room = fbse(77, 1);
        short_room.resize(short_room.size() + 7);
        deck.doc.atom(rt::fbse, short_room);
        expected.emplace_back(BlipSource::Kind::pictures_stream, 77);
        // A delay of 0xFFFFFFFF gives no source, and so does a 20-byte FBSE, which is too short
        // for the fixed fields.
        deck.doc.atom(rt::fbse, fbse(0xFFFFFFFF, 0));
        expected.emplace_back(BlipSource::Kind::none, 0);
        deck.doc.atom(rt::fbse, Bytes(20));
        expected.emplace_back(BlipSource::Kind::none, 0);
        // A BLIP record sitting directly in the store is its own source, while any other record
        // type gives none.
        const std::uint32_t blip = deck.doc.atom(rt::blip_png, Bytes(17));
        expected.emplace_back(BlipSource::Kind::embedded, blip);
        deck.doc.atom(0xF00B, Bytes(6));
        expected.emplace_back(BlipSource::Kind::none, 0);
        deck.doc.close();
        deck.doc.close();
        deck.doc.atom(0xF001, Bytes(8));  // a store outside a drawing group container
        deck.doc.close();
        deck.slide_list({});
    });
    deck.edit();
    std::vector<CompoundStream> streams = deck.streams();
    // The deck exposes the Pictures stream as it is, all 3000 bytes.
    streams.push_back({"Pictures", Bytes(3000, 1)});
    check("picture store", {streams, {.pictures = expected}});
    const auto opened = open_streams(streams);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->pictures_stream().size(), 3000u);
}

// -- hostile streams ---------------------------------------------------------------

// Record lengths that lie, directory entries pointing anywhere: the deck opens
// with what lies within the stream.
TEST(LegacyDeckHostile, LyingLengthsAndWildOffsets) {
    const std::vector<OpenCase> cases = {
        {"document container longer than the stream",
         [] {
             DeckBuilder deck;
             deck.entries[2] = deck.slide();
             deck.entries[document_id] = deck.document([&] { deck.slide_list({{2, 256, {{0, "T"}}}}); });
             // The document container's length is set to 0xFFFFFFFF after it is written, and its
             // children are still read.
             deck.doc.set32(deck.entries[document_id] + 4, 0xFFFFFFFF);
             deck.edit();
             return Built{deck.streams(), {.slides = Slides{{2, 256, {{0, "T"}}}}}};
         }},
        {"entries pointing anywhere",
         [] {
             DeckBuilder deck;
             // These offsets point past the stream or inside other records. Slides 2 and 3 stay
             // listed with their ids, no notes link, and nothing is recovered.
             deck.entries[2] = 0xFFFFFFFF;
             deck.entries[3] = 3;
             deck.entries[10] = 0xFFFFFFF9;
             deck.entries[11] = 1;
             deck.entries[document_id] = deck.document([&] {
                 deck.slide_list({{2, 256, {}}, {3, 257, {}}});
                 deck.slide_list({{10, 0, {}}, {11, 0, {}}}, 2);
             });
             deck.edit();
             return Built{deck.streams(), {.slides = Slides{{2, 256, {}}, {3, 257, {}}},
                                           .notes = std::map<std::uint32_t, std::uint32_t>{}}};
         }},
        {"user edit atom cut at the stream end",
         [] {
             DeckBuilder deck;
             deck.entries[2] = deck.slide();
             deck.entries[document_id] = deck.document([&] { deck.slide_list({{2, 256, {}}}); });
             deck.edit();
             // The user edit claims 0xFFFFFFFF bytes and its last 8 are cut; the fields before
             // them still lead to the slide.
             deck.doc.set32(deck.last_edit + 4, 0xFFFFFFFF);
             deck.doc.bytes.resize(deck.doc.size() - 8);  // lastView and persistIdSeed gone
             return Built{deck.streams(), {.slides = Slides{{2, 256, {}}}}};
         }},
    };
    for (const OpenCase& c : cases) check(c.name, c.build());
}

// Directories at distinct offsets that overlap one another over a long run of
// entries: read together they are cut at the stream's size, so the work stays
// linear in it (merged in full, the 4097 directories would take some 5 * 10^8
// steps).
TEST(LegacyDeckHostile, OverlappingDirectories) {
    constexpr std::uint32_t edits = 4097;
    constexpr std::uint32_t run_words = 1 << 17;
    DeckBuilder deck;
    deck.entries[0x10000] = deck.document([] {});
    const std::uint32_t newest_directory =
        deck.doc.atom(rt::persist_directory_atom, testing::persist_directory({{0x10000, {0}}}));
    const std::uint32_t edits_at = deck.doc.size();
    // The layout is 4096 older edits of 36 bytes each, then the newest of 40 bytes (it carries a
    // session id). After them come 4096 empty directory headers back to back, then run_words words
    // up to the stream end.
    const std::uint32_t directories_at = edits_at + (edits - 1) * 36 + 40;
    std::uint32_t last = 0;
    for (std::uint32_t i = 0; i + 1 < edits; ++i)
        last = deck.doc.atom(rt::user_edit_atom, testing::user_edit(last, directories_at + 8 * i, 0x10000));
    last = deck.doc.atom(rt::user_edit_atom, testing::user_edit(last, newest_directory, 0x10000, 0));
    ASSERT_EQ(deck.doc.size(), directories_at);
    const std::uint32_t stream_size = directories_at + (edits - 1) * 8 + run_words * 4;
    for (std::uint32_t i = 0; i + 1 < edits; ++i) {
        const std::uint32_t at = deck.doc.size();
        deck.doc.atom(rt::persist_directory_atom, {});
        // Each empty directory's length is stretched to the stream end, so every directory also
        // covers all headers after it and all run words.
        deck.doc.set32(at + 4, stream_size - at - 8);
    }
    // Every word reads as a run of 4095 entries for ids 0 to 4094, whatever
    // its alignment: each directory would otherwise take all of them.
    for (std::uint32_t i = 0; i < run_words; ++i) testing::put32(deck.doc.bytes, 0xFFF00000);
    ASSERT_EQ(deck.doc.size(), stream_size);
    deck.last_edit = last;
    const auto opened = open_streams(deck.streams());
    ASSERT_TRUE(opened) << opened.error().to_string();
    // The newest directory maps 0x10000 to offset 0. The merged directory holds at most one entry
    // per four stream bytes, and id 4094 reads a run word.
    EXPECT_EQ(opened->persist_directory().at(0x10000), 0u);
    EXPECT_LE(opened->persist_directory().size(), stream_size / 4);
    EXPECT_EQ(opened->persist_directory().at(4094), 0xFFF00000u);
}

// Many notes ids naming one notes container whose NotesAtom comes after many
// records: the search is bounded by the stream's size, not their product
// (some 10^9 steps).
TEST(LegacyDeckHostile, ManyNotesOnOneLongContainer) {
    constexpr std::uint32_t count = 1 << 15;
    DeckBuilder deck;
    deck.entries[2] = deck.slide();
    const std::uint32_t notes = deck.doc.open(rt::notes);
    // These count empty atoms ahead of the NotesAtom make the search through the container long.
    for (std::uint32_t i = 0; i < count; ++i) deck.doc.atom(0x1234, {});
    deck.doc.atom(rt::notes_atom, words({256, 0}));
    deck.doc.close();
    // All 32768 notes ids name this one container.
    for (std::uint32_t id = 10; id < 10 + count; ++id) deck.entries[id] = notes;
    deck.entries[document_id] = deck.document([&] {
        deck.slide_list({{2, 256, {}}});
        std::vector<Listed> notes_list;
        for (std::uint32_t id = 10; id < 10 + count; ++id) notes_list.push_back({id, 0, {}});
        deck.slide_list(notes_list, 2);
    });
    deck.edit();
    const auto opened = open_streams(deck.streams());
    ASSERT_TRUE(opened) << opened.error().to_string();
    // The first notes ids are linked; the search stops long before the last.
    ASSERT_EQ(opened->notes_by_slide().size(), 1u);
    // Every id names slide 256, so the map has one entry. The notes id kept is the last one linked
    // before the search stopped.
    EXPECT_LT(opened->notes_by_slide().at(256), 100u);
}

}  // namespace
}  // namespace velmora::core
