/*
 * Builds the XML pieces of a new deck's parts as strings. Text goes through paragraph_properties
 * and run_xml. Line ends inside runs become breaks, or, for line-wise text and table cells, are
 * split into paragraphs first. Pictures, charts and backgrounds register their files in the shared
 * Ctx, and each image or link a part points to gets an id from that part's Rels, which rels_part
 * finally writes out. Ctx numbers media and charts in the order they are added, and Rels numbers
 * its entries the same way, so the order of calls fixes the file names and ids.
 */
#include "write/xml/fragments.hpp"

#include <algorithm>
#include <utility>

#include "write/xml/constants.hpp"
#include "write/xml/text.hpp"

namespace velmora::write {

// Ids count from rId1 by position. add never looks for a duplicate, so two calls with the same
// type and target give two entries.
std::string Rels::add(std::string type, std::string target) {
    entries_.push_back({"rId" + std::to_string(entries_.size() + 1), std::move(type), std::move(target)});
    return entries_.back().id;
}

// A linear search: an entry with the same type and target is reused, so a picture shown twice on
// one slide needs only one relationship.
std::string Rels::add_once(std::string type, std::string target) {
    for (const Entry& entry : entries_) {
        if (entry.type == type && entry.target == target) return entry.id;
    }
    return add(std::move(type), std::move(target));
}

namespace parts {

namespace {

std::string number(std::int64_t value) { return std::to_string(value); }

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Calls `line` with each line of `text`, in order; "\r\n", a lone "\r" and
// "\n" end a line. Text without a line end is one line.
template <class Line>
void each_line(std::string_view text, Line line) {
    // For "a\r\nb\rc" the calls get "a", "b" and "c"; for "a\n" they get "a" and then an empty
    // line; for "" they get one empty line.
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        line(text.substr(start, end - start));
        if (end == text.size()) return;
        // A "\r\n" pair is stepped over as one line end, so it does not also count as an empty
        // line.
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
}

// Text as runs with `properties` and a line break, with the same properties,
// between each line and the next: readers show a line feed inside <a:t> as
// a character, not as a new line.
std::string runs_with_breaks(std::string_view text, std::string_view properties) {
    std::string out;
    bool first = true;
    each_line(text, [&](std::string_view line) {
        if (!first) out += "<a:br>" + std::string(properties) + "</a:br>";
        first = false;
        // An empty line gets only its break, but text that is empty as a whole keeps one empty run
        // so its properties still reach the reader. "x\n\ny" gives run x, two breaks, then run y.
        if (!line.empty() || text.empty()) {
            out += "<a:r>" + std::string(properties) + "<a:t>" + xml::text(line) + "</a:t></a:r>";
        }
    });
    return out;
}

// Indexed by Align's numeric value, so the order here must follow the enum's. The first entry is
// empty and writes no algn attribute.
constexpr std::string_view alignment_attributes[] = {"", " algn=\"ctr\"", " algn=\"r\"", " algn=\"just\""};

std::string_view alignment_attribute(Align align) { return alignment_attributes[static_cast<std::size_t>(align)]; }

// A numbered paragraph counts on from `startAt` over the numbered
// paragraphs of its level that follow it; the format allows 1 to 32767.
std::string numbering(std::uint32_t start) {
    // A start of 0 is written as 1, and 40000 as 32767. A start of 1 is the default, so startAt is
    // left out.
    start = std::clamp<std::uint32_t>(start, 1, 32767);
    return start == 1 ? "<a:buAutoNum type=\"arabicPeriod\"/>"
                      : "<a:buAutoNum type=\"arabicPeriod\" startAt=\"" + number(start) + "\"/>";
}

std::string paragraph_properties(const Paragraph& paragraph, Bullets bullets) {
    // Free boxes have their bullets and indents written out on each paragraph. Other boxes write a
    // level and leave the indent to what the paragraph inherits.
    const bool explicit_bullets = bullets == Bullets::free_box;
    std::string attributes, children;
    const std::string level = number(paragraph.level);
    const bool listed = paragraph.bullet || paragraph.numbered;
    if (paragraph.numbered) {
        // Numbers need a wider hanging indent than the list styles' bullets.
        attributes = " marL=\"" + number(paragraph.level * 457200 + number_indent) + "\" lvl=\"" + level +
                     "\" indent=\"" + number(-number_indent) + "\"";
    } else if (explicit_bullets) {
        if (listed) {
            attributes = " marL=\"" + number(paragraph.level * 457200 + bullet_indent) + "\" lvl=\"" + level +
                         "\" indent=\"" + number(-bullet_indent) + "\"";
        } else if (paragraph.level > 0) {
            attributes = " lvl=\"" + level + "\"";
        }
    } else if (listed) {
        if (paragraph.level > 0) attributes = " lvl=\"" + level + "\"";
    } else {
        // A plain paragraph in a non-free box sets marL to its level's indent and indent to 0,
        // replacing any hanging indent it would inherit.
        attributes = " marL=\"" + number(paragraph.level * 457200) + "\" lvl=\"" + level + "\" indent=\"0\"";
    }
    const std::string_view align = alignment_attribute(paragraph.align);
    if (paragraph.space_before) {
        // spcPts counts hundredths of a point, so 12 points before is written as val 1200; the
        // value is widened first so the product cannot overflow.
        children += "<a:spcBef><a:spcPts val=\"" + number(std::int64_t{*paragraph.space_before} * 100) + "\"/></a:spcBef>";
    }
    if (paragraph.space_after) {
        children += "<a:spcAft><a:spcPts val=\"" + number(std::int64_t{*paragraph.space_after} * 100) + "\"/></a:spcAft>";
    }
    if (paragraph.numbered) {
        children += numbering(*paragraph.numbered);
    } else if (bullets == Bullets::body_box || (explicit_bullets ? paragraph.bullet : !paragraph.bullet)) {
        children += paragraph.bullet ? std::string(xml::bullet) : "<a:buNone/>";
    }
    // With nothing to state, the paragraph gets no pPr at all; without children, the pPr closes
    // itself.
    if (attributes.empty() && align.empty() && children.empty()) return {};
    if (children.empty()) return "<a:pPr" + attributes + std::string(align) + "/>";
    return "<a:pPr" + attributes + std::string(align) + ">" + children + "</a:pPr>";
}

std::string run_xml(const Run& run, Rels& rels, bool inverted, std::string_view code_font) {
    std::string properties = "<a:rPr lang=\"en-US\"";
    // sz is in hundredths of a point too: a size of 18 is written as 1800.
    if (run.size) properties += " sz=\"" + number(std::int64_t{*run.size} * 100) + "\"";
    if (run.bold) properties += " b=\"1\"";
    if (run.italic) properties += " i=\"1\"";
    if (run.underline) properties += " u=\"sng\"";
    if (run.strike) properties += " strike=\"sngStrike\"";
    properties += " dirty=\"0\"";
    std::string children;
    if (run.color) children += "<a:solidFill>" + style::color_xml(*run.color, inverted) + "</a:solidFill>";
    if (run.font || run.code) {
        // A run's own font wins; a code run without one takes code_font.
        children += "<a:latin typeface=\"" + xml::attr(run.font ? std::string_view(*run.font) : code_font) + "\"/>";
    }
    if (run.link) {
        // Links go through add_once, so repeated links to the same address share one hyperlink
        // relationship.
        children += "<a:hlinkClick r:id=\"" + rels.add_once(xml::rel_type("hyperlink"), *run.link) + "\"/>";
    }
    properties += children.empty() ? "/>" : ">" + children + "</a:rPr>";
    // The same property string goes on each run and each break that the text is cut into.
    return runs_with_breaks(run.text, properties);
}

// `paragraphs` with each line end in their runs starting a paragraph of
// its own with the same properties. A line without text keeps an empty run
// with the properties of the run it was cut from, so that it keeps its height.
std::vector<Paragraph> split_at_line_ends(std::span<const Paragraph> paragraphs) {
    std::vector<Paragraph> out;
    for (const Paragraph& paragraph : paragraphs) {
        Paragraph line = paragraph;
        line.runs.clear();
        const Run* last = nullptr;
        // close pushes the current line. If the line holds no run, it gets a copy of the last run
        // seen with its text cleared; a paragraph with no runs leaves last null and is kept as an
        // empty paragraph.
        const auto close = [&] {
            if (line.runs.empty() && last) {
                line.runs.push_back(*last);
                line.runs.back().text.clear();
            }
            out.push_back(line);
            line.runs.clear();
        };
        // Runs "ab\ncd" and "ef" become two paragraphs: "ab", then "cd" followed by "ef". A run
        // "a\n\nb" gives "a", an empty copy of the run, and "b".
        for (const Run& run : paragraph.runs) {
            last = &run;
            bool first = true;
            each_line(run.text, [&](std::string_view piece) {
                // Every piece of a run after the first starts a new paragraph. The first piece
                // continues the current line, so a run without line ends stays with the runs
                // before it.
                if (!std::exchange(first, false)) close();
                if (piece.empty()) return;
                line.runs.push_back(run);
                line.runs.back().text = piece;
            });
        }
        close();
    }
    return out;
}

// Runs without a size of their own take `size`; with `bold`, every run is bold.
std::vector<Paragraph> with_defaults(std::span<const Paragraph> paragraphs, std::optional<std::uint32_t> size,
                                     bool bold) {
    // Works on copies, so the caller's paragraphs stay unchanged.
    std::vector<Paragraph> out(paragraphs.begin(), paragraphs.end());
    for (Paragraph& paragraph : out) {
        for (Run& run : paragraph.runs) {
            if (!run.size) run.size = size;
            // Bold only ever turns on: a run that is already bold stays bold when bold is false.
            run.bold = run.bold || bold;
        }
    }
    return out;
}

}  // namespace

PartOut rels_part(std::string_view source, const Rels& rels) {
    std::string out(xml::declaration);
    out += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const Rels::Entry& entry : rels.entries()) {
        // A target holding "://", or any hyperlink, is marked External, so readers do not look for
        // it inside the package.
        const bool external = entry.target.find("://") != std::string::npos || entry.type.ends_with("/hyperlink");
        out += "<Relationship Id=\"" + entry.id + "\" Type=\"" + entry.type + "\" Target=\"" + xml::attr(entry.target) +
               "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
    }
    out += "</Relationships>";
    // The relationships part sits in a _rels folder beside its source: "ppt/slides/slide1.xml"
    // gives "ppt/slides/_rels/slide1.xml.rels", and a source without a slash, such as "", gives
    // "_rels/.rels".
    const std::size_t slash = source.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? "" : source.substr(0, slash + 1);
    const std::string_view file = slash == std::string_view::npos ? source : source.substr(slash + 1);
    return {std::string(folder) + "_rels/" + std::string(file) + ".rels", bytes_of(out), true};
}

std::string Ctx::add_chart(const Chart& chart) {
    // Only a pointer is kept, so the chart must outlive this Ctx's use of it. The n-th chart added
    // is "chart<n>.xml", addressed from a slide's folder.
    charts.push_back(&chart);
    return "../charts/chart" + std::to_string(charts.size()) + ".xml";
}

std::string chart_frame(std::uint32_t id, std::string_view rel_id, const Rect& rect) {
    // The name counts from id - 1, so id 2 gives "Chart 1".
    std::string out = "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Chart ";
    out.append(std::to_string(id - 1)).append("\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>");
    out.append("<p:xfrm><a:off x=\"").append(number(rect.x)).append("\" y=\"").append(number(rect.y));
    out.append("\"/><a:ext cx=\"").append(number(rect.w)).append("\" cy=\"").append(number(rect.h));
    out.append("\"/></p:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\">"
               "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"");
    out.append(rel_id).append("\"/></a:graphicData></a:graphic></p:graphicFrame>");
    return out;
}

std::optional<std::string> Ctx::add_media(const SharedBytes& bytes) {
    const auto format = ImageFormat::sniff(bytes.bytes());
    // Bytes of a format that sniff does not recognize give no target; the callers turn that into
    // their own error.
    if (!format) return std::nullopt;
    const auto content = bytes.bytes();
    const std::size_t hash =
        std::hash<std::string_view>{}({reinterpret_cast<const char*>(content.data()), content.size()});
    // Equal hashes only narrow the search. Each candidate is compared with ==, and a match returns
    // the earlier file's name, so the same bytes are stored once.
    const auto [first, last] = media_by_hash.equal_range(hash);
    for (auto stored = first; stored != last; ++stored) {
        const Media& earlier = media[stored->second];
        if (earlier.bytes == bytes) return "../media/" + earlier.name.substr(earlier.name.rfind('/') + 1);
    }
    // New files are numbered by count (image1, image2, and so on) and take the sniffed format's
    // extension. The map stores an index, which stays valid as media grows.
    const std::string file = "image" + number(static_cast<std::int64_t>(media.size() + 1)) + "." +
                             std::string(format->extension());
    media_by_hash.emplace(hash, media.size());
    media.push_back({"ppt/media/" + file, bytes, *format});
    return "../media/" + file;
}

Result<std::string> Ctx::background_xml(const std::optional<Background>& background, Rels& rels) {
    if (!background) return "<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>";
    std::string picture_id;
    // A picture fill registers its bytes as media and passes the relationship id on to
    // style::bg_xml; any other fill passes an empty id.
    if (const auto* picture = std::get_if<Background::Picture>(&background->fill)) {
        const auto target = add_media(picture->data);
        if (!target) return fail(Error::unsupported_background_picture());
        picture_id = rels.add_once(xml::rel_type("image"), *target);
    }
    return style::bg_xml(*background, picture_id, inverted);
}

std::string transform(const Rect& rect) {
    return "<a:xfrm><a:off x=\"" + number(rect.x) + "\" y=\"" + number(rect.y) + "\"/><a:ext cx=\"" + number(rect.w) +
           "\" cy=\"" + number(rect.h) + "\"/></a:xfrm>";
}

std::string paragraphs_xml(std::span<const Paragraph> paragraphs, Bullets bullets, Rels& rels, bool inverted,
                           std::string_view code_font) {
    // An empty list still writes one paragraph, holding only end properties.
    if (paragraphs.empty()) return "<a:p><a:endParaRPr lang=\"en-US\"/></a:p>";
    std::string out;
    for (const Paragraph& paragraph : paragraphs) {
        out += "<a:p>" + paragraph_properties(paragraph, bullets);
        for (const Run& run : paragraph.runs) out += run_xml(run, rels, inverted, code_font);
        out += "</a:p>";
    }
    return out;
}

std::string placeholder_sp(std::uint32_t id, std::string_view name, std::string_view placeholder,
                           const std::optional<Rect>& rect, std::string_view body_properties,
                           std::string_view paragraphs) {
    // Without a rect, spPr stays empty and carries no position of its own.
    const std::string shape_properties =
        rect ? "<p:spPr>" + transform(*rect) + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>" : "<p:spPr/>";
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + number(id) + "\" name=\"" + xml::attr(name) +
           "\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr>" + std::string(placeholder) +
           "</p:nvPr></p:nvSpPr>" + shape_properties + "<p:txBody>" + std::string(body_properties) +
           std::string(paragraphs) + "</p:txBody></p:sp>";
}

std::string text_xml(const Text& text, std::optional<std::uint32_t> size, Rels& rels, bool inverted,
                     std::string_view code_font) {
    // Runs without a size take size, and line ends stay inside their paragraph as breaks.
    return paragraphs_xml(with_defaults(text.paragraphs, size, false), Bullets::free_box, rels, inverted, code_font);
}

std::string lines_xml(const Text& text, Rels& rels, bool inverted, std::string_view code_font) {
    // Unlike text_xml, each line end starts a new paragraph, and no default size is filled in.
    return paragraphs_xml(split_at_line_ends(text.paragraphs), Bullets::free_box, rels, inverted, code_font);
}

std::string prompt_paragraph(std::string_view text) {
    return "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" + xml::text(text) + "</a:t></a:r><a:endParaRPr lang=\"en-US\"/></a:p>";
}

Result<std::string> picture_xml(Ctx& ctx, Rels& rels, std::uint32_t id, std::string_view name,
                                const std::optional<std::string>& description, const SharedBytes& bytes,
                                const Rect& rect) {
    // Counted before the media is added, so an error names the failing picture by its 1-based
    // place among the pictures seen so far.
    ++ctx.pictures;
    const auto target = ctx.add_media(bytes);
    if (!target) return fail(Error::unsupported_picture(ctx.pictures));
    const std::string embed = rels.add_once(xml::rel_type("image"), *target);
    const std::string descr = description ? " descr=\"" + xml::attr(*description) + "\"" : "";
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + number(id) + "\" name=\"" + xml::attr(name) + "\"" + descr +
           "/><p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr><p:blipFill><a:blip "
           "r:embed=\"" + embed + "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" + transform(rect) +
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
}

Result<std::string> table_xml(std::uint32_t id, const TableFrame& frame, Rels& rels, bool inverted,
                              std::string_view code_font) {
    const Rows& rows = frame.rows;
    // The first row fixes the column count. Each later row must match it, and the error names the
    // row index, its cell count and the count expected.
    const std::size_t columns = rows.empty() ? 0 : rows.front().size();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].size() != columns) return fail(Error::table_shape(r, rows[r].size(), columns));
    }
    // No rows, or a first row with no cells, both reach here with zero columns.
    if (columns == 0) return fail(Error::invalid("a table needs at least one row of at least one cell"));
    std::string table = "<a:tbl><a:tblPr firstRow=\"" + std::string(frame.header ? "1" : "0") + "\" bandRow=\"0\"/><a:tblGrid>";
    for (std::size_t c = 0; c < columns; ++c) {
        // A missing width, like a missing row height below, is written as 0.
        table += "<a:gridCol w=\"" + number(c < frame.column_widths.size() ? frame.column_widths[c] : 0) + "\"/>";
    }
    table += "</a:tblGrid>";
    // Cells draw no left, right or top border. The bottom rule is 28575 EMU (2.25 pt) of accent1
    // under the header row, and 6350 EMU (0.5 pt) of tx1 at 30 percent opacity under other rows.
    static constexpr std::string_view open_borders =
        "<a:lnL><a:noFill/></a:lnL><a:lnR><a:noFill/></a:lnR><a:lnT><a:noFill/></a:lnT>";
    static constexpr std::string_view header_rule =
        "<a:lnB w=\"28575\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr val=\"accent1\"/>"
        "</a:solidFill><a:prstDash val=\"solid\"/></a:lnB>";
    static constexpr std::string_view row_rule =
        "<a:lnB w=\"6350\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr val=\"tx1\"><a:alpha "
        "val=\"30000\"/></a:schemeClr></a:solidFill><a:prstDash val=\"solid\"/></a:lnB>";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const bool heading = frame.header && r == 0;
        table += "<a:tr h=\"" + number(r < frame.row_heights.size() ? frame.row_heights[r] : 0) + "\">";
        for (std::size_t c = 0; c < columns; ++c) {
            // A line in a cell is what pressing Enter makes there: a paragraph.
            std::vector<Paragraph> lines = split_at_line_ends(with_defaults(rows[r][c].paragraphs, frame.size, heading));
            for (Paragraph& line : lines) {
                // A left-aligned line takes its column's alignment; any other alignment of its own
                // is kept.
                if (c < frame.align.size() && line.align == Align::left) line.align = frame.align[c];
                for (Run& run : line.runs) {
                    // Runs without a colour take the table's text colour.
                    if (!run.color) run.color = frame.text;
                }
            }
            table += "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/>" +
                     paragraphs_xml(lines, Bullets::free_box, rels, inverted, code_font) +
                     "</a:txBody><a:tcPr anchor=\"ctr\">" + std::string(open_borders) +
                     std::string(heading ? header_rule : row_rule) + "<a:noFill/></a:tcPr></a:tc>";
        }
        table += "</a:tr>";
    }
    table += "</a:tbl>";
    const Rect& rect = frame.rect;
    // Named "Table n" with n = id - 1, as chart frames are.
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + number(id) + "\" name=\"Table " + number(id - 1) +
           "\"/><p:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr><p:nvPr/>"
           "</p:nvGraphicFramePr><p:xfrm><a:off x=\"" + number(rect.x) + "\" y=\"" + number(rect.y) +
           "\"/><a:ext cx=\"" + number(rect.w) + "\" cy=\"" + number(rect.h) + "\"/></p:xfrm><a:graphic><a:graphicData "
           "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">" + table +
           "</a:graphicData></a:graphic></p:graphicFrame>";
}

}  // namespace parts

}  // namespace velmora::write
