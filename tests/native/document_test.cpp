/*
 * Checks Document end to end on packages built in memory and opened through Document::from_source
 * over a MemorySource. A package is either a pptx Deck edited part by part and zipped, or a
 * compound file holding legacy binary streams. The opening tests cover how the presentation part
 * is found, how slide list entries resolve or are recovered from relationships, and compound-file
 * outcomes. Later tests go through Document and its Slide objects for errors, sections,
 * properties, relationships, notes, images, objects and comments.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "compound_builder.hpp"
#include "core/document/document.hpp"
#include "legacy_slide_builder.hpp"
#include "pptx_builder.hpp"

namespace velmora::core {
namespace {

using namespace testing::pptx;
using testing::RecordStream;

// Uses the same from_source entry point a file would, with the bytes held in memory.
Result<Document> open_bytes(Bytes bytes) { return Document::from_source(std::make_shared<MemorySource>(std::move(bytes))); }

// Throws instead of returning the error, so a test expecting a valid deck fails with the error
// text.
Document open_deck(const Deck& deck) {
    auto document = open_bytes(deck.zip());
    if (!document) throw std::runtime_error(document.error().to_string());
    return std::move(*document);
}

std::vector<std::string> part_names(const Document& document) {
    std::vector<std::string> names;
    for (const SlideRef& ref : document.slide_refs()) names.push_back(ref.part);
    return names;
}

// -- opening -----------------------------------------------------------------------

struct OpenCase {
    std::string name;
    std::function<void(Deck&)> edit;
    std::string outcome;  // the error text, or "located: slide parts"
};

std::string outcome_of(const Result<Document>& document) {
    if (!document) return document.error().to_string();
    std::string out(located_by_name(document->defects().located));
    out += ":";
    for (const std::string& part : part_names(*document)) out.append(" ").append(part);
    return out;
}

// Each case edits a fresh two-slide deck. Location falls back from the officeDocument relationship
// to a content-type override, then to the conventional path. A relationship to a missing part or
// an external target is passed over. If another main part exists and the presentation part is
// empty, the error names that part and its kind, judged by content type or else by folder. A
// presentation relationship anywhere in the list still wins.
TEST(DocumentOpen, FindsThePresentationPart) {
    const std::string two_slides = " /ppt/slides/slide1.xml /ppt/slides/slide2.xml";
    // Empties the package relationships, so no officeDocument relationship exists.
    const auto no_office_document = [](Deck& deck) { deck.set("/_rels/.rels", rels_xml({})); };
    // Keeps a content-types part with no overrides, so no part is marked by type.
    const auto no_override = [](Deck& deck) {
        deck.set("/[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    };
    const std::vector<OpenCase> cases = {
        {"by relationship", [](Deck&) {}, "relationship:" + two_slides},
        {"by content type", no_office_document, "content_type:" + two_slides},
        {"officeDocument naming a missing part", [](Deck& deck) {
             deck.set("/_rels/.rels", rels_xml({{"rId1", "officeDocument", "ppt/missing.xml"},
                                                {"rId2", "officeDocument", "http://x/", true}}));
         }, "content_type:" + two_slides},
        {"by conventional path", [&](Deck& deck) { no_office_document(deck); no_override(deck); },
         "conventional_path:" + two_slides},
        {"not a presentation", [&](Deck& deck) {
             no_office_document(deck);
             no_override(deck);
             deck.set("/ppt/presentation.xml", "");
         }, "not a presentation package"},
        {"a renamed word-processing document", [](Deck& deck) {
             deck.set("/ppt/presentation.xml", "");
             deck.set("/_rels/.rels", rels_xml({{"rId1", "officeDocument", "word/document.xml"}}));
             deck.set("/word/document.xml", "<w:document xmlns:w=\"urn:w\"/>");
             deck.set("/[Content_Types].xml",
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
         }, "not a presentation: the package's main part is /word/document.xml (a word-processing document)"},
        {"a spreadsheet without content types, told by its folder", [&](Deck& deck) {
             no_override(deck);
             deck.set("/ppt/presentation.xml", "");
             deck.set("/_rels/.rels", rels_xml({{"rId1", "officeDocument", "xl/workbook.xml"}}));
             deck.set("/xl/workbook.xml", "<workbook/>");
         }, "not a presentation: the package's main part is /xl/workbook.xml (a spreadsheet)"},
        {"a presentation beside a main part of another kind", [](Deck& deck) {
             deck.set("/_rels/.rels", rels_xml({{"rId1", "officeDocument", "xl/workbook.xml"},
                                                {"rId2", "officeDocument", "ppt/presentation.xml"}}));
             deck.set("/xl/workbook.xml", "<workbook/>");
         }, "relationship:" + two_slides},
        {"broken presentation part", [](Deck& deck) { deck.set("/ppt/presentation.xml", "<p:presentation"); },
         "xml in /ppt/presentation.xml at byte 15: unterminated start tag"},
        {"relationships of the presentation unreadable", [](Deck& deck) {
             deck.set("/ppt/_rels/presentation.xml.rels", "<Relationships");
         }, "xml in /ppt/_rels/presentation.xml.rels at byte 14: unterminated start tag"},
    };
    // Parse errors give the part and a byte offset at the end of the truncated text:
    // "<p:presentation" is 15 bytes, so byte 15, and "<Relationships" is 14.
    for (const OpenCase& c : cases) {
        Deck deck = basic_deck({"", ""});
        c.edit(deck);
        EXPECT_EQ(outcome_of(open_bytes(deck.zip())), c.outcome) << c.name;
    }
}

// Dropping rId2 from the relationships leaves its slide list entry unresolved: it is recorded with
// its list position 1 and skipped, and the remaining slides close the gap.
TEST(DocumentOpen, SlideListResolution) {
    Deck deck = basic_deck({"", "", ""});
    deck.set("/ppt/_rels/presentation.xml.rels",
             rels_xml({{"rId1", "slide", "slides/slide1.xml"}, {"rId3", "slide", "slides/slide3.xml"}}));
    const Document document = open_deck(deck);
    EXPECT_EQ(part_names(document), (std::vector<std::string>{"/ppt/slides/slide1.xml", "/ppt/slides/slide3.xml"}));
    EXPECT_EQ(document.defects().unresolved_slides, (std::vector<std::pair<std::size_t, std::string>>{{1, "rId2"}}));
    EXPECT_FALSE(document.defects().slides_recovered_from_rels);
    // The second resolved slide keeps the rel id and slide id of its own list entry, 258, not a
    // renumbered one.
    EXPECT_EQ(document.slide_refs()[1], (SlideRef{"/ppt/slides/slide3.xml", "rId3", 258}));

    // A slide entry naming a part that does not exist, or an external target.
    deck.set("/ppt/_rels/presentation.xml.rels",
             rels_xml({{"rId1", "slide", "slides/slide9.xml"}, {"rId2", "slide", "http://x/", true},
                       {"rId3", "slide", "slides/slide3.xml"}}));
    // A target part that does not exist and an external target are both unresolved, leaving one
    // slide.
    const Document unresolved = open_deck(deck);
    EXPECT_EQ(part_names(unresolved), (std::vector<std::string>{"/ppt/slides/slide3.xml"}));
    EXPECT_EQ(unresolved.defects().unresolved_slides.size(), 2u);
}

// The presentation lists no slides, so they are taken from the slide relationships in their order,
// rId7 before rId9, with no slide ids; the theme relationship is not a slide.
TEST(DocumentOpen, SlidesRecoveredFromRelationships) {
    Deck deck = basic_deck({"", ""});
    deck.set("/ppt/presentation.xml", presentation_xml({}, "<p:sectionLst/>"));
    deck.set("/ppt/_rels/presentation.xml.rels",
             rels_xml({{"rId7", "slide", "slides/slide2.xml"}, {"rId8", "theme", "theme/theme1.xml"},
                       {"rId9", "slide", "slides/slide1.xml"}}));
    const Document document = open_deck(deck);
    EXPECT_EQ(document.slide_refs(), (std::vector<SlideRef>{{"/ppt/slides/slide2.xml", "rId7", std::nullopt},
                                                            {"/ppt/slides/slide1.xml", "rId9", std::nullopt}}));
    EXPECT_TRUE(document.defects().slides_recovered_from_rels);

    // Every listed entry unresolved: no recovery.
    deck.set("/ppt/presentation.xml", presentation_xml({"rId1"}));
    const Document listed = open_deck(deck);
    // rId1 is absent from relationships holding only rId7, rId8 and rId9, so the single listed
    // entry fails and the slide relationships are not used.
    EXPECT_EQ(listed.slide_count(), 0u);
    EXPECT_FALSE(listed.defects().slides_recovered_from_rels);
}

// A stream named EncryptedPackage makes the file count as encrypted even beside a PowerPoint
// Document stream. Without a PowerPoint Document stream the compound file is rejected. With one
// but no Current User stream, the legacy reader fails.
TEST(DocumentOpen, CompoundFiles) {
    using testing::build_compound;
    const std::vector<std::pair<std::vector<testing::CompoundStream>, std::string>> cases = {
        {{{"EncryptionInfo", Bytes(8)}, {"EncryptedPackage", Bytes(8)}}, "encrypted: package encrypted with a password"},
        {{{"EncryptedPackage", Bytes(8)}, {"PowerPoint Document", Bytes(8)}},
         "encrypted: package encrypted with a password"},
        {{{"WordDocument", Bytes(8)}}, "compound file holds no PowerPoint Document stream"},
        {{{"PowerPoint Document", Bytes(8)}}, "ppt: no Current User stream"},
    };
    for (const auto& [streams, expected] : cases)
        EXPECT_EQ(outcome_of(open_bytes(build_compound(streams))), expected);
    // The first four signature bytes decide; a short source is no compound file.
    EXPECT_EQ(outcome_of(open_bytes({0xD0, 0xCF, 0x11, 0xE0, 0, 0, 0, 0, 1})).substr(0, 14), "compound file:");
    EXPECT_EQ(outcome_of(open_bytes({0xD0, 0xCF, 0x11, 0xE0})), "not a zip archive");
}

// Two legacy slides, the second outside the slide directory and marked orphan; it is still found,
// and the defects record the legacy locator with recovery set. Slides are named after the
// PowerPoint Document stream, have no rel ids and take ids 256 and 257. Package-only operations
// report unsupported or empty results rather than failing the open.
TEST(DocumentOpen, LegacyDeck) {
    using namespace testing::ppt;
    const Write text = [](RecordStream& s) {
        drawing(s, [](RecordStream& g) { sp(g, 2, 0, [](RecordStream& c) { textbox(c, 4, "Body"); }); });
    };
    auto document = open_bytes(testing::build_compound(
        deck_streams({{.slide = text}, {.slide = text, .in_directory = false, .orphan = true}})));
    ASSERT_TRUE(document) << document.error().to_string();
    EXPECT_EQ(document->defects(), (DocumentDefects{LocatedBy::legacy_stream, {}, true}));
    EXPECT_EQ(document->presentation_part(), "PowerPoint Document");
    EXPECT_EQ(document->slide_refs(), (std::vector<SlideRef>{{"PowerPoint Document/slide1", "", 256},
                                                             {"PowerPoint Document/slide2", "", 257}}));
    const Presentation& presentation = document->presentation();
    ASSERT_EQ(presentation.slides.size(), 2u);
    EXPECT_EQ(presentation.slides[1].id, 257u);
    EXPECT_EQ(presentation.slides[1].rel_id, "");
    // The presentation's slide size mirrors the size the legacy reader decoded.
    const auto& size = document->legacy()->slide_size();
    ASSERT_TRUE(size && presentation.slide_size);
    EXPECT_EQ(*presentation.slide_size, (Extent{size->first, size->second}));
    EXPECT_TRUE(presentation.root_is_presentation);
    EXPECT_EQ(document->slide_part("x").error().to_string(),
              "unsupported: a legacy binary presentation has no package parts");
    EXPECT_EQ(document->core_properties().value(), std::nullopt);
    EXPECT_TRUE(document->comment_authors().list().empty());
}

// -- the document ----------------------------------------------------------------------

TEST(Document, SlideErrors) {
    // The second slide is replaced by a truncated document; opening still succeeds because a slide
    // is parsed only when asked for.
    Deck deck = basic_deck({text_shape(2, "ok"), ""});
    deck.set(slide_name(2), "<p:sld><unclosed");
    const Document document = open_deck(deck);
    // Index 2 is past the two slides and gives slide_not_found, which differs from the Xml error
    // of index 1, whose detail names the broken part.
    EXPECT_EQ(document.slide(2).error(), Error::slide_not_found(2));
    EXPECT_EQ(document.slide(2).error().to_string(), "slide 2 not found");
    const auto broken = document.slide(1);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().kind(), Error::Kind::Xml);
    EXPECT_EQ(broken.error().detail(), "/ppt/slides/slide2.xml");
    const auto slide = document.slide(0);
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->part, "/ppt/slides/slide1.xml");
    EXPECT_EQ(slide->content->shapes.at(0).text_body()->text(), "ok");
    EXPECT_EQ(slide->document, &document);
}

// The section lists slide ids 258, 999 and 256. These map to slide indices 2 and 0 in section
// order, the unknown 999 is dropped, and a section with no slide list yields an empty entry. A
// deck with no section list gives no sections.
TEST(Document, Sections) {
    Deck deck = basic_deck({"", "", ""});
    deck.set("/ppt/presentation.xml",
             presentation_xml({"rId1", "rId2", "rId3"},
                              "<p:extLst><p:ext uri=\"x\"><p14:sectionLst "
                              "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\">"
                              "<p14:section name=\"One\" id=\"{1}\"><p14:sldIdLst><p14:sldId id=\"258\"/>"
                              "<p14:sldId id=\"999\"/><p14:sldId id=\"256\"/></p14:sldIdLst></p14:section>"
                              "<p14:section name=\"Empty\" id=\"{2}\"/></p14:sectionLst></p:ext></p:extLst>"));
    const Document document = open_deck(deck);
    EXPECT_EQ(document.sections(), (std::vector<SectionSlides>{{"One", {2, 0}}, {"Empty", {}}}));
    EXPECT_TRUE(open_deck(basic_deck({""})).sections().empty());
}

// Of two extended-properties relationships, the first names a missing part and the second is used,
// so the app properties report one slide.
TEST(Document, Properties) {
    Deck deck = basic_deck({""});
    deck.set("/docProps/core.xml",
             "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
             " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Deck</dc:title></cp:coreProperties>");
    deck.set("/props/app.xml",
             "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
             "<Slides>1</Slides></Properties>");
    deck.set("/_rels/.rels",
             rels_xml({{"rId1", "officeDocument", "ppt/presentation.xml"},
                       {"rId2", "extended-properties", "props/missing.xml"},
                       {"rId3", "extended-properties", "props/app.xml"}}));
    const Document document = open_deck(deck);
    EXPECT_EQ(document.core_properties()->value().title, "Deck");
    EXPECT_EQ(document.app_properties()->value().slides, 1u);
    // No core-properties relationship exists, so metadata_part falls back to the given path, which
    // counts only when that part is present: core.xml is, custom.xml is not.
    EXPECT_EQ(document.metadata_part(RelKind::CoreProperties, "/docProps/core.xml").value(), "/docProps/core.xml");
    EXPECT_EQ(document.metadata_part(RelKind::CustomProperties, "/docProps/custom.xml").value(), std::nullopt);

    // A broken core part does not stop the deck opening; the error shows only from
    // core_properties, naming the part.
    deck.set("/docProps/core.xml", "<cp:coreProperties");
    const auto broken = open_deck(deck).core_properties();
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().detail(), "/docProps/core.xml");
}

// -- slides: relationships -----------------------------------------------------------------

constexpr std::string_view authors_xml =
    "<p:cmAuthorLst xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
    "<p:cmAuthor id=\"0\" name=\"Ann\" initials=\"A\"/><p:cmAuthor id=\"0\" name=\"Second\"/></p:cmAuthorLst>";

// One slide with two chart frames and two diagram frames sharing rId3, plus relationships of every
// kind the lookups tell apart. The presentation relationships are replaced so the comment authors
// part is reachable.
TEST(Slide, Relationships) {
    Deck deck = basic_deck(
        {chart_frame(2, "rId2") + diagram_frame(3, "rId3") + chart_frame(4, "rId4") + diagram_frame(8, "rId3")});
    deck.set(slide_rels_name(1), rels_xml({{"rId2", "chart", "../charts/chart1.xml"},
                                           {"rId3", "diagramData", "../diagrams/data1.xml"},
                                           {"rId4", "chart", "../charts/missing.xml"},
                                           {"rId5", "hyperlink", "https://example.com/a b", true},
                                           {"rId6", "slide", "slide2.xml#x"},
                                           {"rId7", "comments", "../comments/comment1.xml"},
                                           {"rId10", "hyperlink", "#_ftn1"},
                                           {"rId11", "hyperlink", "#slide=3"}}));
    deck.set("/ppt/charts/chart1.xml", chart_xml("Sales"));
    deck.set("/ppt/diagrams/data1.xml", diagram_xml({"One", "Two"}));
    deck.set("/ppt/comments/comment1.xml",
             "<p:cmLst xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\">"
             "<p:cm authorId=\"0\" dt=\"2020\"><p:text>Hi</p:text></p:cm></p:cmLst>");
    deck.set("/ppt/commentAuthors.xml", std::string(authors_xml));
    auto presentation_rels = *deck.get("/ppt/_rels/presentation.xml.rels");
    deck.set("/ppt/_rels/presentation.xml.rels",
             rels_xml({{"rId1", "slide", "slides/slide1.xml"}, {"rId9", "commentAuthors", "commentAuthors.xml"}}));
    const Document document = open_deck(deck);
    const auto slide = document.slide(0);
    ASSERT_TRUE(slide);

    // frame_part resolves only this slide's internal relationships to existing parts: rId9 belongs
    // to the presentation, rId4's target is missing and rId5 is external, and all three give
    // missing_relationship.
    EXPECT_EQ(slide->frame_part("rId2").value(), "/ppt/charts/chart1.xml");
    EXPECT_EQ(slide->frame_part("rId9").error(), Error::missing_relationship("rId9", "/ppt/slides/slide1.xml"));
    EXPECT_EQ(slide->frame_part("rId4").error(), Error::missing_relationship("rId4", "/ppt/slides/slide1.xml"));
    EXPECT_EQ(slide->frame_part("rId5").error(), Error::missing_relationship("rId5", "/ppt/slides/slide1.xml"));
    EXPECT_EQ(slide->chart("rId2")->title, "Sales");
    EXPECT_EQ(slide->diagram("rId3")->items.size(), 2u);
    // charts() fails as a whole because the rId4 frame cannot resolve, although rId2 would load.
    EXPECT_EQ(slide->charts().error(), Error::missing_relationship("rId4", "/ppt/slides/slide1.xml"));
    const auto diagrams = slide->diagrams();
    ASSERT_TRUE(diagrams);
    ASSERT_EQ(diagrams->size(), 2u);
    // Each diagram pairs a frame's shape id with its data; frames 3 and 8 share rId3 and so get
    // equal data.
    EXPECT_EQ(diagrams->at(0).first, 3u);
    EXPECT_EQ(diagrams->at(1).first, 8u);
    EXPECT_EQ(diagrams->at(1).second, diagrams->at(0).second);

    // Hyperlinks resolve differently from frames. An external target is returned as written,
    // spaces included. An internal one loses its fragment, so "slide2.xml#x" becomes the slide2
    // part. An unknown id gives an empty value rather than an error.
    EXPECT_EQ(slide->hyperlink_target("rId5").value(), "https://example.com/a b");
    EXPECT_EQ(slide->hyperlink_target("rId6").value(), "/ppt/slides/slide2.xml");
    EXPECT_EQ(slide->hyperlink_target("rId8").value(), std::nullopt);
    // A target that is only a fragment is a place in the slide itself.
    EXPECT_EQ(slide->hyperlink_target("rId10").value(), "/ppt/slides/slide1.xml");
    EXPECT_EQ(slide->hyperlink_target("rId11").value(), "/ppt/slides/slide1.xml");
    // related_part gives a part of that relationship kind, here chart1, or nothing when the slide
    // has none.
    EXPECT_EQ(slide->related_part(RelKind::Chart).value(), "/ppt/charts/chart1.xml");
    EXPECT_EQ(slide->related_part(RelKind::NotesSlide).value(), std::nullopt);

    // The first author with an id names it.
    const auto comments = slide->comments();
    ASSERT_TRUE(comments);
    // Both authors have id 0; the comment takes name and initials from the first, while
    // comment_authors still lists both.
    EXPECT_EQ(*comments, (std::vector<Comment>{{"Hi", "Ann", "A", "2020", false}}));
    EXPECT_EQ(document.comment_authors().list().size(), 2u);
}

// Both slides' relationship parts are broken. The text-only slide never needs them, so its images
// and objects come back empty; the picture slide must read them and reports the rels part.
TEST(Slide, RelationshipsReadOnlyWhenNeeded) {
    Deck deck = basic_deck({text_shape(2, "no pictures"), picture_shape(2, "rId1")});
    deck.set(slide_rels_name(1), "<Relationships");
    deck.set(slide_rels_name(2), "<Relationships");
    const Document document = open_deck(deck);
    EXPECT_EQ(document.slide(0)->images().value(), std::vector<ImageRef>());
    EXPECT_EQ(document.slide(0)->objects().value(), std::vector<ObjectRef>());
    EXPECT_EQ(document.slide(1)->images().error().detail(), "/ppt/slides/_rels/slide2.xml.rels");
}

// With no relationships part, the slide acts as if it had an empty one: no notes, no comments, and
// its chart frame fails as an unknown relationship.
TEST(Slide, MissingRelationshipsPart) {
    const Document document = open_deck(basic_deck({chart_frame(2, "rId2")}));
    const auto slide = document.slide(0);
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->rels().value()->relationships.size(), 0u);
    EXPECT_EQ(slide->notes().value(), std::nullopt);
    EXPECT_EQ(slide->comments().value(), std::vector<Comment>());
    EXPECT_EQ(slide->charts().error(), Error::missing_relationship("rId2", "/ppt/slides/slide1.xml"));
}

struct NotesCase {
    std::string name;
    std::string shapes;
    std::optional<std::string> text;
};

// Notes text comes from the body placeholder when one has text. Otherwise it comes from every text
// shape, groups included, except the slide image and the furniture placeholders, joined by
// newlines. An empty body placeholder still hides other text, but a body placeholder that is a
// picture does not.
TEST(Slide, Notes) {
    const ShapeOptions body{.placeholder = "body"};
    const std::vector<NotesCase> cases = {
        {"body placeholder", text_shape(2, "Image", {.placeholder = "sldImg"}) + text_shape(3, "Box") +
                                 text_shape(4, "Say\nthis", body), "Say\nthis"},
        {"no body: text shapes but furniture and the slide image",
         text_shape(2, "Image", {.placeholder = "sldImg"}) + text_shape(3, "7", {.placeholder = "sldNum"}) +
             text_shape(4, "One") + group_shape(5, text_shape(6, "Two")) +
             text_shape(7, "Footer", {.placeholder = "ftr"}),
         "One\nTwo"},
        {"empty body placeholder beside a text box", text_shape(2, "", body) + text_shape(3, "Box"), std::nullopt},
        {"body that is a picture", picture_shape(2, "rId1", body) + text_shape(3, "Box"), "Box"},
        {"nothing", "", std::nullopt},
    };
    // Each case rebuilds a one-slide deck whose notes relationship points at a notes part holding
    // the case's shapes.
    for (const NotesCase& c : cases) {
        Deck deck = basic_deck({""});
        deck.set(slide_rels_name(1), rels_xml({{"rId1", "notesSlide", "../notesSlides/notesSlide1.xml"}}));
        deck.set("/ppt/notesSlides/notesSlide1.xml", slide_xml(c.shapes, true, "notes"));
        const Document document = open_deck(deck);
        const auto slide = document.slide(0);
        ASSERT_TRUE(slide);
        EXPECT_EQ(slide->notes_part().value(), "/ppt/notesSlides/notesSlide1.xml");
        EXPECT_EQ(slide->notes_text().value(), c.text) << c.name;
    }
    // A notes relationship to an absent part is an error from notes(), not an empty result.
    Deck deck = basic_deck({""});
    deck.set(slide_rels_name(1), rels_xml({{"rId1", "notesSlide", "../notesSlides/missing.xml"}}));
    const Document document = open_deck(deck);
    EXPECT_EQ(document.slide(0)->notes().error().to_string(), "missing part: /ppt/notesSlides/missing.xml");
}

// Images are listed per picture in shape order; the OLE object's preview picture counts under the
// frame's id 5 and resolves through the same rId1. An external image has only its URL, and a
// picture with no relationship has no target at all. Asking for an external image's bytes is a
// missing_relationship error.
TEST(Slide, ImagesAndObjects) {
    const std::string object =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"5\" name=\"o\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\">"
        "<p:oleObj progId=\"Excel.Sheet.12\" r:id=\"rId4\"><p:pic><p:nvPicPr><p:cNvPr id=\"0\" name=\"\"/><p:cNvPicPr/>"
        "<p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId1\"/></p:blipFill><p:spPr/></p:pic></p:oleObj>"
        "</a:graphicData></a:graphic></p:graphicFrame>";
    Deck deck = basic_deck({picture_shape(2, "rId1") + picture_shape(3, "rId2") + picture_shape(4, "rId3") + object});
    deck.set(slide_rels_name(1), rels_xml({{"rId1", "image", "../media/image1.png"},
                                           {"rId2", "image", "http://example.com/x.png", true},
                                           {"rId4", "package", "../embeddings/sheet.xlsx"}}));
    deck.set("/ppt/media/image1.png", "PNG");
    deck.set("/ppt/embeddings/sheet.xlsx", "XLSX");
    const Document document = open_deck(deck);
    const auto slide = document.slide(0);
    ASSERT_TRUE(slide);
    const auto images = slide->images();
    ASSERT_TRUE(images);
    EXPECT_EQ(*images, (std::vector<ImageRef>{
                           {2, "rId1", "/ppt/media/image1.png", "image/png", std::nullopt},
                           {3, "rId2", std::nullopt, std::nullopt, "http://example.com/x.png"},
                           {4, "rId3", std::nullopt, std::nullopt, std::nullopt},
                           {5, "rId1", "/ppt/media/image1.png", "image/png", std::nullopt},
                       }));
    EXPECT_EQ(testing::text_of(slide->image_bytes(images->at(0)).value()), "PNG");
    EXPECT_EQ(slide->image_bytes(images->at(1)).error(), Error::missing_relationship("rId2", "/ppt/slides/slide1.xml"));

    const auto objects = slide->objects();
    ASSERT_TRUE(objects);
    EXPECT_EQ(*objects, (std::vector<ObjectRef>{{5, "Excel.Sheet.12", "rId4", "/ppt/embeddings/sheet.xlsx",
                                                 std::nullopt, std::nullopt}}));  // no type declared
    EXPECT_EQ(testing::text_of(slide->object_bytes(objects->at(0)).value()), "XLSX");
    // A default ObjectRef has an empty rel id, which the error reports as it is.
    EXPECT_EQ(slide->object_bytes(ObjectRef{}).error(), Error::missing_relationship("", "/ppt/slides/slide1.xml"));
}

// A legacy deck whose picture store holds one PNG blip. Its first slide has a text box, two shapes
// referring to pictures 1 and 2, comments and notes. Its second slide is plain.
TEST(Slide, LegacyOperations) {
    using namespace testing::ppt;
    const Write picture_store = [](RecordStream& doc) {
        doc.open(testing::rt::drawing_group);
        doc.open(testing::rt::dgg_container);
        doc.open(testing::rt::bstore_container);
        // The blip atom is 25 bytes, and image_bytes later returns 8 of them.
        Bytes png(17 + 8, 0);
        doc.atom(testing::rt::blip_png, png, 0x6E0);
        doc.close();
        doc.close();
        doc.close();
    };
    const Write slide = [](RecordStream& s) {
        drawing(s, [](RecordStream& g) {
            sp(g, 2, 0, [](RecordStream& c) { textbox(c, 4, "Body"); });
            for (const std::uint32_t pib : {1u, 2u})
                sp(g, 2 + pib, 0, [pib](RecordStream& c) { fopt(c, {{0x0104, pib}}); });
        });
    };
    const Write notes = [](RecordStream& s) {
        drawing(s, [](RecordStream& g) {
            sp(g, 2, 0, [](RecordStream& c) { placeholder(c, 1, 0x0C); textbox(c, 4, "Said"); });
        });
    };
    const Write commented = [&](RecordStream& s) {
        slide(s);
        comments(s, {{"Ann", "Check this", "AN", CommentTime{2007, 10, 2, 23, 9, 14, 49, 723}}});
    };
    auto document = open_bytes(testing::build_compound(
        deck_streams({{.slide = commented, .notes = notes}, {.slide = slide}}, picture_store)));
    ASSERT_TRUE(document) << document.error().to_string();
    const auto first = document->slide(0);
    ASSERT_TRUE(first) << first.error().to_string();
    EXPECT_EQ(first->part, "PowerPoint Document/slide1");
    EXPECT_EQ(first->notes_part().value(), "PowerPoint Document/notes1");
    EXPECT_EQ(first->notes_text().value(), "Said");
    EXPECT_EQ(document->slide(1)->notes_part().value(), std::nullopt);
    EXPECT_EQ(first->rels().value()->source, "PowerPoint Document/slide1");
    EXPECT_EQ(first->comments().value(),
              (std::vector<Comment>{{"Check this", "Ann", "AN", "2007-10-23T09:14:49.723", false}}));
    // The second slide has no comments, and the legacy reader's own comments call with index 2 is
    // out of range.
    EXPECT_EQ(document->slide(1)->comments().value(), std::vector<Comment>());
    EXPECT_EQ(document->legacy()->comments(2).error(), Error::slide_not_found(2));
    // Package-relationship calls are unsupported on legacy slides, whatever the id.
    const Error unsupported = Error::unsupported("a legacy binary presentation has no package parts");
    EXPECT_EQ(first->frame_part("rId1").error(), unsupported);
    EXPECT_EQ(first->chart("rId1").error(), unsupported);

    const auto images = first->images();
    ASSERT_TRUE(images);
    // Legacy image ids are the picture numbers as text. Number 1 resolves to a name under
    // Pictures; number 2 is absent from the store, so its bytes are a missing_relationship error
    // against the slide name, as is any made-up id.
    EXPECT_EQ(*images, (std::vector<ImageRef>{{3, "1", "Pictures/1", "image/png", std::nullopt},
                                              {4, "2", std::nullopt, std::nullopt, std::nullopt}}));
    EXPECT_EQ(first->image_bytes(images->at(0)).value().size(), 8u);
    EXPECT_EQ(first->image_bytes(images->at(1)).error(), Error::missing_relationship("2", "PowerPoint Document/slide1"));
    EXPECT_EQ(first->image_bytes(ImageRef{0, "x"}).error(), Error::missing_relationship("x", "PowerPoint Document/slide1"));
}

}  // namespace
}  // namespace velmora::core
