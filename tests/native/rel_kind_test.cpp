/*
 * Tests for relationship-type classification and content-type checks. rel_kind_of maps a
 * relationship type URI to a RelKind: the office-document family under both the transitional and
 * Strict prefixes, plus the package-metadata and other families. Any URI that does not match
 * exactly, including by case or by a trailing character, gives Other. The content-type tests fix
 * which main-presentation and slide-family types are recognised: matching ignores case but rejects
 * parameters and surrounding spaces.
 */
#include <gtest/gtest.h>

#include "core/model/content_type.hpp"
#include "core/model/rel_kind.hpp"

namespace velmora::core {
namespace {

// Both prefixes end in a slash, so a suffix is appended directly.
constexpr const char* transitional = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr const char* strict = "http://purl.oclc.org/ooxml/officeDocument/relationships/";

// Pins each listed enumerator's numeric value to its position, OfficeDocument at 0 through Other
// at 40, so reordering or inserting in RelKind fails here.
TEST(RelKind, OrderIsTheInterfaces) {
    using enum RelKind;
    const RelKind order[] = {
        OfficeDocument, Slide, SlideLayout, SlideMaster, NotesSlide, NotesMaster, HandoutMaster, PresProps,
        ViewProps, TableStyles, CommentAuthors, Comments, ModernComments, ModernAuthors, Tags, Theme, ThemeOverride,
        Image, Hyperlink, Chart, ChartUserShapes, DiagramData, DiagramLayout, DiagramQuickStyle, DiagramColors,
        OleObject, Package, Audio, Video, Media, Font, PrinterSettings, VmlDrawing, Control, CustomXml,
        SlideUpdateInfo, CoreProperties, ExtendedProperties, CustomProperties, Thumbnail, Other,
    };
    // Casting compares the underlying values, not just the names.
    for (std::size_t i = 0; i < std::size(order); ++i) EXPECT_EQ(static_cast<std::size_t>(order[i]), i);
}

// Every suffix is tried under both prefixes and must classify the same way. Both spellings of the
// extended and custom property types are accepted. Other cases, trailing characters and suffixes
// that belong to other families give Other.
TEST(RelKind, OfficeDocumentSuffixesUnderBothPrefixes) {
    using enum RelKind;
    const struct {
        const char* suffix;
        RelKind kind;
    } cases[] = {
        {"officeDocument", OfficeDocument}, {"slide", Slide}, {"slideLayout", SlideLayout},
        {"slideMaster", SlideMaster}, {"notesSlide", NotesSlide}, {"notesMaster", NotesMaster},
        {"handoutMaster", HandoutMaster}, {"presProps", PresProps}, {"viewProps", ViewProps},
        {"tableStyles", TableStyles}, {"commentAuthors", CommentAuthors}, {"comments", Comments}, {"tags", Tags},
        {"theme", Theme}, {"themeOverride", ThemeOverride}, {"control", Control},
        {"slideUpdateInfo", SlideUpdateInfo}, {"image", Image}, {"hyperlink", Hyperlink}, {"chart", Chart},
        {"chartUserShapes", ChartUserShapes}, {"diagramData", DiagramData}, {"diagramLayout", DiagramLayout},
        {"diagramQuickStyle", DiagramQuickStyle}, {"diagramColors", DiagramColors}, {"oleObject", OleObject},
        {"package", Package}, {"audio", Audio}, {"video", Video}, {"font", Font},
        {"printerSettings", PrinterSettings}, {"vmlDrawing", VmlDrawing}, {"customXml", CustomXml},
        {"extended-properties", ExtendedProperties}, {"extendedProperties", ExtendedProperties},
        {"custom-properties", CustomProperties}, {"customProperties", CustomProperties},
        // Unrecognised: other case, trailing characters, other families' suffixes, nothing at all.
        {"Slide", Other}, {"slide/", Other}, {"slides", Other}, {"slide ", Other}, {"media", Other},
        {"metadata/thumbnail", Other}, {"metadata/core-properties", Other}, {"", Other},
    };
    for (const auto& c : cases) {
        for (const char* prefix : {transitional, strict}) {
            // The URI goes into the failure message, so a failure shows which prefix failed.
            const std::string uri = std::string(prefix) + c.suffix;
            EXPECT_EQ(rel_kind_of(uri), c.kind) << uri;
        }
    }
}

// Full URIs from the package and other families. A trailing slash, a changed case anywhere, a
// suffix that belongs to another family or no suffix at all gives Other.
TEST(RelKind, OtherFamilies) {
    using enum RelKind;
    const struct {
        const char* uri;
        RelKind kind;
    } cases[] = {
        {"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail", Thumbnail},
        {"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties", CoreProperties},
        {"http://schemas.openxmlformats.org/package/2006/relationships/digital-signature/origin", Other},
        {"http://schemas.openxmlformats.org/package/2006/relationships/slide", Other},
        {"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail/", Other},
        {"http://schemas.microsoft.com/office/2007/relationships/media", Media},
        {"http://schemas.microsoft.com/office/2018/10/relationships/comments", ModernComments},
        {"http://schemas.microsoft.com/office/2018/10/relationships/authors", ModernAuthors},
        {"http://schemas.microsoft.com/office/2007/relationships/media/", Other},
        {"http://schemas.microsoft.com/office/2007/relationships/hdphoto", Other},
        {"http://schemas.microsoft.com/office/2018/10/relationships/Comments", Other},
        {"HTTP://schemas.openxmlformats.org/officeDocument/2006/relationships/slide", Other},
        {"http://purl.oclc.org/ooxml/officedocument/relationships/slide", Other},
        {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", Other},
        {"slide", Other},
        {"", Other},
    };
    for (const auto& c : cases) EXPECT_EQ(rel_kind_of(c.uri), c.kind) << c.uri;
}

// Recognition ignores letter case, so "MAIN+XML" and "macroenabled" still match. A parameter, a
// leading or trailing space, or a missing "+xml" makes the result false.
TEST(ContentType, PresentationMain) {
    const struct {
        const char* content_type;
        bool main;
    } cases[] = {
        {"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml", true},
        {"application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml", true},
        {"application/vnd.openxmlformats-officedocument.presentationml.template.main+xml", true},
        {"application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml", true},
        {"application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml", true},
        {"application/vnd.ms-powerpoint.template.macroEnabled.main+xml", true},
        {"application/vnd.ms-powerpoint.addin.macroEnabled.main+xml", true},
        {"Application/VND.openxmlformats-officedocument.PresentationML.presentation.MAIN+XML", true},
        {"application/vnd.ms-powerpoint.presentation.macroenabled.main+xml", true},
        {"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml; charset=utf-8", false},
        {"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml ", false},
        {" application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml", false},
        {"application/vnd.openxmlformats-officedocument.presentationml.presentation.main", false},
        {"application/vnd.openxmlformats-officedocument.presentationml.slide+xml", false},
        {"application/vnd.openxmlformats-officedocument.presentationml.presentation", false},
        {"application/xml", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(content_type::is_presentation_main(c.content_type), c.main) << c.content_type;
}

// Exactly the six slide-family kinds count. The same stem without "+xml", or with other
// presentation kinds, does not count, and case is ignored.
TEST(ContentType, SlideFamily) {
    const std::string stem = "application/vnd.openxmlformats-officedocument.presentationml.";
    for (const char* kind : {"slide", "slideLayout", "slideMaster", "notesSlide", "notesMaster", "handoutMaster"})
        EXPECT_TRUE(content_type::is_slide_family(stem + kind + "+xml")) << kind;
    for (const std::string& other : {stem + "presentation.main+xml", stem + "commentAuthors+xml",
                                     stem + "slideUpdateInfo+xml", stem + "slide", std::string("application/xml")})
        EXPECT_FALSE(content_type::is_slide_family(other)) << other;
    EXPECT_TRUE(content_type::is_slide_family("Application/vnd.openxmlformats-officedocument.PresentationML.Slide+XML"));
}

}  // namespace
}  // namespace velmora::core
