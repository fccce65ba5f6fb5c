// The relationship and package rules, each shown by a small deck edited to
// break it alone, with the findings compared in the order they are produced.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "check/check.hpp"
#include "check/groups.hpp"
#include "core/opc/opc.hpp"
#include "pptx_builder.hpp"

namespace velmora::check {
namespace {

using testing::pptx::Deck;
using testing::pptx::rels_xml;

// Paths the cases edit. The package's and the presentation's relationships parts exist in the
// healthy deck. Slide 9's relationships part names a source the deck does not hold, so setting it
// makes an orphan.
const std::string package_rels = "/_rels/.rels";
const std::string presentation_rels = "/ppt/_rels/presentation.xml.rels";
const std::string slide_rels = testing::pptx::slide_rels_name(1);
const std::string orphan_rels = testing::pptx::slide_rels_name(9);
// The main document's content type. healthy_deck gives the presentation part this type, because
// under the xml Default alone the part would be application/xml and PKG002 would fire, as the
// plain XML type case shows.
const std::string presentation_type = "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
const std::string core_type = "application/vnd.openxmlformats-package.core-properties+xml";
// Full relationship type URIs for the thumbnail and core properties rules (PKG004, PKG003). They
// are passed to rels_xml and also written into raw Type attributes.
const std::string thumbnail = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail";
const std::string core_properties = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
// The namespace REL001 requires on the root; the urn:x case shows that the right local name alone
// is not enough.
const std::string rels_namespace = "http://schemas.openxmlformats.org/package/2006/relationships";

// Text goes in unescaped, so name and type must not contain quotes or ampersands.
std::string override_of(std::string_view name, std::string_view type) {
    return "<Override PartName=\"" + std::string(name) + "\" ContentType=\"" + std::string(type) + "\"/>";
}

// Any .xml part without an Override gets application/xml and any .png gets image/png, so a case
// gives a part its proper type through an override, which is appended after the three Defaults.
std::string content_types(std::string_view overrides) {
    return "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Default Extension=\"png\" ContentType=\"image/png\"/>" +
           std::string(overrides) + "</Types>";
}

// A relationships part around hand-written children, for what rels_xml cannot write.
std::string raw_rels(std::string_view children) {
    // Children go in verbatim. This lets a case write a Relationship lacking an attribute, an
    // unknown TargetMode, an empty Type or a foreign element.
    return "<Relationships xmlns=\"" + rels_namespace + "\">" + std::string(children) + "</Relationships>";
}

// One slide, reached from the presentation, reached from the package.
Deck healthy_deck() {
    Deck deck = testing::pptx::basic_deck({""});
    // Replaces the content types so the presentation part has the main document type; with the xml
    // Default alone PKG002 would report it.
    deck.set("/[Content_Types].xml", content_types(override_of("/ppt/presentation.xml", presentation_type)));
    return deck;
}

// A finding reduced to plain values. The defaulted == compares code, message, part and location,
// so a location that is one byte off fails a case.
struct Seen {
    std::string code;
    std::string message;
    std::optional<std::string> part;
    std::optional<std::string> location;
    bool operator==(const Seen&) const = default;
};

// Lets gtest print vectors of Seen on a mismatch; an absent part or location prints as -.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << seen.code << " \"" << seen.message << "\" part=" << seen.part.value_or("-")
               << " at=" << seen.location.value_or("-");
}

// What running the relationships group alone gives: its findings and the report's parts_checked
// count.
struct GroupRun {
    std::vector<Seen> findings;  // in production order
    std::uint64_t parts_checked = 0;
};

// Zips the deck, reads it back as a package and runs only check_relationships with default
// options, so findings from the other groups never appear. A deck that fails to open records a
// test failure and yields an empty run.
GroupRun run_group(const Deck& deck) {
    auto package = core::Package::from_bytes(deck.zip());
    if (!package) {
        ADD_FAILURE() << package.error().to_string();
        return {};
    }
    Report report;
    const CheckOptions options;
    Sink sink(report, options);
    check_relationships(*package, sink);
    // Findings are copied in report order, without the driver's sorting, which is what the order
    // comparisons depend on.
    GroupRun run{{}, report.parts_checked};
    for (const Finding& finding : report.findings)
        run.findings.push_back({std::string(finding.code()), finding.message, finding.part, finding.location});
    return run;
}

// "byte N" for the start tag of the `nth` (from 1) child of a part's root element.
std::string child_location(const std::string& xml, std::size_t nth) {
    // Scans '<' characters after the root's start tag, counting each one that does not open an end
    // tag. For "<R><A/><B/></R>" and nth 2, A at byte 3 counts one and B at byte 7 counts two,
    // giving "byte 7". Nested elements count too, which fits the flat children of a relationships
    // part. Too few start tags throws.
    std::size_t at = xml.find('<');  // the root
    for (std::size_t seen = 0; seen < nth;) {
        at = xml.find('<', at + 1);
        if (at == std::string::npos) throw std::logic_error("no such child element");
        if (xml[at + 1] != '/') ++seen;
    }
    return "byte " + std::to_string(at);
}

// The finding a rule makes on the `child`-th element (0: none) of an edited part.
struct Expected {
    // The rule is compared through its code string. A child of 0 expects a finding without
    // location; any other value needs part to be set.
    const Rule* rule;
    std::string message;
    std::optional<std::string> part;
    std::size_t child = 0;
};

// REL008 names the part and has no location; it is what a part with no relationship pointing at it
// produces.
Expected unreachable(std::string part) {
    return {&REL008, "part is not the target of any relationship", std::move(part)};
}

// A part set on the healthy deck; an empty text removes it.
using Edit = std::pair<std::string, std::string>;

// Edits apply in order on a fresh healthy deck, so a later edit of the same name wins.
Deck edited_deck(const std::vector<Edit>& edits) {
    Deck deck = healthy_deck();
    for (const auto& [name, text] : edits) deck.set(name, text);
    return deck;
}

struct Case {
    const char* name;
    std::vector<Edit> edits;
    std::vector<Expected> expected;
};

// Turns expectations into Seen values. Each location is taken from the bytes the deck actually
// holds for that part, so the expected offset follows whatever rels_xml writes. A nonzero child
// needs part to name a part present in the deck.
std::vector<Seen> seen_for(const Deck& deck, const std::vector<Expected>& expected) {
    std::vector<Seen> seen;
    for (const Expected& e : expected) {
        std::optional<std::string> location;
        if (e.child != 0) location = child_location(*deck.get(*e.part), e.child);
        seen.push_back({std::string(e.rule->code), e.message, e.part, location});
    }
    return seen;
}

// Each case builds its own deck and compares the whole finding list, so an extra finding, a
// missing one or a change of order fails it. SCOPED_TRACE adds the case name to any failure.
void expect_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Deck deck = edited_deck(c.edits);
        EXPECT_EQ(run_group(deck).findings, seen_for(deck, c.expected));
    }
}

// Shared edits. Nothing in the healthy deck targets the media part, so on its own it yields
// REL008; cases that relate to it from the slide add it to keep that finding away.
const Edit media_part{"/ppt/media/a.png", "png"};
const Edit core_part{"/docProps/core.xml", "<x/>"};
const Edit thumbnail_part{"/docProps/thumbnail.png", "png"};
// Gives core.xml its core properties content type, so the PKG003 content-type check stays quiet
// while another rule is tested.
const Edit core_types{"/[Content_Types].xml", content_types(override_of("/ppt/presentation.xml", presentation_type) +
                                                           override_of("/docProps/core.xml", core_type))};

// Slide 1's relationships part, which the healthy deck lacks (adding it raises parts_checked from
// 2 to 3), set to the given text.
Edit slide_rels_with(std::string text) { return {slide_rels, std::move(text)}; }
// The package's relationships: the main document, then `extra`.
Edit package_rels_with(std::vector<testing::pptx::Rel> extra) {
    // The officeDocument entry goes first as rId1, so the extra ids start at rId2 and the main
    // document stays a target.
    extra.insert(extra.begin(), {"rId1", "officeDocument", "ppt/presentation.xml"});
    return {package_rels, rels_xml(extra)};
}

TEST(CheckRelationships, HealthyDeckHasNoFinding) {
    const GroupRun run = run_group(healthy_deck());
    // The baseline that every case edits must itself be silent, or each case would carry its
    // findings.
    EXPECT_EQ(run.findings, std::vector<Seen>{});
}

TEST(CheckRelationships, RelationshipRules) {
    // Written into raw children where a case needs rels_xml's output to leave out Target or to
    // carry a bogus TargetMode.
    const std::string image_rel = "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\"";
    expect_cases({
        {"root with another name", {slide_rels_with("<Rels xmlns=\"" + rels_namespace + "\"/>")},
         {{&REL001, "root element is not Relationships in the relationships namespace", slide_rels}}},
        {"root in another namespace", {slide_rels_with("<Relationships xmlns=\"urn:x\"/>")},
         {{&REL001, "root element is not Relationships in the relationships namespace", slide_rels}}},
        {"duplicate id at the second element",
         {media_part, slide_rels_with(rels_xml({{"rId1", "image", "../media/a.png"}, {"rId1", "image", "../media/a.png"}}))},
         {{&REL002, "Id rId1 is declared more than once", slide_rels, 2}}},
        {"relationship without a target", {slide_rels_with(raw_rels("<Relationship Id=\"rId1\" " + image_rel + "/>"))},
         {{&REL003, "Relationship without Id, Type or Target", slide_rels, 1}}},
        {"unknown TargetMode",
         {slide_rels_with(
             raw_rels("<Relationship Id=\"rId1\" " + image_rel + " Target=\"slide1.xml\" TargetMode=\"Bogus\"/>"))},
         {{&REL003, "TargetMode is neither Internal nor External", slide_rels, 1}}},
        {"unexpected element", {slide_rels_with(raw_rels("<Other/>"))},
         {{&REL003, "unexpected element in a Relationships part", slide_rels, 1}}},
        {"missing slide", {slide_rels_with(rels_xml({{"rId2", "slide", "../slides/slide3.xml"}}))},
         {{&REL004, "relationship rId2 (slide) targets /ppt/slides/slide3.xml, which does not exist", slide_rels, 1}}},
        {"missing target of a type without a slash",
         {slide_rels_with(raw_rels("<Relationship Id=\"rId1\" Type=\"urn:kind\" Target=\"gone.xml\"/>"))},
         {{&REL004, "relationship rId1 (urn:kind) targets /ppt/slides/gone.xml, which does not exist", slide_rels, 1}}},
        {"colon after a slash is no scheme", {slide_rels_with(rels_xml({{"rId1", "image", "/a:b.xml"}}))},
         {{&REL004, "relationship rId1 (image) targets /a:b.xml, which does not exist", slide_rels, 1}}},
        {"target is its own relationships part", {slide_rels_with(rels_xml({{"rId1", "image", "_rels/slide1.xml.rels"}}))},
         {{&REL005, "relationship rId1 targets the Relationships part /ppt/slides/_rels/slide1.xml.rels", slide_rels, 1}}},
        {"target is a missing relationships part", {slide_rels_with(rels_xml({{"rId1", "image", "_rels/slide7.xml.rels"}}))},
         {{&REL005, "relationship rId1 targets the Relationships part /ppt/slides/_rels/slide7.xml.rels", slide_rels, 1}}},
        {"id starting with a digit", {media_part, slide_rels_with(rels_xml({{"1abc", "image", "../media/a.png"}}))},
         {{&REL006, "Id \"1abc\" is not an XML name", slide_rels, 1}}},
        {"id with a colon", {media_part, slide_rels_with(rels_xml({{"r:1", "image", "../media/a.png"}}))},
         {{&REL006, "Id \"r:1\" is not an XML name", slide_rels, 1}}},
        {"empty id", {media_part, slide_rels_with(rels_xml({{"", "image", "../media/a.png"}}))},
         {{&REL006, "Id \"\" is not an XML name", slide_rels, 1}}},
        {"id shown in quoted form", {media_part, slide_rels_with(rels_xml({{"a&quot;b", "image", "../media/a.png"}}))},
         {{&REL006, "Id \"a\\\"b\" is not an XML name", slide_rels, 1}}},
        {"XML names pass",
         {media_part, slide_rels_with(rels_xml({{"rId1", "image", "../media/a.png"},
                                                {"_x", "image", "../media/a.png"},
                                                {"\xC3\xA9lan", "image", "../media/a.png"},
                                                {"a-b.c_9\xC3\xA9", "image", "../media/a.png"}}))},
         {}},
        {"orphan relationships part is not read", {{orphan_rels, rels_xml({{"1bad", "image", "gone.png"}})}},
         {{&REL007, "Relationships part for a part that does not exist", orphan_rels}}},
        {"part nothing targets", {media_part}, {unreachable(media_part.first)}},
        {"external relationship reaches nothing",
         {media_part, slide_rels_with(rels_xml({{"rId1", "hyperlink", "../media/a.png", true}}))},
         {unreachable(media_part.first)}},
        {"external target that is no part", {slide_rels_with(rels_xml({{"rId1", "hyperlink", "gone.xml", true}}))}, {}},
        {"a part's relationship to itself reaches it",
         {{"/ppt/tags/tag1.xml", "<x/>"}, {"/ppt/tags/_rels/tag1.xml.rels", rels_xml({{"rId1", "tags", "tag1.xml"}})}},
         {}},
        {"targets compare ignoring ASCII case",
         {{presentation_rels, rels_xml({{"rId1", "slide", "SLIDES/Slide1.XML"}})}}, {}},
        {"web address without External mode",
         {slide_rels_with(rels_xml({{"rId1", "hyperlink", "http://example.com/a.xml"}}))},
         {{&REL009, "relationship rId1 has Internal mode but an absolute target http://example.com/a.xml", slide_rels, 1}}},
        {"drive letter", {slide_rels_with(rels_xml({{"rId1", "image", "C:/x.xml"}}))},
         {{&REL009, "relationship rId1 has Internal mode but an absolute target C:/x.xml", slide_rels, 1}}},
        {"scheme with digits and signs", {slide_rels_with(rels_xml({{"rId1", "image", "a1+b-c.d:x"}}))},
         {{&REL009, "relationship rId1 has Internal mode but an absolute target a1+b-c.d:x", slide_rels, 1}}},
        {"relative path upwards", {media_part, slide_rels_with(rels_xml({{"rId1", "image", "../media/a.png"}}))}, {}},
        {"targets that are only a fragment name the source itself",
         {slide_rels_with(rels_xml({{"rId1", "hyperlink", "#_ftn1"}, {"rId2", "hyperlink", "#slide=3"}}))}, {}},
        {"a fragment after a missing part still names that part",
         {slide_rels_with(rels_xml({{"rId1", "hyperlink", "slide9.xml#_ftn1"}}))},
         {{&REL004, "relationship rId1 (hyperlink) targets /ppt/slides/slide9.xml, which does not exist", slide_rels, 1}}},
        {"empty type", {slide_rels_with(raw_rels("<Relationship Id=\"rId1\" Type=\"\" Target=\"slide1.xml\"/>"))},
         {{&REL010, "relationship rId1 has an empty Type", slide_rels, 1}}},
        {"type of spaces", {slide_rels_with(raw_rels("<Relationship Id=\"rId1\" Type=\"   \" Target=\"slide1.xml\"/>"))},
         {{&REL010, "relationship rId1 has an empty Type", slide_rels, 1}}},
    });
}

// officeDocument, extended properties and custom properties are counted in /_rels/.rels.
// Thumbnails and core properties are counted per source part, as the slide cases show.
TEST(CheckRelationships, PackageRules) {
    // Without the package relationships the presentation is no longer a target, so REL008 comes
    // before PKG001, which carries no part. An external officeDocument counts, so PKG001 stays
    // quiet, yet it names no part and leaves nothing for PKG002. A main document with no content
    // type at all gives no PKG002, and a missing one is reported only as REL004. Content types
    // compare ignoring case.
    expect_cases({
        {"no package relationships part",
         {{package_rels, ""}},
         {unreachable("/ppt/presentation.xml"),
          {&PKG001, "no officeDocument relationship in /_rels/.rels"}}},
        {"package relationships without officeDocument",
         {core_types, core_part, {package_rels, rels_xml({{"rId1", core_properties, "docProps/core.xml"}})}},
         {unreachable("/ppt/presentation.xml"),
          {&PKG001, "no officeDocument relationship in /_rels/.rels"}}},
        {"two officeDocument relationships", {package_rels_with({{"rId2", "officeDocument", "ppt/presentation.xml"}})},
         {{&PKG001, "2 officeDocument relationships", package_rels}}},
        {"external officeDocument counts but has no content type",
         {{package_rels, rels_xml({{"rId1", "officeDocument", "http://example.com/p.xml", true}})}},
         {unreachable("/ppt/presentation.xml")}},
        {"main document of a plain XML type", {{"/[Content_Types].xml", content_types("")}},
         {{&PKG002, "content type is application/xml", "/ppt/presentation.xml"}}},
        {"main document without a content type",
         {{"/[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"}}, {}},
        {"missing main document is only REL004",
         {{package_rels, rels_xml({{"rId1", "officeDocument", "ppt/gone.xml"}})}},
         {{&REL004, "relationship rId1 (officeDocument) targets /ppt/gone.xml, which does not exist", package_rels, 1},
          unreachable("/ppt/presentation.xml")}},
        {"two core properties relationships",
         {core_types, core_part,
          package_rels_with({{"rId2", core_properties, "docProps/core.xml"},
                             {"rId3", core_properties, "docProps/core.xml"}})},
         {{&PKG003, "2 core properties relationships", package_rels}}},
        {"core properties of a plain XML type",
         {core_part, package_rels_with({{"rId2", core_properties, "docProps/core.xml"}})},
         {{&PKG003, "core properties part has content type application/xml", "/docProps/core.xml"}}},
        {"core properties type compared ignoring case",
         {{"/[Content_Types].xml",
           content_types(override_of("/ppt/presentation.xml", presentation_type) +
                         override_of("/docProps/core.xml", "Application/Vnd.OpenXmlFormats-Package.Core-Properties+XML"))},
          core_part, package_rels_with({{"rId2", core_properties, "docProps/core.xml"}})},
         {}},
        {"core properties related from a slide",
         {core_types, core_part, package_rels_with({{"rId2", core_properties, "docProps/core.xml"}}),
          slide_rels_with(rels_xml({{"rId1", core_properties, "../../docProps/core.xml"}}))},
         {{&PKG003, "core properties relationship from a part instead of the package", slide_rels}}},
        {"two thumbnails of a slide",
         {thumbnail_part, package_rels_with({{"rId2", thumbnail, "docProps/thumbnail.png"}}),
          slide_rels_with(rels_xml({{"rId1", thumbnail, "../../docProps/thumbnail.png"},
                                    {"rId2", thumbnail, "../../docProps/thumbnail.png"}}))},
         {{&PKG004, "2 thumbnail relationships", slide_rels}}},
        {"an external thumbnail counts too",
         {thumbnail_part,
          package_rels_with({{"rId2", thumbnail, "docProps/thumbnail.png"},
                             {"rId3", thumbnail, "http://example.com/t.png", true}})},
         {{&PKG004, "2 thumbnail relationships", package_rels}}},
        {"two extended properties relationships",
         {{"/docProps/app.xml", "<x/>"},
          package_rels_with({{"rId2", "extended-properties", "docProps/app.xml"},
                             {"rId3", "extended-properties", "docProps/app.xml"}})},
         {{&PKG005, "2 extended properties relationships", package_rels}}},
        {"two custom properties relationships",
         {{"/docProps/custom.xml", "<x/>"},
          package_rels_with({{"rId2", "custom-properties", "docProps/custom.xml"},
                             {"rId3", "custom-properties", "docProps/custom.xml"}})},
         {{&PKG005, "2 custom properties relationships", package_rels}}},
    });
}

// An unreadable relationships part is REL001 with the reader's error, once,
// and nothing else is examined for its source.
TEST(CheckRelationships, MalformedRelationshipsPart) {
    // Ends inside a Relationship start tag, so the relationships reader cannot parse it.
    const std::string truncated = "<Relationships xmlns=\"" + rels_namespace + "\"><Relationship Id=\"rId1\"";
    // The expected text takes its offset and message from the reader itself, so the test follows
    // wherever and however the parser reports the break.
    const auto reader_error = core::opc::Relationships::parse("/", truncated).error();
    struct MalformedCase {
        std::string part;
        std::vector<Expected> after;  // what follows the REL001
    };
    const std::vector<MalformedCase> cases{
        {slide_rels, {}},
        // The package-level rules are skipped without the package's relationships.
        {package_rels, {unreachable("/ppt/presentation.xml")}},
    };
    // REL001 comes first, then only what the case lists. For the slide that is nothing, since its
    // ids and targets are never examined.
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.part);
        const Deck deck = edited_deck({{c.part, truncated}});
        // The wording the group uses: the part name, then the reader's byte offset and message.
        const std::string error_text =
            "xml in " + c.part + " at byte " + std::to_string(reader_error.offset) + ": " + reader_error.message;
        std::vector<Expected> expected{{&REL001, error_text, c.part}};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(run_group(deck).findings, seen_for(deck, expected));
    }
}

// Findings leave in the order of the steps: orphans, then each source's
// structure, ids, relationships and thumbnails, then reachability, then the
// package-level rules.
TEST(CheckRelationships, ProductionOrder) {
    const std::string thumb = "Type=\"" + thumbnail + "\" Target=\"../../docProps/thumbnail.png\"";
    const std::string core = "Type=\"" + core_properties + "\" Target=\"../../docProps/core.xml\"";
    // One deck breaking many rules at once. Slide 1's part has a foreign element, an Id "9" with
    // an empty Type and an absolute target, two rId1 thumbnails, and core properties from a slide.
    // The package part has no officeDocument and doubled core and extended properties. An empty
    // orphan part is added as well.
    const Deck deck = edited_deck({
        slide_rels_with(raw_rels("<Other/>"
                                 "<Relationship Id=\"9\" Type=\"\" Target=\"http://x/\"/>"
                                 "<Relationship Id=\"rId1\" " + thumb + "/>"
                                 "<Relationship Id=\"rId1\" " + thumb + "/>"
                                 "<Relationship Id=\"rId5\" " + core + "/>")),
        {package_rels, rels_xml({{"rId1", core_properties, "docProps/core.xml"},
                                 {"rId2", core_properties, "docProps/core.xml"},
                                 {"rId3", "extended-properties", "docProps/core.xml"},
                                 {"rId4", "extended-properties", "docProps/core.xml"}})},
        core_types,
        core_part,
        thumbnail_part,
        {orphan_rels, rels_xml({})},
    });
    // REL002, at the second rId1 (child 4), comes before the child 2 findings, because duplicate
    // ids are checked across the part before each relationship is examined. Within one
    // relationship the order is Id name, then Type, then target. Only the presentation is REL008,
    // since slide 1 is still a target of the presentation's relationships. The slide's core
    // properties finding comes last, after the package's own counts.
    const std::vector<Expected> expected{
        {&REL007, "Relationships part for a part that does not exist", orphan_rels},
        {&REL003, "unexpected element in a Relationships part", slide_rels, 1},
        {&REL002, "Id rId1 is declared more than once", slide_rels, 4},
        {&REL006, "Id \"9\" is not an XML name", slide_rels, 2},
        {&REL010, "relationship 9 has an empty Type", slide_rels, 2},
        {&REL009, "relationship 9 has Internal mode but an absolute target http://x/", slide_rels, 2},
        {&PKG004, "2 thumbnail relationships", slide_rels},
        unreachable("/ppt/presentation.xml"),
        {&PKG001, "no officeDocument relationship in /_rels/.rels"},
        {&PKG003, "2 core properties relationships", package_rels},
        {&PKG005, "2 extended properties relationships", package_rels},
        {&PKG003, "core properties relationship from a part instead of the package", slide_rels},
    };
    EXPECT_EQ(run_group(deck).findings, seen_for(deck, expected));
}

// One count per relationships part that exists and was read and parsed.
TEST(CheckRelationships, CountsRelationshipsPartsRead) {
    // The healthy deck reads two relationships parts, the package's and the presentation's, and
    // adding slide 1's makes three. A wrong root still counts because it parses. Text the reader
    // rejects, an absent part and an orphan part are not counted.
    const struct {
        const char* name;
        std::vector<Edit> edits;
        std::uint64_t parts_checked;
    } cases[] = {
        {"package and presentation", {}, 2},
        {"absent package relationships are not counted", {{package_rels, ""}}, 1},
        {"a slide's relationships", {slide_rels_with(rels_xml({}))}, 3},
        {"a wrong root is still read", {slide_rels_with("<Rels/>")}, 3},
        {"unreadable relationships", {slide_rels_with("<Relationships")}, 2},
        {"orphan relationships are not read", {{orphan_rels, rels_xml({})}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_group(edited_deck(c.edits)).parts_checked, c.parts_checked);
    }
}

// The driver runs the group: its findings reach the sorted report.
TEST(CheckRelationships, RunByTheDriver) {
    // The full driver also runs the other groups, so only REL and PKG codes are kept. An
    // untargeted media part must come through as exactly one REL008.
    auto package = core::Package::from_bytes(edited_deck({media_part}).zip());
    ASSERT_TRUE(package);
    std::vector<std::string> relationship_findings;
    for (const Finding& finding : check(*package, {}).findings) {
        if (finding.code().starts_with("REL") || finding.code().starts_with("PKG"))
            relationship_findings.push_back(std::string(finding.code()) + " " + finding.part.value_or("-"));
    }
    EXPECT_EQ(relationship_findings, std::vector<std::string>{"REL008 /ppt/media/a.png"});
}

}  // namespace
}  // namespace velmora::check
