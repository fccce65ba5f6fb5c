/*
 * Writes the deck's shared design parts: the theme, one slide master, four slide layouts and, when
 * the deck has notes, a notes master. add_theme_parts adds them to a PartList in that order, each
 * with its relationships. The master and layouts take colours, fonts, sizes and backgrounds from
 * the deck's Theme and placeholder positions from the engine's geometry. Backgrounds are written
 * through the deck context, which adds any relationships they need to that part's Rels. The
 * layouts are always the same four and are named by layout_number, which the slide parts also use
 * to link to them.
 */
#include <array>

#include "write/package/part_list.hpp"
#include "write/xml/constants.hpp"
#include "write/xml/text.hpp"

namespace velmora::write::parts {

namespace {

// The theme's format scheme holds three entries in each style list, all in the placeholder colour.
// The line widths are 6,350, 12,700 and 19,050 EMU, which is half a point, one point and one and a
// half points, and the effect lists are empty.
constexpr std::string_view format_scheme =
    "<a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/>"
    "</a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln "
    "w=\"6350\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:prstDash val=\"solid\"/></a:ln><a:ln w=\"12700\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill>"
    "<a:schemeClr val=\"phClr\"/></a:solidFill><a:prstDash val=\"solid\"/></a:ln><a:ln w=\"19050\" cap=\"flat\" "
    "cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:prstDash val=\"solid\"/>"
    "</a:ln></a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle>"
    "<a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
    "<a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr "
    "val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:bgFillStyleLst>";

// Prompt text shown in the empty placeholders of the master, the layouts and the notes master.
constexpr std::string_view title_prompt = "Click to edit Master title style";
constexpr std::string_view text_prompt = "Click to edit Master text styles";

std::string theme_xml(const Theme& theme) {
    // Slots follow the colour scheme's element order, and the theme's colors array is read with
    // the same index.
    static constexpr std::array<std::string_view, SchemeColor::count> elements = {
        "dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink",
    };
    // Escaped once and reused as the theme's name and as the names of its colour, font and format
    // schemes.
    const std::string name = xml::attr(theme.name);
    std::string colors;
    for (std::size_t slot = 0; slot < elements.size(); ++slot) {
        // An inverted theme stores each dark colour in its light slot and back.
        const std::size_t source = theme.inverted && slot < 4 ? slot ^ 1 : slot;
        colors += "<a:" + std::string(elements[slot]) + "><a:srgbClr val=\"" + theme.colors[source].digits() +
                  "\"/></a:" + std::string(elements[slot]) + ">";
    }
    // Only the Latin typefaces are set; the East Asian and complex script typefaces are written
    // empty.
    return std::string(xml::declaration) + "<a:theme xmlns:a=\"" + std::string(xml::drawing_ns) + "\" name=\"" + name +
           "\"><a:themeElements><a:clrScheme name=\"" + name + "\">" + colors + "</a:clrScheme><a:fontScheme name=\"" +
           name + "\"><a:majorFont><a:latin typeface=\"" + xml::attr(theme.major_font) +
           "\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"" +
           xml::attr(theme.minor_font) + "\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
           "<a:fmtScheme name=\"" + name + "\">" + std::string(format_scheme) +
           "</a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";
}

// DrawingML sizes are in hundredths of a point, so 44 points gives 4400. Widening to 64 bits keeps
// the product from wrapping for large inputs.
std::string hundredths(std::uint32_t points) { return std::to_string(std::uint64_t{points} * 100); }

// The theme's background adds its relationships to the master's Rels after those that
// add_theme_parts has already put there.
Result<std::string> master_xml(DeckContext& deck, Rels& rels) {
    const Theme& theme = deck.deck.theme;
    const Geometry& geometry = deck.engine.geometry();
    auto background = deck.ctx.background_xml(theme.background, rels);
    if (!background) return std::unexpected(std::move(background.error()));
    std::string out = std::string(xml::declaration) + "<p:sldMaster" + xml::root_namespaces() + "><p:cSld>" +
                      *background + "<p:spTree>" + std::string(xml::group_properties);
    // These master shapes carry the title and body positions from geometry; layout and slide
    // placeholders written without a rect inherit them.
    out += placeholder_sp(2, "Title Placeholder 1", "<p:ph type=\"title\"/>", geometry.title,
                          "<a:bodyPr vert=\"horz\" lIns=\"91440\" tIns=\"45720\" rIns=\"91440\" bIns=\"45720\" "
                          "rtlCol=\"0\" anchor=\"ctr\"><a:normAutofit/></a:bodyPr><a:lstStyle/>",
                          prompt_paragraph(title_prompt));
    out += placeholder_sp(3, "Text Placeholder 2", "<p:ph type=\"body\" idx=\"1\"/>", geometry.body,
                          "<a:bodyPr vert=\"horz\" lIns=\"91440\" tIns=\"45720\" rIns=\"91440\" bIns=\"45720\" "
                          "rtlCol=\"0\"><a:normAutofit/></a:bodyPr><a:lstStyle/>",
                          prompt_paragraph(text_prompt));
    // The master always uses the normal colour map; inversion is applied per layout or per slide
    // through overrides.
    out += "</p:spTree></p:cSld><p:clrMap " + std::string(xml::normal_map) + "/><p:sldLayoutIdLst>";
    // Layout ids must be at least 2^31, so n = 1 gives 2147483649. Each r:id names rId1 to rId4 by
    // position.
    for (unsigned n = 1; n <= 4; ++n) {
        out += "<p:sldLayoutId id=\"" + std::to_string(2147483648u + n) + "\" r:id=\"rId" + std::to_string(n) + "\"/>";
    }
    // Title text uses the major font at the theme's title size. The body levels are written at
    // full scale, which is why a slide body at scale 100 writes no list style of its own. Other
    // text gets default_levels.
    out += "</p:sldLayoutIdLst><p:txStyles><p:titleStyle><a:lvl1pPr algn=\"l\" defTabSz=\"914400\" rtl=\"0\" "
           "eaLnBrk=\"1\" latinLnBrk=\"0\" hangingPunct=\"1\"><a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc><a:spcBef>"
           "<a:spcPct val=\"0\"/></a:spcBef><a:buNone/><a:defRPr sz=\"" + hundredths(theme.title) +
           "\" kern=\"1200\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin typeface=\"+mj-lt\"/>"
           "<a:ea typeface=\"+mj-ea\"/><a:cs typeface=\"+mj-cs\"/></a:defRPr></a:lvl1pPr></p:titleStyle><p:bodyStyle>" +
           style::body_levels_xml(theme, 100) +
           "</p:bodyStyle><p:otherStyle><a:defPPr><a:defRPr lang=\"en-US\"/></a:defPPr>" + default_levels() +
           "</p:otherStyle></p:txStyles></p:sldMaster>";
    return out;
}

// Returns only the placeholders of one layout's shape tree; a shape with a nullopt rect inherits
// its position from the master.
std::string layout_placeholders(const DeckContext& deck, Layout layout) {
    const Theme& theme = deck.deck.theme;
    const Geometry& geometry = deck.engine.geometry();
    const std::string title = placeholder_sp(2, "Title 1", "<p:ph type=\"title\"/>", std::nullopt,
                                             "<a:bodyPr/><a:lstStyle/>", prompt_paragraph(title_prompt));
    switch (layout) {
        // Only the title layout places its own shapes. It has a bottom-anchored, centred title at
        // display size in accent1, and a centred subtitle with idx 1, no bullets and the subtitle
        // size.
        case Layout::title:
            return placeholder_sp(2, "Title 1", "<p:ph type=\"ctrTitle\"/>", geometry.centred_title,
                                  "<a:bodyPr anchor=\"b\"/><a:lstStyle><a:lvl1pPr algn=\"ctr\"><a:defRPr sz=\"" +
                                      hundredths(theme.display) + "\"><a:solidFill><a:schemeClr val=\"accent1\"/>"
                                      "</a:solidFill></a:defRPr></a:lvl1pPr></a:lstStyle>",
                                  prompt_paragraph(title_prompt)) +
                   placeholder_sp(3, "Subtitle 2", "<p:ph type=\"subTitle\" idx=\"1\"/>", geometry.subtitle,
                                  "<a:bodyPr/><a:lstStyle><a:lvl1pPr marL=\"0\" indent=\"0\" algn=\"ctr\"><a:buNone/>"
                                  "<a:defRPr sz=\"" + hundredths(theme.subtitle) + "\"/></a:lvl1pPr></a:lstStyle>",
                                  prompt_paragraph("Click to edit Master subtitle style"));
        case Layout::title_and_content:
            // idx 1 matches the master's body placeholder, so the content placeholder inherits
            // that placeholder's position.
            return title + placeholder_sp(3, "Content Placeholder 2", "<p:ph idx=\"1\"/>", std::nullopt,
                                          "<a:bodyPr/><a:lstStyle/>", prompt_paragraph(text_prompt));
        case Layout::title_only: return title;
        // Blank has no placeholders, which is why ShapeWriter gives a title on a blank slide
        // geometry.title itself.
        case Layout::blank: return {};
    }
    // Reached only for a value outside the four layouts, and it gives an empty tree.
    return {};
}

Result<std::string> layout_xml(DeckContext& deck, Layout layout, Rels& rels) {
    // Both arrays are indexed by the layout's enum value, so they rely on Layout listing title,
    // title and content, title only and blank as 0 to 3 in that order.
    static constexpr std::array<std::string_view, 4> types = {"title", "obj", "titleOnly", "blank"};
    static constexpr std::array<std::string_view, 4> names = {"Title Slide", "Title and Content", "Title Only", "Blank"};
    const auto& entries = deck.deck.theme.layout_backgrounds;
    // Only the first background entry for this layout is used. A layout without an entry writes no
    // background, which leaves the master's background showing, and it keeps the master's colour
    // mapping.
    const auto own = std::ranges::find(entries, layout, &LayoutBackground::layout);
    std::string background, mapping(xml::master_mapping);
    if (own != entries.end()) {
        auto xml = deck.ctx.background_xml(own->background, rels);
        if (!xml) return std::unexpected(std::move(xml.error()));
        background = std::move(*xml);
        // The inverted mapping is applied only to a layout that has a background entry of its own
        // with inverted set.
        if (own->inverted) mapping = "<p:clrMapOvr><a:overrideClrMapping " + std::string(xml::inverted_map) + "/></p:clrMapOvr>";
    }
    const auto index = static_cast<std::size_t>(layout);
    return std::string(xml::declaration) + "<p:sldLayout" + xml::root_namespaces() + " type=\"" +
           std::string(types[index]) + "\" preserve=\"1\"><p:cSld name=\"" + std::string(names[index]) + "\">" +
           background + "<p:spTree>" + std::string(xml::group_properties) + layout_placeholders(deck, layout) +
           "</p:spTree></p:cSld>" + mapping + "</p:sldLayout>";
}

std::string notes_master_xml(const DeckContext& deck) {
    // The slide image and the notes body have fixed positions in EMU. The colour map follows the
    // theme's inversion flag, whereas notes slides write their text uninverted.
    return std::string(xml::declaration) + "<p:notesMaster" + xml::root_namespaces() +
           "><p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg><p:spTree>" +
           std::string(xml::group_properties) +
           "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Slide Image Placeholder 1\"/><p:cNvSpPr><a:spLocks noGrp=\"1\" "
           "noRot=\"1\" noChangeAspect=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"sldImg\" idx=\"2\"/></p:nvPr>"
           "</p:nvSpPr><p:spPr><a:xfrm><a:off x=\"1371600\" y=\"1143000\"/><a:ext cx=\"4114800\" cy=\"3086100\"/>"
           "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/><a:ln w=\"12700\"><a:solidFill>"
           "<a:prstClr val=\"black\"/></a:solidFill></a:ln></p:spPr></p:sp>" +
           placeholder_sp(3, "Notes Placeholder 2", "<p:ph type=\"body\" sz=\"quarter\" idx=\"3\"/>",
                          Rect{685800, 4400550, 5486400, 3600450}, "<a:bodyPr/><a:lstStyle/>",
                          prompt_paragraph(text_prompt)) +
           "</p:spTree></p:cSld><p:clrMap " +
           std::string(deck.deck.theme.inverted ? xml::inverted_map : xml::normal_map) +
           "/><p:notesStyle><a:lvl1pPr marL=\"0\" algn=\"l\" defTabSz=\"914400\" rtl=\"0\" eaLnBrk=\"1\" "
           "latinLnBrk=\"0\" hangingPunct=\"1\"><a:defRPr sz=\"1200\" kern=\"1200\"><a:solidFill><a:schemeClr "
           "val=\"tx1\"/></a:solidFill><a:latin typeface=\"+mn-lt\"/><a:ea typeface=\"+mn-ea\"/><a:cs "
           "typeface=\"+mn-cs\"/></a:defRPr></a:lvl1pPr></p:notesStyle></p:notesMaster>";
}

}  // namespace

// Writes nine paragraph levels at 18 points. Each level is indented 457,200 EMU, half an inch,
// more than the one before it, so level 1 sits at 0 and level 3 at 914,400.
std::string default_levels() {
    std::string out;
    for (unsigned level = 1; level <= 9; ++level) {
        const std::string n = std::to_string(level);
        out += "<a:lvl" + n + "pPr marL=\"" + std::to_string((level - 1) * 457200) +
               "\" algn=\"l\" defTabSz=\"914400\" rtl=\"0\" eaLnBrk=\"1\" latinLnBrk=\"0\" hangingPunct=\"1\">"
               "<a:defRPr sz=\"1800\" kern=\"1200\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin "
               "typeface=\"+mn-lt\"/><a:ea typeface=\"+mn-ea\"/><a:cs typeface=\"+mn-cs\"/></a:defRPr></a:lvl" + n + "pPr>";
    }
    return out;
}

Result<void> add_theme_parts(DeckContext& deck, PartList& out) {
    // The theme part is written first, with a literal content type, and gets no relationships.
    out.add_xml("ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml",
                theme_xml(deck.deck.theme));
    Rels master_rels;
    // master_xml's layout id list names rId1 to rId4, so these four relationships are added first,
    // before the theme's and before any from the background.
    for (unsigned n = 1; n <= 4; ++n) {
        master_rels.add(xml::rel_type("slideLayout"), "../slideLayouts/slideLayout" + std::to_string(n) + ".xml");
    }
    master_rels.add(xml::rel_type("theme"), "../theme/theme1.xml");
    const auto master = master_xml(deck, master_rels);
    // A failing master background stops the call here, before the master or any layout part is
    // added; the theme part is already in out.
    if (!master) return std::unexpected(master.error());
    out.add_xml("ppt/slideMasters/slideMaster1.xml", xml::content_type("slideMaster+xml"), *master);
    out.add_rels("ppt/slideMasters/slideMaster1.xml", master_rels);
    // The layouts are written in the enum order that layout_xml indexes by. Each layout's Rels
    // starts with its master, and layout_xml may add background links after it.
    for (const Layout layout : {Layout::title, Layout::title_and_content, Layout::title_only, Layout::blank}) {
        Rels rels;
        rels.add(xml::rel_type("slideMaster"), "../slideMasters/slideMaster1.xml");
        const auto xml = layout_xml(deck, layout, rels);
        if (!xml) return std::unexpected(xml.error());
        const std::string name = "ppt/slideLayouts/slideLayout" + std::to_string(layout_number(layout)) + ".xml";
        out.add_xml(name, xml::content_type("slideLayout+xml"), *xml);
        out.add_rels(name, rels);
    }
    // The notes master is written only when the deck has notes, to match the notes slides that
    // link to it.
    if (deck.notes) {
        Rels rels;
        rels.add(xml::rel_type("theme"), "../theme/theme1.xml");
        out.add_xml("ppt/notesMasters/notesMaster1.xml", xml::content_type("notesMaster+xml"), notes_master_xml(deck));
        out.add_rels("ppt/notesMasters/notesMaster1.xml", rels);
    }
    return {};
}

}  // namespace velmora::write::parts
