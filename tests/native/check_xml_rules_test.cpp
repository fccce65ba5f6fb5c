/*
 * Tests the checker's XML rules on packages made by editing a sound deck. OneFaultPerPackage
 * starts each row from a fresh deck and applies that row's edits. It runs findings_of limited to
 * rules named XML and compares the result, in order, with the expected lines. Those lines are
 * first passed through with_offsets together with the same edited deck, which matters for lines
 * that name a byte as @{text}. The last two tests build packages by hand: one with a part whose
 * read fails, one that counts the parts a check run reads.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "rule_deck.hpp"

namespace velmora::testing::rules {
namespace {

// The full declaration with standalone; a row puts it in front of the slide to show that an
// upper-case UTF-8 name raises no finding.
constexpr std::string_view declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";

// ASCII text as UTF-16LE after a byte-order mark.
std::string utf16le(std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        // Each ASCII byte becomes one 16-bit unit with a zero high byte, so "ab" gives FF FE 61 00
        // 62 00; only ASCII input comes out as the same text.
        out += c;
        out += '\0';
    }
    return out;
}

// Builds a declaration around any encoding name, without standalone: declared("utf-8", "<a/>")
// gives <?xml version="1.0" encoding="utf-8"?><a/>.
std::string declared(std::string_view encoding, std::string_view rest) {
    return "<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>" + std::string(rest);
}

// Each Transitional namespace URI must occur in the slide, since find would return npos and
// replace would then throw std::out_of_range; only the first occurrence of each is swapped for its
// Strict form.
std::string strict_slide() {
    std::string slide = pptx::slide_xml(pptx::picture_shape(2, "rId2"));
    const std::pair<std::string_view, std::string_view> forms[] = {
        {"http://schemas.openxmlformats.org/drawingml/2006/main", "http://purl.oclc.org/ooxml/drawingml/main"},
        {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
         "http://purl.oclc.org/ooxml/officeDocument/relationships"},
        {"http://schemas.openxmlformats.org/presentationml/2006/main", "http://purl.oclc.org/ooxml/presentationml/main"},
    };
    for (const auto& [transitional, strict] : forms) slide.replace(slide.find(transitional), transitional.size(), strict);
    return slide;
}

const std::string sound_slide = pptx::slide_xml(pptx::picture_shape(2, "rId2"));
// p:cSld is never closed, so </p:sld> is the first end tag that does not match, which is where the
// XML001 rows point.
const std::string broken_slide = "<p:sld" + std::string(pml_namespaces) + "><p:cSld></p:sld>";

// well_formed becomes the xml_well_formed option; in the one row that sets it false, the broken
// Strict slide yields only the XML003 count and no XML001.
struct Case {
    std::string what;
    std::vector<Edit> edits;
    std::vector<std::string> expected;
    bool well_formed = true;
};

// Rules shown by the rows: a missing encoding, or UTF-8 in either case, raises nothing. Any other
// declared name gives XML002, UTF-16LE included, and a UTF-16 byte-order mark gives XML004.
// Malformed text, a repeated attribute, an unbound prefix and a DTD give XML001. A part that fails
// well-formedness is left out of the Strict/Transitional count. Only relationships parts and parts
// whose content type is XML are read, with type parameters and case ignored.
TEST(XmlRules, OneFaultPerPackage) {
    const std::string slide(slide_part);
    const std::string core(core_part);
    const Case cases[] = {
        {"a sound deck", {}, {}},
        {"a UTF-8 declaration in either case", {{slide, "", std::string(declaration) + sound_slide},
                                                {core, "", declared("utf-8", *sound_deck().get(core_part))}}, {}},
        {"a UTF-16 slide declaring UTF-16",
         {{slide, "", utf16le(declared("UTF-16", sound_slide))}},
         {"XML004 /ppt/slides/slide1.xml () part is UTF-16 encoded"}},
        {"ISO-8859-1", {{slide, "", declared("ISO-8859-1", sound_slide)}},
         {"XML002 /ppt/slides/slide1.xml () declared encoding is ISO-8859-1"}},
        {"UTF-16LE is not one of the two names", {{slide, "", declared("UTF-16LE", sound_slide)}},
         {"XML002 /ppt/slides/slide1.xml () declared encoding is UTF-16LE"}},
        {"single quotes and spaces around '='",
         {{slide, "", "\xEF\xBB\xBF<?xml version='1.0' encoding = 'latin1'?>" + sound_slide}},
         {"XML002 /ppt/slides/slide1.xml () declared encoding is latin1"}},
        {"a Shift_JIS part: the declaration is read from the valid UTF-8 before its first other byte",
         {{core, "", declared("Shift_JIS", "<!--\x93\xfa\x96\x7b-->") + *sound_deck().get(core_part)}},
         {"XML002 /docProps/core.xml () declared encoding is Shift_JIS"}},
        {"no encoding declared", {{slide, "", "<?xml version=\"1.0\"?>" + sound_slide}}, {}},
        {"a declaration that never ends", {{slide, "", "<?xml version=\"1.0\" encoding=\"ascii\"" + sound_slide}},
         {"XML001 /ppt/slides/slide1.xml (byte 0) unterminated processing instruction"}},
        {"not well-formed", {{slide, "", broken_slide}},
         {"XML001 /ppt/slides/slide1.xml (byte @{</p:sld>}) end tag does not match the open element"}},
        {"a relationship with Id twice",
         {{std::string(slide_rels), "Id=\"rId1\"", "Id=\"rId1\" Id=\"rId5\""}},
         {"XML001 /ppt/slides/_rels/slide1.xml.rels (byte @{Id=\"rId5\"}) duplicate attribute"}},
        {"an attribute with an undeclared prefix", {{slide, "<p:cSld>", "<p:cSld foo:z=\"1\">"}},
         {"XML001 /ppt/slides/slide1.xml (byte @{foo:z}) undeclared namespace prefix"}},
        {"a DTD", {{core, "", "<!DOCTYPE x>" + *sound_deck().get(core_part)}},
         {"XML001 /docProps/core.xml (byte 0) DTD declarations are not allowed in package parts"}},
        {"a broken part is not classified, so Strict is not counted",
         {{slide, "", strict_slide()}, {slide, "</p:cSld>", ""}},
         {"XML001 /ppt/slides/slide1.xml (byte @{</p:sld>}) end tag does not match the open element"}},
        {"without the well-formedness check a broken part is still classified",
         {{slide, "", strict_slide()}, {slide, "</p:cSld>", ""}},
         {"XML003 - () 1 part(s) use Strict namespaces (e.g. /ppt/slides/slide1.xml) and 5 use Transitional "
          "(e.g. /ppt/presentation.xml)"},
         false},
        {"a Strict slide among Transitional parts", {{slide, "", strict_slide()}},
         {"XML003 - () 1 part(s) use Strict namespaces (e.g. /ppt/slides/slide1.xml) and 5 use Transitional "
          "(e.g. /ppt/presentation.xml)"}},
        {"only relationships parts and XML content types are read",
         {{"/ppt/media/broken.png", "", "<a>"}, {"/ppt/notes.txt", "", "<a>"},
          {"/[Content_Types].xml", "</Types>",
           "<Default Extension=\"txt\" ContentType=\"text/plain\"/><Default Extension=\"png\" "
           "ContentType=\"image/png\"/></Types>"},
          {"/ppt/_rels/broken.png.rels", "", "<Relationships"}},
         {"XML001 /ppt/_rels/broken.png.rels (byte 14) unterminated start tag"}},
        {"a content type with parameters and odd case is an XML one",
         {{"/ppt/data.dat", "", "<a>"},
          {"/[Content_Types].xml", "</Types>",
           "<Default Extension=\"dat\" ContentType=\" Application/XML ; charset=utf-8\"/></Types>"}},
         {"XML001 /ppt/data.dat (byte 3) unexpected end of document inside an element"}},
    };
    // A fresh deck per row keeps one row's edits out of the next, and SCOPED_TRACE labels any
    // failure with the row's description.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pptx::Deck deck = sound_deck();
        apply(deck, c.edits);
        EXPECT_EQ(findings_of(deck.zip(), {"XML"}, {.xml_well_formed = c.well_formed}), with_offsets(c.expected, deck));
    }
}

// The second item's extra fields make reading /ppt/a.xml fail; the finding must quote the same
// error text that read_part_bytes reports and give no byte position.
TEST(XmlRules, UnreadablePartIsReported) {
    pptx::Deck deck = sound_deck();
    std::vector<ZipItem> items;
    items.push_back({"[Content_Types].xml", bytes_of(*deck.get("/[Content_Types].xml"))});
    items.push_back({"ppt/a.xml", bytes_of("<a/>"), false, 14});
    auto package = core::Package::from_bytes(build_zip(items).bytes);
    ASSERT_TRUE(package);
    core::Bytes ignored;
    const std::string reason = package->read_part_bytes("/ppt/a.xml", ignored).error().to_string();
    EXPECT_EQ(findings_of(build_zip(items).bytes, {"XML"}),
              std::vector<std::string>{"XML001 /ppt/a.xml () part could not be read: " + reason});
}

TEST(XmlRules, EveryXmlPartReadIsCounted) {
    pptx::Deck deck;
    deck.set("/[Content_Types].xml", *sound_deck().get("/[Content_Types].xml"));
    deck.set("/a.xml", "<a/>");
    // /b.png holds XML text too, yet the expected count of one leaves it out.
    deck.set("/b.png", "<b/>");
    auto package = core::Package::from_bytes(deck.zip());
    ASSERT_TRUE(package);
    const check::Report without_crc = check::check(*package, {.verify_crc = false});
    EXPECT_EQ(without_crc.parts_checked, 1u);  // a.xml; the stream itself is no part
}

}  // namespace
}  // namespace velmora::testing::rules
