/*
 * Checks the conversion of slide text to Markdown. The string helpers escape_inline,
 * collapse_whitespace, table_cell and gfm_table are tested on their own, then paragraphs_markdown
 * on text bodies parsed from slide XML. body_of wraps paragraph XML in one shape, parses it with
 * parse_slide and returns that shape's text body. run builds a run with optional properties, and
 * render converts a body with a resolver that knows a single relationship id. Each ParagraphCase
 * pairs XML with the expected Markdown and says whether the body counts as a list placeholder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/markdown.hpp"
#include "core/pptx/slide.hpp"
#include "pptx_builder.hpp"

namespace velmora::core {
namespace {

using namespace testing::pptx;

TEST(MarkdownPieces, EscapeAndCollapse) {
    // The Markdown punctuation *, <, >, [, ], \, _ and ` gains a backslash, while |, #, digits and
    // a period are left alone in running text.
    EXPECT_EQ(escape_inline("a*b<c>d[e\\f]g_h`i|j#k1."), "a\\*b\\<c\\>d\\[e\\\\f\\]g\\_h\\`i|j#k1.");
    // Runs of any white space, including no-break, ideographic and line-separator characters,
    // become one space and the ends are trimmed; input made only of spaces becomes empty.
    const std::pair<const char*, const char*> collapsed[] = {
        {"  Quarterly   results \n", "Quarterly results"},
        {"a\u00A0\u3000b\tc", "a b c"},
        {" \u2028 ", ""},
        {"", ""},
    };
    for (const auto& [text, expected] : collapsed) EXPECT_EQ(collapse_whitespace(text), expected) << text;
    // A cell is kept to one line: the newline becomes a space, the ends are trimmed, and the pipe
    // is escaped along with the stars.
    EXPECT_EQ(table_cell(" North\nAmerica | *x* "), "North America \\| \\*x\\*");
}

TEST(MarkdownPieces, PipeTables) {
    using Rows = std::vector<std::vector<std::string>>;
    // No rows, or only empty cells, give no table. Otherwise the first row is the header, followed
    // by one "---" per column of the widest row. Short rows are padded with empty cells, so "a"
    // over "b c d" becomes "| a |  |  |".
    const std::pair<Rows, std::optional<std::string>> cases[] = {
        {{}, std::nullopt},
        {{{}, {}}, std::nullopt},
        {{{"", ""}, {""}}, std::nullopt},
        {{{"a", "b"}, {"c", "d"}}, "| a | b |\n|---|---|\n| c | d |"},
        {{{"a"}, {"b", "c", "d"}}, "| a |  |  |\n|---|---|---|\n| b | c | d |"},
        {{{"", "x"}}, "|  | x |\n|---|---|"},
    };
    for (const auto& [rows, expected] : cases) EXPECT_EQ(gfm_table(rows), expected);
}

// The placeholder markup goes inside p:nvPr; the cases here leave it empty and pass the list flag
// to render instead.
TextBody body_of(const std::string& paragraphs_xml, const std::string& placeholder = "") {
    std::string shape = "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"s\"/><p:cNvSpPr/><p:nvPr>" + placeholder +
                        "</p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/>" + paragraphs_xml + "</p:txBody></p:sp>";
    auto parsed = parse_slide(slide_xml(shape));
    // A fixture that does not parse throws with the parse error's text, so the test fails with the
    // reason instead of reading an empty result.
    if (!parsed) throw std::runtime_error(parsed.error().to_string());
    // Only the first shape is used, and its text_body() is dereferenced, so the shape must have a
    // body.
    return *parsed->first.shapes.at(0).text_body();
}

std::string render(const std::string& paragraphs_xml, bool list_placeholder = false) {
    // Only "rIdExt" resolves, to a URL containing a space; every other id gets nullopt, and its
    // link text stays plain.
    return paragraphs_markdown(body_of(paragraphs_xml), list_placeholder, [](std::string_view id) {
        return id == "rIdExt" ? std::optional<std::string_view>("https://example.com/a b") : std::nullopt;
    });
}

// Builds an a:r with the given attributes on a:rPr and any children inside it, such as a
// hyperlink.
std::string run(const std::string& text, const std::string& attributes = "", const std::string& children = "") {
    return "<a:r><a:rPr" + attributes + ">" + children + "</a:rPr><a:t>" + text + "</a:t></a:r>";
}

struct ParagraphCase {
    std::string name;
    std::string xml;
    std::string markdown;
    bool list_placeholder = false;
};

TEST(MarkdownParagraphs, Rendering) {
    // The hyperlink markup shared by the link cases, pointing at the one id the resolver knows.
    const std::string link = "<a:hlinkClick r:id=\"rIdExt\"/>";
    // Without an explicit marker, paragraphs become "- " items only in a list placeholder. An item
    // nests at most directly under the item before it, so a level-8 item after a level-3 one sits
    // one step in, and a plain paragraph ends the nesting. Text that would read as markup at the
    // start of a line (headings, "===", pipes, numbered or bulleted lists, "~~~" fences, quotes)
    // gets a backslash. A line break becomes two spaces and a newline, and continuation lines in
    // an item are indented to its text.
    const std::vector<ParagraphCase> cases = {
        {"inherited bullets in a list placeholder", "<a:p>" + run("One") + "</a:p><a:p><a:pPr lvl=\"2\"/>" +
             run("Deep") + "</a:p>", "- One\n    - Deep", true},
        {"inherited bullets elsewhere", "<a:p>" + run("One") + "</a:p><a:p>" + run("Two") + "</a:p>", "One\n\nTwo"},
        {"explicit markers", "<a:p><a:pPr><a:buAutoNum type=\"arabicPeriod\" startAt=\"5\"/></a:pPr>" + run("n") +
             "</a:p><a:p><a:pPr><a:buChar char=\"•\"/></a:pPr>" + run("c") + "</a:p><a:p><a:pPr><a:buNone/></a:pPr>" +
             run("plain") + "</a:p>", "1. n\n- c\n\nplain", true},
        {"plain then item: a blank line", "<a:p><a:pPr><a:buNone/></a:pPr>" + run("p") + "</a:p><a:p>" + run("i") +
             "</a:p>", "p\n\n- i", true},
        {"empty paragraphs skipped", "<a:p/><a:p>" + run("x") + "</a:p><a:p><a:r><a:t></a:t></a:r></a:p>", "x"},
        {"bold then plain", "<a:p>" + run("Bold", " b=\"1\"") + run(" plain") + "</a:p>", "**Bold** plain"},
        {"spaces outside the markers", "<a:p>" + run("a") + run(" word ", " b=\"1\" i=\"1\"") + "</a:p>",
         "a ***word*** "},
        {"no leading white space, which would make code", "<a:p>" + run("\t    indented") +
             "</a:p><a:p><a:pPr><a:buChar char=\"-\"/></a:pPr>" + run("     item") + "</a:p>",
         "indented\n\n- item"},
        {"items no deeper than their parents allow", "<a:p><a:pPr lvl=\"3\"/>" + run("first") +
             "</a:p><a:p><a:pPr lvl=\"8\"/>" + run("deep") + "</a:p><a:p><a:pPr lvl=\"1\"/>" + run("up") +
             "</a:p><a:p><a:pPr><a:buNone/></a:pPr>" + run("plain") + "</a:p><a:p><a:pPr lvl=\"2\"/>" +
             run("again") + "</a:p>",
         "  - first\n      - deep\n  - up\n\nplain\n\n  - again", true},
        {"line starts that would be markup", "<a:p>" + run("a") + "<a:br/>" + run("# b") + "<a:br/>" + run("===") +
             "<a:br/>" + run("| c") + "<a:br/>" + run("  2. d") + "</a:p>",
         "a  \n\\# b  \n\\===  \n\\| c  \n  2\\. d"},
        {"a fence", "<a:p>" + run("~~~ code") + "</a:p><a:p>" + run("~ not") + "</a:p>", "\\~~~ code\n\n~ not"},
        {"runs of one format merge", "<a:p>" + run("a", " b=\"1\"") + run("b", " b=\"1\"") + "</a:p>", "**ab**"},
        {"white space alone copied", "<a:p>" + run("a") + run("   ", " b=\"1\"") + run("c") + "</a:p>", "a   c"},
        {"external link", "<a:p>" + run("site", "", link) + "</a:p>", "[site](https://example.com/a%20b)"},
        {"internal or unknown link is plain text", "<a:p>" + run("other", "", "<a:hlinkClick r:id=\"rId2\"/>") +
             "</a:p>", "other"},
        {"hard line break", "<a:p>" + run("a") + "<a:br/>" + run("b") + "</a:p>", "a  \nb"},
        {"hard line break in a list item", "<a:p><a:pPr lvl=\"1\"/>" + run("a") + "<a:br/>" + run("b") + "</a:p>",
         "  - a  \n    b", true},
        {"escapes", "<a:p>" + run("a_b *c* |d|") + "</a:p>", "a\\_b \\*c\\* |d|"},
        {"heading-like text", "<a:p>" + run("# not a heading") + "</a:p>", "\\# not a heading"},
        {"list-like text", "<a:p>" + run("  12) not a list") + "</a:p><a:p>" + run("1. no") + "</a:p>",
         "12\\) not a list\n\n1\\. no"},
        {"digits then space", "<a:p>" + run("3 apples") + "</a:p><a:p>" + run("-x") + "</a:p><a:p>" + run("+") +
             "</a:p><a:p>" + run("&gt; q") + "</a:p>", "3 apples\n\n\\-x\n\n\\+\n\n\\> q"},
        {"field runs are text", "<a:p><a:fld id=\"{1}\" type=\"slidenum\"><a:t>7</a:t></a:fld></a:p>", "7"},
    };
    // The case name is streamed, so a failure shows which rendering broke.
    for (const ParagraphCase& c : cases) EXPECT_EQ(render(c.xml, c.list_placeholder), c.markdown) << c.name;
}

}  // namespace
}  // namespace velmora::core
