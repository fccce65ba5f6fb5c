// What a relationship points at, told from its type URI, so the document
// layer and the checker need not compare URIs themselves.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmora::core {

// A closed list; the order is part of the interface.
enum class RelKind : std::uint8_t {
    OfficeDocument,
    Slide,
    SlideLayout,
    SlideMaster,
    NotesSlide,
    NotesMaster,
    HandoutMaster,
    PresProps,
    ViewProps,
    TableStyles,
    CommentAuthors,
    Comments,
    ModernComments,
    ModernAuthors,
    Tags,
    Theme,
    ThemeOverride,
    Image,
    Hyperlink,
    Chart,
    ChartUserShapes,
    DiagramData,
    DiagramLayout,
    DiagramQuickStyle,
    DiagramColors,
    OleObject,
    Package,
    Audio,
    Video,
    Media,
    Font,
    PrinterSettings,
    VmlDrawing,
    Control,
    CustomXml,
    SlideUpdateInfo,
    CoreProperties,
    ExtendedProperties,
    CustomProperties,
    Thumbnail,
    Other,
};

// The kind of a relationship type URI, compared exactly (case included);
// Other for anything not recognised.
RelKind rel_kind_of(std::string_view type_uri);

}  // namespace velmora::core
