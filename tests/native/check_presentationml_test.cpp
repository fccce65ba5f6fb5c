/*
 * Tests the PML rules: expect_findings applies each case's edits to a fresh sound_deck and
 * compares only the PML findings with the expected texts. The cases cover the presentation part,
 * parts checked by their type and relationships, shape id uniqueness across alternate content and
 * embedded objects, and the depth where the element walk stops. alternatives and nested_groups
 * build the markup for the last two.
 */
#include <gtest/gtest.h>

#include "rule_deck.hpp"

namespace velmora::testing::rules {
namespace {

// Content type prefix; the expected texts append a part kind such as notesSlide+xml.
constexpr std::string_view pml_type = "application/vnd.openxmlformats-officedocument.presentationml.";
const std::string package_type = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
// Relationship type prefix; a kind such as presProps or slideMaster is appended to it.
const std::string office_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct Case {
    std::string what;
    std::vector<Edit> edits;
    std::vector<std::string> expected;
};

// Each case starts from a new sound deck, so edits never pile up, and the case's label is traced
// on failure.
void expect_findings(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pptx::Deck deck = sound_deck();
        apply(deck, c.edits);
        EXPECT_EQ(findings_of(deck.zip(), {"PML"}), with_offsets(c.expected, deck));
    }
}

TEST(PresentationRules, PresentationPart) {
    const std::string p(presentation_part);
    const std::string rels(presentation_rels);
    // sldSz attributes of the sound deck; the cases below swap in other sizes and types.
    const std::string size = "cx=\"9144000\" cy=\"6858000\" type=\"screen4x3\"";
    const std::string masters = "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId2\"/></p:sldMasterIdLst>";
    const std::string slides = "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId1\"/></p:sldIdLst>";
    const std::string slide_entry = "<p:sldId id=\"256\" r:id=\"rId1\"/>";
    const std::string master_entry = "<p:sldMasterId id=\"2147483648\" r:id=\"rId2\"/>";
    const std::string presProps = "<Relationship Id=\"rId3\" Type=\"" + office_type + "presProps\" Target=\"presProps.xml\"/>";
    const std::string at_p = "/ppt/presentation.xml (byte @{";
    // Some faults raise more than one rule. A slide entry without r:id no longer counts as a slide
    // (PML022), and an unknown r:id fails both PML006 and PML020. A slide part typed as a notes
    // slide is checked as a notes slide. Sizes typed custom are not checked. A notes size with a
    // bad number gives PML006, not PML012. When the package does not reach the presentation part,
    // all of its rules stay silent.
    expect_findings({
        {"a sound deck", {}, {}},
        {"a foreign root", {{p, "<p:presentation", "<p:notes"}, {p, "</p:presentation>", "</p:notes>"}},
         {"PML001 /ppt/presentation.xml () root element is not p:presentation",
          "PML014 /ppt/presentation.xml () root element is p:notes, expected p:presentation"}},
        {"no slide master", {{p, masters, ""}}, {"PML002 /ppt/presentation.xml () sldMasterIdLst lists no slide master"}},
        {"no presProps relationship", {{rels, presProps, ""}},
         {"PML003 /ppt/presentation.xml () 0 presProps relationship(s)"}},
        {"two presProps relationships", {{rels, presProps, presProps + presProps}},
         {"PML003 /ppt/presentation.xml () 2 presProps relationship(s)"}},
        {"a presProps relationship to nothing", {{rels, "Target=\"presProps.xml\"", "Target=\"gone.xml\""}},
         {"PML003 /ppt/presentation.xml () 0 presProps relationship(s)"}},
        {"a slide id too small", {{p, "id=\"256\"", "id=\"255\""}}, {"PML004 " + at_p + "<p:sldId }) sldId/@id is 255"}},
        {"a slide id too large", {{p, "id=\"256\"", "id=\"2147483648\""}},
         {"PML004 " + at_p + "<p:sldId }) sldId/@id is 2147483648"}},
        {"a slide id that is no number", {{p, "id=\"256\"", "id=\"x\""}}, {"PML004 " + at_p + "<p:sldId }) sldId has no numeric id"}},
        {"a repeated slide id", {{p, slide_entry, slide_entry + "<p:sldId  id=\"256\" r:id=\"rId1\"/>"}},
         {"PML005 " + at_p + "<p:sldId  id}) sldId/@id 256 repeats the id at byte @{<p:sldId id}"}},
        {"a slide entry without r:id", {{p, " r:id=\"rId1\"/></p:sldIdLst>", "/></p:sldIdLst>"}},
         {"PML006 " + at_p + "<p:sldId }) sldId without r:id", "PML022 /ppt/presentation.xml () the presentation has no slides"}},
        {"a slide r:id the presentation does not have", {{p, "r:id=\"rId1\"", "r:id=\"rId9\""}},
         {"PML006 " + at_p + "<p:sldId }) sldId r:id rId9 is not a relationship of the presentation",
          "PML020 " + at_p + "<p:sldId }) r:id = rId9 names no relationship of this part"}},
        {"a slide relationship to nothing", {{rels, "Target=\"slides/slide1.xml\"", "Target=\"slides/slide9.xml\""}},
         {"PML006 " + at_p + "<p:sldId }) sldId r:id rId1 targets slides/slide9.xml, which does not exist"}},
        {"a slide reached by a relationship of another type",
         {{rels, "relationships/slide\"", "relationships/notesSlide\""}},
         {"PML007 " + at_p + "<p:sldId }) relationship rId1 is not of the slide type"}},
        {"a slide target typed as a notes slide",
         {{"/[Content_Types].xml", "presentationml.slide+xml", "presentationml.notesSlide+xml"}},
         {"PML007 /ppt/slides/slide1.xml () content type is " + std::string(pml_type) + "notesSlide+xml",
          "PML014 /ppt/slides/slide1.xml () root element is p:sld, expected p:notes",
          "PML018 /ppt/slides/slide1.xml () notes slide has no notesMaster relationship"}},
        {"a master id too small", {{p, "id=\"2147483648\"", "id=\"1\""}},
         {"PML008 " + at_p + "<p:sldMasterId }) sldMasterId/@id is 1"}},
        {"a repeated master id", {{p, master_entry, master_entry + "<p:sldMasterId  id=\"2147483648\" r:id=\"rId2\"/>"}},
         {"PML009 " + at_p + "<p:sldMasterId  id}) sldMasterId/@id 2147483648 repeats the id at byte @{<p:sldMasterId id}"}},
        {"slide sizes out of range", {{p, size, "cx=\"100\" cy=\"60000000\""}},
         {"PML010 /ppt/presentation.xml () sldSz/@cx is 100", "PML010 /ppt/presentation.xml () sldSz/@cy is 60000000"}},
        {"a 4:3 size typed 16:9", {{p, "screen4x3", "screen16x9"}},
         {"PML011 /ppt/presentation.xml () sldSz/@type is screen16x9 but cx:cy is 9144000:6858000"}},
        {"a 16:10 size typed 16:10", {{p, size, "cx=\"9144000\" cy=\"5715000\" type=\"screen16x10\""}}, {}},
        {"other size types are not checked", {{p, "screen4x3", "custom"}}, {}},
        {"no notes size", {{p, "<p:notesSz cx=\"6858000\" cy=\"9144000\"/>", ""}},
         {"PML012 /ppt/presentation.xml () notesSz is missing"}},
        {"a notes size without numbers is a parse warning, not a missing element",
         {{p, "<p:notesSz cx=\"6858000\"", "<p:notesSz cx=\"wide\""}},
         {"PML006 " + at_p + "<p:notesSz}) notesSz without numeric cx and cy"}},
        {"a notes master relationship without the list",
         {{rels, "</Relationships>",
           "<Relationship Id=\"rId7\" Type=\"" + office_type + "notesMaster\" Target=\"notesMasters/n1.xml\"/></Relationships>"}},
         {"PML013 /ppt/presentation.xml () a notesMaster relationship exists but notesMasterIdLst is absent"}},
        {"a master r:id the presentation does not have", {{p, "r:id=\"rId2\"", "r:id=\"rId9\""}},
         {"PML020 " + at_p + "<p:sldMasterId }) r:id = rId9 names no relationship of this part",
          "PML021 " + at_p + "<p:sldMasterId }) sldMasterId r:id rId9 is not a relationship of the presentation"}},
        {"a master relationship of another type", {{rels, "relationships/slideMaster\"", "relationships/theme\""}},
         {"PML021 " + at_p + "<p:sldMasterId }) sldMasterId relationship rId2 has type " + office_type + "theme"}},
        {"a master target of another content type",
         {{"/[Content_Types].xml", "<Override PartName=\"/ppt/slideMasters/slideMaster1.xml\"", "<Override PartName=\"/x\""}},
         {"PML021 /ppt/slideMasters/slideMaster1.xml () sldMasterId target has content type application/xml"}},
        {"notes and handout master lists naming nothing",
         {{p, "<p:sldIdLst>",
           "<p:notesMasterIdLst><p:notesMasterId r:id=\"rId7\"/></p:notesMasterIdLst>"
           "<p:handoutMasterIdLst><p:handoutMasterId r:id=\"rId8\"/></p:handoutMasterIdLst><p:sldIdLst>"},
          {rels, "</Relationships>",
           "<Relationship Id=\"rId8\" Type=\"" + office_type + "handoutMaster\" Target=\"h/h1.xml\"/></Relationships>"}},
         {"PML020 " + at_p + "<p:notesMasterId }) r:id = rId7 names no relationship of this part",
          "PML021 /ppt/presentation.xml (notesMasterIdLst) notesMasterId r:id rId7 is not a relationship of the presentation",
          "PML021 /ppt/presentation.xml (handoutMasterIdLst) handoutMasterId r:id rId8 targets h/h1.xml, which does not exist"}},
        {"no slides", {{p, slides, ""}}, {"PML022 /ppt/presentation.xml () the presentation has no slides"}},
        {"without a presentation part reached from the package, its rules are silent",
         {{"/_rels/.rels", "Target=\"ppt/presentation.xml\"", "Target=\"ppt/elsewhere.xml\""},
          {p, "<p:notesSz cx=\"6858000\" cy=\"9144000\"/>", ""}},
         {}},
    });
}

TEST(PresentationRules, TypedParts) {
    const std::string slide(slide_part);
    const std::string slide_rels_part(slide_rels);
    const std::string master(master_part);
    const std::string notes = "/ppt/notesSlides/notesSlide1.xml";
    const std::string layout_entry = "<p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/>";
    const std::string image_rel = "<Relationship Id=\"rId2\"";
    const std::string layout_rel = "<Relationship Id=\"rId1\" Type=\"" + office_type +
                                   "slideLayout\" Target=\"../slideLayouts/slideLayout1.xml\"/>";
    // The id " +2", with its space and plus sign, is still read as 2. The double space makes this
    // cNvPr's text differ from the first one for the @{...} marker.
    const std::string repeated_shape = "<p:sp><p:nvSpPr><p:cNvPr  id=\" +2\" name=\"again\"/><p:cNvSpPr/><p:nvPr/>"
                                       "</p:nvSpPr><p:spPr/></p:sp></p:spTree>";
    // A slide's root is checked against its role, not its markup, and a truncated relationships
    // part makes every reference count as missing while the relationship rules are skipped. In
    // r:embed, &amp; is unescaped before lookup, and an empty r:link is ignored. Layout ids may
    // repeat without a finding.
    expect_findings({
        {"a slide whose root is p:notes is still checked as a slide",
         {{slide, "", pptx::slide_xml(pptx::picture_shape(2, "rId2"), true, "notes")}, {slide_rels_part, layout_rel, ""}},
         {"PML014 /ppt/slides/slide1.xml () root element is p:notes, expected p:sld",
          "PML015 /ppt/slides/slide1.xml () slide has no slideLayout relationship"}},
        {"a theme with another root", {{std::string(theme_part), "<a:theme ", "<a:style "}},
         {"PML014 /ppt/theme/theme1.xml () root element is a:style, expected a:theme"}},
        {"a root in no namespace", {{"/ppt/presProps.xml", "", "<presentationPr/>"}},
         {"PML014 /ppt/presProps.xml () root element is presentationPr, expected p:presentationPr"}},
        {"a slide without a layout relationship", {{slide_rels_part, layout_rel, ""}},
         {"PML015 /ppt/slides/slide1.xml () slide has no slideLayout relationship"}},
        {"a layout without relationships", {{std::string(layout_rels), "", ""}},
         {"PML016 /ppt/slideLayouts/slideLayout1.xml () slide layout has no slideMaster relationship"}},
        {"a layout id too small", {{master, "id=\"2147483649\"", "id=\"5\""}},
         {"PML008 /ppt/slideMasters/slideMaster1.xml (byte @{<p:sldLayoutId }) sldLayoutId/@id is 5"}},
        {"a layout r:id the master does not have", {{master, "r:id=\"rId1\"", "r:id=\"rId9\""}},
         {"PML017 /ppt/slideMasters/slideMaster1.xml (byte @{<p:sldLayoutId }) sldLayoutId r:id rId9 does not resolve "
          "to a part",
          "PML020 /ppt/slideMasters/slideMaster1.xml (byte @{<p:sldLayoutId }) r:id = rId9 names no relationship of this "
          "part"}},
        {"a layout target of another content type",
         {{"/[Content_Types].xml", "<Override PartName=\"/ppt/slideLayouts/slideLayout1.xml\"", "<Override PartName=\"/x\""}},
         {"PML017 /ppt/slideLayouts/slideLayout1.xml () sldLayoutId target has content type application/xml"}},
        {"layout ids are not checked for repetition", {{master, layout_entry, layout_entry + layout_entry}}, {}},
        {"a notes slide without a notes master",
         {{notes, "", pptx::slide_xml("", true, "notes")},
          {"/[Content_Types].xml", "</Types>",
           "<Override PartName=\"" + notes + "\" ContentType=\"" + std::string(pml_type) + "notesSlide+xml\"/></Types>"}},
         {"PML018 /ppt/notesSlides/notesSlide1.xml () notes slide has no notesMaster relationship"}},
        {"a repeated shape id", {{slide, "</p:spTree>", repeated_shape}},
         {"PML019 /ppt/slides/slide1.xml (byte @{<p:cNvPr  id}) cNvPr/@id 2 repeats the id at byte @{<p:cNvPr id=\"2\"}"}},
        {"a reference to a missing relationship", {{slide, "r:embed=\"rId2\"", "r:embed=\"rId7\""}},
         {"PML020 /ppt/slides/slide1.xml (byte @{<a:blip}) r:embed = rId7 names no relationship of this part"}},
        {"references are unescaped, empty ones ignored", {{slide, "r:embed=\"rId2\"", "r:embed=\"r&amp;2\" r:link=\"\""}},
         {"PML020 /ppt/slides/slide1.xml (byte @{<a:blip}) r:embed = r&2 names no relationship of this part"}},
        {"unreadable relationships: every reference is missing, the relationship rules are skipped",
         {{slide_rels_part, "", "<Relationships"}},
         {"PML020 /ppt/slides/slide1.xml (byte @{<a:blip}) r:embed = rId2 names no relationship of this part"}},
        {"a slide related to the core properties",
         {{slide_rels_part, image_rel,
           "<Relationship Id=\"rId3\" Type=\"" + package_type + "\" Target=\"../../docProps/core.xml\"/>" + image_rel}},
         {"PML023 /ppt/slides/_rels/slide1.xml.rels () relationship rId3 has type " + package_type}},
    });
}

// An mc:AlternateContent whose Choice requires the namespace bound to `prefix`.
std::string alternatives(std::string_view prefix, std::string_view uri, std::string_view choice,
                         std::string_view fallback) {
    const std::string p(prefix);
    // The Choice binds prefix and requires it, so which branch is read depends on that namespace.
    // The cases show the DrawingML main namespace leads to the Choice and the p14 one to the
    // Fallback.
    return "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
           "<mc:Choice xmlns:" + p + "=\"" + std::string(uri) + "\" Requires=\"" + p + "\">" + std::string(choice) +
           "</mc:Choice><mc:Fallback>" + std::string(fallback) + "</mc:Fallback></mc:AlternateContent>";
}

// Shape ids must be unique among the shapes a reader sees: one branch of each
// mc:AlternateContent, and no embedded object's preview picture, which
// repeats its frame's id or carries 0 in every object.
TEST(PresentationRules, ShapeIds) {
    using pptx::ole_frame;
    using pptx::ole_object;
    using pptx::picture_shape;
    using pptx::text_shape;
    const std::string slide(slide_part);
    const std::string p14 = "http://schemas.microsoft.com/office/powerpoint/2010/main";
    const std::string vml = "urn:schemas-microsoft-com:vml";
    // Adds the oleObject relationship rId3 that every ole_object here refers to.
    const Edit object_rel{std::string(slide_rels), "</Relationships>",
                          "<Relationship Id=\"rId3\" Type=\"" + office_type +
                              "oleObject\" Target=\"../embeddings/oleObject1.bin\"/></Relationships>"};
    // Places the given shapes at the end of the slide's shape tree.
    const auto added = [&](const std::string& shapes) { return Edit{slide, "</p:spTree>", shapes + "</p:spTree>"}; };
    // An object as PowerPoint writes it: a VML choice, and a fallback whose
    // object holds a preview picture with id 0.
    const auto powerpoint_object = [&](std::uint32_t id) {
        // Both branches hold the object, and the fallback's copy also has a preview picture with
        // id 0.
        return ole_frame(id, alternatives("v", vml, ole_object("rId3"), ole_object("rId3", picture_shape(0, "rId2"))));
    };
    // The description gives the repeating shape's cNvPr text that the first lacks, so the marker
    // in repeat points at the second shape.
    const pptx::ShapeOptions again{.description = "again"};
    const auto repeat = [](std::string id) {
        // The finding sits at the shape written with descr and points back to the first cNvPr with
        // the same id; the expected text assumes shapes are named "s" plus their id.
        return "PML019 /ppt/slides/slide1.xml (byte @{<p:cNvPr id=\"" + id + "\" name=\"s" + id +
               "\" descr}) cNvPr/@id " + id + " repeats the id at byte @{<p:cNvPr id=\"" + id + "\"}";
    };
    // With the choice taken, the fallback's repeated id and its missing rId9 give no finding. A
    // preview picture may repeat its frame's id, or 0 across objects, but a visible shape
    // repeating a frame's id is flagged. A preview's references are still checked.
    expect_findings({
        {"a repeat between shapes", {added(text_shape(7, "") + text_shape(7, "", again))}, {repeat("7")}},
        {"the choice taken repeats its fallback's ids, whose references are not checked either",
         {added(alternatives("a", "http://schemas.openxmlformats.org/drawingml/2006/main", text_shape(7, "new"),
                             text_shape(7, "old", again) + picture_shape(8, "rId9")))},
         {}},
        {"the fallback taken repeats the ids of the choice it stands for",
         {added(alternatives("p14", p14, text_shape(7, "new"), text_shape(7, "old", again)))}, {}},
        {"a repeat inside the branch taken",
         {added(alternatives("p14", p14, "", text_shape(7, "") + text_shape(7, "", again)))}, {repeat("7")}},
        {"a preview repeating its frame's id",
         {object_rel, added(ole_frame(5, ole_object("rId3", picture_shape(5, "rId2"))))}, {}},
        {"previews of two objects with id 0",
         {object_rel, added(ole_frame(5, ole_object("rId3", picture_shape(0, "rId2"))) +
                            ole_frame(6, ole_object("rId3", picture_shape(0, "rId2"))))},
         {}},
        {"objects as PowerPoint writes them", {object_rel, added(powerpoint_object(5) + powerpoint_object(6))}, {}},
        {"a shape repeating an object's frame id",
         {object_rel, added(powerpoint_object(5) + text_shape(5, "", again))}, {repeat("5")}},
        {"a preview's references are still checked",
         {object_rel, added(ole_frame(5, ole_object("rId3", picture_shape(0, "rId7"))))},
         {"PML020 /ppt/slides/slide1.xml (byte @{<a:blip r:embed=\"rId7\"}) r:embed = rId7 names no relationship of "
          "this part"}},
    });
}

// Nests `depth` group shapes inside the slide's tree, innermost holding `inner`.
std::string nested_groups(std::size_t depth, std::string_view inner) {
    std::string out;
    // The result ends with </p:spTree> because each edit replaces the tree's closing tag.
    for (std::size_t i = 0; i < depth; ++i) out += "<p:grpSp>";
    out += inner;
    for (std::size_t i = 0; i < depth; ++i) out += "</p:grpSp>";
    return out + "</p:spTree>";
}

// The slide's tree is at depth 3, so a shape id inside n groups is at depth 4 + n.
TEST(PresentationRules, ElementWalkStopsAtTheReadersDepthCap) {
    const std::string slide(slide_part);
    // This cNvPr has no name, so its marker text differs from the sound slide's cNvPr with id 2.
    const std::string repeated_id = "<p:cNvPr id=\"2\"/>";
    const std::string found = "PML019 /ppt/slides/slide1.xml (byte @{<p:cNvPr id=\"2\"/>}) cNvPr/@id 2 repeats the id "
                              "at byte @{<p:cNvPr id=\"2\" name}";
    // 252 groups put the cNvPr at depth 256, where the repeat is still found. At 253 groups, depth
    // 257, it is no longer reached, and 200000 groups only skip the deep part without any other
    // finding.
    expect_findings({
        {"at the cap", {{slide, "</p:spTree>", nested_groups(252, repeated_id)}}, {found}},
        {"below the cap", {{slide, "</p:spTree>", nested_groups(253, repeated_id)}}, {}},
        {"far below the cap", {{slide, "</p:spTree>", nested_groups(200'000, repeated_id)}}, {}},
    });
}

}  // namespace
}  // namespace velmora::testing::rules
