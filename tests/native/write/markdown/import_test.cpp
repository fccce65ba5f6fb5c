#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "write/markdown/import.hpp"
#include "write/markdown/text.hpp"

namespace velmora::write::markdown {
namespace {

Imported import(std::string_view text, std::string_view base = ".") {
    auto imported = from_markdown(text, SlideSize{}, *Theme::preset("office"), base);
    EXPECT_TRUE(imported.has_value());
    return imported ? std::move(*imported) : Imported{};
}

// A run as text with its formats as tags: <b>, <i>, <s>, <code> and
// <a href>.
std::string tagged(const Run& run) {
    std::string out = run.text;
    if (run.code) out = "<code>" + out + "</code>";
    if (run.strike) out = "<s>" + out + "</s>";
    if (run.italic) out = "<i>" + out + "</i>";
    if (run.bold) out = "<b>" + out + "</b>";
    if (run.link) out = "<a " + *run.link + ">" + out + "</a>";
    return out;
}

// A title's, subtitle's, cell's or notes' tagged runs, paragraphs joined
// by line feeds.
std::string tagged(const Text& text) {
    std::string out;
    for (const Paragraph& paragraph : text.paragraphs) {
        if (&paragraph != &text.paragraphs.front()) out += '\n';
        for (const Run& run : paragraph.runs) out += tagged(run);
    }
    return out;
}

// "L<level> ", "^" for a paragraph without space before it, then "- " for
// a bullet or "<n>. " for a numbered paragraph, then the tagged runs.
std::string outline(const Paragraph& paragraph) {
    std::string out = "L";
    out += std::to_string(paragraph.level);
    out += ' ';
    if (paragraph.space_before == 0u) out += "^";
    if (paragraph.numbered) {
        out += std::to_string(*paragraph.numbered) + ". ";
    } else if (paragraph.bullet) {
        out += "- ";
    }
    for (const Run& run : paragraph.runs) out += tagged(run);
    return out;
}

std::string alignment(const std::vector<Align>& align) {
    std::string out;
    for (const Align a : align) out += align_name(a).substr(0, 1);
    return out;
}

// Each slide as a line "# title [layout] / subtitle", its paragraphs and
// blocks in order, then its notes.
std::vector<std::string> outline(const Presentation& deck) {
    std::vector<std::string> out;
    for (const Slide& slide : deck.slides) {
        std::string head = "# " + (slide.title ? tagged(*slide.title) : "(none)");
        if (slide.layout) head += " [" + std::string(layout_name(*slide.layout)) + "]";
        if (slide.subtitle) head += " / " + tagged(*slide.subtitle);
        out.push_back(head);
        for (const Paragraph& paragraph : slide.body) out.push_back(outline(paragraph));
        for (const Block& block : slide.blocks) {
            if (const auto* lines = std::get_if<Block::Lines>(&block.content)) {
                for (const Paragraph& paragraph : *lines) out.push_back(outline(paragraph));
            } else if (const auto* table = std::get_if<Table>(&block.content)) {
                std::string row_texts;
                for (const auto& row : table->rows) {
                    row_texts += " |";
                    for (const Text& cell : row) row_texts += tagged(cell) + "|";
                }
                out.push_back("[table " + alignment(table->align) + row_texts + "]");
            } else if (const auto* picture = std::get_if<Picture>(&block.content)) {
                out.push_back("[picture " + picture->description.value_or("") + "]");
            }
        }
        if (slide.notes) out.push_back("notes: " + tagged(*slide.notes));
    }
    return out;
}

std::vector<std::string> outline(std::string_view text) { return outline(import(text).deck); }

using Lines = std::vector<std::string>;

struct Case {
    std::string_view markdown;
    Lines expected;
};

void expect_outlines(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_EQ(outline(c.markdown), c.expected) << c.markdown;
}

TEST(MarkdownImport, SlideStructure) {
    expect_outlines({
        {"Before any heading\n# Title\nThe subtitle\n\nBody text\n## Second\n### Third\n#### Deeper\n",
         {"# (none)", "L0 Before any heading", "# Title [title] / The subtitle", "L0 Body text", "# Second",
          "# Third", "L0 <b>Deeper</b>"}},
        // A thematic break alone makes a blank untitled slide; one right
        // before a heading only separates slides.
        {"## A\n\n---\n\n## B\n\n---\n\nloose\n\n***\n",
         {"# A", "# B", "# (none) [blank]", "L0 loose", "# (none) [blank]"}},
        // Setext headings are headings; a line of dashes under text is one.
        {"Big\n===\n\nSmall\n---\ntext\n", {"# Big [title]", "# Small", "L0 text"}},
        // A title and a subtitle keep their inline formatting and links.
        {"## The *real* `cost` of [x](http://a)\n", {"# The <i>real</i> <code>cost</code> of <a http://a>x</a>"}},
        {"# Deck\n**Bold** and ~~gone~~, see <https://e.com>\n",
         {"# Deck [title] / <b>Bold</b> and <s>gone</s>, see <a https://e.com>https://e.com</a>"}},
        // A heading inside a list or quote is a bold paragraph.
        {"## S\n\n> ## quoted\n", {"# S", "L1 <b><i>quoted</i></b>"}},
    });
}

TEST(MarkdownImport, InlineRuns) {
    expect_outlines({
        {"`SELECT * FROM events`", {"# (none)", "L0 <code>SELECT * FROM events</code>"}},
        {"2 * 3 seats and a * b", {"# (none)", "L0 2 * 3 seats and a * b"}},
        {"**bold** *it* ***both*** ~~gone~~ snake_case_name",
         {"# (none)", "L0 <b>bold</b> <i>it</i> <b><i>both</i></b> <s>gone</s> snake_case_name"}},
        {"[site](https://example.com/a_b) and <https://x.org> and www.y.com and me@z.org",
         {"# (none)", "L0 <a https://example.com/a_b>site</a> and <a https://x.org>https://x.org</a> and "
                      "<a http://www.y.com>www.y.com</a> and <a mailto:me@z.org>me@z.org</a>"}},
        {"[**www.a.org**](http://www.a.org/)", {"# (none)", "L0 <a http://www.a.org/><b>www.a.org</b></a>"}},
        // Soft breaks join lines with a space; hard breaks are line feeds.
        {"one\ntwo  \nthree\\\nfour", {"# (none)", "L0 one two\nthree\nfour"}},
        // HTML tags are dropped, their text kept; <br> breaks the line.
        {"a <span class=\"x\">b</span><br>c <!-- gone -->", {"# (none)", "L0 a b\nc"}},
        {"&amp; &copy; &#8212; &#x41; &unknownname; &#0;", {"# (none)", "L0 & \xC2\xA9 \xE2\x80\x94 A &unknownname; \xEF\xBF\xBD"}},
        // What a slide cannot hold is replaced, never dropped.
        {"&#1; a\xEF\xBF\xBE" "b ![&#1;](https://x)",
         {"# (none)", "L0 \xEF\xBF\xBD a\xEF\xBF\xBD" "b <a https://x>\xEF\xBF\xBD</a>"}},
        {"\xEF\xBB\xBF# After a byte order mark", {"# After a byte order mark [title]"}},
        // Unbalanced markers stay as text.
        {"**not closed and *half", {"# (none)", "L0 **not closed and *half"}},
        {"\\*escaped\\* \\`tick\\`", {"# (none)", "L0 *escaped* `tick`"}},
    });
}

TEST(MarkdownImport, Blocks) {
    expect_outlines({
        {"- one\n  - two\n    - three\n- four\n", {"# (none)", "L0 - one", "L1 - two", "L2 - three", "L0 - four"}},
        {"3. three\n4. four\n   1. inner\n", {"# (none)", "L0 3. three", "L0 3. four", "L1 1. inner"}},
        // A loose item's later paragraphs are indented below its bullet.
        {"- first\n\n  more of first\n- second\n", {"# (none)", "L0 - first", "L1 more of first", "L0 - second"}},
        {"> quoted *text*\n>\n> > deeper\n", {"# (none)", "L1 <i>quoted </i><i>text</i>", "L2 <i>deeper</i>"}},
        {"```sh\n  echo *\n\n# not a heading\n```\n",
         {"# (none)", "L0 <code>  echo *</code>", "L0 ^<code></code>", "L0 ^<code># not a heading</code>"}},
        {"    indented code\n", {"# (none)", "L0 <code>indented code</code>"}},
        {"- item\n\n  ```\n  code\n  ```\n", {"# (none)", "L0 - item", "L1 <code>code</code>"}},
        {"<details>\n<summary>Click</summary>\nHidden &amp; shown\n</details>\n",
         {"# (none)", "L0 Click", "L0 Hidden & shown"}},
        {"<div>\n<SCRIPT type=\"x\">alert(1)</script>kept<style>p {}</STYLE >\n</div>\n", {"# (none)", "L0 kept"}},
        {"| Name | Qty | Note |\n|:---|---:|:---:|\n| a **b** | 2 | x \\| y |\n| short |\n",
         {"# (none)", "[table lrc |Name|Qty|Note| |a <b>b</b>|2|x | y| |short|||]"}},
        // Cells keep italics, code, strikethrough and links.
        {"| K | V |\n|---|---|\n| *i* `c` | ~~s~~ [l](http://l) |\n",
         {"# (none)", "[table ll |K|V| |<i>i</i> <code>c</code>|<s>s</s> <a http://l>l</a>|]"}},
        // Text after a table continues below it, in order.
        {"before\n\n| h |\n|---|\n| c |\n\nafter\n", {"# (none)", "L0 before", "[table l |h| |c|]", "L0 after"}},
        {"| a |\n|---|\n| x<br>y |\n", {"# (none)", "[table l |a| |x\ny|]"}},
        // Cells past the header's columns are kept as further columns.
        {"| a | b |\n|---|---|\n| 1 | 2 | 3 \\| x |  |\n| | | 4 |\n| 5 |  | six |\n",
         {"# (none)", "[table ll |a|b||| |1|2|3 | x|| |||4|| |5||six||]"}},
        {"> | h |  |\n> |---|---|\n> | | | x |\n", {"# (none)", "[table ll |h||| |||x|]"}},
    });
}

TEST(MarkdownImport, Notes) {
    expect_outlines({
        {"## One\nNotes: first line\nsecond line\n\nbody again\n## Two\nNotes:\nonly\n",
         {"# One", "L0 body again", "notes: first line\nsecond line", "# Two", "notes: only"}},
        // Lines right after notes belong to them, even list items.
        {"## S\nNotes: say this\n- and this\n\n- a bullet\n",
         {"# S", "L0 - a bullet", "notes: say this\n- and this"}},
        {"## S\nNotes: steps\n1) first\n2) second\n", {"# S", "notes: steps\n1) first\n2) second"}},
        // The block quote Markdown output writes notes as.
        {"## S\n\n> **Notes:**\n> first\n> second\n", {"# S", "notes: first\nsecond"}},
        {"Notes: before any heading\n", {"# (none)", "notes: before any heading"}},
        // Notes keep their inline formatting and links, line by line.
        {"## S\nNotes: say **this**\nthen [that](http://t)\n",
         {"# S", "notes: say <b>this</b>\nthen <a http://t>that</a>"}},
        {"## S\nBody\nNotes: *quietly*\n", {"# S", "L0 Body", "notes: <i>quietly</i>"}},
        {"## S\nNotes: a\n- `b` item\n", {"# S", "notes: a\n- <code>b</code> item"}},
    });
}

class MarkdownPictures : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("velmora-md-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(folder_ / "img dir");
        // A 1x1 PNG: signature and IHDR are all the header reader needs.
        const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                     0,    0,   0,   1,   0,    0,    0,    1,    8, 2, 0, 0,  0,   0x90, 0x77, 0x53, 0xDE};
        std::ofstream(folder_ / "img dir" / "dot.png", std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
        // A WMF's standard header, which records no size.
        const unsigned char wmf[] = {1, 0, 9, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        std::ofstream(folder_ / "img dir" / "drawing.wmf", std::ios::binary).write(reinterpret_cast<const char*>(wmf), sizeof wmf);
        std::ofstream(folder_ / "fake.png") << "not a picture";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

TEST_F(MarkdownPictures, LocalPicturesAreEmbeddedAndOthersLeaveTheirAltText) {
    const Imported imported = import(
        "![A dot](img%20dir/dot.png)\n\n![A drawing](img%20dir/drawing.wmf)\n\n![remote](https://example.com/x.png) ![gone](missing.png) "
        "![fake](fake.png) ![folder](img%20dir)\n\n| ![in cell](img%20dir/dot.png) |\n|---|\n",
        folder_.string());
    EXPECT_EQ(outline(imported.deck),
              (Lines{"# (none)", "[picture A dot]", "[picture A drawing]", "L0 <a https://example.com/x.png>remote</a> gone fake folder",
                     "[table l |in cell|]"}));
    EXPECT_EQ(imported.warnings,
              (Lines{"picture \"https://example.com/x.png\" is not on this machine and left out; its alt text links "
                     "to it",
                     "picture \"missing.png\" left out (no such file); its alt text is used instead",
                     "picture \"fake.png\" left out (not a PNG, JPEG, GIF, BMP, TIFF, EMF or WMF picture); its alt "
                     "text is used instead",
                     "picture \"img dir\" left out (not a regular file); its alt text is used instead"}));
}

TEST(MarkdownImport, HostileInputImportsWhole) {
    // A hundred thousand nested quotes, list levels and table columns.
    const Imported quotes = import(std::string(100000, '>') + " deep");
    EXPECT_EQ(outline(quotes.deck), (Lines{"# (none)", "L8 <i>deep</i>"}));
    std::string lists;
    for (int i = 0; i < 100000; ++i) lists += "- ";
    lists += "leaf";
    EXPECT_EQ(outline(import(lists).deck).back(), "L8 - leaf");
    std::string header = "|", rule = "|", row = "|";
    for (int i = 0; i < 10000; ++i) {
        header += "h|";
        rule += "---|";
        row += std::to_string(i) + "|";
    }
    const Imported wide = import(header + "\n" + rule + "\n" + row + "\n");
    const auto& table = std::get<Table>(wide.deck.slides.at(0).blocks.at(0).content);
    EXPECT_EQ(table.rows.at(1).size(), 10000u);
    EXPECT_EQ(table.rows.at(1).back(), "9999");
    // Control characters and invalid UTF-8 are replaced, never dropped.
    EXPECT_EQ(outline(std::string_view("a\x01" "b\xFF" "c\0d", 7)),
              (Lines{"# (none)", "L0 a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD" "d"}));
    std::string long_text;
    for (int i = 0; i < 100000; ++i) long_text += (i % 50 == 0 ? "## Slide\n" : "- item\n");
    EXPECT_EQ(import(long_text).deck.slides.size(), 2000u);
}

TEST(MarkdownText, LinkTargetsAndSchemes) {
    const struct {
        std::string_view in;
        bool scheme;
        std::string_view target;
    } cases[] = {
        {"https://a.b/c", true, "https://a.b/c"}, {"mailto:x@y.z", true, "mailto:x@y.z"},
        {"//host/x.png", true, "//host/x.png"},   {"C:\\pics\\a.png", false, "C:\\pics\\a.png"},
        {"docs/a.md", false, "docs/a.md"},       {"www.example.com", false, "http://www.example.com"},
        {"me@example.com", false, "mailto:me@example.com"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(has_scheme(c.in), c.scheme) << c.in;
        EXPECT_EQ(link_target(c.in), c.target) << c.in;
    }
    EXPECT_EQ(local_path("a%20b%2Fc%zz%4"), "a b/c%zz%4");
    EXPECT_TRUE(is_line_break_tag("<BR />"));
    EXPECT_FALSE(is_line_break_tag("<bro>"));
}

}  // namespace
}  // namespace velmora::write::markdown
