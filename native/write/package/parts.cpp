/*
 * Turns a Presentation into its package parts. build() plans the slides, converts the embedded
 * fonts and records each part in a PartList in a fixed order: presentation, properties, theme
 * parts, slides, charts, document properties, package relationships, media and fonts. It then
 * writes the content types part last, from the overrides collected, and puts it first in the
 * output. The relationship ids written into presentation.xml are computed from the same order in
 * which presentation_rels adds its targets, so the two functions must change together.
 */
#include "write/package/parts.hpp"

#include "fonts/embedding.hpp"
#include "write/chart/chart.hpp"
#include "write/chart/workbook.hpp"
#include "write/package/part_list.hpp"
#include "write/xml/constants.hpp"
#include "write/xml/text.hpp"

namespace velmora::write::parts {

namespace {

// Position i names the element for family.slots[i], so this order must match the slot order of
// fonts::EmbeddedFamily.
constexpr std::string_view font_slot_names[] = {"regular", "bold", "italic", "boldItalic"};

// Converts the theme's font files in order, so the i-th file becomes font{i+1}.fntdata. The first
// refusal stops the loop: a non-embeddable font and any other refusal give different errors.
Result<std::vector<fonts::FontPart>> font_parts(const Theme& theme) {
    std::vector<fonts::FontPart> out;
    for (const SharedBytes& file : theme.embed_fonts) {
        auto part = fonts::font_part(file.bytes());
        if (!part) {
            if (part.error().kind == fonts::Refusal::Kind::not_embeddable) {
                return fail(Error::font_not_embeddable(part.error().text));
            }
            return fail(Error::unsupported_font(part.error().text));
        }
        out.push_back(std::move(*part));
    }
    return out;
}

// A slot's value plus first_id gives its relationship id. With 3 slides and notes, first_id is
// 3+1+6 = 10, so a slot value of 0 gives rId10, which is font1 in presentation_rels.
std::string embedded_font_list(const std::vector<fonts::EmbeddedFamily>& families, std::size_t first_id) {
    if (families.empty()) return {};
    std::string out = "<p:embeddedFontLst>";
    for (const fonts::EmbeddedFamily& family : families) {
        out += "<p:embeddedFont><p:font typeface=\"" + xml::attr(family.name) + "\" panose=\"" + family.panose +
               "\" pitchFamily=\"" + std::to_string(family.pitch_family) + "\" charset=\"0\"/>";
        for (std::size_t slot = 0; slot < family.slots.size(); ++slot) {
            // Only the styles a family has are listed.
            if (!family.slots[slot]) continue;
            out += "<p:" + std::string(font_slot_names[slot]) + " r:id=\"rId" +
                   std::to_string(*family.slots[slot] + first_id) + "\"/>";
        }
        out += "</p:embeddedFont>";
    }
    return out + "</p:embeddedFontLst>";
}

std::string presentation_xml(const DeckContext& deck, const std::vector<fonts::EmbeddedFamily>& families) {
    const std::size_t slides = deck.planned.size();
    const SlideSize size = deck.deck.size;
    std::string out = std::string(xml::declaration) + "<p:presentation" + xml::root_namespaces() +
                      (families.empty() ? "" : " embedTrueTypeFonts=\"1\"") +
                      " saveSubsetFonts=\"1\"><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>"
                      "</p:sldMasterIdLst>";
    // rId2 belongs to the notes master only when some slide has notes; otherwise the slides start
    // at rId2.
    if (deck.notes) out += "<p:notesMasterIdLst><p:notesMasterId r:id=\"rId2\"/></p:notesMasterIdLst>";
    if (slides > 0) {
        out += "<p:sldIdLst>";
        for (std::size_t i = 0; i < slides; ++i) {
            // Slide ids start at 256. The r:id skips rId1 (master) and rId2 when notes is 1: the
            // first slide is rId2 without notes and rId3 with them.
            out += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"rId" + std::to_string(2 + deck.notes + i) + "\"/>";
        }
        out += "</p:sldIdLst>";
    }
    std::string type;
    // Only the two standard sizes get a type attribute; any other size is written without one.
    if (size == SlideSize{12192000, 6858000}) type = " type=\"screen16x9\"";
    if (size == SlideSize{9144000, 6858000}) type = " type=\"screen4x3\"";
    // The notes page size is fixed. Fonts come after the slides, the notes master and four more
    // relationships, hence the offset of 6.
    out += "<p:sldSz cx=\"" + std::to_string(size.cx) + "\" cy=\"" + std::to_string(size.cy) + "\"" + type +
           "/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>" + embedded_font_list(families, slides + deck.notes + 6) +
           "<p:defaultTextStyle><a:defPPr><a:defRPr lang=\"en-US\"/></a:defPPr>" + default_levels() +
           "</p:defaultTextStyle></p:presentation>";
    return out;
}

// The order of these add calls fixes the rIds that presentation_xml assumes. Moving any target, or
// adding one before the fonts, breaks the slide and font references.
Rels presentation_rels(const DeckContext& deck, std::size_t font_count) {
    Rels rels;
    rels.add(xml::rel_type("slideMaster"), "slideMasters/slideMaster1.xml");
    if (deck.notes) rels.add(xml::rel_type("notesMaster"), "notesMasters/notesMaster1.xml");
    for (std::size_t i = 1; i <= deck.planned.size(); ++i) {
        rels.add(xml::rel_type("slide"), "slides/slide" + std::to_string(i) + ".xml");
    }
    rels.add(xml::rel_type("presProps"), "presProps.xml");
    rels.add(xml::rel_type("viewProps"), "viewProps.xml");
    rels.add(xml::rel_type("theme"), "theme/theme1.xml");
    rels.add(xml::rel_type("tableStyles"), "tableStyles.xml");
    for (std::size_t i = 1; i <= font_count; ++i) rels.add(xml::rel_type("font"), "fonts/font" + std::to_string(i) + ".fntdata");
    return rels;
}

// Title, subject and keywords are left out when absent. The creator is always written, again as
// lastModifiedBy, and one timestamp serves as both created and modified.
std::string core_xml(const Metadata& metadata) {
    std::string out = std::string(xml::declaration) +
                      "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                      "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms="
                      "\"http://purl.org/dc/terms/\" xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi="
                      "\"http://www.w3.org/2001/XMLSchema-instance\">";
    if (metadata.title) out += "<dc:title>" + xml::text(*metadata.title) + "</dc:title>";
    if (metadata.subject) out += "<dc:subject>" + xml::text(*metadata.subject) + "</dc:subject>";
    out += "<dc:creator>" + xml::text(metadata.creator) + "</dc:creator>";
    if (metadata.keywords) out += "<cp:keywords>" + xml::text(*metadata.keywords) + "</cp:keywords>";
    const std::string timestamp = xml::text(metadata.timestamp);
    return out + "<cp:lastModifiedBy>" + xml::text(metadata.creator) +
           "</cp:lastModifiedBy><cp:revision>1</cp:revision><dcterms:created xsi:type=\"dcterms:W3CDTF\">" + timestamp +
           "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + timestamp +
           "</dcterms:modified></cp:coreProperties>";
}

std::string app_xml(const DeckContext& deck) {
    std::size_t notes = 0, hidden = 0;
    for (const Planned& planned : deck.planned) {
        notes += planned.notes.has_value();
        // The hidden flag of each planned slide's source counts as 0 or 1, so every Planned must
        // have a source.
        hidden += planned.source->hidden;
    }
    const SlideSize size = deck.deck.size;
    // Uses the same two size tests as the presentation part's type attribute.
    const char* format = size == SlideSize{12192000, 6858000} ? "Widescreen"
                         : size == SlideSize{9144000, 6858000} ? "On-screen Show (4:3)"
                                                               : "Custom";
    return std::string(xml::declaration) +
           "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
           "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><Application>velmora"
           "</Application><PresentationFormat>" + format + "</PresentationFormat><Slides>" +
           std::to_string(deck.planned.size()) + "</Slides><Notes>" + std::to_string(notes) + "</Notes><HiddenSlides>" +
           std::to_string(hidden) + "</HiddenSlides><ScaleCrop>false</ScaleCrop><LinksUpToDate>false</LinksUpToDate>"
           "<SharedDoc>false</SharedDoc><HyperlinksChanged>false</HyperlinksChanged><AppVersion>00.0100</AppVersion>"
           "</Properties>";
}

// Each chart's part, its relationships and its workbook, numbered as the
// slides met them.
Result<void> add_chart_parts(const Ctx& ctx, PartList& out) {
    // Charts are numbered by their position in ctx.charts, so chart1 is the first chart collected.
    for (std::size_t i = 0; i < ctx.charts.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        const std::string name = "ppt/charts/chart" + number + ".xml";
        const std::string workbook_file = "Microsoft_Excel_Worksheet" + number + ".xlsx";
        auto workbook = charts::workbook(*ctx.charts[i]);
        // If one workbook fails, the whole build fails.
        if (!workbook) return std::unexpected(std::move(workbook.error()));
        Rels rels;
        // The id returned for the workbook relationship goes into the chart XML, so the two always
        // match.
        const std::string id = rels.add(xml::rel_type("package"), "../embeddings/" + workbook_file);
        out.add_xml(name, "application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
                    charts::chart_xml(*ctx.charts[i], ctx.inverted, ctx.text, id));
        out.add_rels(name, rels);
        // A workbook is a ZIP archive already.
        out.add({"ppt/embeddings/" + workbook_file, std::move(*workbook), false});
    }
    return {};
}

// Defaults cover rels and xml, fntdata only when fonts are embedded, xlsx only when there are
// charts, and one per distinct media format. After them come the overrides of the XML parts, in
// the order they were added.
PartOut content_types(const PartList& list, const Ctx& ctx, bool fonts) {
    std::string out = std::string(xml::declaration) +
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
                      "Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    if (fonts) out += "<Default Extension=\"fntdata\" ContentType=\"application/x-fontdata\"/>";
    if (!ctx.charts.empty()) {
        out += "<Default Extension=\"xlsx\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet\"/>";
    }
    std::vector<ImageFormat> formats;
    for (const Ctx::Media& media : ctx.media) {
        // A linear scan keeps one Default per format, in the order the formats first appear.
        if (std::ranges::find(formats, media.format) != formats.end()) continue;
        formats.push_back(media.format);
        out += "<Default Extension=\"" + std::string(media.format.extension()) + "\" ContentType=\"" +
               std::string(media.format.media_type()) + "\"/>";
    }
    for (const auto& [name, type] : list.overrides()) {
        out += "<Override PartName=\"" + xml::attr(name) + "\" ContentType=\"" + type + "\"/>";
    }
    out += "</Types>";
    // The flag is true, as for XML parts; workbooks and media pass false.
    return {"[Content_Types].xml", {out.begin(), out.end()}, true};
}

}  // namespace

Result<std::vector<PartOut>> build(const Presentation& deck, Flavor flavor, const LayoutFit* fit) {
    // With a fit, slides are planned in that layout's rectangles; without one, in the deck's slide
    // size.
    const Engine engine = fit ? Engine(deck.theme, fit->geometry) : Engine(deck.theme, deck.size);
    auto planned = plan(deck, engine);
    if (!planned) return std::unexpected(std::move(planned.error()));
    auto font_files = font_parts(deck.theme);
    if (!font_files) return std::unexpected(std::move(font_files.error()));
    auto families = fonts::embedded_families(*font_files);
    // A failure to group the fonts into families is reported as invalid input.
    if (!families) return fail(Error::invalid(families.error()));

    unsigned notes = 0;
    // OR-ing the has_value results keeps notes at 0 or 1, because it is used directly as a
    // relationship id offset.
    for (const Planned& each : *planned) notes |= each.notes.has_value();
    // The theme's inverted flag and text colour seed the shared Ctx; the other members start
    // empty.
    DeckContext context{deck, engine, *planned, Ctx{{}, 0, deck.theme.inverted, {}, {}, deck.theme.text}, notes};
    // A fit replaces the default placeholder indexes and sets the centred-title choice.
    if (fit) context.placeholders = {fit->body_index, fit->subtitle_index, fit->centred_title};

    PartList list;
    // Written before any slide part, from the planned count and the font families alone.
    list.add_xml("ppt/presentation.xml", flavor.main_content_type(), presentation_xml(context, *families));
    list.add_rels("ppt/presentation.xml", presentation_rels(context, font_files->size()));
    const std::string bare = xml::root_namespaces();
    list.add_xml("ppt/presProps.xml", xml::content_type("presProps+xml"),
                 std::string(xml::declaration) + "<p:presentationPr" + bare + "/>");
    list.add_xml("ppt/viewProps.xml", xml::content_type("viewProps+xml"),
                 std::string(xml::declaration) + "<p:viewPr" + bare +
                     "><p:normalViewPr><p:restoredLeft sz=\"15620\"/><p:restoredTop sz=\"94660\"/></p:normalViewPr>"
                     "<p:gridSpacing cx=\"76200\" cy=\"76200\"/></p:viewPr>");
    list.add_xml("ppt/tableStyles.xml", xml::content_type("tableStyles+xml"),
                 std::string(xml::declaration) + "<a:tblStyleLst xmlns:a=\"" + std::string(xml::drawing_ns) +
                     "\" def=\"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}\"/>");
    // Theme parts, then slide parts, then charts. When add_chart_parts runs, context.ctx holds the
    // charts recorded before it.
    if (auto added = add_theme_parts(context, list); !added) return std::unexpected(std::move(added.error()));
    if (auto added = add_slide_parts(context, list); !added) return std::unexpected(std::move(added.error()));
    if (auto added = add_chart_parts(context.ctx, list); !added) return std::unexpected(std::move(added.error()));
    list.add_xml("docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml", core_xml(deck.metadata));
    list.add_xml("docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml",
                 app_xml(context));
    Rels package_rels;
    package_rels.add(xml::rel_type("officeDocument"), "ppt/presentation.xml");
    package_rels.add("http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                     "docProps/core.xml");
    package_rels.add(xml::rel_type("extended-properties"), "docProps/app.xml");
    // An empty source gives the package-level relationships.
    list.add_rels("", package_rels);
    for (const Ctx::Media& media : context.ctx.media) {
        // The media bytes are copied into the part, and the SharedBytes stays with the context.
        list.add({media.name, {media.bytes.bytes().begin(), media.bytes.bytes().end()}, false});
    }
    for (std::size_t i = 0; i < font_files->size(); ++i) {
        // The font bytes are moved out of font_files, using the same font{i+1} names as
        // presentation_rels.
        list.add({"ppt/fonts/font" + std::to_string(i + 1) + ".fntdata", std::move((*font_files)[i].bytes), true});
    }
    std::vector<PartOut> out;
    out.reserve(list.parts().size() + 1);
    // The content types part is built only after every part has been added, so that it sees all
    // the overrides; it goes first, and the remaining parts follow in the order they were added.
    out.push_back(content_types(list, context.ctx, !font_files->empty()));
    std::ranges::move(list.parts(), std::back_inserter(out));
    return out;
}

}  // namespace velmora::write::parts
