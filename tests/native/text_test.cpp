/*
 * Tests write_content_text, which turns parsed slide shapes into plain text under TextOptions, and
 * ExtractReport, which gathers failures and counts across a deck. Shapes are built with the
 * pptx_builder helpers and run through parse_slide, so the writer sees real parser output. The
 * cases cover hidden shapes, placeholder furniture, alt text, tables, the frame-text callable,
 * appending to existing output and a million-run paragraph.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/extract_report.hpp"
#include "core/document/text.hpp"
#include "core/pptx/slide.hpp"
#include "pptx_builder.hpp"

namespace velmora::core {
namespace {

using namespace testing::pptx;

// Throwing lets the helper be used inside expressions; the parsed content is moved out of the
// result.
SlideContent parse(const std::string& shapes) {
    auto parsed = parse_slide(slide_xml(shapes));
    if (!parsed) throw std::runtime_error(parsed.error().to_string());
    return std::move(parsed->first);
}

std::string text_of(const std::string& shapes, const TextOptions& options = {}) {
    std::string out;
    write_content_text(parse(shapes).shapes, options, out);
    return out;
}

struct TextCase {
    std::string name;
    std::string shapes;
    std::string text;
    TextOptions options = {};
};

TEST(ContentText, ShapesAndOptions) {
    const ShapeOptions hidden{.hidden = true};
    const std::string footer = text_shape(4, "Footer", {.placeholder = "ftr"});
    const std::string spaced = picture_shape(3, "rId1", {.description = "  Word \n"});
    // Shapes are separated by one newline, and a shape that writes nothing adds no separator.
    // Footer, date, slide number and header placeholders are furniture. Alt text is written only
    // for a non-group shape that wrote nothing, trimmed of Unicode white space such as no-break
    // and ideographic spaces. In tables, "<h>" adds no separator, a row holding one empty cell is
    // skipped, and a row of only "<v>" continuations still ends a line.
    const std::vector<TextCase> cases = {
        {"two texts and a picture", text_shape(2, "Title") + text_shape(3, "Body") + picture_shape(4, "rId1"),
         "Title\nBody"},
        {"paragraphs on lines, an empty one kept", text_shape(2, "a\n\nb"), "a\n\nb"},
        {"an empty paragraph alone writes nothing", text_shape(2, "") + text_shape(3, "x") + text_shape(4, ""), "x"},
        {"hidden shape left out", text_shape(2, "a") + text_shape(3, "b", hidden), "a"},
        {"hidden shape kept on request", text_shape(2, "a") + text_shape(3, "b", hidden), "a\nb",
         {.hidden_shapes = true}},
        {"a hidden group's children are walked", group_shape(2, text_shape(3, "child"), hidden), "child"},
        {"furniture left out", text_shape(2, "Title", {.placeholder = "title"}) + footer, "Title"},
        {"furniture kept on request", text_shape(2, "Title", {.placeholder = "title"}) + footer, "Title\nFooter",
         {.furniture = true}},
        {"every furniture kind",
         text_shape(2, "d", {.placeholder = "dt"}) + text_shape(3, "n", {.placeholder = "sldNum"}) +
             text_shape(4, "h", {.placeholder = "hdr"}) + text_shape(5, "body", {.placeholder = "body"}),
         "body"},
        {"alt text trimmed", spaced, "Word", {.alt_text = true}},
        {"alt text off", spaced, ""},
        {"alt text only when the shape wrote nothing",
         text_shape(2, "own", {.description = "alt"}) + text_shape(3, "", {.description = "alt"}), "own\nalt",
         {.alt_text = true}},
        {"no alt text of groups",
         group_shape(2, picture_shape(3, "rId1", {.description = "inner"}), {.description = "group"}), "inner",
         {.alt_text = true}},
        {"alt text trimmed of Unicode white space",
         picture_shape(3, "rId1", {.description = "\u00A0Logo\u3000"}) + picture_shape(4, "rId1", {.description = "\f"}),
         "Logo", {.alt_text = true}},
        {"blank alt text", picture_shape(3, "rId1", {.description = " "}) + text_shape(4, "x"), "x",
         {.alt_text = true}},
        {"a 2x2 table", table_frame(2, {{"a", "b"}, {"c", "d"}}), "a\tb\nc\td"},
        {"one separator around a merged cell", table_frame(2, {{"a", "<h>", "b"}}), "a\tb"},
        {"separator for an empty cell", table_frame(2, {{"a", "", "b"}, {"", "c"}}), "a\t\tb\n\tc"},
        {"a row of one empty cell is passed over", table_frame(2, {{"a"}, {""}, {"b"}}), "a\nb"},
        {"a row of continuations is an empty line", table_frame(2, {{"a"}, {"<v>"}, {"b"}}), "a\n\nb"},
        {"a first row of continuations only ends the first row", table_frame(2, {{"<v>"}, {"a"}}), "\na"},
        {"custom separator", table_frame(2, {{"a", "b"}}), "a | b", {.cell_separator = " | "}},
        {"cell paragraphs on lines", table_frame(2, {{"a\nb", "c"}}), "a\nb\tc"},
        {"no frame text without a callable", chart_frame(2, "rId1") + text_shape(3, "x"), "x"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(text_of(c.shapes, c.options), c.text) << c.name;
}

// The callable is asked for each chart and diagram frame in order. Frame 5 appends nothing, so no
// line or separator appears for it.
TEST(ContentText, FrameTextCallable) {
    const SlideContent content = parse(text_shape(2, "a") + chart_frame(3, "rId1") + diagram_frame(4, "rId2") +
                                       chart_frame(5, "rId3") + text_shape(6, "b"));
    std::vector<std::uint32_t> asked;
    std::string out;
    write_content_text(content.shapes, {}, [&](const Shape& frame, std::string& text) {
        asked.push_back(frame.id);
        if (frame.id != 5) text.append("frame").append(std::to_string(frame.id));
    }, out);
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{3, 4, 5}));
    EXPECT_EQ(out, "a\nframe3\nframe4\nb");
}

// No separator goes before the first shape, even when the string already holds text.
TEST(ContentText, AppendsToWhatIsThere) {
    std::string out = "before";
    write_content_text(parse(text_shape(2, "a") + text_shape(3, "b")).shapes, {}, out);
    EXPECT_EQ(out, "beforea\nb");
}

TEST(ContentText, MillionRunsInLinearTime) {
    std::string runs;
    // Each run is 23 bytes, so the markup is about 23,000,000 bytes and fits within the 41,943,040
    // reserved.
    runs.reserve(40u << 20);
    for (int i = 0; i < 1'000'000; ++i) runs += "<a:r><a:t>w</a:t></a:r>";
    const std::string shape = "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"s\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
                              "<p:spPr/><p:txBody><a:bodyPr/><a:p>" + runs + "</a:p></p:txBody></p:sp>";
    EXPECT_EQ(text_of(shape), std::string(1'000'000, 'w'));
}

// -- the report ------------------------------------------------------------------------

TEST(ExtractReport, MergeAndWarnings) {
    // An empty report counts as complete and has no warnings.
    ExtractReport deck;
    EXPECT_TRUE(deck.is_complete());
    EXPECT_TRUE(deck.warnings().empty());

    ExtractReport first;
    first.failed_slides.emplace_back(0, "bad slide");
    first.add_unknown_graphic("urn:b");
    first.add_unknown_graphic("urn:a");
    first.hidden_slides_skipped = 1;
    first.unknown_elements = 3;
    ExtractReport second;
    second.failed_notes.emplace_back(0, "bad notes");
    second.failed_comments.emplace_back(0, "bad comments");
    second.failed_frames.emplace_back(0, "bad chart");
    second.failed_frames.emplace_back(0, "bad diagram");
    second.add_unknown_graphic("urn:a");
    // merge takes the slide index the other report belongs to. Warnings print it one-based, so
    // index 4 shows as "slide 5".
    deck.merge(4, first);
    deck.merge(1, second);

    EXPECT_EQ(deck.failed_slides, (std::vector<SlideFailure>{{4, "bad slide"}}));
    EXPECT_EQ(deck.failed_frames, (std::vector<SlideFailure>{{1, "bad chart"}, {1, "bad diagram"}}));
    // The count includes the duplicate urn:a, while the uri list keeps first-seen order without
    // repeats.
    EXPECT_EQ(deck.unknown_graphics, 3u);
    EXPECT_EQ(deck.unknown_graphic_uris(), (std::vector<std::string>{"urn:b", "urn:a"}));
    EXPECT_EQ(deck.hidden_slides_skipped, 1u);
    EXPECT_EQ(deck.unknown_elements, 3u);
    EXPECT_FALSE(deck.is_complete());
    // Slide failures come first, then notes, comments and frames, then one line for all unknown
    // graphics.
    EXPECT_EQ(deck.warnings(), (std::vector<std::string>{
                                   "slide 5: unreadable: bad slide",
                                   "slide 2: notes unreadable: bad notes",
                                   "slide 2: comments unreadable: bad comments",
                                   "slide 2: chart or diagram unreadable: bad chart",
                                   "slide 2: chart or diagram unreadable: bad diagram",
                                   "3 graphic frame(s) of unknown type skipped: urn:b, urn:a",
                               }));
}

// Hidden slides and unknown elements neither make a report incomplete nor produce warnings.
TEST(ExtractReport, HiddenSlidesAndUnknownElementsKeepItComplete) {
    ExtractReport report;
    report.hidden_slides_skipped = 2;
    report.unknown_elements = 9;
    EXPECT_TRUE(report.is_complete());
    EXPECT_TRUE(report.warnings().empty());
}

TEST(ExtractReport, CountsSaturate) {
    ExtractReport report;
    report.unknown_elements = 0xFFFFFFF0u;
    ExtractReport more;
    more.unknown_elements = 0x100;
    // 0xFFFFFFF0 plus 0x100 would wrap to 0xF0 in 32 bits; merge stops at 0xFFFFFFFF instead.
    report.merge(0, more);
    EXPECT_EQ(report.unknown_elements, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace velmora::core
