/*
 * Checks the editing helpers used when rewriting a presentation package. They choose free part
 * names and relative targets, find and splice XML elements by path, rewrite the presentation
 * part's slide, master, section and custom show lists, renumber and filter a master's layout list,
 * update app properties, and merge legacy and threaded comment authors. Each helper gets literal
 * markup and its output is compared as text, so spacing, prefixes and attribute order in the
 * results matter.
 */
#include <gtest/gtest.h>

#include "write/edit/app_properties.hpp"
#include "write/edit/comment_authors.hpp"
#include "write/edit/part_names.hpp"
#include "write/edit/presentation_part.hpp"
#include "write/edit/xml_splice.hpp"

namespace velmora::write::edit {
namespace {

TEST(PartNames, FreshNamesFollowTheStyleOfThePartTheyCopy) {
    // take reserves a name and succeeds only if it was free, and fresh also reserves the name it
    // hands out, so the cases below depend on running in order.
    PartNames names;
    for (const char* taken : {"/ppt/charts/chart1.xml", "/ppt/charts/chart2.xml", "/ppt/media/image1.png"})
        ASSERT_TRUE(names.take(taken));
    struct Case {
        const char* like;
        const char* fresh;
    };
    // A free name is kept. Otherwise the trailing number becomes the lowest free one from 1 for
    // that stem, compared without case: chart1 and chart2 are taken, so chart3, then CHART4
    // keeping the caller's case, then chart5 once chart9 is also taken. A name with no number
    // gains 1, and an all-digit name falls back to the stem "part".
    const Case cases[] = {
        {"/ppt/charts/chart9.xml", "/ppt/charts/chart9.xml"},  // free: kept
        {"/ppt/charts/chart1.xml", "/ppt/charts/chart3.xml"},
        {"/ppt/charts/CHART2.xml", "/ppt/charts/CHART4.xml"},  // names compare without case
        {"/ppt/media/image1.png", "/ppt/media/image2.png"},
        {"/ppt/media/image1.png", "/ppt/media/image3.png"},
        {"/ppt/charts/chart9.xml", "/ppt/charts/chart5.xml"},
        {"/ppt/embeddings/oleObject.bin", "/ppt/embeddings/oleObject.bin"},
        {"/ppt/embeddings/oleObject.bin", "/ppt/embeddings/oleObject1.bin"},
        {"/ppt/123", "/ppt/123"},
        {"/ppt/123", "/ppt/part1"},
    };
    for (const Case& c : cases) EXPECT_EQ(names.fresh(c.like), c.fresh) << c.like;
    // chart3, handed out earlier in lower case, is found when asked for in capitals.
    EXPECT_TRUE(names.taken("/PPT/CHARTS/CHART3.XML"));
}

TEST(PartNames, RelativeTargets) {
    struct Case {
        const char* source;
        const char* target;
        const char* relative;
    };
    // Paths are compared by whole directory segments, so slides and slidesX differ, and each
    // source directory left behind adds a "..": from /a/b/c/d.xml to /a/x.xml, b and c are left,
    // giving ../../x.xml.
    const Case cases[] = {
        {"/ppt/slides/slide1.xml", "/ppt/slideLayouts/slideLayout2.xml", "../slideLayouts/slideLayout2.xml"},
        {"/ppt/slides/slide1.xml", "/ppt/slides/slide2.xml", "slide2.xml"},
        {"/ppt/presentation.xml", "/ppt/slides/slide2.xml", "slides/slide2.xml"},
        {"/ppt/charts/chart1.xml", "/ppt/embeddings/Microsoft_Excel.xlsx", "../embeddings/Microsoft_Excel.xlsx"},
        {"/a/b/c/d.xml", "/a/x.xml", "../../x.xml"},
        {"/ppt/slides/slide1.xml", "/ppt/slidesX/y.xml", "../slidesX/y.xml"},
    };
    for (const Case& c : cases) EXPECT_EQ(relative_target(c.source, c.target), c.relative) << c.source << " " << c.target;
}

TEST(XmlSplice, FindsElementsByPathAndReplacesRanges) {
    // A commented-out p:list must not match, the attribute quotes vary, and one item sits under
    // p:other rather than p:list.
    const std::string xml =
        "<?xml version=\"1.0\"?><p:root xmlns:p=\"u\"><!-- <p:list/> --><p:list a=\"1\"><p:item id='7'/>"
        "<p:item id=\"8\" r:id=\"rId3\"></p:item></p:list><p:other><p:item id=\"9\"/></p:other></p:root>";
    // Paths match by local name, ignoring prefixes, and need not begin at the root: the one-name
    // path below also finds the item under p:other.
    const auto items = find_elements(xml, {"list", "item"});
    ASSERT_EQ(items.size(), 2u);
    // begin and end are byte offsets that bound the whole element, end tag included.
    EXPECT_EQ(xml.substr(items[0].begin, items[0].end - items[0].begin), "<p:item id='7'/>");
    EXPECT_EQ(xml.substr(items[1].begin, items[1].end - items[1].begin), "<p:item id=\"8\" r:id=\"rId3\"></p:item>");
    EXPECT_EQ(items[1].prefix(), "p:");
    EXPECT_EQ(attribute_value(items[0].attributes, "id"), "7");
    EXPECT_EQ(attribute_value(items[1].attributes, "id"), "8");
    EXPECT_EQ(attribute_value(items[1].attributes, "r:id"), "rId3");
    // A missing attribute reads as empty, and r:id is looked up by its full qualified name.
    EXPECT_EQ(attribute_value(items[1].attributes, "missing"), "");
    EXPECT_EQ(find_elements(xml, {"item"}).size(), 3u);
    EXPECT_TRUE(find_elements("<a><b>", {"b"}).empty());  // unreadable markup ends the search

    // Offsets refer to the unedited xml, and apply builds an edited copy in which the comment
    // containing <p:list/> comes through untouched.
    Splice splice;
    splice.replace(items[0].begin, items[0].end, "<p:item id='1'/>");
    splice.insert(items[1].end, "<p:item id='2'/>");
    const std::string edited = splice.apply(xml);
    EXPECT_NE(edited.find("<p:list a=\"1\"><p:item id='1'/><p:item id=\"8\" r:id=\"rId3\"></p:item><p:item id='2'/></p:list>"),
              std::string::npos);
    EXPECT_NE(edited.find("<!-- <p:list/> -->"), std::string::npos);
}

// A deck with one master and slides 256, 257 and 258, where section A holds 256 and section B
// holds 257 and 258.
const std::string presentation_xml =
    "<p:presentation xmlns:p=\"p\" xmlns:r=\"r\" xmlns:p14=\"x\"><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" "
    "r:id=\"rId1\"/></p:sldMasterIdLst><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/><p:sldId id=\"257\" "
    "r:id=\"rId3\"/><p:sldId id=\"258\" r:id=\"rId4\"/></p:sldIdLst><p:sldSz cx=\"1\" cy=\"1\"/><p:extLst><p:ext "
    "uri=\"s\"><p14:sectionLst><p14:section name=\"A\" id=\"{1}\"><p14:sldIdLst><p14:sldId id=\"256\"/>"
    "</p14:sldIdLst></p14:section><p14:section name=\"B\" id=\"{2}\"><p14:sldIdLst><p14:sldId id=\"257\"/><p14:sldId "
    "id=\"258\"/></p14:sldIdLst></p14:section></p14:sectionLst></p:ext></p:extLst></p:presentation>";

TEST(PresentationPart, SlideListMastersNotesMasterAndSectionsAreWrittenInPlace) {
    PresentationEdit edit;
    // 258 first, then a copy of 256 and a new slide, then 256 itself.
    edit.slides = {{258, "rId4"}, {259, "rId9"}, {260, "rId10"}, {256, "rId2"}};
    // origins lines up with slides index by index, giving the existing slide each entry comes
    // from, or nullopt for a new slide; section placement uses it.
    edit.origins = {258u, std::nullopt, std::nullopt, 256u};
    // The new master is appended after the existing one, and the notes master gets a new
    // notesMasterIdLst between the master and slide lists.
    edit.new_masters = {{2147483660u, "rId11"}};
    edit.new_notes_master = "rId12";
    const std::string out = rewrite_presentation(presentation_xml, edit);
    EXPECT_NE(out.find("<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/><p:sldMasterId "
                       "id=\"2147483660\" r:id=\"rId11\"/></p:sldMasterIdLst><p:notesMasterIdLst><p:notesMasterId "
                       "r:id=\"rId12\"/></p:notesMasterIdLst><p:sldIdLst><p:sldId id=\"258\" r:id=\"rId4\"/><p:sldId "
                       "id=\"259\" r:id=\"rId9\"/><p:sldId id=\"260\" r:id=\"rId10\"/><p:sldId id=\"256\" "
                       "r:id=\"rId2\"/></p:sldIdLst><p:sldSz"),
              std::string::npos)
        << out;
    // Slide 258 starts in B, so everything after it stays in B; A is empty.
    EXPECT_NE(out.find("<p14:section name=\"A\" id=\"{1}\"><p14:sldIdLst></p14:sldIdLst></p14:section>"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("<p14:sldIdLst><p14:sldId id=\"258\"/><p14:sldId id=\"259\"/><p14:sldId id=\"260\"/>"
                       "<p14:sldId id=\"256\"/></p14:sldIdLst>"),
              std::string::npos)
        << out;
    // list_ids reads master and slide ids from the unedited part in document order; the section
    // sldId entries are not counted.
    EXPECT_EQ(list_ids(presentation_xml), (std::vector<std::uint32_t>{2147483648u, 256, 257, 258}));
}

TEST(PresentationPart, AnEmptyDeckLosesItsSlideListAndAListIsAddedWhereThereWasNone) {
    // With no slides, no p:sldIdLst followed by a p:sldId remains.
    EXPECT_EQ(rewrite_presentation(presentation_xml, {}).find("sldIdLst><p:sldId"), std::string::npos);
    const std::string bare =
        "<p:presentation xmlns:p=\"p\" xmlns:r=\"r\"><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" "
        "r:id=\"rId1\"/></p:sldMasterIdLst><p:sldSz cx=\"1\" cy=\"1\"/></p:presentation>";
    PresentationEdit edit;
    edit.slides = {{256, "rId5"}};
    edit.origins = {std::nullopt};
    // A part with no slide list gets one straight after the master list and before sldSz.
    EXPECT_NE(rewrite_presentation(bare, edit).find("</p:sldMasterIdLst><p:sldIdLst><p:sldId id=\"256\" "
                                                    "r:id=\"rId5\"/></p:sldIdLst><p:sldSz"),
              std::string::npos);
}

TEST(PresentationPart, CustomShowsLoseSlidesThatAreGone) {
    // The show names rId3 twice and rId2 once; with rId3 gone, both rId3 entries leave and rId2
    // stays.
    const std::string shows =
        "<p:presentation xmlns:p=\"p\" xmlns:r=\"r\"><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" "
        "r:id=\"rId1\"/></p:sldMasterIdLst><p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst>"
        "<p:custShowLst><p:custShow name=\"Short\" id=\"0\"><p:sldLst><p:sld r:id=\"rId3\"/><p:sld r:id=\"rId2\"/>"
        "<p:sld r:id=\"rId3\"/></p:sldLst></p:custShow></p:custShowLst></p:presentation>";
    PresentationEdit edit;
    edit.slides = {{256, "rId2"}};
    edit.origins = {256u};
    edit.gone_slides = {"rId3"};
    EXPECT_NE(rewrite_presentation(shows, edit).find("<p:sldLst><p:sld r:id=\"rId2\"/></p:sldLst>"), std::string::npos);
}

TEST(PresentationPart, ImportedMastersGetFreshLayoutIds) {
    // The second entry puts r:id before id, so the id has to be found by its name, not its
    // position.
    const std::string master =
        "<p:sldMaster xmlns:p=\"p\"><p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/><p:sldLayoutId "
        "r:id=\"rId2\" id=\"2147483650\"/></p:sldLayoutIdLst></p:sldMaster>";
    // next is the first id to hand out and moves past each one used: the two layouts take
    // 2147483700 and 2147483701, leaving 2147483702.
    std::uint32_t next = 2147483700u;
    EXPECT_EQ(renumber_layouts(master, next),
              "<p:sldMaster xmlns:p=\"p\"><p:sldLayoutIdLst><p:sldLayoutId id=\"2147483700\" r:id=\"rId1\"/>"
              "<p:sldLayoutId r:id=\"rId2\" id=\"2147483701\"/></p:sldLayoutIdLst></p:sldMaster>");
    EXPECT_EQ(next, 2147483702u);
}

TEST(PresentationPart, ImportedMastersListOnlyTheLayoutsKept) {
    // Entries by relationship id under any prefix; one without an id goes.
    const std::string master =
        "<p:sldMaster xmlns:p=\"p\" xmlns:rel=\"r\"><p:sldLayoutIdLst><p:sldLayoutId id=\"1\" rel:id=\"rId1\"/>"
        "<p:sldLayoutId id=\"2\" rel:id = \"rId2\"/><p:sldLayoutId id=\"3\" rel:id=\"rId3\"></p:sldLayoutId>"
        "<p:sldLayoutId id=\"4\"/></p:sldLayoutIdLst></p:sldMaster>";
    // Each case gives the relationship ids to keep and the entries expected. rel:id with spaces
    // around '=' still matches, ids that are absent, such as rId9, are ignored, and the entry with
    // no relationship id is dropped in every case.
    const struct {
        std::unordered_set<std::string> kept;
        std::string list;
    } cases[] = {
        {{"rId1", "rId2", "rId3"},
         "<p:sldLayoutId id=\"1\" rel:id=\"rId1\"/><p:sldLayoutId id=\"2\" rel:id = \"rId2\"/><p:sldLayoutId "
         "id=\"3\" rel:id=\"rId3\"></p:sldLayoutId>"},
        {{"rId2"}, "<p:sldLayoutId id=\"2\" rel:id = \"rId2\"/>"},
        {{"rId3", "rId9"}, "<p:sldLayoutId id=\"3\" rel:id=\"rId3\"></p:sldLayoutId>"},
        {{}, ""},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(keep_layouts(master, each.kept), "<p:sldMaster xmlns:p=\"p\" xmlns:rel=\"r\"><p:sldLayoutIdLst>" +
                                                       each.list + "</p:sldLayoutIdLst></p:sldMaster>");
    }
}

TEST(AppProperties, CountsAndSlideTitlesFollowTheSlides) {
    // Three slides titled a, b and c: the Slide Titles count of 3 in HeadingPairs agrees with the
    // three titles after Office in TitlesOfParts.
    const std::string app =
        "<Properties xmlns=\"e\" xmlns:vt=\"v\"><Slides>3</Slides><Notes>1</Notes><HiddenSlides>0</HiddenSlides>"
        "<HeadingPairs><vt:vector size=\"4\" baseType=\"variant\"><vt:variant><vt:lpstr>Theme</vt:lpstr></vt:variant>"
        "<vt:variant><vt:i4>1</vt:i4></vt:variant><vt:variant><vt:lpstr>Slide Titles</vt:lpstr></vt:variant>"
        "<vt:variant><vt:i4>3</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"4\" "
        "baseType=\"lpstr\"><vt:lpstr>Office</vt:lpstr><vt:lpstr>a</vt:lpstr><vt:lpstr>b</vt:lpstr><vt:lpstr>c"
        "</vt:lpstr></vt:vector></TitlesOfParts><Company>x</Company></Properties>";
    // Judging by the output, the fields are the slide, notes and hidden slide counts and then the
    // titles. The title count, the vector size (1 + 2 = 3) and the escaped titles all change to
    // match.
    const std::string out = update_app_properties(app, {2, 2, 1, {"One & two", ""}});
    EXPECT_EQ(out,
              "<Properties xmlns=\"e\" xmlns:vt=\"v\"><Slides>2</Slides><Notes>2</Notes><HiddenSlides>1</HiddenSlides>"
              "<HeadingPairs><vt:vector size=\"4\" baseType=\"variant\"><vt:variant><vt:lpstr>Theme</vt:lpstr>"
              "</vt:variant><vt:variant><vt:i4>1</vt:i4></vt:variant><vt:variant><vt:lpstr>Slide Titles</vt:lpstr>"
              "</vt:variant><vt:variant><vt:i4>2</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts>"
              "<vt:vector size=\"3\" baseType=\"lpstr\"><vt:lpstr>Office</vt:lpstr><vt:lpstr>One &amp; two</vt:lpstr>"
              "<vt:lpstr></vt:lpstr></vt:vector></TitlesOfParts><Company>x</Company></Properties>");
    // Lists that disagree with each other are left as they are.
    const std::string odd = "<Properties><HeadingPairs><vector><variant><lpstr>Slide Titles</lpstr></variant>"
                            "<variant><i4>5</i4></variant></vector></HeadingPairs><TitlesOfParts><vector size=\"1\">"
                            "<lpstr>a</lpstr></vector></TitlesOfParts></Properties>";
    // Slide Titles claims 5 titles but only one entry exists, so the part comes back unchanged.
    EXPECT_EQ(update_app_properties(odd, {1, 0, 0, {"b"}}), odd);
}

TEST(CommentAuthors, CommentsTakeTheirAuthorsByNameWithFreshNumbers) {
    // In our list, Ann has id 0 and lastIdx 4.
    CommentAuthors ours = CommentAuthors::parse(
        "<p:cmAuthorLst xmlns:p=\"p\"><p:cmAuthor id=\"0\" name=\"Ann\" initials=\"A\" lastIdx=\"4\" clrIdx=\"0\"/>"
        "</p:cmAuthorLst>");
    const CommentAuthors theirs = CommentAuthors::parse(
        "<p:cmAuthorLst xmlns:p=\"p\"><p:cmAuthor id=\"0\" name=\"Bob\" initials=\"B\" lastIdx=\"1\" clrIdx=\"0\"/>"
        "<p:cmAuthor id=\"1\" name=\"Ann\" initials=\"A\" lastIdx=\"9\" clrIdx=\"1\"/></p:cmAuthorLst>");
    // Comments from the other deck: authorId 1 is their Ann, 0 is their Bob, and 7 names no author
    // at all.
    const std::string comments =
        "<p:cmLst xmlns:p=\"p\"><p:cm authorId=\"1\" dt=\"d\" idx=\"9\"><p:text>a</p:text></p:cm><p:cm authorId=\"0\" "
        "idx=\"1\"><p:text>b</p:text></p:cm><p:cm authorId=\"7\" idx=\"1\"><p:text>c</p:text></p:cm></p:cmLst>";
    EXPECT_FALSE(ours.changed());
    // Authors match by name, so their Ann becomes our id 0 and her comment takes idx 5, one past
    // our lastIdx of 4. Bob gets the next id, 1, and an Unknown author with id 2 is made for the
    // unmatched id 7; comments by these new authors keep idx 1.
    EXPECT_EQ(ours.adopt(comments, theirs),
              "<p:cmLst xmlns:p=\"p\"><p:cm authorId=\"0\" dt=\"d\" idx=\"5\"><p:text>a</p:text></p:cm><p:cm "
              "authorId=\"1\" idx=\"1\"><p:text>b</p:text></p:cm><p:cm authorId=\"2\" idx=\"1\"><p:text>c</p:text>"
              "</p:cm></p:cmLst>");
    EXPECT_TRUE(ours.changed());
    // Ann's lastIdx is raised to 5, and each added author gets a clrIdx equal to its new id rather
    // than the one it had.
    const std::string list = ours.xml();
    for (const char* author : {"<p:cmAuthor id=\"0\" name=\"Ann\" initials=\"A\" lastIdx=\"5\" clrIdx=\"0\"/>",
                               "<p:cmAuthor id=\"1\" name=\"Bob\" initials=\"B\" lastIdx=\"1\" clrIdx=\"1\"/>",
                               "<p:cmAuthor id=\"2\" name=\"Unknown\" initials=\"U\" lastIdx=\"1\" clrIdx=\"2\"/>"})
        EXPECT_NE(list.find(author), std::string::npos) << author << "\n" << list;
}

TEST(ThreadedAuthors, AuthorsOfAnotherDeckAreAddedUnlessTheirIdIsListed) {
    // Threaded authors are keyed by their id attribute: {A} is already listed, and {B} is added
    // only once though offered twice. Added entries take our p188 prefix rather than q.
    ThreadedAuthors ours("<p188:authorLst xmlns:p188=\"t\"><p188:author id=\"{A}\" name=\"Ann\"/></p188:authorLst>");
    EXPECT_FALSE(ours.changed());
    ours.add_from("<q:authorLst xmlns:q=\"t\"><q:author id=\"{B}\" name=\"Bob\"/><q:author id=\"{A}\" "
                  "name=\"Ann\"/></q:authorLst>");
    ours.add_from("<q:authorLst xmlns:q=\"t\"><q:author id=\"{B}\" name=\"Bob\"/></q:authorLst>");
    EXPECT_TRUE(ours.changed());
    EXPECT_EQ(ours.xml(), "<p188:authorLst xmlns:p188=\"t\"><p188:author id=\"{A}\" name=\"Ann\"/><p188:author "
                          "id=\"{B}\" name=\"Bob\"/></p188:authorLst>");
    // A self-closing empty list is opened up to hold its first author, and an author with only an
    // id is copied as is.
    ThreadedAuthors empty("<p188:authorLst xmlns:p188=\"t\"/>");
    empty.add_from("<p188:authorLst xmlns:p188=\"t\"><p188:author id=\"{C}\"/></p188:authorLst>");
    EXPECT_EQ(empty.xml(), "<p188:authorLst xmlns:p188=\"t\"><p188:author id=\"{C}\"/></p188:authorLst>");
}

}  // namespace
}  // namespace velmora::write::edit
