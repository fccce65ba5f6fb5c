/*
 * Tests parse_authors and parse_comments, which read author-list and comment-list parts in the
 * legacy p: form, the threaded p188: form or a mix of both. Each case wraps a body in a root that
 * declares every prefix used and parses it. failure_or then renders the result as one line per
 * item, or as a single error line. Present optional values are quoted and absent ones shown as -,
 * so empty and missing stay distinct. Comment cases resolve author ids against one fixed list, and
 * the last test checks that both parsers reject the same malformed inputs with an Xml error.
 */
#include <gtest/gtest.h>

#include "core/pptx/comments.hpp"

namespace velmora::core {
namespace {

// Declared on every root so that p, p188, a, mc and x all resolve; x is bound to an unrelated URN,
// so x: elements stand for foreign content the parsers must skip.
constexpr const char* namespaces =
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
    " xmlns:p188=\"http://schemas.microsoft.com/office/powerpoint/2018/8/main\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:x=\"urn:example:other\"";

// legacy and threaded differ only in choosing p:cmLst or p188:cmLst as this root.
std::string part(const std::string& root, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + root + namespaces + ">" + body + "</" +
           root + ">";
}
std::string legacy(const std::string& body) { return part("p:cmLst", body); }
std::string threaded(const std::string& body) { return part("p188:cmLst", body); }

std::string tx_body(const std::string& text) {
    return "<p188:txBody><a:bodyPr/><a:p><a:r><a:t>" + text + "</a:t></a:r></a:p></p188:txBody>";
}

// shown("AN") gives 'AN', an empty string gives '' and std::nullopt gives -.
std::string shown(const std::optional<std::string>& value) { return value ? "'" + *value + "'" : "-"; }

template <class T>
std::string failure_or(const Result<std::vector<T>>& parsed, std::string (*line)(const T&)) {
    // A failed parse turns into one "error: " line, which can never equal a list of item lines; an
    // empty list gives an empty string.
    if (!parsed) return "error: " + parsed.error().to_string();
    std::string out;
    for (const T& item : *parsed) out += line(item) + "\n";
    return out;
}

std::string author_line(const CommentAuthor& a) { return "'" + a.id + "' '" + a.name + "' " + shown(a.initials); }
// Replies get a "reply " prefix, and the text is always shown in brackets, e.g. reply 'Ann' 'AN' -
// [x].
std::string comment_line(const Comment& c) {
    return (c.reply ? "reply " : "") + shown(c.author) + " " + shown(c.initials) + " " + shown(c.date) + " [" +
           c.text + "]";
}

// Author rules shown here: only id, name and initials are kept, and p:cmAuthor and p188:author are
// both read in document order. An entry lacking id or name is dropped, while empty values are
// kept, except that empty initials become absent. Entities are decoded and initials are not
// trimmed. Foreign elements, names from the other format and anything under extLst are skipped,
// and here mc:AlternateContent yields its Choice. Input with no root element, or no bytes at all,
// gives an empty list.
TEST(CommentParsers, Authors) {
    const struct {
        const char* what;
        std::string input;
        std::string expected;
    } cases[] = {
        {"legacy authors, other attributes not kept",
         part("p:cmAuthorLst", "<p:cmAuthor id=\"0\" name=\"Ann Lee\" initials=\"AL\" lastIdx=\"3\" clrIdx=\"0\"/>"
                               "<p:cmAuthor id=\"1\" name=\"Bob\" initials=\"B\"><p:extLst/></p:cmAuthor>"),
         "'0' 'Ann Lee' 'AL'\n'1' 'Bob' 'B'\n"},
        {"threaded authors",
         part("p188:authorLst", "<p188:author id=\"{6A1E}\" name=\"Ann\" initials=\"AN\" userId=\"ann@example.com\""
                                " providerId=\"AD\"/><p188:author id=\"{7B2F}\" name=\"Bob\"/>"),
         "'{6A1E}' 'Ann' 'AN'\n'{7B2F}' 'Bob' -\n"},
        {"both formats in one list, in document order",
         part("p:cmAuthorLst", "<p188:author id=\"t\" name=\"T\"/><p:cmAuthor id=\"l\" name=\"L\"/>"),
         "'t' 'T' -\n'l' 'L' -\n"},
        {"id and name required, possibly empty; empty initials absent",
         part("p:cmAuthorLst", "<p:cmAuthor name=\"No id\"/><p:cmAuthor id=\"2\"/><p:cmAuthor id=\"\" name=\"\""
                               " initials=\"\"/><p188:author id=\"3\" initials=\"C\"/>"),
         "'' '' -\n"},
        {"values unescaped, initials kept as written",
         part("p:cmAuthorLst", "<p:cmAuthor id=\"&#52;\" name=\"A &amp; B\" initials=\" ab \"/>"),
         "'4' 'A & B' ' ab '\n"},
        {"authors elsewhere are skipped with their content",
         part("p:cmAuthorLst", "<x:cmAuthor id=\"1\" name=\"X\"/><p:author id=\"2\" name=\"Y\"/><p:extLst>"
                               "<p:cmAuthor id=\"3\" name=\"Z\"/></p:extLst><p188:cmAuthor id=\"4\" name=\"W\"/>"),
         ""},
        {"alternate content resolved",
         part("p:cmAuthorLst", "<mc:AlternateContent><mc:Choice Requires=\"a\">"
                               "<p188:author id=\"c\" name=\"Choice\"/></mc:Choice><mc:Fallback>"
                               "<p:cmAuthor id=\"f\" name=\"Fallback\"/></mc:Fallback></mc:AlternateContent>"),
         "'c' 'Choice' -\n"},
        {"empty list", part("p:cmAuthorLst", ""), ""},
        {"no element", "<?xml version=\"1.0\"?>", ""},
        {"empty bytes", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(failure_or(parse_authors(c.input), author_line), c.expected) << c.what;
}

// Comment rules shown here: an unknown id stands as the author without initials. Ids match exactly
// after character references are decoded, so &#51; finds Ann while " 3" and {b0b} do not. Legacy
// text joins every p:text descendant, and dates are kept as written, from dt for legacy comments
// and from created for threaded ones. Replies follow their comment wherever they appear and come
// from every p188:replyLst, but not from nested ones. A later txBody replaces an earlier one, with
// one line per paragraph.
TEST(CommentParsers, Comments) {
    // Id 3 appears twice and lookups give Ann, so the first match wins; id 5's empty name still
    // replaces the id.
    const std::vector<CommentAuthor> authors = {
        {"3", "Ann", "AN"},
        {"{B0B}", "Bob", std::nullopt},
        {"5", "", "E"},
        {"3", "Shadowed", "SH"},
    };
    const struct {
        const char* what;
        std::string input;
        std::string expected;
    } cases[] = {
        {"legacy comment by a known author",
         legacy("<p:cm authorId=\"3\" dt=\"2024-01-02T03:04:05.678\" idx=\"1\"><p:pos x=\"10\" y=\"10\"/>"
                "<p:text>Looks good</p:text></p:cm>"),
         "'Ann' 'AN' '2024-01-02T03:04:05.678' [Looks good]\n"},
        {"an unknown author id stands for itself, without initials",
         legacy("<p:cm authorId=\"7\" dt=\"d\"><p:text>Hi</p:text></p:cm>"), "'7' - 'd' [Hi]\n"},
        {"an empty author name still replaces the id",
         legacy("<p:cm authorId=\"5\"><p:text>x</p:text></p:cm>"), "'' 'E' - [x]\n"},
        {"no author id, no author", legacy("<p:cm dt=\"d\"><p:text>x</p:text></p:cm>"), "- - 'd' [x]\n"},
        {"author ids match exactly",
         legacy("<p:cm authorId=\" 3\"/><p:cm authorId=\"{b0b}\"/><p:cm authorId=\"&#51;\"/>"),
         "' 3' - - []\n'{b0b}' - - []\n'Ann' 'AN' - []\n"},
        {"text of every p:text appended, entities decoded, nested text included",
         legacy("<p:cm authorId=\"3\"><p:text>One &amp; </p:text><x:text>skipped</x:text><p:text>two<x:b> three</x:b>"
                "</p:text></p:cm>"),
         "'Ann' 'AN' - [One & two three]\n"},
        {"legacy comment without text", legacy("<p:cm authorId=\"3\" dt=\"\"/>"), "'Ann' 'AN' '' []\n"},
        {"date unescaped, not parsed", legacy("<p:cm dt=\"yesterday &amp; today\"/>"), "- - 'yesterday & today' []\n"},
        {"threaded comment with two replies",
         threaded("<p188:cm id=\"{1}\" authorId=\"{B0B}\" created=\"2023-05-06T07:08:09.100\"><ac:deMkLst "
                  "xmlns:ac=\"urn:example:ac\"/>" + tx_body("Question") +
                  "<p188:replyLst><p188:reply id=\"{2}\" authorId=\"3\" created=\"2023-05-07T00:00:00\">" +
                  tx_body("First answer") + "</p188:reply><p188:reply id=\"{3}\" authorId=\"9\">" +
                  tx_body("Second answer") + "</p188:reply></p188:replyLst></p188:cm>"),
         "'Bob' - '2023-05-06T07:08:09.100' [Question]\nreply 'Ann' 'AN' '2023-05-07T00:00:00' [First answer]\n"
         "reply '9' - - [Second answer]\n"},
        {"replies before the text still follow their comment",
         threaded("<p188:cm authorId=\"3\"><p188:replyLst><p188:reply>" + tx_body("R") +
                  "</p188:reply></p188:replyLst>" + tx_body("Parent") + "</p188:cm><p188:cm>" + tx_body("Next") +
                  "</p188:cm>"),
         "'Ann' 'AN' - [Parent]\nreply - - - [R]\n- - - [Next]\n"},
        {"threaded text: paragraphs on lines, a later body replaces an earlier one",
         threaded("<p188:cm dt=\"not the date\">" + tx_body("old") +
                  "<p188:txBody><a:p><a:r><a:t>line 1</a:t></a:r></a:p><a:p><a:r><a:t>line 2</a:t></a:r></a:p>"
                  "</p188:txBody></p188:cm>"),
         "- - - [line 1\nline 2]\n"},
        {"a threaded comment without a body has empty text; replies lists and foreign replies",
         threaded("<p188:cm authorId=\"{B0B}\"><p188:replyLst><x:reply/><p188:reply/></p188:replyLst>"
                  "<p188:replyLst><p188:reply authorId=\"3\"/></p188:replyLst><x:replyLst><p188:reply/></x:replyLst>"
                  "</p188:cm>"),
         "'Bob' - - []\nreply - - - []\nreply 'Ann' 'AN' - []\n"},
        {"replies inside a reply are not read",
         threaded("<p188:cm><p188:replyLst><p188:reply><p188:replyLst><p188:reply/></p188:replyLst></p188:reply>"
                  "</p188:replyLst></p188:cm>"),
         "- - - []\nreply - - - []\n"},
        {"legacy and threaded comments in one part, in document order",
         legacy("<p188:cm authorId=\"3\">" + tx_body("T") + "</p188:cm><p:cm authorId=\"{B0B}\"><p:text>L</p:text>"
                "</p:cm>"),
         "'Ann' 'AN' - [T]\n'Bob' - - [L]\n"},
        {"other children skipped with their content",
         legacy("<x:cm authorId=\"3\"/><p:extLst><p:cm/></p:extLst><p:cmAuthor id=\"1\" name=\"A\"/>"
                "<p188:reply authorId=\"3\"/>"),
         ""},
        {"alternate content resolved",
         legacy("<mc:AlternateContent><mc:Choice Requires=\"x\"><p:cm><p:text>choice</p:text></p:cm></mc:Choice>"
                "<mc:Fallback><p:cm><p:text>fallback</p:text></p:cm></mc:Fallback></mc:AlternateContent>"),
         "- - - [fallback]\n"},
        {"empty list", threaded(""), ""},
        {"no element", "<!-- nothing -->", ""},
        {"empty bytes", "", ""},
    };
    // Unlike the authors test, the AlternateContent row here, with Requires="x", yields the
    // Fallback comment.
    for (const auto& c : cases)
        EXPECT_EQ(failure_or(parse_comments(c.input, authors), comment_line), c.expected) << c.what;
}

TEST(CommentParsers, NoAuthorsKnown) {
    // With no authors known, the raw id 3 becomes the author and the comment gets no initials or
    // date and is not a reply.
    const auto comments = parse_comments(legacy("<p:cm authorId=\"3\"><p:text>x</p:text></p:cm>"), {});
    ASSERT_TRUE(comments);
    EXPECT_EQ(*comments, (std::vector<Comment>{{"x", "3", std::nullopt, std::nullopt, false}}));
}

// The inputs break XML five ways: a wrong end tag, an open paragraph, an open reply, a tag after
// the root and an unfinished start tag. Both parsers must fail on each with an Xml error whose
// detail is empty and whose number is at most the input length.
TEST(CommentParsers, XmlErrorsFail) {
    const std::string cases[] = {
        legacy("<p:cm><p:text>unclosed</p:cm>"),
        threaded("<p188:cm><p188:txBody><a:p></p188:txBody></p188:cm>"),
        threaded("<p188:cm><p188:replyLst><p188:reply></p188:replyLst></p188:cm>"),
        legacy("") + "<after",
        "<p:cmLst",
    };
    for (const std::string& input : cases) {
        const auto comments = parse_comments(input, {});
        const auto authors = parse_authors(input);
        ASSERT_FALSE(comments) << input;
        ASSERT_FALSE(authors) << input;
        for (const Error& error : {comments.error(), authors.error()}) {
            EXPECT_EQ(error.kind(), Error::Kind::Xml) << input << ": " << error.to_string();
            EXPECT_EQ(error.detail(), "") << input;
            EXPECT_LE(error.number(), input.size()) << input;
        }
    }
}

}  // namespace
}  // namespace velmora::core
