/*
 * Checks the Markdown importer. read() passes text to from_markdown with a default SlideSize and
 * the "office" theme preset. texts() lists the first run's text of each body paragraph, so slide
 * bodies can be compared as strings. strip_inline is tested on its own first. The remaining tests
 * cover how headings, rules and "Notes:" lines split the text into slides, list markers and
 * indentation, fenced code, and inputs of extreme depth or length.
 */
#include <gtest/gtest.h>

#include "write/markdown_import.hpp"

namespace velmora::write::markdown {
namespace {

// The preset is dereferenced without a check, so "office" must be a known preset.
Presentation read(std::string_view text) { return from_markdown(text, SlideSize{}, *Theme::preset("office")); }

std::vector<std::string> texts(const Slide& slide) {
    std::vector<std::string> out;
    // at(0) throws on a paragraph without runs, so any test that reaches a comparison also shows
    // that each body paragraph has a run.
    for (const Paragraph& p : slide.body) out.push_back(p.runs.at(0).text);
    return out;
}

// Emphasis and code markers are removed, and underscores inside words stay, including between
// non-ASCII letters. A lone underscore is removed and leaves both of its spaces, so "a _ b"
// becomes "a  b". The ends are trimmed, while image syntax, link syntax and table pipes are left
// as written.
TEST(MarkdownStripInline, RemovesMarkersAndKeepsWordUnderscores) {
    const struct {
        std::string_view in, out;
    } cases[] = {
        {"**bold** and `code`", "bold and code"},
        {"*emphasis*", "emphasis"},
        {"snake_case_name", "snake_case_name"},
        {"_word_", "word"},
        {"__init__", "init"},
        {"trailing_", "trailing"},
        {"_leading", "leading"},
        {"a _ b", "a  b"},
        {"  spaced out  ", "spaced out"},
        {"caf\xC3\xA9_cr\xC3\xA8me", "caf\xC3\xA9_cr\xC3\xA8me"},
        {"\xE4\xB8\xAD_\xE6\x96\x87", "\xE4\xB8\xAD_\xE6\x96\x87"},
        {"![image](a_b.png) [link](http://x)", "![image](a_b.png) [link](http://x)"},
        {"| a | *b* |", "| a | b |"},
    };
    for (const auto& c : cases) EXPECT_EQ(strip_inline(c.in), c.out) << c.in;
}

TEST(MarkdownImport, HeadingsStartSlides) {
    // Six slides result. Text before any heading makes an untitled first slide. "#" gives a title
    // layout whose next line is the subtitle. "##" and "###" start slides without a layout, and
    // "####" stays body text. "---" and "***" each start a blank slide, while "----" is body text
    // on the blank slide that "---" began.
    const Presentation deck = read("Before any heading\n# Title\nThe subtitle\nBody text\n## Second\n### Third\n#### Not a heading\n---\n----\n***\n");
    ASSERT_EQ(deck.slides.size(), 6u);
    EXPECT_EQ(deck.slides[0].title, std::nullopt);
    EXPECT_EQ(texts(deck.slides[0]), std::vector<std::string>{"Before any heading"});
    EXPECT_EQ(deck.slides[1].title, "Title");
    EXPECT_EQ(deck.slides[1].layout, Layout::title);
    EXPECT_EQ(deck.slides[1].subtitle, "The subtitle");
    EXPECT_EQ(texts(deck.slides[1]), std::vector<std::string>{"Body text"});
    EXPECT_EQ(deck.slides[2].title, "Second");
    EXPECT_EQ(deck.slides[2].layout, std::nullopt);
    EXPECT_EQ(deck.slides[3].title, "Third");
    EXPECT_EQ(texts(deck.slides[3]), std::vector<std::string>{"#### Not a heading"});
    // Three dashes start a blank untitled slide; four are text.
    EXPECT_EQ(deck.slides[4].title, std::nullopt);
    EXPECT_EQ(deck.slides[4].layout, Layout::blank);
    EXPECT_EQ(texts(deck.slides[4]), std::vector<std::string>{"----"});
    EXPECT_EQ(deck.slides[5].layout, Layout::blank);
    // With no settings, the deck keeps the default size and names velmora as its creator.
    EXPECT_EQ(deck.size, SlideSize{});
    EXPECT_EQ(deck.metadata.creator, "velmora");
}

TEST(MarkdownImport, ListItemsBecomeBullets) {
    // "-", "*", "+", "1." and "12)" all make bullets. Two spaces of indent give level 1, twenty
    // spaces give level 8 and a tab gives level 0. A marker with no space after it ("3.no") stays
    // plain text.
    const Presentation deck =
        read("## List\n- one\n  - two\n* three\n+ four\n1. first\n12) twelfth\n                    - deep\n\t- tabbed\n3.no space\n"
             " \u00A0- no-break\n");
    ASSERT_EQ(deck.slides.size(), 1u);
    const struct {
        std::string text;
        bool bullet;
        std::uint8_t level;
    } expected[] = {{"one", true, 0},  {"two", true, 1},   {"three", true, 0}, {"four", true, 0}, {"first", true, 0},
                    {"twelfth", true, 0}, {"deep", true, 8}, {"tabbed", true, 0}, {"3.no space", false, 0},
                    // A space and a no-break space are three bytes of white space.
                    {"no-break", true, 1}};
    // The size is checked first, so the indexed loop cannot run past the body.
    ASSERT_EQ(deck.slides[0].body.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Paragraph& p = deck.slides[0].body[i];
        EXPECT_EQ(p.runs.at(0).text, expected[i].text);
        EXPECT_EQ(p.bullet, expected[i].bullet) << expected[i].text;
        EXPECT_EQ(p.level, expected[i].level) << expected[i].text;
    }
}

TEST(MarkdownImport, NotesRunToAnEmptyLineOrTheNextSlide) {
    // Notes continue over the following lines until a blank line or the next heading, and are
    // joined with "\n". A bare "Notes:" takes its text from the next line. A line that does not
    // start with "Notes:" is body text.
    const Presentation deck = read("## One\nNotes: first line\nsecond line\n\nbody again\n## Two\nNotes:\nonly\n## Three\nNot a note\n");
    ASSERT_EQ(deck.slides.size(), 3u);
    EXPECT_EQ(deck.slides[0].notes, "first line\nsecond line");
    EXPECT_EQ(texts(deck.slides[0]), std::vector<std::string>{"body again"});
    EXPECT_EQ(deck.slides[1].notes, "only");
    EXPECT_EQ(deck.slides[2].notes, std::nullopt);
    EXPECT_EQ(texts(deck.slides[2]), std::vector<std::string>{"Not a note"});
    // A "Notes:" line before any heading makes an untitled slide for them.
    EXPECT_EQ(read("Notes:\n").slides.size(), 1u);
}

TEST(MarkdownImport, FencedCodeIsKeptVerbatim) {
    // Inside the fence, leading spaces, emphasis, "#" and "-" are kept as written, an empty line
    // becomes an empty paragraph and the "\r" before a line end is dropped. The word after the
    // opening fence does not appear in the body, and "*after*" past the closing fence is stripped
    // as usual.
    const Presentation deck = read("## Code\n```python\n  **not bold** # not a heading\n\n- not a bullet\r\n```\n*after*\n");
    ASSERT_EQ(deck.slides.size(), 1u);
    EXPECT_EQ(texts(deck.slides[0]),
              (std::vector<std::string>{"  **not bold** # not a heading", "", "- not a bullet", "after"}));
    for (const Paragraph& p : deck.slides[0].body) EXPECT_FALSE(p.bullet);
    // A fence indented by white space that trimming removes is still a fence.
    const Presentation indented = read("## C\n\u00A0```\n# kept\n\u00A0```\n");
    ASSERT_EQ(indented.slides.size(), 1u);
    // Only the line between the two fences remains; the fences themselves are not text.
    EXPECT_EQ(texts(indented.slides[0]), std::vector<std::string>{"# kept"});
}

TEST(MarkdownImport, DeepNestingAndLongDocumentsAreLinear) {
    // Nothing nests: a hundred thousand quote markers are one line of text.
    const std::string deep(100000, '>');
    EXPECT_EQ(read(deep).slides.at(0).body.size(), 1u);
    std::string long_text;
    // A heading every 50 lines across 100,000 lines gives 2000 slides, each holding 49 items.
    for (int i = 0; i < 100000; ++i) long_text += (i % 50 == 0 ? "## Slide\n" : "- item\n");
    EXPECT_EQ(read(long_text).slides.size(), 2000u);
}

}  // namespace
}  // namespace velmora::write::markdown
