// The package parts of whole decks: their order, the optional parts, and
// what the presentation, theme, slides, properties and content types say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "font_builder.hpp"
#include "write/package/parts.hpp"
#include "write/xml/constants.hpp"
#include "write/xml/fragments.hpp"
#include "write_deck.hpp"

namespace velmora::write {
namespace {

using testing::deck_of;
using testing::paragraph;
using testing::picture_block;
using testing::png;
using testing::table_block;

// A failed build records a test failure and yields no parts. Later lookups then report missing
// parts instead of the test dereferencing an error.
std::vector<PartOut> build(const Presentation& deck) {
    auto parts = parts::build(deck);
    if (!parts) {
        ADD_FAILURE() << parts.error().to_string();
        return {};
    }
    return std::move(*parts);
}

std::vector<std::string> names(const std::vector<PartOut>& parts) {
    std::vector<std::string> out;
    for (const PartOut& part : parts) out.push_back(part.name);
    return out;
}

// The part's bytes as text, or "" with a failure when there is no such part.
std::string part_text(const std::vector<PartOut>& parts, std::string_view name) {
    for (const PartOut& part : parts) {
        // Returns the first part with that name, and its bytes are returned as raw characters.
        if (part.name == name) return {part.bytes.begin(), part.bytes.end()};
    }
    // The lookup failure names the missing part, and the empty result makes the caller's own
    // checks fail too.
    ADD_FAILURE() << "no part " << name;
    return {};
}

bool has_part(const std::vector<PartOut>& parts, std::string_view name) {
    for (const PartOut& part : parts) {
        if (part.name == name) return true;
    }
    return false;
}

bool contains(std::string_view haystack, std::string_view needle) { return haystack.find(needle) != std::string_view::npos; }

std::size_t count(std::string_view haystack, std::string_view needle) {
    std::size_t n = 0;
    // The search resumes one byte after each hit, so overlapping matches count: "aaa" holds "aa"
    // twice.
    for (std::size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

// Every value of `name="..."` in order.
std::vector<std::string> attributes(std::string_view xml, std::string_view element, std::string_view name) {
    std::vector<std::string> out;
    // The trailing space stops "<Default " from matching an element whose name merely begins with
    // the same letters.
    const std::string open = "<" + std::string(element) + " ";
    // The leading space and the =" stop a name from matching inside a longer attribute name: "
    // Type=\"" is not found in ContentType=\"...\".
    const std::string key = " " + std::string(name) + "=\"";
    for (std::size_t at = xml.find(open); at != std::string_view::npos; at = xml.find(open, at + 1)) {
        // The key is searched only inside the element's own start tag, up to its first '>'.
        const std::size_t end = xml.find('>', at);
        const std::size_t found = xml.substr(at, end - at).find(key);
        // An element without the attribute adds nothing, so the result can hold fewer values than
        // there are elements.
        if (found == std::string_view::npos) continue;
        const std::size_t begin = at + found + key.size();
        // The value runs to the next double quote and is returned as written, entities still
        // escaped.
        out.emplace_back(xml.substr(begin, xml.find('"', begin) - begin));
    }
    return out;
}

// The `<p:sp>` whose name is `name`, or "".
std::string_view shape_named(std::string_view slide, std::string_view name) {
    const std::size_t at = slide.find("name=\"" + std::string(name) + "\"");
    if (at == std::string_view::npos) return {};
    // The shape starts at the nearest "<p:sp>" before the name and ends after the next "</p:sp>",
    // whose 7 characters the length includes.
    const std::size_t begin = slide.rfind("<p:sp>", at);
    const std::size_t end = slide.find("</p:sp>", at);
    return slide.substr(begin, end + 7 - begin);
}

Slide titled(std::string title) {
    Slide slide;
    slide.title = std::move(title);
    return slide;
}

// ---------------------------------------------------------------- order

const std::vector<std::string> deck_head = {
    "[Content_Types].xml",
    "ppt/presentation.xml",
    "ppt/_rels/presentation.xml.rels",
    "ppt/presProps.xml",
    "ppt/viewProps.xml",
    "ppt/tableStyles.xml",
    "ppt/theme/theme1.xml",
    "ppt/slideMasters/slideMaster1.xml",
    "ppt/slideMasters/_rels/slideMaster1.xml.rels",
    "ppt/slideLayouts/slideLayout1.xml",
    "ppt/slideLayouts/_rels/slideLayout1.xml.rels",
    "ppt/slideLayouts/slideLayout2.xml",
    "ppt/slideLayouts/_rels/slideLayout2.xml.rels",
    "ppt/slideLayouts/slideLayout3.xml",
    "ppt/slideLayouts/_rels/slideLayout3.xml.rels",
    "ppt/slideLayouts/slideLayout4.xml",
    "ppt/slideLayouts/_rels/slideLayout4.xml.rels",
};

// head is taken by value, so appending leaves the shared deck_head untouched.
std::vector<std::string> joined(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

TEST(WriteParts, OrderWithNotesMediaAndFonts) {
    Presentation deck;
    Slide first = titled("One");
    first.notes = "Say hello";
    Slide second = titled("Two");
    second.blocks.push_back(picture_block(png(40, 30)));
    Slide third = titled("Three");
    third.notes = "Say goodbye";
    // These bytes begin with the JPEG signature, and they become the second media part,
    // image2.jpeg, after the PNG on slide two.
    third.background = Background{Background::Picture{SharedBytes({0xFF, 0xD8, 0xFF, 0xE0})}};
    deck.slides = {first, second, third};
    deck.theme.embed_fonts.push_back(SharedBytes(fonts::testing::truetype_font({.glyphs = {fonts::testing::triangle()}})));

    const std::vector<PartOut> parts = build(deck);
    // After the fixed head come: the notes master once any slide has notes; each slide with its
    // relationships and then its own notes slide; the properties and root relationships; and last,
    // the media in first-use order and the fonts.
    EXPECT_EQ(names(parts), joined(deck_head, {
                                                  "ppt/notesMasters/notesMaster1.xml",
                                                  "ppt/notesMasters/_rels/notesMaster1.xml.rels",
                                                  "ppt/slides/slide1.xml",
                                                  "ppt/slides/_rels/slide1.xml.rels",
                                                  "ppt/notesSlides/notesSlide1.xml",
                                                  "ppt/notesSlides/_rels/notesSlide1.xml.rels",
                                                  "ppt/slides/slide2.xml",
                                                  "ppt/slides/_rels/slide2.xml.rels",
                                                  "ppt/slides/slide3.xml",
                                                  "ppt/slides/_rels/slide3.xml.rels",
                                                  "ppt/notesSlides/notesSlide3.xml",
                                                  "ppt/notesSlides/_rels/notesSlide3.xml.rels",
                                                  "docProps/core.xml",
                                                  "docProps/app.xml",
                                                  "_rels/.rels",
                                                  "ppt/media/image1.png",
                                                  "ppt/media/image2.jpeg",
                                                  "ppt/fonts/font1.fntdata",
                                              }));
    for (const PartOut& part : parts) {
        // Only media parts are stored. Every XML part, and the font, is deflated.
        EXPECT_EQ(part.compress, !part.name.starts_with("ppt/media/")) << part.name;
    }
    const SharedBytes picture = png(40, 30);
    // The picture's PNG bytes go into the package unchanged.
    EXPECT_EQ(part_text(parts, "ppt/media/image1.png"), std::string(picture.bytes().begin(), picture.bytes().end()));

    const std::string types = part_text(parts, "[Content_Types].xml");
    EXPECT_TRUE(contains(types, "<Default Extension=\"fntdata\" ContentType=\"application/x-fontdata\"/>"));
    const std::string rels = part_text(parts, "ppt/_rels/presentation.xml.rels");
    // The presentation's relationships list the master, the notes master, the slides, then the
    // four fixed parts and last the fonts.
    EXPECT_EQ(attributes(rels, "Relationship", "Target"),
              (std::vector<std::string>{"slideMasters/slideMaster1.xml", "notesMasters/notesMaster1.xml",
                                        "slides/slide1.xml", "slides/slide2.xml", "slides/slide3.xml", "presProps.xml",
                                        "viewProps.xml", "theme/theme1.xml", "tableStyles.xml", "fonts/font1.fntdata"}));
    // With ten relationships the font comes last, so rId10 is its id, and the presentation's
    // regular font entry must refer to it.
    EXPECT_EQ(attributes(rels, "Relationship", "Id").back(), "rId10");
    const std::string presentation = part_text(parts, "ppt/presentation.xml");
    EXPECT_TRUE(contains(presentation, " embedTrueTypeFonts=\"1\""));
    EXPECT_TRUE(contains(presentation, "<p:regular r:id=\"rId10\"/>")) << presentation;

    // The notes slide belongs to its slide and the notes master.
    EXPECT_EQ(attributes(part_text(parts, "ppt/notesSlides/_rels/notesSlide3.xml.rels"), "Relationship", "Target"),
              (std::vector<std::string>{"../notesMasters/notesMaster1.xml", "../slides/slide3.xml"}));
    // A slide's relationships list its layout first, then its notes slide, then its background
    // picture.
    EXPECT_EQ(attributes(part_text(parts, "ppt/slides/_rels/slide3.xml.rels"), "Relationship", "Target"),
              (std::vector<std::string>{"../slideLayouts/slideLayout3.xml", "../notesSlides/notesSlide3.xml",
                                        "../media/image2.jpeg"}));
    // The notes text becomes a run in the notes slide.
    EXPECT_TRUE(contains(part_text(parts, "ppt/notesSlides/notesSlide3.xml"), "<a:t>Say goodbye</a:t>"));
}

TEST(WriteParts, DeckWithoutNotesHasNoNotesMasterAndSlidesFromRelationshipTwo) {
    const std::vector<PartOut> parts = build(deck_of({titled("One"), titled("Two")}));
    EXPECT_EQ(names(parts), joined(deck_head, {
                                                  "ppt/slides/slide1.xml",
                                                  "ppt/slides/_rels/slide1.xml.rels",
                                                  "ppt/slides/slide2.xml",
                                                  "ppt/slides/_rels/slide2.xml.rels",
                                                  "docProps/core.xml",
                                                  "docProps/app.xml",
                                                  "_rels/.rels",
                                              }));
    const std::string presentation = part_text(parts, "ppt/presentation.xml");
    EXPECT_FALSE(contains(presentation, "notesMaster"));
    // Slide ids start at 256. rId1 belongs to the slide master, so without a notes master the
    // slides begin at rId2.
    EXPECT_TRUE(contains(presentation,
                         "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/><p:sldId id=\"257\" r:id=\"rId3\"/></p:sldIdLst>"))
        << presentation;
    const std::string rels = part_text(parts, "ppt/_rels/presentation.xml.rels");
    EXPECT_EQ(attributes(rels, "Relationship", "Id"),
              (std::vector<std::string>{"rId1", "rId2", "rId3", "rId4", "rId5", "rId6", "rId7"}));
    EXPECT_EQ(attributes(rels, "Relationship", "Target"),
              (std::vector<std::string>{"slideMasters/slideMaster1.xml", "slides/slide1.xml", "slides/slide2.xml",
                                        "presProps.xml", "viewProps.xml", "theme/theme1.xml", "tableStyles.xml"}));
    // Without notes or fonts, no notes or fntdata content type is declared.
    EXPECT_FALSE(contains(part_text(parts, "[Content_Types].xml"), "notes"));
    EXPECT_FALSE(contains(part_text(parts, "[Content_Types].xml"), "fntdata"));
    EXPECT_FALSE(contains(presentation, "embedTrueTypeFonts"));
}

TEST(WriteParts, DeckWithNotesPutsTheNotesMasterSecond) {
    Slide plain = titled("One");
    Slide noted = titled("Two");
    noted.notes = "line 1\r\nline 2";
    const std::vector<PartOut> parts = build(deck_of({plain, noted}));
    // A notes slide takes its slide's number, not a running count, so the only one is notesSlide2.
    EXPECT_FALSE(has_part(parts, "ppt/notesSlides/notesSlide1.xml"));
    EXPECT_TRUE(has_part(parts, "ppt/notesSlides/notesSlide2.xml"));
    const std::string presentation = part_text(parts, "ppt/presentation.xml");
    // The notes master takes rId2, which moves the slides to rId3 and rId4.
    EXPECT_TRUE(contains(presentation, "<p:notesMasterIdLst><p:notesMasterId r:id=\"rId2\"/></p:notesMasterIdLst>"));
    EXPECT_TRUE(contains(presentation,
                         "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId3\"/><p:sldId id=\"257\" r:id=\"rId4\"/></p:sldIdLst>"));
    EXPECT_EQ(attributes(part_text(parts, "ppt/_rels/presentation.xml.rels"), "Relationship", "Target")[1],
              "notesMasters/notesMaster1.xml");
    EXPECT_EQ(attributes(part_text(parts, "ppt/slides/_rels/slide2.xml.rels"), "Relationship", "Target"),
              (std::vector<std::string>{"../slideLayouts/slideLayout3.xml", "../notesSlides/notesSlide2.xml"}));
    // The slide without notes relates only to its layout.
    EXPECT_EQ(attributes(part_text(parts, "ppt/slides/_rels/slide1.xml.rels"), "Relationship", "Target"),
              (std::vector<std::string>{"../slideLayouts/slideLayout3.xml"}));
    // One paragraph per line, the carriage return dropped.
    const std::string notes = part_text(parts, "ppt/notesSlides/notesSlide2.xml");
    EXPECT_TRUE(contains(notes, "<a:t>line 1</a:t></a:r></a:p><a:p><a:r><a:rPr lang=\"en-US\" dirty=\"0\"/><a:t>line 2</a:t>"))
        << notes;
    // app.xml counts the slides that have notes, not the notes paragraphs.
    EXPECT_TRUE(contains(part_text(parts, "docProps/app.xml"), "<Slides>2</Slides><Notes>1</Notes>"));
}

TEST(WriteParts, DeckWithoutSlidesStillHasMasterLayoutsThemeAndProperties) {
    const std::vector<PartOut> parts = build(Presentation{});
    EXPECT_EQ(names(parts), joined(deck_head, {"docProps/core.xml", "docProps/app.xml", "_rels/.rels"}));
    const std::string presentation = part_text(parts, "ppt/presentation.xml");
    // A deck without slides writes no slide list at all, rather than an empty one.
    EXPECT_FALSE(contains(presentation, "sldIdLst"));
    EXPECT_TRUE(contains(presentation, "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>"));
    EXPECT_TRUE(contains(part_text(parts, "docProps/app.xml"), "<Slides>0</Slides><Notes>0</Notes><HiddenSlides>0"));
    // The root relationships point at the presentation and the two property parts, in that order.
    EXPECT_EQ(attributes(part_text(parts, "_rels/.rels"), "Relationship", "Target"),
              (std::vector<std::string>{"ppt/presentation.xml", "docProps/core.xml", "docProps/app.xml"}));
}

TEST(WriteParts, PlanningErrorsFailTheBuild) {
    Slide slide = titled("T");
    // Row 1, the second row, has one cell while the table has two columns.
    slide.blocks.push_back(table_block({{"a", "b"}, {"c"}}));
    const auto table = parts::build(deck_of({slide}));
    ASSERT_FALSE(table.has_value());
    EXPECT_EQ(table.error().to_string(), "table row 1 has 1 cells but the table has 2 columns");

    Slide pictured = titled("P");
    pictured.blocks.push_back(picture_block(png(1, 1)));
    Slide bad = titled("Q");
    // These four bytes match no image format. Pictures are numbered across the whole deck, so the
    // second slide's picture, after the first slide's block, is picture 2.
    bad.picture(SharedBytes({'n', 'o', 'p', 'e'}), Rect{0, 0, 10, 10});
    const auto picture = parts::build(deck_of({pictured, bad}));
    ASSERT_FALSE(picture.has_value());
    EXPECT_EQ(picture.error().to_string(), "unsupported image format for picture 2");

    Presentation themed;
    // A theme background with unrecognised bytes fails the build as well, with its own message.
    themed.theme.background = Background{Background::Picture{SharedBytes({'x'})}};
    const auto background = parts::build(themed);
    ASSERT_FALSE(background.has_value());
    EXPECT_EQ(background.error().to_string(), "unsupported image format for background picture");
}

// ---------------------------------------------------------------- sizes

TEST(WriteParts, SlideSizeTypeAndPresentationFormat) {
    const struct {
        SlideSize size;
        std::string_view type;
        std::string_view format;
    } cases[] = {
        {{12192000, 6858000}, " type=\"screen16x9\"", "Widescreen"},
        {{9144000, 6858000}, " type=\"screen4x3\"", "On-screen Show (4:3)"},
        {{6858000, 12192000}, "", "Custom"},
        {{12192000, 6858001}, "", "Custom"},
        {{9144000, 5143500}, "", "Custom"},
    };
    // Only the two exact sizes get a type attribute and a named format. The portrait swap, a size
    // one unit off and any other size are Custom with no type.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.cx) + "x" + std::to_string(c.size.cy));
        Presentation deck;
        deck.size = c.size;
        deck.slides.push_back(titled("T"));
        const std::vector<PartOut> parts = build(deck);
        // The size is written back exactly as given, whether or not it is one of the named sizes.
        EXPECT_TRUE(contains(part_text(parts, "ppt/presentation.xml"),
                             "<p:sldSz cx=\"" + std::to_string(c.size.cx) + "\" cy=\"" + std::to_string(c.size.cy) +
                                 "\"" + std::string(c.type) + "/>"));
        EXPECT_TRUE(contains(part_text(parts, "docProps/app.xml"),
                             "<PresentationFormat>" + std::string(c.format) + "</PresentationFormat>"));
    }
}

// ---------------------------------------------------------------- slides

TEST(WriteParts, SlideBackgroundOnlyWhenTheSlideHasOne) {
    Slide plain = titled("Plain");
    Slide solid = titled("Solid");
    solid.background = Background{Background::Solid{Rgb{0x11, 0x22, 0x33}}};
    Slide pictured = titled("Pictured");
    pictured.background = Background{Background::Picture{png(8, 8)}};
    Presentation deck = deck_of({plain, solid, pictured});
    // The theme background is a scheme colour, so the master below must write it as schemeClr
    // rather than an RGB value.
    deck.theme.background = Background{Background::Solid{SchemeColor{SchemeColor::accent3}}};
    const std::vector<PartOut> parts = build(deck);

    // A slide with no background of its own writes no p:bg, leaving the master's to show.
    EXPECT_FALSE(contains(part_text(parts, "ppt/slides/slide1.xml"), "<p:bg>"));
    EXPECT_TRUE(contains(part_text(parts, "ppt/slides/slide2.xml"),
                         "<p:cSld><p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"112233\"/></a:solidFill><a:effectLst/>"
                         "</p:bgPr></p:bg><p:spTree>"));
    const std::string third = part_text(parts, "ppt/slides/slide3.xml");
    // rId1 is the layout, so the background picture's relationship is rId2.
    EXPECT_TRUE(contains(third, "<a:blip r:embed=\"rId2\"/>")) << third;
    EXPECT_EQ(attributes(part_text(parts, "ppt/slides/_rels/slide3.xml.rels"), "Relationship", "Target"),
              (std::vector<std::string>{"../slideLayouts/slideLayout3.xml", "../media/image1.png"}));
    EXPECT_TRUE(has_part(parts, "ppt/media/image1.png"));
    // The master carries the theme's background; the layouts none of their own.
    EXPECT_TRUE(contains(part_text(parts, "ppt/slideMasters/slideMaster1.xml"),
                         "<p:cSld><p:bg><p:bgPr><a:solidFill><a:schemeClr val=\"accent3\"/>"));
    // The layouts write no p:bg of their own, so the master's background reaches every slide that
    // has none.
    EXPECT_FALSE(contains(part_text(parts, "ppt/slideLayouts/slideLayout3.xml"), "<p:bg>"));

    // Without a theme background the master refers to the theme's bg1.
    EXPECT_TRUE(contains(part_text(build(deck_of({plain})), "ppt/slideMasters/slideMaster1.xml"),
                         "<p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>"));
}

TEST(WriteParts, HiddenAndInvertedSlides) {
    const struct {
        bool hidden;
        bool inverted;
        std::string_view root;
        std::string_view mapping;
    } cases[] = {
        {false, false, "<p:sld xmlns:a", "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>"},
        {true, false, " show=\"0\"><p:cSld>", "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>"},
        {false, true, "<p:sld xmlns:a", "<p:clrMapOvr><a:overrideClrMapping bg1=\"dk1\" tx1=\"lt1\" bg2=\"dk2\" tx2=\"lt2\""},
        {true, true, " show=\"0\"><p:cSld>", "<p:clrMapOvr><a:overrideClrMapping bg1=\"dk1\" tx1=\"lt1\""},
    };
    for (const auto& c : cases) {
        // to_string of a bool gives "0" or "1", which is also the expected HiddenSlides count,
        // since at most one slide is hidden.
        SCOPED_TRACE(std::to_string(c.hidden) + std::to_string(c.inverted));
        Slide slide = titled("T");
        slide.hidden = c.hidden;
        slide.inverted = c.inverted;
        // The first slide stays shown and plain, to check that one slide's flags do not reach
        // another.
        const std::vector<PartOut> parts = build(deck_of({titled("Shown"), slide}));
        const std::string xml = part_text(parts, "ppt/slides/slide2.xml");
        EXPECT_TRUE(contains(xml, c.root)) << xml;
        // The show attribute appears exactly when the slide is hidden.
        EXPECT_EQ(contains(xml, "show="), c.hidden);
        // An inverted slide overrides the master's colour mapping, sending bg1 to dk1 and tx1 to
        // lt1. Every other slide keeps the master's mapping.
        EXPECT_TRUE(contains(xml, c.mapping)) << xml;
        EXPECT_FALSE(contains(part_text(parts, "ppt/slides/slide1.xml"), "show="));
        EXPECT_TRUE(contains(part_text(parts, "docProps/app.xml"),
                             "<HiddenSlides>" + std::to_string(c.hidden) + "</HiddenSlides>"));
    }
}

TEST(WriteParts, InvertedThemeSwapsDarkAndLightColours) {
    Theme theme("office");  // 000000 FFFFFF 44546A E7E6E6 …
    for (const bool inverted : {false, true}) {
        SCOPED_TRACE(inverted);
        theme.inverted = inverted;
        Presentation deck;
        deck.theme = theme;
        Slide slide = titled("T");
        Paragraph text = paragraph("dark");
        // A run asking for dark1 wants 000000. In the inverted theme that colour sits in lt1, so
        // the slide must write lt1 to show the same colour.
        text.runs[0].color = SchemeColor{SchemeColor::dark1};
        slide.body = {text};
        deck.slides = {slide};
        const std::vector<PartOut> parts = build(deck);
        const std::string xml = part_text(parts, "ppt/theme/theme1.xml");
        // Inversion swaps dk1 with lt1 and dk2 with lt2 in the theme's scheme, while accent1 keeps
        // its value in both cases.
        const std::string_view dark = inverted ? "FFFFFF" : "000000", light = inverted ? "000000" : "FFFFFF";
        const std::string_view dark2 = inverted ? "E7E6E6" : "44546A", light2 = inverted ? "44546A" : "E7E6E6";
        // The four slots and accent1 are checked as one string, so the slot order is fixed as well
        // as the values.
        EXPECT_TRUE(contains(xml, "<a:dk1><a:srgbClr val=\"" + std::string(dark) + "\"/></a:dk1><a:lt1><a:srgbClr val=\"" +
                                      std::string(light) + "\"/></a:lt1><a:dk2><a:srgbClr val=\"" + std::string(dark2) +
                                      "\"/></a:dk2><a:lt2><a:srgbClr val=\"" + std::string(light2) +
                                      "\"/></a:lt2><a:accent1><a:srgbClr val=\"4472C4\"/>"))
            << xml;
        // A run's slot still means the caller's colour.
        EXPECT_TRUE(contains(part_text(parts, "ppt/slides/slide1.xml"),
                             inverted ? "<a:schemeClr val=\"lt1\"/>" : "<a:schemeClr val=\"dk1\"/>"));
    }
}

TEST(WriteParts, SubtitlePlaceholderDependsOnTheLayout) {
    const struct {
        std::string_view name;
        std::optional<Layout> layout;
        bool body;
        std::string_view placeholder;
        bool rect;
    } cases[] = {
        {"title layout", std::nullopt, false, "<p:ph type=\"subTitle\" idx=\"1\"/>", false},
        {"title layout chosen with a body", Layout::title, true, "<p:ph type=\"subTitle\" idx=\"1\"/>", false},
        {"content with a body", std::nullopt, true, "<p:ph type=\"subTitle\" idx=\"2\"/>", true},
        {"title only", Layout::title_only, false, "<p:ph type=\"subTitle\" idx=\"2\"/>", true},
        {"blank", Layout::blank, false, "<p:ph type=\"subTitle\" idx=\"2\"/>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Slide slide = titled("Title");
        slide.subtitle = "Sub";
        slide.layout = c.layout;
        // Body paragraphs are what move the default choice off the title layout.
        if (c.body) slide.body = {paragraph("point", 0, true)};
        const std::string xml = part_text(build(deck_of({slide})), "ppt/slides/slide1.xml");
        // The subtitle shape is found by its name, Subtitle 2, whatever placeholder it uses.
        const std::string_view subtitle = shape_named(xml, "Subtitle 2");
        ASSERT_FALSE(subtitle.empty()) << xml;
        EXPECT_TRUE(contains(subtitle, c.placeholder)) << subtitle;
        // On the title layout the placeholder has an empty spPr and inherits its position. On
        // every other layout the shape carries its own xfrm.
        EXPECT_EQ(contains(subtitle, "<p:spPr/>"), !c.rect) << subtitle;
        EXPECT_EQ(contains(subtitle, "<a:xfrm>"), c.rect) << subtitle;
        // Never two placeholders with one index.
        EXPECT_LE(count(xml, "idx=\"1\""), 1u) << xml;
        EXPECT_LE(count(xml, "idx=\"2\""), 1u) << xml;
    }

    // Off the title layout, the subtitle takes the band below the content area.
    Slide slide = titled("Title");
    slide.subtitle = "Sub";
    slide.body = {paragraph("point")};
    // The Geometry is built from a default SlideSize. The test relies on deck_of giving the deck
    // that same default size.
    const Geometry geometry(SlideSize{});
    const std::string xml = part_text(build(deck_of({slide})), "ppt/slides/slide1.xml");
    const Rect& body = geometry.body;
    // The expected rectangle starts at the body's bottom edge with the body's x and width, and
    // runs to the slide's bottom, so its height is cy − (y + h).
    EXPECT_TRUE(contains(shape_named(xml, "Subtitle 2"),
                         parts::transform(Rect{body.x, body.y + body.h, body.w, geometry.size.cy - body.y - body.h})))
        << xml;
}

// ---------------------------------------------------------------- properties

TEST(WriteParts, CorePropertiesOnlyWhatIsSetEscaped) {
    const std::string creator = "<dc:creator>velmora</dc:creator>";
    // A deck with no timestamp uses this stamp for both created and modified.
    const std::string stamp = "2000-01-01T00:00:00Z";
    Presentation bare;
    const std::string plain = part_text(build(bare), "docProps/core.xml");
    // The part starts with the shared XML declaration.
    EXPECT_TRUE(plain.starts_with(xml::declaration));
    EXPECT_FALSE(contains(plain, "dc:title"));
    EXPECT_FALSE(contains(plain, "dc:subject"));
    EXPECT_FALSE(contains(plain, "cp:keywords"));
    // The creator and the last modifier are always written, even with no metadata set.
    EXPECT_TRUE(contains(plain, creator));
    EXPECT_TRUE(contains(plain, "<cp:lastModifiedBy>velmora</cp:lastModifiedBy>"));
    EXPECT_TRUE(contains(plain, "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + stamp + "</dcterms:created>"));
    EXPECT_TRUE(contains(plain, "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + stamp + "</dcterms:modified>"));

    Presentation full;
    full.metadata.title = "Q1 & Q2 <draft>";
    full.metadata.subject = "R&D";
    full.metadata.keywords = "a, b > c";
    full.metadata.timestamp = "2024-05-06T07:08:09Z";
    const std::string xml = part_text(build(full), "docProps/core.xml");
    // Ampersand, less-than and greater-than are escaped. The elements come in the order title,
    // subject, creator, keywords.
    EXPECT_TRUE(contains(xml, "<dc:title>Q1 &amp; Q2 &lt;draft&gt;</dc:title><dc:subject>R&amp;D</dc:subject>" + creator +
                                  "<cp:keywords>a, b &gt; c</cp:keywords>"))
        << xml;
    // A given timestamp replaces the default stamp in both created and modified.
    EXPECT_EQ(count(xml, "2024-05-06T07:08:09Z"), 2u);
}

// ---------------------------------------------------------------- content types

TEST(WriteParts, ContentTypesOneDefaultPerImageFormatAndOneOverridePerXmlPart) {
    const SharedBytes jpeg({0xFF, 0xD8, 0xFF, 0xDB});
    const SharedBytes gif({'G', 'I', 'F', '8', '7', 'a', 2, 0, 2, 0});
    Slide first = titled("One");
    first.picture(jpeg, Rect{0, 0, 100, 100});
    first.picture(png(2, 2), Rect{0, 0, 100, 100});
    first.notes = "n";
    Slide second = titled("Two");
    // These are equal bytes in a separate SharedBytes object, so the sharing below is decided by
    // content.
    second.picture(SharedBytes({0xFF, 0xD8, 0xFF, 0xDB}), Rect{0, 0, 100, 100});  // the first's bytes
    second.picture(gif, Rect{0, 0, 100, 100});
    const std::vector<PartOut> parts = build(deck_of({first, second}));
    const std::string types = part_text(parts, "[Content_Types].xml");

    // The defaults list rels and xml first, then one entry per image format in first-use order.
    // The repeated JPEG adds none.
    EXPECT_EQ(attributes(types, "Default", "Extension"), (std::vector<std::string>{"rels", "xml", "jpeg", "png", "gif"}));
    EXPECT_EQ(attributes(types, "Default", "ContentType"),
              (std::vector<std::string>{"application/vnd.openxmlformats-package.relationships+xml", "application/xml",
                                        "image/jpeg", "image/png", "image/gif"}));
    // Four pictures, three media parts: the two JPEG pictures share theirs.
    EXPECT_EQ(count(types, "PartName=\"/ppt/media/"), 0u);
    // The expected overrides cover every part except the content types stream, relationship parts
    // and media, in part order, each with a leading slash.
    std::vector<std::string> xml_parts;
    std::size_t media = 0;
    for (const PartOut& part : parts) {
        if (part.name.starts_with("ppt/media/")) ++media;
        if (part.name == "[Content_Types].xml" || part.name.ends_with(".rels") || part.name.starts_with("ppt/media/")) {
            continue;
        }
        xml_parts.push_back("/" + part.name);
    }
    // The three media parts are one JPEG, one PNG and one GIF.
    EXPECT_EQ(media, 3u);
    EXPECT_EQ(attributes(types, "Override", "PartName"), xml_parts);
    const std::string p = "application/vnd.openxmlformats-officedocument.presentationml.";
    // The override types follow the part order: presentation, the three property parts, theme,
    // master, four layouts, notes master, then each slide followed by its notes slide, and last
    // the two property documents.
    EXPECT_EQ(attributes(types, "Override", "ContentType"),
              (std::vector<std::string>{p + "presentation.main+xml", p + "presProps+xml", p + "viewProps+xml",
                                        p + "tableStyles+xml", "application/vnd.openxmlformats-officedocument.theme+xml",
                                        p + "slideMaster+xml", p + "slideLayout+xml", p + "slideLayout+xml",
                                        p + "slideLayout+xml", p + "slideLayout+xml", p + "notesMaster+xml",
                                        p + "slide+xml", p + "notesSlide+xml", p + "slide+xml",
                                        "application/vnd.openxmlformats-package.core-properties+xml",
                                        "application/vnd.openxmlformats-officedocument.extended-properties+xml"}));
}

TEST(WriteParts, MetafilesAreStoredAsEmfAndWmfMediaParts) {
    std::vector<std::uint8_t> emf(44, 0);
    emf[0] = 1;
    const std::string_view signature = " EMF";  // a header record, bounds and frame empty
    std::copy(signature.begin(), signature.end(), emf.begin() + 40);
    const SharedBytes wmf({1, 0, 9, 0, 0, 3});  // a standard header without a placeable one
    Slide slide = titled("Drawings");
    slide.picture(SharedBytes(std::move(emf)), Rect{0, 0, 100, 100});
    slide.picture(wmf, Rect{0, 0, 100, 100});
    const std::vector<PartOut> parts = build(deck_of({slide}));
    const std::string types = part_text(parts, "[Content_Types].xml");

    // The metafiles get their own extensions and defaults, just like the raster formats.
    EXPECT_EQ(attributes(types, "Default", "Extension"), (std::vector<std::string>{"rels", "xml", "emf", "wmf"}));
    EXPECT_EQ(attributes(types, "Default", "ContentType"),
              (std::vector<std::string>{"application/vnd.openxmlformats-package.relationships+xml", "application/xml",
                                        "image/x-emf", "image/x-wmf"}));
    // Media numbering runs across formats, so the WMF is image2.
    EXPECT_TRUE(has_part(parts, "ppt/media/image1.emf"));
    EXPECT_TRUE(has_part(parts, "ppt/media/image2.wmf"));
}

TEST(WriteParts, EqualPictureBytesShareOneMediaPartAndOneRelationshipPerSlide) {
    // Each png() call makes bytes of their own, equal to the others.
    Slide first = titled("One");
    first.background = Background{Background::Picture{png(6, 6)}};
    first.picture(png(6, 6), Rect{0, 0, 100, 100});
    first.blocks.push_back(picture_block(png(6, 6)));
    Slide second = titled("Two");
    second.picture(png(6, 6), Rect{0, 0, 100, 100});
    // Only png(7, 6) has different bytes, so the second slide reuses image1 and adds image2.
    second.picture(png(7, 6), Rect{0, 0, 100, 100});
    const std::vector<PartOut> parts = build(deck_of({first, second}));

    std::vector<std::string> media;
    for (const PartOut& part : parts) {
        if (part.name.starts_with("ppt/media/")) media.push_back(part.name);
    }
    EXPECT_EQ(media, (std::vector<std::string>{"ppt/media/image1.png", "ppt/media/image2.png"}));
    const std::string image = xml::rel_type("image");
    // Only targets of image relationships are kept. The i-th Type is paired with the i-th Target,
    // which holds while every Relationship has both attributes.
    const auto image_targets = [&](std::string_view rels_part) {
        const std::string rels = part_text(parts, rels_part);
        const std::vector<std::string> types = attributes(rels, "Relationship", "Type");
        const std::vector<std::string> targets = attributes(rels, "Relationship", "Target");
        std::vector<std::string> out;
        for (std::size_t i = 0; i < types.size(); ++i) {
            if (types[i] == image) out.push_back(targets[i]);
        }
        return out;
    };
    // The first slide has three pictures but a single image relationship.
    EXPECT_EQ(image_targets("ppt/slides/_rels/slide1.xml.rels"), (std::vector<std::string>{"../media/image1.png"}));
    EXPECT_EQ(image_targets("ppt/slides/_rels/slide2.xml.rels"),
              (std::vector<std::string>{"../media/image1.png", "../media/image2.png"}));
    // The background and both pictures of the first slide embed the one relationship.
    const std::vector<std::string> embeds = attributes(part_text(parts, "ppt/slides/slide1.xml"), "a:blip", "r:embed");
    // The background's blip and both pictures' blips all embed that one relationship id.
    ASSERT_EQ(embeds.size(), 3u);
    EXPECT_EQ(embeds, std::vector<std::string>(3, embeds.front()));
}

TEST(WriteParts, BuildIsAPureFunctionOfTheDeck) {
    Slide slide = titled("Same");
    slide.blocks.push_back(picture_block(png(5, 5)));
    slide.blocks.push_back(table_block(testing::numbered_rows(3)));
    slide.notes = "n";
    // Two copies of one slide with a picture, a table and notes exercise media sharing and notes
    // numbering together.
    const Presentation deck = deck_of({slide, slide});
    const std::vector<PartOut> first = build(deck), second = build(deck);
    ASSERT_EQ(first.size(), second.size());
    // Every part is compared pairwise on name, bytes and compress flag, so reordering or any
    // varying byte fails.
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, second[i].name);
        EXPECT_EQ(first[i].bytes, second[i].bytes) << first[i].name;
        EXPECT_EQ(first[i].compress, second[i].compress);
    }
}

}  // namespace
}  // namespace velmora::write
