/*
 * Exercises deck-wide text extraction: each test builds a presentation package in memory with the
 * pptx builder helpers, opens it as a Document through open_deck, and checks the joined text and
 * the ExtractReport that text_reporting, slide_texts_at, markdown_at or map_slides_at return. The
 * first group covers how slides, hidden slides, charts, diagrams, unknown graphic frames, notes,
 * comments and damaged parts or archives become text and report entries. The second group runs the
 * same extraction over several workers. It checks that results keep position order, that each
 * worker gets its own Document, that repeated slide entries share one parsed content, and how many
 * workers a thread count of zero starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/document/document.hpp"
#include "core/document/parallel.hpp"
#include "pptx_builder.hpp"

namespace velmora::core {
namespace {

using namespace testing::pptx;

// Opens the zipped deck from memory and throws the error text on failure, so a test stops at once;
// threads 0 is the automatic count checked in TheAutomaticCountIsPaidForBySlideBytes.
Document open_deck(const Deck& deck, std::uint64_t threads = 1) {
    auto document = Document::from_source(std::make_shared<MemorySource>(deck.zip()));
    if (!document) throw std::runtime_error(document.error().to_string());
    document->set_threads(threads);
    return std::move(*document);
}

// Returns the joined text with its report, throwing only when extraction fails outright rather
// than through per-slide failures in the report.
std::pair<std::string, ExtractReport> deck_text(const Document& document, const TextOptions& options = {}) {
    auto text = document.text_reporting(options);
    if (!text) throw std::runtime_error(text.error().to_string());
    return std::move(*text);
}

void hide_slide(Deck& deck, std::size_t number) {
    std::string xml = *deck.get(slide_name(number));
    // Adds show="0" just before the first '>' of the slide part, so the attribute lands in its
    // first tag; the number is one-based, as slide_name takes it.
    xml.insert(xml.find('>'), " show=\"0\"");
    deck.set(slide_name(number), std::move(xml));
}

TEST(DeckText, BlankLinesBetweenSlides) {
    const auto [text, report] = deck_text(open_deck(basic_deck({text_shape(2, "A"), "", text_shape(2, "B")})));
    // The empty middle slide adds nothing, not even a separator, so A and B are split by a single
    // blank line.
    EXPECT_EQ(text, "A\n\nB");
    EXPECT_TRUE(report.is_complete());
    // A deck with no slides gives empty text and still counts as complete.
    const auto [empty, empty_report] = deck_text(open_deck(basic_deck({})));
    EXPECT_EQ(empty, "");
    EXPECT_TRUE(empty_report.is_complete());
}

TEST(DeckText, HiddenSlides) {
    Deck deck = basic_deck({text_shape(2, "shown"), text_shape(2, "hidden") + unknown_frame(3, "urn:x")});
    hide_slide(deck, 2);
    const Document document = open_deck(deck);
    const auto [kept, kept_report] = deck_text(document);
    EXPECT_EQ(kept, "shown\n\nhidden");
    // By default hidden slides are kept and the skip count stays zero.
    EXPECT_EQ(kept_report.hidden_slides_skipped, 0u);
    const auto [skipped, report] = deck_text(document, {.hidden_slides = false});
    EXPECT_EQ(skipped, "shown");
    EXPECT_EQ(report.hidden_slides_skipped, 1u);
    EXPECT_EQ(report.unknown_graphics, 1u);  // counted though the slide was skipped
}

TEST(DeckText, ChartsAndDiagrams) {
    // One slide holds, in order, text, chart rId2, diagram rId3, rId2 again, an rId9 the rels
    // never define, and rId4 pointing at a chart part cut off mid-tag.
    Deck deck = basic_deck({text_shape(2, "Top") + chart_frame(3, "rId2") + diagram_frame(4, "rId3") +
                            chart_frame(5, "rId2") + chart_frame(6, "rId9") + chart_frame(7, "rId4")});
    deck.set(slide_rels_name(1), rels_xml({{"rId2", "chart", "../charts/chart1.xml"},
                                           {"rId3", "diagramData", "../diagrams/data1.xml"},
                                           {"rId4", "chart", "../charts/broken.xml"}}));
    deck.set("/ppt/charts/chart1.xml", chart_xml("Sales"));
    // "<c:chartSpace" is 13 bytes long, so the unterminated tag is reported at byte 13, the end of
    // the part.
    deck.set("/ppt/charts/broken.xml", "<c:chartSpace");
    deck.set("/ppt/diagrams/data1.xml", diagram_xml({"One", "Two"}));
    const Document document = open_deck(deck);

    const auto [text, report] = deck_text(document);
    // Frames give one line each in shape order, the repeated rId2 chart yields "Sales" a second
    // time, and the two unreadable frames add no text.
    EXPECT_EQ(text, "Top\nSales\nOne\nTwo\nSales");
    // Failures keep shape order and use zero-based slide indexes, while the warning text below
    // names the slide one-based.
    EXPECT_EQ(report.failed_frames,
              (std::vector<SlideFailure>{{0, "missing relationship rId9 in /ppt/slides/slide1.xml"},
                                         {0, "xml in /ppt/charts/broken.xml at byte 13: unterminated start tag"}}));
    EXPECT_EQ(report.warnings().front(),
              "slide 1: chart or diagram unreadable: missing relationship rId9 in /ppt/slides/slide1.xml");
    EXPECT_FALSE(report.is_complete());

    // With charts and diagrams both off the bad frames are never read, so the report is complete
    // again.
    const auto [plain, plain_report] = deck_text(document, {.charts = false, .diagrams = false});
    EXPECT_EQ(plain, "Top");
    EXPECT_TRUE(plain_report.is_complete());
    EXPECT_EQ(deck_text(document, {.charts = false}).first, "Top\nOne\nTwo");
}

TEST(DeckText, UnknownGraphicsCountedPerFrameListedOnce) {
    const Document document =
        open_deck(basic_deck({unknown_frame(2, "urn:ink"), unknown_frame(2, "urn:ink") + unknown_frame(3, "urn:x")}));
    const auto [text, report] = deck_text(document);
    EXPECT_EQ(text, "");
    // The count is per frame while the URI list holds each URI once, and together they make one
    // warning line.
    EXPECT_EQ(report.unknown_graphics, 3u);
    EXPECT_EQ(report.unknown_graphic_uris(), (std::vector<std::string>{"urn:ink", "urn:x"}));
    EXPECT_EQ(report.warnings(), (std::vector<std::string>{"3 graphic frame(s) of unknown type skipped: urn:ink, urn:x"}));
}

TEST(DeckText, NotesAndComments) {
    Deck deck = basic_deck({text_shape(2, "Slide"), "", text_shape(2, "Third")});
    // Slide 1 gets a notes slide and a comments part named by a full relationship type URI; that
    // part uses the p188 layout with a reply list.
    deck.set(slide_rels_name(1), rels_xml({{"rId1", "notesSlide", "../notesSlides/notesSlide1.xml"},
                                           {"rId2", "http://schemas.microsoft.com/office/2018/10/relationships/comments",
                                            "../comments/modernComment1.xml"}}));
    // The notes text sits in a shape with the body placeholder.
    deck.set("/ppt/notesSlides/notesSlide1.xml", slide_xml(text_shape(2, "Note", {.placeholder = "body"}), true, "notes"));
    deck.set("/ppt/comments/modernComment1.xml",
             "<p188:cmLst xmlns:p188=\"http://schemas.microsoft.com/office/powerpoint/2018/8/main\""
             " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
             "<p188:cm id=\"{1}\" authorId=\"{A}\"><p188:txBody><a:bodyPr/><a:p><a:r><a:t> Why? </a:t></a:r></a:p>"
             "</p188:txBody><p188:replyLst><p188:reply id=\"{2}\" authorId=\"{A}\"><p188:txBody><a:bodyPr/><a:p><a:r>"
             "<a:t>Because</a:t></a:r></a:p></p188:txBody></p188:reply></p188:replyLst></p188:cm>"
             "<p188:cm id=\"{3}\"><p188:txBody><a:bodyPr/><a:p><a:r><a:t>Anon</a:t></a:r></a:p></p188:txBody></p188:cm>"
             "</p188:cmLst>");
    deck.set("/ppt/authors.xml",
             "<p188:authorLst xmlns:p188=\"http://schemas.microsoft.com/office/powerpoint/2018/8/main\">"
             "<p188:author id=\"{A}\" name=\"Ann\" initials=\"A\"/></p188:authorLst>");
    // Comment authors are found through the presentation's own rels, so these are rewritten with
    // all three slide relationships kept beside the authors entry.
    deck.set("/ppt/_rels/presentation.xml.rels",
             rels_xml({{"rId1", "slide", "slides/slide1.xml"}, {"rId2", "slide", "slides/slide2.xml"},
                       {"rId3", "slide", "slides/slide3.xml"},
                       {"rId9", "http://schemas.microsoft.com/office/2018/10/relationships/authors", "authors.xml"}}));
    // Slide 2 names a notes part the package lacks, and slide 3 a comments part cut off mid-tag.
    deck.set(slide_rels_name(2), rels_xml({{"rId1", "notesSlide", "../notesSlides/missing.xml"}}));
    deck.set(slide_rels_name(3), rels_xml({{"rId1", "comments", "../comments/broken.xml"}}));
    deck.set("/ppt/comments/broken.xml", "<p:cmLst");
    const Document document = open_deck(deck);

    const auto [text, report] = deck_text(document, {.notes = true, .comments = true});
    // Comment text is trimmed, so " Why? " becomes "Why?"; authors are looked up by authorId,
    // replies are indented two spaces, and a comment with no authorId prints its text without a
    // name.
    EXPECT_EQ(text, "Slide\nNote\n[comment] Ann: Why?\n  [reply] Ann: Because\n[comment] Anon\n\nThird");
    // The notes and comments failures are filed under zero-based slide indexes 1 and 2, while
    // those slides' own text is kept.
    EXPECT_EQ(report.failed_notes,
              (std::vector<SlideFailure>{{1, "missing part: /ppt/notesSlides/missing.xml"}}));
    ASSERT_EQ(report.failed_comments.size(), 1u);
    EXPECT_EQ(report.failed_comments[0].first, 2u);
    // Notes and comments are off by default.
    EXPECT_EQ(deck_text(document).first, "Slide\n\nThird");
}

TEST(DeckText, BrokenSlidesGiveEmptyTextsAndAReport) {
    Deck deck = basic_deck({text_shape(2, "A"), "", text_shape(2, "C")});
    // "<p:sld" is 6 bytes, so the parse error sits at byte 6, the end of the part.
    deck.set(slide_name(2), "<p:sld");
    const Document document = open_deck(deck);
    // Positions may come in any order and repeat; texts follow the requested order.
    const auto texts = document.slide_texts_at(std::vector<std::size_t>{2, 1, 0, 1}, {});
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->first, (std::vector<std::string>{"C", "", "A", ""}));
    // A failure is recorded once per requested position, so index 1 appears twice.
    EXPECT_EQ(texts->second.failed_slides,
              (std::vector<SlideFailure>{{1, "xml in /ppt/slides/slide2.xml at byte 6: unterminated start tag"},
                                         {1, "xml in /ppt/slides/slide2.xml at byte 6: unterminated start tag"}}));
    EXPECT_EQ(texts->second.warnings().front(),
              "slide 2: unreadable: xml in /ppt/slides/slide2.xml at byte 6: unterminated start tag");
}

// Lines about the archive come once per call, before the slides' lines.
TEST(DeckText, CutArchiveIsReportedOnceForTheDeck) {
    Deck deck = basic_deck({text_shape(2, "A"), text_shape(2, "B")});
    std::string blob;
    // 2000 bytes of varied values, so that a cut 100 bytes past the name still falls inside this
    // entry.
    for (int i = 0; i < 2000; ++i) blob.push_back(static_cast<char>(i * 7919 % 251));
    deck.set("/ppt/media/blob.bin", blob);
    const Bytes whole = deck.zip();
    const std::string name = "ppt/media/blob.bin";
    const auto blob_name = std::search(whole.begin(), whole.end(), name.begin(), name.end());
    // Cutting 100 bytes past the first place the name appears drops everything after it, the
    // central directory included, as the first expected line states.
    const Bytes cut(whole.begin(), blob_name + static_cast<std::ptrdiff_t>(name.size()) + 100);
    auto opened = Document::from_source(std::make_shared<MemorySource>(cut));
    // Opening still succeeds, with entries recovered from local headers.
    ASSERT_TRUE(opened);
    const std::vector<std::string> lines = {
        "archive: the central directory was missing; entries were recovered from local headers",
        "archive: cut short inside ppt/media/blob.bin; its data is lost"};

    const auto [text, report] = deck_text(*opened);
    // Slide text comes out whole and only the blob's data is lost, yet the archive lines alone
    // make the report incomplete.
    EXPECT_EQ(text, "A\n\nB");
    EXPECT_EQ(report.warnings(), lines);
    EXPECT_FALSE(report.is_complete());
    const std::vector<std::size_t> both = {1, 0};
    // Two positions are asked for, but the archive lines appear once, not once per slide, in both
    // the text and the markdown reports.
    const auto texts = opened->slide_texts_at(both, {});
    const auto markdown = opened->markdown_at(both, {});
    ASSERT_TRUE(texts && markdown);
    EXPECT_EQ(texts->second.package_warnings, lines);
    EXPECT_EQ(markdown->second.package_warnings, lines);
    // The uncut package has no archive lines.
    EXPECT_TRUE(deck_text(open_deck(deck)).second.package_warnings.empty());
}

// -- slides over workers --------------------------------------------------------------

// 200 slides with text, tables, hidden slides, unknown frames and broken
// parts spread over them, so each worker sees every kind.
Deck varied_deck() {
    std::vector<std::string> slides;
    for (int i = 0; i < 200; ++i) {
        std::string shapes = text_shape(2, "Slide " + std::to_string(i)) + table_frame(3, {{"a", std::to_string(i)}});
        // Every seventh slide gets an unknown frame whose URI cycles through three values.
        if (i % 7 == 0) shapes += unknown_frame(4, "urn:frame" + std::to_string(i % 3));
        // Every eleventh slide gets a chart frame whose rId9 has no relationship: indexes 0, 11,
        // ..., 198, which is 19 frames.
        if (i % 11 == 0) shapes += chart_frame(5, "rId9");
        slides.push_back(std::move(shapes));
    }
    Deck deck = basic_deck(slides);
    // Hides slide numbers 6, 19, 32 and so on, which are zero-based indexes 5, 18, ..., 187,
    // fifteen slides; indexes 44 and 187 are the ones that also carry a chart frame.
    for (int i = 5; i < 200; i += 13) hide_slide(deck, i + 1);
    // Slide number 50, index 49, is cut off to give exactly one failed slide.
    deck.set(slide_name(50), "<p:sld");
    return deck;
}

TEST(DeckTextWorkers, SameResultsWithAnyNumberOfWorkers) {
    const Deck deck = varied_deck();
    // Hidden slides are skipped, so the skip count is part of what must match.
    const TextOptions options{.hidden_slides = false};
    const auto one = deck_text(open_deck(deck, 1), options);
    EXPECT_EQ(one.second.failed_slides.size(), 1u);
    EXPECT_GT(one.second.unknown_graphics, 0u);
    EXPECT_GT(one.second.hidden_slides_skipped, 0u);
    EXPECT_EQ(one.second.failed_frames.size(), 17u);  // two of the 19 are on hidden slides
    // Zero asks for the automatic count; the whole text and the full report, order included, must
    // equal the single-worker run.
    for (const std::uint64_t threads : {2u, 3u, 0u}) {
        const auto many = deck_text(open_deck(deck, threads), options);
        EXPECT_EQ(many.first, one.first) << threads;
        EXPECT_EQ(many.second, one.second) << threads;
    }
}

TEST(DeckTextWorkers, PositionsNotIndexes) {
    const Document document = open_deck(basic_deck({text_shape(2, "A"), text_shape(2, "B"), text_shape(2, "C")}), 8);
    // Eight workers for three slides; position 2 is asked for twice and each answer lands at its
    // own position.
    const auto texts = document.slide_texts_at(std::vector<std::size_t>{2, 0, 2}, {});
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->first, (std::vector<std::string>{"C", "A", "C"}));
}

TEST(DeckTextWorkers, EachWorkerHasItsOwnDocument) {
    const Document document = open_deck(basic_deck({"", "", "", ""}), 4);
    std::vector<std::size_t> every{0, 1, 2, 3};
    // The callback gets the worker's Document and the slide read through it; 99 marks a slide that
    // failed to load.
    const auto seen = document.map_slides_at(every, [&](const Document& worker, Result<Slide> slide) {
        return std::pair{&worker != &document && slide && slide->document == &worker, slide ? slide->index : 99};
    });
    ASSERT_TRUE(seen);
    // Every slide loads, is read by a document other than the caller's, points back to that
    // worker, and keeps its index in position order.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ((*seen)[i], std::pair(true, i));
}

// A slide list naming one part over and over costs one parse: every entry
// shares the content, with its own index and its own worker's document.
TEST(DeckTextWorkers, EntriesNamingOnePartShareOneParse) {
    Deck deck = basic_deck({text_shape(2, "A"), text_shape(2, "B")});
    std::vector<std::string> rel_ids(50, "rId1");
    rel_ids.push_back("rId2");
    // The presentation lists rId1 fifty times and rId2 once, giving 51 slide entries.
    deck.set("/ppt/presentation.xml", presentation_xml(rel_ids));
    for (const std::uint64_t threads : {1u, 3u}) {
        const Document document = open_deck(deck, threads);
        std::vector<std::size_t> every(document.slide_count());
        std::iota(every.begin(), every.end(), 0);
        // The contents are held, so that no address is reused.
        using Seen = std::pair<std::shared_ptr<const SlideContent>, std::size_t>;
        const auto seen = document.map_slides_at(every, [&](const Document& worker, Result<Slide> slide) {
            EXPECT_TRUE(slide && slide->document == &worker);
            // A failed slide gets a null content and an index that no entry can have.
            return slide ? Seen{slide->content, slide->index} : Seen{nullptr, every.size()};
        });
        ASSERT_TRUE(seen);
        // Entries 0 to 49 hold the same content pointer whichever worker read them, each with its
        // own index, while entry 50 holds other content.
        for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ((*seen)[i], std::pair((*seen)[0].first, i)) << threads;
        EXPECT_NE((*seen)[50].first, (*seen)[0].first);
        const auto [text, report] = deck_text(document);
        std::string expected;
        // Each repeated entry still yields its own copy of the text.
        for (std::size_t i = 0; i < 50; ++i) expected += "A\n\n";
        EXPECT_EQ(text, expected + "B");
    }
}

TEST(DeckTextWorkers, CommentAuthorsReadOnceForAllWorkers) {
    constexpr std::size_t slides = 40;
    Deck deck = basic_deck(std::vector<std::string>(slides, text_shape(2, "x")));
    std::vector<Rel> rels;
    for (std::size_t i = 1; i <= slides; ++i) {
        rels.push_back({"rId" + std::to_string(i), "slide", "slides/slide" + std::to_string(i) + ".xml"});
        // Each slide gets its own rels pointing at one shared comments part, and the presentation
        // rels are rebuilt below with all 40 slides plus the commentAuthors entry.
        deck.set(slide_rels_name(i), rels_xml({{"rId1", "comments", "../comments/comment1.xml"}}));
    }
    rels.push_back({"rIdA", "commentAuthors", "commentAuthors.xml"});
    deck.set("/ppt/_rels/presentation.xml.rels", rels_xml(rels));
    deck.set("/ppt/commentAuthors.xml",
             "<p:cmAuthorLst xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
             "<p:cmAuthor id=\"7\" name=\"Ann\"/></p:cmAuthorLst>");
    // In this format authorId 7 refers to the cmAuthor whose id is 7.
    deck.set("/ppt/comments/comment1.xml",
             "<p:cmLst xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
             "<p:cm authorId=\"7\"><p:text>Hi</p:text></p:cm></p:cmLst>");
    // Every worker asks for the authors at about the same time, first thing.
    const Document document = open_deck(deck, 4);
    const auto [text, report] = deck_text(document, {.comments = true});
    std::string expected;
    // Each slide gives "x" then its comment line, with slides split by a blank line.
    for (std::size_t i = 0; i < slides; ++i) expected.append(i == 0 ? "" : "\n\n").append("x\n[comment] Ann: Hi");
    EXPECT_EQ(text, expected);
    // A complete report means no worker lost the authors or the comments while all of them read at
    // the same time.
    EXPECT_TRUE(report.is_complete());
}

// Without a cap, a deck starts one more worker per slide_bytes_per_worker
// of compressed slide parts; with one, the workers the cap allows.
TEST(DeckTextWorkers, TheAutomaticCountIsPaidForBySlideBytes) {
    // These pairs fit one worker plus one per full slide_bytes_per_worker, capped by the first
    // argument: 2 * slide_bytes_per_worker + 1 pays for 1 + 2 = 3 under a cap of 8, and UINT64_MAX
    // bytes give just the cap of 4.
    EXPECT_EQ(workers_paid_by(2, 0), 1u);
    EXPECT_EQ(workers_paid_by(2, slide_bytes_per_worker - 1), 1u);
    EXPECT_EQ(workers_paid_by(2, slide_bytes_per_worker), 2u);
    EXPECT_EQ(workers_paid_by(8, 2 * slide_bytes_per_worker + 1), 3u);
    EXPECT_EQ(workers_paid_by(4, UINT64_MAX), 4u);

    // Random letters: deflate takes them to about six tenths of their size.
    std::mt19937 random(7);
    const auto letters = [&random](std::size_t count) {
        std::string text(count, ' ');
        for (char& c : text) c = static_cast<char>('a' + random() % 26);
        return text;
    };
    const Deck small = basic_deck({text_shape(2, "a"), text_shape(2, "b"), text_shape(2, "c")});
    // Four slides of 4 * slide_bytes_per_worker letters each: at about six tenths that is near 9.6
    // units of compressed slide bytes, paying for more workers than four.
    const Deck big = basic_deck(std::vector<std::string>(4, text_shape(2, letters(4 * slide_bytes_per_worker))));
    // Counts the distinct worker documents seen; the lock guards the set, and sleeping while
    // holding it keeps one worker busy so the others must take the remaining slides.
    const auto workers_seen = [](const Deck& deck, std::uint64_t threads) {
        const Document document = open_deck(deck, threads);
        std::vector<std::size_t> every(document.slide_count());
        std::iota(every.begin(), every.end(), 0);
        std::mutex lock;
        std::set<const Document*> workers;
        const auto seen = document.map_slides_at(every, [&](const Document& worker, Result<Slide>) {
            const std::lock_guard hold(lock);
            workers.insert(&worker);
            // Long enough for every started worker to take a slide.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return 0;
        });
        EXPECT_TRUE(seen);
        return workers.size();
    };
    // The small deck's bytes pay for one worker only, while an explicit 3 starts three all the
    // same.
    EXPECT_EQ(workers_seen(small, 0), 1u);
    EXPECT_EQ(workers_seen(small, 3), 3u);
    // The expectation takes the smaller of the core count and four, the number of slides.
    EXPECT_EQ(workers_seen(big, 0), std::min<std::size_t>(available_cores(), 4));
}

TEST(DeckTextWorkers, ManyEmptySlides) {
    // 100,000 empty slides, read with the automatic worker count.
    std::vector<std::string> slides(100'000);
    Deck deck = basic_deck(slides);
    const Document document = open_deck(deck, 0);
    const auto [text, report] = deck_text(document);
    EXPECT_EQ(document.slide_count(), 100'000u);
    // Empty slides add no separators, so the text stays empty and the report complete.
    EXPECT_EQ(text, "");
    EXPECT_TRUE(report.is_complete());
}

}  // namespace
}  // namespace velmora::core
