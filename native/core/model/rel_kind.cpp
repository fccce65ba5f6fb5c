/*
 * Maps relationship type URIs to RelKind in three steps. A URI starting with either officeDocument
 * prefix has its remainder looked up in one shared suffix table. A URI starting with the package
 * prefix has its remainder looked up in the package table. Any other URI must match a Microsoft
 * type in full. Every lookup is an exact, case-sensitive linear scan that yields Other when
 * nothing matches, so a known prefix followed by an unknown suffix is Other and is never tried
 * against the later tables.
 */
#include "core/model/rel_kind.hpp"

#include <span>

namespace velmora::core {
namespace {

// One row of a lookup table: the text to match exactly, and the kind it stands for.
struct Named {
    std::string_view name;
    RelKind kind;
};

// Transitional and Strict officeDocument relationship types share one suffix
// table. Strict spells the property parts in camel case, Transitional with a
// hyphen; either spelling is accepted under either prefix.
constexpr std::string_view office_document_prefixes[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/",
    "http://purl.oclc.org/ooxml/officeDocument/relationships/",
};

// Entries are matched against everything after the prefix. "slide" therefore does not match
// "slideLayout", and both property spellings map to the same kind.
constexpr Named office_document_suffixes[] = {
    {"officeDocument", RelKind::OfficeDocument},
    {"slide", RelKind::Slide},
    {"slideLayout", RelKind::SlideLayout},
    {"slideMaster", RelKind::SlideMaster},
    {"notesSlide", RelKind::NotesSlide},
    {"notesMaster", RelKind::NotesMaster},
    {"handoutMaster", RelKind::HandoutMaster},
    {"presProps", RelKind::PresProps},
    {"viewProps", RelKind::ViewProps},
    {"tableStyles", RelKind::TableStyles},
    {"commentAuthors", RelKind::CommentAuthors},
    {"comments", RelKind::Comments},
    {"tags", RelKind::Tags},
    {"theme", RelKind::Theme},
    {"themeOverride", RelKind::ThemeOverride},
    {"control", RelKind::Control},
    {"slideUpdateInfo", RelKind::SlideUpdateInfo},
    {"image", RelKind::Image},
    {"hyperlink", RelKind::Hyperlink},
    {"chart", RelKind::Chart},
    {"chartUserShapes", RelKind::ChartUserShapes},
    {"diagramData", RelKind::DiagramData},
    {"diagramLayout", RelKind::DiagramLayout},
    {"diagramQuickStyle", RelKind::DiagramQuickStyle},
    {"diagramColors", RelKind::DiagramColors},
    {"oleObject", RelKind::OleObject},
    {"package", RelKind::Package},
    {"audio", RelKind::Audio},
    {"video", RelKind::Video},
    {"font", RelKind::Font},
    {"printerSettings", RelKind::PrinterSettings},
    {"vmlDrawing", RelKind::VmlDrawing},
    {"customXml", RelKind::CustomXml},
    {"extended-properties", RelKind::ExtendedProperties},
    {"extendedProperties", RelKind::ExtendedProperties},
    {"custom-properties", RelKind::CustomProperties},
    {"customProperties", RelKind::CustomProperties},
};

constexpr std::string_view package_prefix = "http://schemas.openxmlformats.org/package/2006/relationships/";

// These suffixes contain a slash because the package types sit under a metadata path.
constexpr Named package_suffixes[] = {
    {"metadata/thumbnail", RelKind::Thumbnail},
    {"metadata/core-properties", RelKind::CoreProperties},
};

// Microsoft's own types, recognised only whole.
constexpr Named microsoft_types[] = {
    {"http://schemas.microsoft.com/office/2007/relationships/media", RelKind::Media},
    {"http://schemas.microsoft.com/office/2018/10/relationships/comments", RelKind::ModernComments},
    {"http://schemas.microsoft.com/office/2018/10/relationships/authors", RelKind::ModernAuthors},
};

// The first exactly equal entry wins. Other means no entry matched.
RelKind lookup(std::span<const Named> table, std::string_view name) {
    for (const Named& entry : table)
        if (entry.name == name) return entry.kind;
    return RelKind::Other;
}

}  // namespace

RelKind rel_kind_of(std::string_view type_uri) {
    // The prefixes are tried in order, and the first one that matches decides the table, even when
    // the suffix is then not found.
    for (std::string_view prefix : office_document_prefixes)
        if (type_uri.starts_with(prefix)) return lookup(office_document_suffixes, type_uri.substr(prefix.size()));
    // The package prefix is checked only after both officeDocument prefixes have failed.
    if (type_uri.starts_with(package_prefix)) return lookup(package_suffixes, type_uri.substr(package_prefix.size()));
    // Microsoft types have no shared prefix, so the whole URI is compared.
    return lookup(microsoft_types, type_uri);
}

}  // namespace velmora::core
