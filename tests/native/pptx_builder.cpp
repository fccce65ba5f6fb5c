/*
 * Builds the XML text of a small PresentationML package for tests. Free functions return element
 * snippets or whole parts as strings, and Deck stores parts by name and zips them in the order
 * they were first set. The shape builders share non_visual for their non-visual header and
 * graphic_frame for p:graphicFrame wrappers, and text passes through escaped. basic_deck fills a
 * Deck with content types, package and presentation relationships and one slide per shape string;
 * callers then set further parts, such as slide relationships, before calling zip.
 */
#include "pptx_builder.hpp"


#include "fixtures.hpp"

namespace velmora::testing::pptx {
namespace {

// Appended to each presentation and slide root, so snippets can use the a:, r: and p: prefixes
// without declaring them.
constexpr std::string_view namespaces =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

// Replaces only <, & and the double quote, which is enough for text content and double-quoted
// attributes here; every other byte is copied unchanged, so a<&"b becomes a&lt;&amp;&quot;b.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// Writes a p:cNvPr whose name is "s" plus the id (id 7 gives s7), with hidden and an escaped descr
// only when set, then own as given, then a p:nvPr that holds a p:ph only when a placeholder type
// is set.
std::string non_visual(std::string_view element, std::uint32_t id, const ShapeOptions& options,
                       std::string_view own = "") {
    std::string out = "<p:";
    out.append(element).append("><p:cNvPr id=\"").append(std::to_string(id)).append("\" name=\"s");
    out.append(std::to_string(id)).append("\"");
    if (options.hidden) out += " hidden=\"1\"";
    if (options.description) out.append(" descr=\"").append(escaped(*options.description)).append("\"");
    out.append("/>").append(own).append("<p:nvPr>");
    if (options.placeholder) out.append("<p:ph type=\"").append(*options.placeholder).append("\"/>");
    out.append("</p:nvPr></p:").append(element).append(">");
    return out;
}

// Writes one a:p per newline-separated line, with a run only for non-empty lines. "a\n\nb" gives
// three paragraphs with an empty middle one, "" gives one empty paragraph, and a trailing newline
// adds a final empty one.
std::string paragraphs(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        // On the last line end is npos, so end - start is a huge count and substr takes the rest
        // of the text.
        const std::string_view line = text.substr(start, end - start);
        out += "<a:p>";
        if (!line.empty()) out.append("<a:r><a:t>").append(escaped(line)).append("</a:t></a:r>");
        out += "</a:p>";
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

// The header uses default options, so frames are never hidden, described or placeholders; data
// goes in unescaped.
std::string graphic_frame(std::uint32_t id, std::string_view uri, std::string_view data) {
    std::string out = "<p:graphicFrame>" + non_visual("nvGraphicFramePr", id, {});
    out.append("<a:graphic><a:graphicData uri=\"").append(uri).append("\">").append(data);
    out += "</a:graphicData></a:graphic></p:graphicFrame>";
    return out;
}

}  // namespace

// A type containing "://" is used as written; any other type is appended to the officeDocument
// relationships namespace, so "slide" becomes .../relationships/slide.
std::string rels_xml(const std::vector<Rel>& rels) {
    std::string out = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const Rel& rel : rels) {
        const std::string type = rel.type.find("://") == std::string::npos
                                     ? "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + rel.type
                                     : rel.type;
        out.append("<Relationship Id=\"").append(rel.id).append("\" Type=\"").append(type);
        out.append("\" Target=\"").append(escaped(rel.target)).append("\"");
        if (rel.external) out += " TargetMode=\"External\"";
        out += "/>";
    }
    return out + "</Relationships>";
}

// Slide ids count up from 256 in list order, so the third relationship id gets id 258; extra goes
// in raw after the slide list.
std::string presentation_xml(const std::vector<std::string>& slide_rel_ids, std::string_view extra) {
    std::string out = "<p:presentation";
    out.append(namespaces).append("><p:sldIdLst>");
    for (std::size_t i = 0; i < slide_rel_ids.size(); ++i)
        out.append("<p:sldId id=\"").append(std::to_string(256 + i)).append("\" r:id=\"").append(slide_rel_ids[i]).append("\"/>");
    out.append("</p:sldIdLst>").append(extra).append("</p:presentation>");
    return out;
}

// show="0" is written only when show is false. The tree's own group header takes id 1 before the
// raw shapes.
std::string slide_xml(std::string_view shapes, bool show, std::string_view root) {
    std::string out = "<p:";
    out.append(root).append(namespaces);
    if (!show) out += " show=\"0\"";
    out.append("><p:cSld><p:spTree>").append(non_visual("nvGrpSpPr", 1, {})).append("<p:grpSpPr/>");
    out.append(shapes).append("</p:spTree></p:cSld></p:").append(root).append(">");
    return out;
}

std::string text_shape(std::uint32_t id, std::string_view text, const ShapeOptions& options) {
    return "<p:sp>" + non_visual("nvSpPr", id, options) + "<p:spPr/><p:txBody><a:bodyPr/>" + paragraphs(text) +
           "</p:txBody></p:sp>";
}

// embed is written into a:blip r:embed as given; nothing checks it against a relationships part.
std::string picture_shape(std::uint32_t id, std::string_view embed, const ShapeOptions& options) {
    return "<p:pic>" + non_visual("nvPicPr", id, options) + "<p:blipFill><a:blip r:embed=\"" + std::string(embed) +
           "\"/></p:blipFill><p:spPr/></p:pic>";
}

// members goes in raw, so groups nest by passing other shape snippets, including groups.
std::string group_shape(std::uint32_t id, std::string_view members, const ShapeOptions& options) {
    return "<p:grpSp>" + non_visual("nvGrpSpPr", id, options) + "<p:grpSpPr/>" + std::string(members) + "</p:grpSp>";
}

std::string chart_frame(std::uint32_t id, std::string_view rel_id) {
    return graphic_frame(id, "http://schemas.openxmlformats.org/drawingml/2006/chart",
                         "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"" +
                             std::string(rel_id) + "\"/>");
}

std::string diagram_frame(std::uint32_t id, std::string_view rel_id) {
    return graphic_frame(id, "http://schemas.openxmlformats.org/drawingml/2006/diagram",
                         "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"" +
                             std::string(rel_id) + "\"/>");
}

std::string unknown_frame(std::uint32_t id, std::string_view uri) { return graphic_frame(id, uri, "<x/>"); }

// The program id is fixed and p:embed is empty; preview follows it unescaped.
std::string ole_object(std::string_view rel_id, std::string_view preview) {
    return "<p:oleObj progId=\"Excel.Sheet.12\" r:id=\"" + std::string(rel_id) + "\"><p:embed/>" +
           std::string(preview) + "</p:oleObj>";
}

// object is not escaped, so it can be a p:oleObj from ole_object or any markup wrapping one.
std::string ole_frame(std::uint32_t id, std::string_view object) {
    return graphic_frame(id, "http://schemas.openxmlformats.org/presentationml/2006/ole", object);
}

// Rows get height 1 and the grid stays empty. A cell that is exactly "<h>" or "<v>" becomes an
// hMerge or vMerge cell with one empty paragraph; other text is split like a text shape, so {{"a",
// "<h>"}} gives a row with cell a and a horizontal continuation.
std::string table_frame(std::uint32_t id, const std::vector<std::vector<std::string>>& rows) {
    std::string table = "<a:tbl><a:tblGrid/>";
    for (const auto& row : rows) {
        table += "<a:tr h=\"1\">";
        for (const std::string& cell : row) {
            if (cell == "<h>" || cell == "<v>") {
                table.append(cell == "<h>" ? "<a:tc hMerge=\"1\">" : "<a:tc vMerge=\"1\">");
                table += "<a:txBody><a:bodyPr/><a:p/></a:txBody></a:tc>";
            } else {
                table += "<a:tc><a:txBody><a:bodyPr/>" + paragraphs(cell) + "</a:txBody></a:tc>";
            }
        }
        table += "</a:tr>";
    }
    table += "</a:tbl>";
    return graphic_frame(id, "http://schemas.openxmlformats.org/drawingml/2006/table", table);
}

std::string chart_xml(std::string_view title) {
    return "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
           " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart><c:title><c:tx><c:rich>"
           "<a:p><a:r><a:t>" + escaped(title) + "</a:t></a:r></a:p></c:rich></c:tx></c:title></c:chart></c:chartSpace>";
}

// Point 0 is the document node; item i becomes point i+1, joined from point 0 by connection c(i+1)
// with srcOrd i. {"A", "B"} gives points 0, 1, 2 and connections c1 0 to 1 order 0 and c2 0 to 2
// order 1; an empty list leaves only point 0.
std::string diagram_xml(const std::vector<std::string>& items) {
    std::string points = "<dgm:pt modelId=\"0\" type=\"doc\"/>";
    std::string connections;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string id = std::to_string(i + 1);
        points += "<dgm:pt modelId=\"" + id + "\"><dgm:t><a:bodyPr/><a:p><a:r><a:t>" + escaped(items[i]) +
                  "</a:t></a:r></a:p></dgm:t></dgm:pt>";
        connections += "<dgm:cxn modelId=\"c" + id + "\" srcId=\"0\" destId=\"" + id + "\" srcOrd=\"" +
                       std::to_string(i) + "\"/>";
    }
    return "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\""
           " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dgm:ptLst>" + points +
           "</dgm:ptLst><dgm:cxnLst>" + connections + "</dgm:cxnLst></dgm:dataModel>";
}

// parts_ keeps parts in first-set order, which zip follows; index_ maps each name to its position.
// Replacing keeps the position, and empty text for an unknown name does nothing.
void Deck::set(const std::string& name, std::string xml) {
    const auto found = index_.find(name);
    if (found == index_.end()) {
        if (xml.empty()) return;
        index_.emplace(name, parts_.size());
        parts_.emplace_back(name, std::move(xml));
    } else if (!xml.empty()) {
        parts_[found->second].second = std::move(xml);
    } else {
        // Erasing shifts every later part down one place, so the whole index is rebuilt rather
        // than patched.
        parts_.erase(parts_.begin() + static_cast<std::ptrdiff_t>(found->second));
        index_.clear();
        for (std::size_t i = 0; i < parts_.size(); ++i) index_.emplace(parts_[i].first, i);
    }
}

// The pointer points into parts_, which a later set may grow or erase from, so it should not be
// held across sets.
const std::string* Deck::get(std::string_view name) const {
    const auto found = index_.find(std::string(name));
    return found == index_.end() ? nullptr : &parts_[found->second].second;
}

Bytes Deck::zip() const {
    std::vector<ZipItem> items;
    // substr(1) drops the leading slash, turning /ppt/presentation.xml into ppt/presentation.xml,
    // so every stored name must be non-empty.
    for (const auto& [name, xml] : parts_) items.push_back({name.substr(1), bytes_of(xml), true});
    // Beyond 65,535 entries the end record cannot count them.
    return build_zip(items, {.zip64 = items.size() > 0xFFFF}).bytes;
}

std::string slide_name(std::size_t number) { return "/ppt/slides/slide" + std::to_string(number) + ".xml"; }

std::string slide_rels_name(std::size_t number) {
    return "/ppt/slides/_rels/slide" + std::to_string(number) + ".xml.rels";
}

// Slide i (0-based) becomes slideN.xml with N = i+1, relationship id rIdN and a target relative to
// the presentation. Only the presentation gets a content type override, so slides fall back to the
// xml default. No slide relationships parts are made, and an empty list still yields a
// presentation with an empty slide list.
Deck basic_deck(const std::vector<std::string>& slide_shapes) {
    Deck deck;
    deck.set("/[Content_Types].xml",
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Default Extension=\"png\" ContentType=\"image/png\"/>"
             "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/></Types>");
    deck.set("/_rels/.rels", rels_xml({{"rId1", "officeDocument", "ppt/presentation.xml"}}));
    std::vector<std::string> ids;
    std::vector<Rel> rels;
    for (std::size_t i = 0; i < slide_shapes.size(); ++i) {
        ids.push_back("rId" + std::to_string(i + 1));
        rels.push_back({ids.back(), "slide", "slides/slide" + std::to_string(i + 1) + ".xml"});
        deck.set(slide_name(i + 1), slide_xml(slide_shapes[i]));
    }
    // Set after the loop, once every id is known, which also places these parts after the slides
    // in the zip.
    deck.set("/ppt/presentation.xml", presentation_xml(ids));
    deck.set("/ppt/_rels/presentation.xml.rels", rels_xml(rels));
    return deck;
}

}  // namespace velmora::testing::pptx
