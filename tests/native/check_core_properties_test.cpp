/*
 * Tests the CPR rules on the core properties part: each Case lists edits made to a fresh
 * sound_deck, and only the CPR findings are compared with the expected texts. The cases cover the
 * root element, typed dates, repeated and unexpected elements, and which package relationship
 * leads to the part.
 */
#include <gtest/gtest.h>

#include "rule_deck.hpp"

namespace velmora::testing::rules {
namespace {

// Relationship type that core_relationship writes, so an added entry is found the same way as the
// deck's own.
const std::string core_type = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";

// A labelled case: edits applied in order to a sound deck, and the exact CPR findings expected,
// with none for a sound result.
struct Case {
    std::string what;
    std::vector<Edit> edits;
    std::vector<std::string> expected;
};

// Builds a .rels entry of the core properties type; external adds TargetMode="External".
std::string core_relationship(std::string_view id, std::string_view target, bool external = false) {
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + core_type + "\" Target=\"" + std::string(target) +
           "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
}

TEST(CorePropertyRules, OneFaultPerPackage) {
    const std::string core(core_part);
    const std::string created = "<dcterms:created xsi:type=\"dcterms:W3CDTF\">";
    const std::string title = "<dc:title>Deck</dc:title>";
    // Expected texts mark a byte position with the text found there, in @{...}; with_offsets
    // resolves these against the edited deck.
    const std::string at_core = "/docProps/core.xml (byte @{";
    const std::string sound_rel = core_relationship("rId2", "docProps/core.xml");
    // Repeats are judged by the name as written, so d:title bound to the same namespace is no
    // repeat, and content nested inside a property is not checked. A relationship to a missing
    // part gives no finding. Only the first core relationship is followed, while an external one
    // is skipped in favour of the next.
    const Case cases[] = {
        {"a sound deck", {}, {}},
        {"another root", {{core, "cp:coreProperties", "cp:props"}, {core, "</cp:coreProperties>", "</cp:props>"}},
         {"CPR001 /docProps/core.xml () root element is cp:props"}},
        {"the right name in another namespace", {{core, "", "<coreProperties xmlns=\"urn:x\"/>"}},
         {"CPR001 /docProps/core.xml () root element is coreProperties"}},
        {"a root attribute", {{core, "<cp:coreProperties", "<cp:coreProperties xml:lang=\"en\""}},
         {"CPR001 /docProps/core.xml () root element has attributes"}},
        {"a date without its type", {{core, created, "<dcterms:created>"}},
         {"CPR002 " + at_core + "<dcterms:created}) dcterms:created lacks xsi:type=\"dcterms:W3CDTF\""}},
        {"a date with another type", {{core, created, "<dcterms:created xsi:type=\"xsd:dateTime\">"}},
         {"CPR002 " + at_core + "<dcterms:created}) dcterms:created lacks xsi:type=\"dcterms:W3CDTF\""}},
        {"a typed modification date", {{core, title, title + "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">x</dcterms:modified>"}}, {}},
        {"a repeated title", {{core, title, title + "<dc:title >Again</dc:title>"}},
         {"CPR003 " + at_core + "<dc:title >}) dc:title appears more than once"}},
        {"repetition is judged by the name as written",
         {{core, title, title + "<d:title xmlns:d=\"http://purl.org/dc/elements/1.1/\">Again</d:title>"}}, {}},
        {"an element outside the fifteen", {{core, title, title + "<dc:rights>r</dc:rights>"}},
         {"CPR004 " + at_core + "<dc:rights}) unexpected element dc:rights"}},
        {"a property in the wrong namespace", {{core, title, "<cp:title>Deck</cp:title>"}},
         {"CPR004 " + at_core + "<cp:title}) unexpected element cp:title"}},
        {"nested content is not examined", {{core, "<dc:title>Deck", "<dc:title><dc:rights/><dc:rights/>Deck"}}, {}},
        {"a core properties relationship to nothing",
         {{"/_rels/.rels", "Target=\"docProps/core.xml\"", "Target=\"docProps/gone.xml\""}, {core, title, "<x/>"}}, {}},
        {"only the first relationship is examined",
         {{"/_rels/.rels", sound_rel, sound_rel + core_relationship("rId3", "docProps/other.xml")},
          {"/docProps/other.xml", "", "<x/>"}},
         {}},
        {"an external relationship is passed over",
         {{"/_rels/.rels", sound_rel, core_relationship("rId3", "http://example.com/core.xml", true) + sound_rel},
          {core, title, "<dc:rights>r</dc:rights>"}},
         {"CPR004 " + at_core + "<dc:rights}) unexpected element dc:rights"}},
    };
    // A fresh deck per case keeps edits from leaking between cases, and SCOPED_TRACE names the
    // failing case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pptx::Deck deck = sound_deck();
        apply(deck, c.edits);
        EXPECT_EQ(findings_of(deck.zip(), {"CPR"}), with_offsets(c.expected, deck));
    }
}

}  // namespace
}  // namespace velmora::testing::rules
