// The fixed pieces every part of a new deck is assembled from.
#pragma once

#include <string>
#include <string_view>

namespace velmora::write::xml {

inline constexpr std::string_view declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
inline constexpr std::string_view drawing_ns = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view relationships_ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view presentation_ns = "http://schemas.openxmlformats.org/presentationml/2006/main";
// Relationship types and PresentationML content types share these prefixes.
inline constexpr std::string_view relationship_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr std::string_view presentation_type = "application/vnd.openxmlformats-officedocument.presentationml.";

// The first child of every shape tree.
inline constexpr std::string_view group_properties =
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm>"
    "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" cy=\"0\"/>"
    "</a:xfrm></p:grpSpPr>";

// Colour maps: normal, and inverted (light text on dark backgrounds).
inline constexpr std::string_view normal_map =
    "bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" accent3=\"accent3\" "
    "accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"";
inline constexpr std::string_view inverted_map =
    "bg1=\"dk1\" tx1=\"lt1\" bg2=\"dk2\" tx2=\"lt2\" accent1=\"accent1\" accent2=\"accent2\" accent3=\"accent3\" "
    "accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"";
inline constexpr std::string_view master_mapping = "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>";

// The bullet of list paragraphs.
inline constexpr std::string_view bullet =
    "<a:buClr><a:schemeClr val=\"accent1\"/></a:buClr><a:buFont typeface=\"Arial\" "
    "panose=\"020B0604020202020204\" pitchFamily=\"34\" charset=\"0\"/><a:buChar char=\"&#8226;\"/>";

// The three namespace declarations of a PresentationML root.
inline std::string root_namespaces() {
    return " xmlns:a=\"" + std::string(drawing_ns) + "\" xmlns:r=\"" + std::string(relationships_ns) +
           "\" xmlns:p=\"" + std::string(presentation_ns) + "\"";
}

inline std::string rel_type(std::string_view name) { return std::string(relationship_type) + std::string(name); }
inline std::string content_type(std::string_view name) { return std::string(presentation_type) + std::string(name); }

}  // namespace velmora::write::xml
