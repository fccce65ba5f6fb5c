/*
 * Tests Presentation::parse by turning each parsed result into a one-line summary and comparing it
 * with expected text, so one table pins every field at once. deck wraps a body in an XML
 * declaration and a p:presentation root carrying shared namespace declarations, and parsed returns
 * either the summary or the error text. Separate tests check the byte offsets of entries and
 * warnings, whether a p:notesSz element was seen, and the errors for malformed XML.
 */
#include <gtest/gtest.h>

#include "core/model/presentation.hpp"

namespace velmora::core {
namespace {

// Besides p: and r:, declares p14 for sections, mc for alternate content, and x as a namespace
// outside PresentationML, which the cases use to show that foreign elements are skipped.
constexpr const char* declarations =
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:x=\"urn:example:other\"";

// root_attrs lands inside the root start tag after the declarations, so cases can set attributes
// such as firstSlideNum or rtl.
std::string deck(const std::string& body, const std::string& root_attrs = "") {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<p:presentation") +
           declarations + root_attrs + ">" + body + "</p:presentation>";
}

// An absent id prints "-", so an entry kept without a usable id differs from one that was dropped.
std::string id_text(const std::optional<std::uint32_t>& id) { return id ? std::to_string(*id) : "-"; }

// Each entry prints as id:rel_id plus a space; id 256 with rId2 and no id with rId4 give "256:rId2
// -:rId4 ".
template <class Entry>
std::string entries_text(const std::vector<Entry>& entries) {
    std::string out;
    for (const Entry& entry : entries) out += id_text(entry.id) + ":" + entry.rel_id + " ";
    return out;
}

// Prints cx then cy, e.g. 9144000x6858000, or "-" when there is no extent.
std::string extent_text(const std::optional<Extent>& extent) {
    return extent ? std::to_string(extent->cx) + "x" + std::to_string(extent->cy) : "-";
}

// Everything but the offsets, which a dedicated test checks.
std::string summary(const Presentation& p) {
    // Missing optional strings print "-", so a present but empty value such as handout= stays
    // distinct. rtl and foreign-root are appended only when they differ from the default, keeping
    // the common summary short.
    std::string out = "slides=" + entries_text(p.slides) + "masters=" + entries_text(p.masters) +
                      "notes=" + p.notes_master.value_or("-") + " handout=" + p.handout_master.value_or("-") +
                      " size=" + extent_text(p.slide_size) + " type=" + p.slide_size_type.value_or("-") +
                      " notes_size=" + extent_text(p.notes_size) + " first=" + std::to_string(p.first_slide_num) +
                      (p.rtl ? " rtl" : "") + (p.root_is_presentation ? "" : " foreign-root") + " sections=";
    // Each section prints as [name|id|slide ids ], with "-" for a missing id, so a section with
    // nothing set prints [|-|].
    for (const Section& section : p.sections) {
        out += "[" + section.name + "|" + section.id.value_or("-") + "|";
        for (std::uint32_t id : section.slide_ids) out += std::to_string(id) + " ";
        out += "]";
    }
    // Warnings print by message only, in the parser's order; their offsets are checked in
    // OffsetsPointAtStartTags.
    for (const Warning& warning : p.warnings) out += " warn:" + warning.first;
    return out;
}

// A failed parse becomes "error: " plus its text, so a case that should parse shows why it did
// not.
std::string parsed(const std::string& input) {
    auto presentation = Presentation::parse(input);
    return presentation ? summary(*presentation) : "error: " + presentation.error().to_string();
}

// The summary of a part that sets nothing: empty lists, no masters, sizes or sections, and first
// slide number 1.
constexpr const char* nothing =
    "slides=masters=notes=- handout=- size=- type=- notes_size=- first=1 sections=";

// Numeric ids are trimmed and take a leading plus, while non-numeric, negative or overflowing ones
// keep the entry with no id. Slide and master entries whose r:id is missing, empty or in the wrong
// namespace are dropped with a warning, and further lists append. The first notes or handout
// master entry with an r:id wins, even an empty one, and entries without one set nothing. Sizes
// accept units, so 10in is 10 × 914400 = 9144000 EMU, but "2 in" is unreadable. Of the tested
// values, only 1 and true set rtl.
TEST(PresentationPart, Fields) {
    // A firstSlideNum beyond the signed 32-bit range, such as 2147483648, keeps the default 1.
    // Sections are read only from a p14:sectionLst that is a grandchild of p:extLst, whatever
    // element sits between, and section slide ids that are unreadable or in another namespace are
    // skipped. A root in another namespace is flagged but its children are still read; a root in
    // no namespace is flagged and its unprefixed children are not. Strict namespaces are read, and
    // mc:AlternateContent here yields the Choice over the Fallback.
    const struct {
        const char* what;
        std::string input;
        std::string expected;
    } cases[] = {
        {"empty presentation", deck(""), nothing},
        {"self-closing root", std::string("<p:presentation") + declarations + "/>", nothing},
        {"slide list, ids trimmed, signed and out of range",
         deck("<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/><p:sldId id=\" +257 \" r:id=\"rId3\"/>"
              "<p:sldId id=\"x\" r:id=\"rId4\"/><p:sldId id=\"4294967296\" r:id=\"rId5\"/>"
              "<p:sldId id=\"-1\" r:id=\"rId6\"/><p:sldId r:id=\"rId7\"></p:sldId></p:sldIdLst>"),
         "slides=256:rId2 257:rId3 -:rId4 -:rId5 -:rId6 -:rId7 masters=notes=- handout=- size=- type=- "
         "notes_size=- first=1 sections="},
        {"entries without a relationship id are warnings",
         deck("<p:sldIdLst><p:sldId id=\"256\"/><p:sldId id=\"257\" r:id=\"\"/><p:sldId id=\"258\" id2=\"rId1\"/>"
              "<p:sldId id=\"259\" x:id=\"rId1\"/><p:sldId id=\"260\" r:id=\"rId9\"/></p:sldIdLst>"),
         "slides=260:rId9 masters=notes=- handout=- size=- type=- notes_size=- first=1 sections="
         " warn:sldId without r:id warn:sldId without r:id warn:sldId without r:id warn:sldId without r:id"},
        {"relationship id unescaped",
         deck("<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId&amp;&#50;\"/></p:sldIdLst>"),
         "slides=256:rId&2 masters=notes=- handout=- size=- type=- notes_size=- first=1 sections="},
        {"other children of the slide list are skipped with their content",
         deck("<p:sldIdLst><x:sldId r:id=\"rId1\"/><p:extLst><p:sldId r:id=\"rId2\"/></p:extLst>"
              "<p:sldMasterId r:id=\"rId3\"/></p:sldIdLst>"),
         nothing},
        {"master list",
         deck("<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/><p:sldMasterId id=\"2147483649\"/>"
              "<p:sldMasterId r:id=\"rId7\"/></p:sldMasterIdLst>"),
         "slides=masters=2147483648:rId1 -:rId7 notes=- handout=- size=- type=- notes_size=- first=1 sections="
         " warn:sldMasterId without r:id"},
        {"two lists of each append",
         deck("<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst>"
              "<p:sldIdLst><p:sldId id=\"257\" r:id=\"rId3\"/></p:sldIdLst>"),
         "slides=256:rId2 257:rId3 masters=notes=- handout=- size=- type=- notes_size=- first=1 sections="},
        {"first notes and handout master win",
         deck("<p:notesMasterIdLst><p:notesMasterId r:id=\"rId10\"/><p:notesMasterId r:id=\"rId11\"/>"
              "</p:notesMasterIdLst><p:notesMasterIdLst><p:notesMasterId r:id=\"rId12\"/></p:notesMasterIdLst>"
              "<p:handoutMasterIdLst><p:handoutMasterId r:id=\"rId20\"/><p:handoutMasterId r:id=\"rId21\"/>"
              "</p:handoutMasterIdLst>"),
         "slides=masters=notes=rId10 handout=rId20 size=- type=- notes_size=- first=1 sections="},
        {"a master entry without r:id sets nothing; an empty one is kept",
         deck("<p:notesMasterIdLst><x:notesMasterId r:id=\"rId9\"/><p:notesMasterId/>"
              "<p:notesMasterId r:id=\"rId&lt;3\"/></p:notesMasterIdLst>"
              "<p:handoutMasterIdLst><p:handoutMasterId r:id=\"\"/><p:handoutMasterId r:id=\"rId21\"/>"
              "</p:handoutMasterIdLst>"),
         "slides=masters=notes=rId<3 handout= size=- type=- notes_size=- first=1 sections="},
        {"sizes in EMU and with units",
         deck("<p:sldSz cx=\"10in\" cy=\"7.5in\" type=\"screen4x3\"/><p:notesSz cx=\" 6858000 \" cy=\"9144000\"/>"),
         "slides=masters=notes=- handout=- size=9144000x6858000 type=screen4x3 notes_size=6858000x9144000 first=1 "
         "sections="},
        {"slide size type stored as written",
         deck("<p:sldSz cx=\"12192000\" cy=\"6858000\" type=\"Custom &amp; odd\"/>"),
         "slides=masters=notes=- handout=- size=12192000x6858000 type=Custom & odd notes_size=- first=1 sections="},
        {"slide size without a type", deck("<p:sldSz cx=\"12192000\" cy=\"6858000\"/>"),
         "slides=masters=notes=- handout=- size=12192000x6858000 type=- notes_size=- first=1 sections="},
        {"slide size with cx only",
         deck("<p:sldSz cx=\"9144000\" type=\"screen4x3\"/>"),
         "slides=masters=notes=- handout=- size=- type=- notes_size=- first=1 sections="
         " warn:sldSz without numeric cx and cy"},
        {"unreadable sizes",
         deck("<p:sldSz cx=\"wide\" cy=\"6858000\" type=\"screen4x3\"/><p:notesSz cx=\"1\" cy=\"2 in\"/>"),
         "slides=masters=notes=- handout=- size=- type=- notes_size=- first=1 sections="
         " warn:sldSz without numeric cx and cy warn:notesSz without numeric cx and cy"},
        {"first slide number negative", deck("", " firstSlideNum=\"-3\""),
         "slides=masters=notes=- handout=- size=- type=- notes_size=- first=-3 sections="},
        {"first slide number trimmed with a plus", deck("", " firstSlideNum=\" +7 \""),
         "slides=masters=notes=- handout=- size=- type=- notes_size=- first=7 sections="},
        {"first slide number not numeric", deck("", " firstSlideNum=\"two\""), nothing},
        {"first slide number out of range", deck("", " firstSlideNum=\"2147483648\""), nothing},
        {"rtl 1", deck("", " rtl=\"1\""),
         "slides=masters=notes=- handout=- size=- type=- notes_size=- first=1 rtl sections="},
        {"rtl true", deck("", " rtl=\"true\""),
         "slides=masters=notes=- handout=- size=- type=- notes_size=- first=1 rtl sections="},
        {"rtl on", deck("", " rtl=\"on\""), nothing},
        {"rtl TRUE", deck("", " rtl=\"TRUE\""), nothing},
        {"rtl 0", deck("", " rtl=\"0\""), nothing},
        {"sections from the extension list",
         deck("<p:extLst><p:ext uri=\"{521415D9-36F7-43E2-AB2F-B90AF26B5E84}\"><p14:sectionLst>"
              "<p14:section name=\"Intro &amp; more\" id=\"{A1}\"><p14:sldIdLst><p14:sldId id=\"256\"/>"
              "<p14:sldId id=\"bad\"/><p14:sldId/><p14:sldId id=\" 257\"/><p:sldId id=\"300\"/></p14:sldIdLst>"
              "</p14:section><p14:section/><x:section name=\"no\"/></p14:sectionLst></p:ext></p:extLst>"),
         "slides=masters=notes=- handout=- size=- type=- notes_size=- first=1 "
         "sections=[Intro & more|{A1}|256 257 ][|-|]"},
        {"section list under any extension, not directly in the list",
         deck("<p:extLst><p14:sectionLst><p14:section name=\"direct\"/></p14:sectionLst>"
              "<x:anything><p14:sectionLst><p14:section name=\"wrapped\"/></p14:sectionLst></x:anything>"
              "<p:ext><x:deeper><p14:sectionLst><p14:section name=\"deep\"/></p14:sectionLst></x:deeper></p:ext>"
              "</p:extLst>"),
         "slides=masters=notes=- handout=- size=- type=- notes_size=- first=1 sections=[wrapped|-|]"},
        {"a root that is not p:presentation still yields its children",
         "<x:deck xmlns:x=\"urn:example:other\" xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
         " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" firstSlideNum=\"5\">"
         "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst></x:deck>",
         "slides=256:rId2 masters=notes=- handout=- size=- type=- notes_size=- first=5 foreign-root sections="},
        {"a presentation root outside PresentationML",
         "<presentation><sldIdLst><sldId id=\"256\" r:id=\"rId2\"/></sldIdLst></presentation>",
         "slides=masters=notes=- handout=- size=- type=- notes_size=- first=1 foreign-root sections="},
        {"Strict namespaces",
         "<p:presentation xmlns:p=\"http://purl.oclc.org/ooxml/presentationml/main\""
         " xmlns:r=\"http://purl.oclc.org/ooxml/officeDocument/relationships\">"
         "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst></p:presentation>",
         "slides=256:rId2 masters=notes=- handout=- size=- type=- notes_size=- first=1 sections="},
        {"children outside PresentationML and unknown ones are skipped with their content",
         deck("<x:sldIdLst><p:sldId id=\"1\" r:id=\"rId1\"/></x:sldIdLst><x:sldSz cx=\"1\" cy=\"2\"/>"
              "<p:custShowLst><p:sldIdLst><p:sldId id=\"2\" r:id=\"rId2\"/></p:sldIdLst></p:custShowLst>"
              "<p:defaultTextStyle><p:sldSz cx=\"1\"/></p:defaultTextStyle>"),
         nothing},
        {"alternate content resolved",
         deck("<mc:AlternateContent><mc:Choice Requires=\"p\"><p:sldIdLst><p:sldId id=\"1\" r:id=\"rIdA\"/>"
              "</p:sldIdLst></mc:Choice><mc:Fallback><p:sldIdLst><p:sldId id=\"2\" r:id=\"rIdB\"/></p:sldIdLst>"
              "</mc:Fallback></mc:AlternateContent>"),
         "slides=1:rIdA masters=notes=- handout=- size=- type=- notes_size=- first=1 sections="},
        {"ignorable markup before the root",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- deck --><?pi x?>\n" + deck("", " rtl=\"1\""),
         "slides=masters=notes=- handout=- size=- type=- notes_size=- first=1 rtl sections="},
    };
    // Every case shares this one assertion, so c.what labels the failing case while the loop
    // carries on to the rest.
    for (const auto& c : cases) EXPECT_EQ(parsed(c.input), c.expected) << c.what;
}

// Offsets are byte positions of the '<' that opens the start tag, for kept entries and warnings
// alike.
TEST(PresentationPart, OffsetsPointAtStartTags) {
    const std::string input =
        deck("<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/><p:sldMasterId/></p:sldMasterIdLst>"
             "<p:sldIdLst>\n  <p:sldId id=\"256\" r:id=\"rId2\"/><p:sldId/><p:sldId id=\"257\" r:id=\"rId3\"/>"
             "</p:sldIdLst><p:sldSz cx=\"1\"/><p:notesSz/>");
    auto presentation = Presentation::parse(input);
    ASSERT_TRUE(presentation);
    // Finds the nth occurrence of tag, counting from 0, with each search starting one byte past
    // the last hit. The trailing space in "<p:sldId " keeps it from matching <p:sldIdLst or
    // <p:sldId/>.
    const auto at = [&](const char* tag, std::size_t nth = 0) {
        std::size_t offset = input.find(tag);
        while (nth-- > 0) offset = input.find(tag, offset + 1);
        return offset;
    };
    // The master without r:id is dropped, leaving one, and the slide list keeps two of its three
    // entries.
    ASSERT_EQ(presentation->masters.size(), 1u);
    EXPECT_EQ(presentation->masters[0].offset, at("<p:sldMasterId "));
    ASSERT_EQ(presentation->slides.size(), 2u);
    EXPECT_EQ(presentation->slides[0].offset, at("<p:sldId "));
    EXPECT_EQ(presentation->slides[1].offset, at("<p:sldId ", 1));
    // Warnings follow document order, so the master list comes before the slide list and the size
    // elements. A sldSz with only cx and a notesSz with neither both warn at their start tags.
    const std::vector<Warning> expected_warnings = {
        {"sldMasterId without r:id", at("<p:sldMasterId/>")},
        {"sldId without r:id", at("<p:sldId/>")},
        {"sldSz without numeric cx and cy", at("<p:sldSz")},
        {"notesSz without numeric cx and cy", at("<p:notesSz")},
    };
    EXPECT_EQ(presentation->warnings, expected_warnings);
}

// A notes size element is noted even when it gives no size, so that its
// absence can be told from its being unreadable.
TEST(PresentationPart, NotesSizeElementPresence) {
    // present is compared with has_notes_size_element and sized with whether notes_size holds a
    // value; a p:sldSz alone must set neither.
    const struct {
        std::string body;
        bool present;
        bool sized;
    } cases[] = {
        {"", false, false},
        {"<p:notesSz cx=\"6858000\" cy=\"9144000\"/>", true, true},
        {"<p:notesSz cx=\"wide\"/>", true, false},
        {"<p:sldSz cx=\"6858000\" cy=\"9144000\"/>", false, false},
    };
    for (const auto& c : cases) {
        auto presentation = Presentation::parse(deck(c.body));
        ASSERT_TRUE(presentation) << c.body;
        EXPECT_EQ(presentation->has_notes_size_element, c.present) << c.body;
        EXPECT_EQ(presentation->notes_size.has_value(), c.sized) << c.body;
    }
}

// Each case must fail, and its full error text, message and offset included, must match.
TEST(PresentationPart, Errors) {
    // The slide list and the root are never closed, so the input ends inside an element and the
    // offset is the input length.
    const std::string unclosed = std::string("<p:presentation") + declarations + "><p:sldIdLst><p:sldId r:id=\"a\"/>";
    // p:sldId opens without closing, so </p:sldIdLst> is the first end tag that does not match.
    const std::string mismatched = "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
                                   "<p:sldIdLst><p:sldId></p:sldIdLst></p:presentation>";
    // The same mismatch deep in section markup: p14:sldId is still open when </p14:section>
    // arrives.
    const std::string in_section = deck("<p:extLst><p:ext><p14:sectionLst><p14:section name=\"a\"><p14:sldIdLst>"
                                        "<p14:sldId id=\"1\"></p14:section>");
    // Offset 0 marks the start of input, as for a DTD or leading text. In the
    // declaration-and-comment case, 39 is the full length (21 + 1 + 16 + 1 bytes), where the
    // parser runs out without finding a root.
    const struct {
        const char* what;
        std::string input;
        Error expected;
    } cases[] = {
        {"empty part", "", Error::xml("", 0, "no root element")},
        {"declaration and comment only", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n",
         Error::xml("", 39, "no root element")},
        {"text before the root", "deck<p:presentation/>", Error::xml("", 0, "text outside the root element")},
        {"document type declaration", "<!DOCTYPE p:presentation><p:presentation/>",
         Error::xml("", 0, "DTD declarations are not allowed in package parts")},
        {"unclosed element", unclosed,
         Error::xml("", unclosed.size(), "unexpected end of document inside an element")},
        {"mismatched end tag", mismatched,
         Error::xml("", mismatched.find("</p:sldIdLst>"), "end tag does not match the open element")},
        {"mismatched end tag deep in a section", in_section,
         Error::xml("", in_section.find("</p14:section>"), "end tag does not match the open element")},
    };
    // ASSERT_FALSE ends the test at the first input that parses, so error() is read only after a
    // failed parse.
    for (const auto& c : cases) {
        auto presentation = Presentation::parse(c.input);
        ASSERT_FALSE(presentation) << c.what;
        EXPECT_EQ(presentation.error().to_string(), c.expected.to_string()) << c.what;
    }
}

}  // namespace
}  // namespace velmora::core
