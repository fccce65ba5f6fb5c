/*
 * Builds each planned slide's XML part, its relationships and, when the slide has notes, a notes
 * slide part, and adds them all to a PartList in slide order. add_slide_parts drives the loop. For
 * each slide it fills one Rels with the layout link, the notes link and any background's links,
 * then hands that same Rels to a ShapeWriter so that pictures, charts and text links in the shapes
 * add theirs to it. ShapeWriter writes the title and subtitle placeholders first and then each
 * planned element in order, giving every shape the next id. The first failing background or shape
 * ends the whole call with its error.
 */
#include "write/package/part_list.hpp"
#include "write/xml/constants.hpp"

namespace velmora::write::parts {

namespace {

// A slide's shapes, numbered from 2 as they are written.
class ShapeWriter {
public:
    // Holds references only, so deck, planned, rels and the slide that planned.source points to
    // must outlive the writer, and planned.source must not be null.
    ShapeWriter(DeckContext& deck, const Planned& planned, Rels& rels)
        : deck_(deck), planned_(planned), slide_(*planned.source), rels_(rels) {}

    // Returns the shapes for the spTree, without the group properties, which the caller writes.
    // Each shape takes one id in write order: a slide with a title, a subtitle and two elements
    // gives them ids 2, 3, 4 and 5.
    Result<std::string> write() {
        const Geometry& geometry = deck_.engine.geometry();
        const bool title_layout = planned_.layout == Layout::title;
        if (slide_.title) {
            // The blank layout defines no title placeholder to inherit a position from, so only
            // there is geometry.title written out; on other layouts the rect is left empty and the
            // layout's position applies.
            const std::optional<Rect> rect =
                planned_.layout == Layout::blank ? std::optional<Rect>(geometry.title) : std::nullopt;
            // A size is forced only when planning shrank the title; otherwise the text takes
            // whatever size its placeholder inherits.
            const std::optional<std::uint32_t> size =
                planned_.title && planned_.title->shrunk ? std::optional(planned_.title->size) : std::nullopt;
            // A deck-wide setting wins. Without one, only the title layout uses the ctrTitle type,
            // which matches the placeholder that layout defines.
            const bool centred = deck_.placeholders.centred_title.value_or(title_layout);
            out_ += placeholder_sp(next_id(), "Title 1", centred ? "<p:ph type=\"ctrTitle\"/>" : "<p:ph type=\"title\"/>",
                                   rect, "<a:bodyPr/><a:lstStyle/>", text(*slide_.title, size));
        }
        if (slide_.subtitle) {
            // Only the title layout has a subtitle to inherit; elsewhere the
            // subtitle takes the band below the content area and an index
            // of its own, apart from the body's.
            const Rect& body = geometry.body;
            // With the body at y 1,000,000 and 4,000,000 high on a slide 6,858,000 high, the band
            // starts at 5,000,000, is 1,858,000 high, and is as wide as the body and aligned with
            // it.
            const Rect band{body.x, body.y + body.h, body.w, geometry.size.cy - (body.y + body.h)};
            const std::uint32_t index = title_layout ? deck_.placeholders.subtitle : deck_.placeholders.body + 1;
            out_ += placeholder_sp(next_id(), "Subtitle 2",
                                   "<p:ph type=\"subTitle\" idx=\"" + std::to_string(index) + "\"/>",
                                   title_layout ? std::nullopt : std::optional<Rect>(band), "<a:bodyPr/><a:lstStyle/>",
                                   text(*slide_.subtitle, std::nullopt));
        }
        // Each element's content variant picks one shape overload below; the first error is
        // returned at once and the shapes written so far are dropped.
        for (const Element& element : planned_.elements) {
            auto shape = std::visit([&](const auto& e) { return this->shape(e); }, element.content);
            if (!shape) return std::unexpected(std::move(shape.error()));
            out_ += *shape;
        }
        return std::move(out_);
    }

private:
    // Post-increment returns the current id and then advances, so the first shape gets 2.
    std::uint32_t next_id() { return id_++; }
    bool inverted() const { return deck_.ctx.inverted; }
    std::string_view code_font() const { return deck_.deck.theme.code_font; }
    // Both text helpers pass this slide's Rels, so links in the text add relationships to this
    // slide's part; they also pass the deck context's inversion flag and the theme's code font.
    std::string paragraphs(std::span<const Paragraph> paragraphs, Bullets bullets) {
        return paragraphs_xml(paragraphs, bullets, rels_, inverted(), code_font());
    }
    std::string text(const Text& text, std::optional<std::uint32_t> size) {
        return text_xml(text, size, rels_, inverted(), code_font());
    }

    // At scale 100 the master's body style applies unchanged, so an empty list style is written.
    // Any other scale, say 80, writes every body level rescaled into this shape's own list style.
    Result<std::string> shape(const Element::Body& body) {
        const std::string list_style =
            body.scale == 100 ? "<a:lstStyle/>"
                              : "<a:lstStyle>" + style::body_levels_xml(deck_.deck.theme, body.scale) + "</a:lstStyle>";
        // A body with its own rect turns autofit off; a body without one inherits its position
        // from the layout.
        const std::string properties = (body.rect ? "<a:bodyPr><a:noAutofit/></a:bodyPr>" : "<a:bodyPr/>") + list_style;
        // On the title layout the subtitle's index is taken.
        const std::uint32_t index = planned_.layout == Layout::title ? deck_.placeholders.subtitle + 1
                                                                     : deck_.placeholders.body;
        const std::string placeholder = "<p:ph idx=\"" + std::to_string(index) + "\"/>";
        return placeholder_sp(next_id(), "Content Placeholder 2", placeholder, body.rect, properties,
                              paragraphs(body.paragraphs, Bullets::placeholder));
    }

    Result<std::string> shape(const Element::TextBox& box) {
        // Element text boxes anchor at the top, carry the body levels at the box's scale and use
        // body_box bullets, whereas fixed text boxes below grow to fit their text.
        const std::uint32_t id = next_id();
        return text_box(id, box.rect, "<a:bodyPr wrap=\"square\" rtlCol=\"0\" anchor=\"t\"/><a:lstStyle>" +
                                          style::body_levels_xml(deck_.deck.theme, box.scale) + "</a:lstStyle>" +
                                          paragraphs(box.paragraphs, Bullets::body_box));
    }

    Result<std::string> shape(const Element::Picture& picture) {
        const std::uint32_t id = next_id();
        // Names count from 1 while ids start at 2, so id 4 is named Picture 3.
        return picture_xml(deck_.ctx, rels_, id, "Picture " + std::to_string(id - 1), picture.description,
                           picture.data, picture.rect);
    }

    Result<std::string> shape(const Element::Table& table) {
        // Alignment, row heights, column widths and size all come from planning; only the text
        // settings come from the deck context.
        return table_xml(next_id(),
                         {table.rows, table.header, table.align, table.rect, table.row_heights, table.column_widths,
                          table.size, deck_.ctx.text},
                         rels_, inverted(), code_font());
    }

    Result<std::string> shape(const Element::Chart& chart) { return frame(*chart.chart, chart.rect); }

    Result<std::string> fixed(const Shape::Chart& chart) { return frame(chart.chart, chart.rect); }

    std::string frame(const Chart& chart, const Rect& rect) {
        // The chart is registered with the deck context, whose result becomes the target of a new
        // relationship on this slide; the frame then refers to the chart by that relationship's
        // id.
        const std::string rel_id = rels_.add(xml::rel_type("chart"), deck_.ctx.add_chart(chart));
        return chart_frame(next_id(), rel_id, rect);
    }

    Result<std::string> shape(const Element::Fixed& fixed) {
        // A fixed element wraps a shape that is written as given. Its content variant picks one of
        // the fixed overloads, which keep the shape's own rect and, for pictures, the shape's own
        // name.
        return std::visit([&](const auto& s) { return this->fixed(s); }, fixed.shape->content);
    }

    Result<std::string> fixed(const Shape::TextBox& box) {
        const std::uint32_t id = next_id();
        // spAutoFit lets the box grow to fit its text, and the empty list style leaves the levels
        // to the inherited defaults.
        return text_box(id, box.rect, "<a:bodyPr wrap=\"square\" rtlCol=\"0\"><a:spAutoFit/></a:bodyPr><a:lstStyle/>" +
                                          paragraphs(box.paragraphs, Bullets::free_box));
    }

    Result<std::string> fixed(const Shape::Picture& picture) {
        return picture_xml(deck_.ctx, rels_, next_id(), picture.name, picture.description, picture.data, picture.rect);
    }

    Result<std::string> fixed(const Shape::Table& table) {
        // Every row takes an equal share of the box.
        const std::vector<Emu> heights(table.rows.size(),
                                       table.rows.empty() ? 0 : table.rect.h / static_cast<Emu>(table.rows.size()));
        // A fixed table carries no widths, so the widths are worked out here from the rows and the
        // header to fill the box's width. Its size is the theme's table size.
        const std::vector<Emu> widths = deck_.engine.column_widths(table.rows, table.header, table.rect.w, 100);
        return table_xml(next_id(),
                         {table.rows, table.header, {}, table.rect, heights, widths, deck_.deck.theme.table, deck_.ctx.text},
                         rels_, inverted(), code_font());
    }

    // Shared by both kinds of text box. The name is numbered one below the id, so id 7 becomes
    // TextBox 6.
    static std::string text_box(std::uint32_t id, const Rect& rect, const std::string& body) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"TextBox " + std::to_string(id - 1) +
               "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>" + transform(rect) +
               "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr><p:txBody>" + body +
               "</p:txBody></p:sp>";
    }

    DeckContext& deck_;
    const Planned& planned_;
    const Slide& slide_;
    Rels& rels_;
    std::string out_;
    // Starts at 2 and changes only through next_id.
    std::uint32_t id_ = 2;
};

// Notes' links are the notes slide's relationships; notes pages show their
// text uninverted.
std::string notes_xml(const Text& notes, Rels& rels, std::string_view code_font) {
    const std::string paragraphs = lines_xml(notes, rels, false, code_font);
    // The two shapes have the fixed ids 2 and 3 and empty shape properties, so they take their
    // positions from the notes master. Only the body holds text.
    return std::string(xml::declaration) + "<p:notes" + xml::root_namespaces() + "><p:cSld><p:spTree>" +
           std::string(xml::group_properties) +
           "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Slide Image Placeholder 1\"/><p:cNvSpPr><a:spLocks noGrp=\"1\" "
           "noRot=\"1\" noChangeAspect=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"sldImg\"/></p:nvPr></p:nvSpPr>"
           "<p:spPr/></p:sp><p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Notes Placeholder 2\"/><p:cNvSpPr><a:spLocks "
           "noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"body\" idx=\"1\"/></p:nvPr></p:nvSpPr><p:spPr/><p:txBody>"
           "<a:bodyPr/><a:lstStyle/>" + paragraphs +
           "</p:txBody></p:sp></p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:notes>";
}

}  // namespace

// Slides are numbered from 1 in planned order. A slide and its notes part share that number, and
// each one's relationship target is built from it.
Result<void> add_slide_parts(DeckContext& deck, PartList& out) {
    for (std::size_t i = 0; i < deck.planned.size(); ++i) {
        const Planned& planned = deck.planned[i];
        const Slide& slide = *planned.source;
        const std::string number = std::to_string(i + 1);
        const std::string name = "ppt/slides/slide" + number + ".xml";
        Rels rels;
        // Every slide links to exactly one layout, found through layout_number, the same numbering
        // add_theme_parts uses to name the layout parts.
        rels.add(xml::rel_type("slideLayout"), "../slideLayouts/slideLayout" + std::to_string(layout_number(planned.layout)) + ".xml");
        // The notes relationship and the notes part both depend on planned.notes, so one is never
        // written without the other.
        if (planned.notes) rels.add(xml::rel_type("notesSlide"), "../notesSlides/notesSlide" + number + ".xml");
        // A slide without a background of its own shows its layout's or the
        // master's, so it writes none.
        std::string background;
        if (slide.background) {
            // The background may add relationships, such as one for an image, to this slide's Rels
            // before the shapes add theirs.
            auto xml = deck.ctx.background_xml(slide.background, rels);
            if (!xml) return std::unexpected(std::move(xml.error()));
            background = std::move(*xml);
        }
        // A new writer is made for each slide, so shape ids restart at 2 on every slide.
        auto shapes = ShapeWriter(deck, planned, rels).write();
        if (!shapes) return std::unexpected(std::move(shapes.error()));
        // An inverted slide overrides the colour mapping with the inverted map; any other slide
        // keeps the master's mapping.
        const std::string mapping = slide.inverted ? "<p:clrMapOvr><a:overrideClrMapping " + std::string(xml::inverted_map) +
                                                         "/></p:clrMapOvr>"
                                                   : std::string(xml::master_mapping);
        // A hidden slide gets show="0". The group properties always come before the shapes in the
        // shape tree.
        out.add_xml(name, xml::content_type("slide+xml"),
                    std::string(xml::declaration) + "<p:sld" + xml::root_namespaces() +
                        (slide.hidden ? " show=\"0\"" : "") + "><p:cSld>" + background + "<p:spTree>" +
                        std::string(xml::group_properties) + *shapes + "</p:spTree></p:cSld>" + mapping + "</p:sld>");
        // The rels are added only after the shapes have added their relationships, so the rels
        // part lists every target the slide refers to.
        out.add_rels(name, rels);
        if (planned.notes) {
            const std::string notes_name = "ppt/notesSlides/notesSlide" + number + ".xml";
            Rels notes_rels;
            // The notes slide links to the single notes master and back to its own slide.
            // add_theme_parts writes that master only when deck.notes is set.
            notes_rels.add(xml::rel_type("notesMaster"), "../notesMasters/notesMaster1.xml");
            notes_rels.add(xml::rel_type("slide"), "../slides/slide" + number + ".xml");
            out.add_xml(notes_name, xml::content_type("notesSlide+xml"),
                        notes_xml(*planned.notes, notes_rels, deck.deck.theme.code_font));
            out.add_rels(notes_name, notes_rels);
        }
    }
    return {};
}

}  // namespace velmora::write::parts
