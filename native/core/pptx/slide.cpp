/*
 * Parses one slide-family part into a SlideContent and a SlideReport. parse_slide checks that the
 * root is one of the six PresentationML roots and reads its show flag. read_root then finds cSld
 * and its spTree and passes the tree to Parser::shape_list. shape_element sends each shape element
 * to shape, which sets the content variant for the kind and fills it from the children: non-visual
 * properties, transform, text body, picture fill, nested group shapes or graphic. Every walk goes
 * through xml::children_inner, which hands each child to a handler and then closes whatever that
 * handler left open.
 */
#include "core/pptx/slide.hpp"

#include <algorithm>
#include <array>

#include "core/base/limits.hpp"
#include "core/model/attribute_values.hpp"
#include "core/model/part_root.hpp"
#include "core/pptx/slide_parser.hpp"

namespace velmora::core {
namespace slide_xml {
namespace {

// Local names accepted for the root element, which must also be in the PresentationML namespace;
// any other root makes parse_slide fail.
constexpr std::array<std::string_view, 6> root_names = {"sld",   "sldLayout",   "sldMaster",
                                                        "notes", "notesMaster", "handoutMaster"};

// A shape's non-visual properties, as one non-visual element states them.
struct NonVisual {
    std::uint32_t id = 0;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> hyperlink;
    bool hidden = false;
    std::optional<PlaceholderKind> placeholder;
    std::uint32_t placeholder_index = 0;
    std::optional<std::string> media;

    // Called on an rvalue because it moves the strings out. media is not copied to Shape; shape()
    // copies it into the Picture content before this call.
    void apply_to(Shape& shape) && {
        shape.id = id;
        shape.name = std::move(name);
        shape.description = std::move(description);
        shape.hyperlink = std::move(hyperlink);
        shape.hidden = hidden;
        shape.placeholder = placeholder;
        shape.placeholder_index = placeholder_index;
    }
};

// An id that is absent or not a u32 reads as 0, and a missing or unparseable hidden reads as
// false. When there are several hlinkClick children, the last one's relationship id is kept.
XmlStatus c_nv_pr(Reader& reader, const Event& start, NonVisual& nv) {
    const auto [id, name, hidden, description] = plain_attrs(reader, start, {"id", "name", "hidden", "descr"});
    nv.id = parse_u32(id.value_or("")).value_or(0);
    nv.name = present_attr(name).value_or("");
    nv.hidden = parse_boolean(hidden.value_or("")).value_or(false);
    nv.description = nonempty_attr(description);
    return xml::children_inner(reader, [&nv](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.is(xml::drawingml, "hlinkClick")) nv.hyperlink = nonempty_attr(rel_attr(inner, child, "id"));
        return {};
    });
}

// A ph without a type counts as an "obj" placeholder, and a missing idx reads as 0. The linked
// media elements take r:link and wavAudioFile takes r:embed; a later media element overwrites an
// earlier one.
XmlStatus nv_pr(Reader& reader, NonVisual& nv) {
    return xml::children_inner(reader, [&nv](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.is(xml::presentationml, "ph")) {
            nv.placeholder = parse_placeholder_kind(plain_attr(inner, child, "type").value_or("obj"));
            nv.placeholder_index = parse_u32(plain_attr(inner, child, "idx").value_or("")).value_or(0);
        } else if (child.name.ns == xml::drawingml) {
            const std::string_view local = child.name.local();
            if (local == "audioFile" || local == "videoFile" || local == "quickTimeFile")
                nv.media = nonempty_attr(rel_attr(inner, child, "link"));
            else if (local == "wavAudioFile")
                nv.media = nonempty_attr(rel_attr(inner, child, "embed"));
        }
        return {};
    });
}

// Only cNvPr and nvPr are read, and they fill the same NonVisual. The element-specific cNv*Pr
// children are skipped.
XmlStatus non_visual(Reader& reader, NonVisual& nv) {
    return xml::children_inner(reader, [&nv](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.is(xml::presentationml, "cNvPr")) return c_nv_pr(inner, child, nv);
        if (child.name.is(xml::presentationml, "nvPr")) return nv_pr(inner, nv);
        return {};
    });
}

// p:spPr or p:grpSpPr: only the transform is kept.
XmlStatus shape_properties(Reader& reader, std::optional<Frame>& frame) {
    return xml::children_inner(reader, [&frame](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.is(xml::drawingml, "xfrm")) return transform(inner, child, frame);
        return {};
    });
}

// A later blip replaces both the embed and the link of an earlier one, even with empty values.
XmlStatus blip_fill(Reader& reader, Picture& picture) {
    return xml::children_inner(reader, [&picture](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.is(xml::drawingml, "blip")) {
            picture.embed = nonempty_attr(rel_attr(inner, child, "embed"));
            picture.link = nonempty_attr(rel_attr(inner, child, "link"));
        }
        return {};
    });
}

// The non-visual element of each kind of shape.
std::string_view non_visual_name(ShapeKind kind) {
    // The empty result is reached only for a value outside the enumerators, and it then matches no
    // child name.
    switch (kind) {
        case ShapeKind::text: return "nvSpPr";
        case ShapeKind::picture: return "nvPicPr";
        case ShapeKind::connector: return "nvCxnSpPr";
        case ShapeKind::group: return "nvGrpSpPr";
        case ShapeKind::frame: return "nvGraphicFramePr";
    }
    return {};
}

// Only cSld children of the root are read, and only spTree inside them. A second cSld would set
// the name again and append more shapes. top_level is true here, so content parts directly in the
// tree get the default name.
XmlStatus read_root(Reader& reader, SlideContent& content, Parser& parser) {
    return xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (!child.name.is(xml::presentationml, "cSld")) return {};
        content.name = nonempty_attr(plain_attr(inner, child, "name"));
        return xml::children_inner(inner, [&](Reader& tree_reader, const Event& tree) -> XmlStatus {
            if (!tree.name.is(xml::presentationml, "spTree")) return {};
            return parser.shape_list(tree_reader, content.shapes, true);
        });
    });
}

}  // namespace

// rot that is absent or unparseable reads as 0. The frame is set only when an off or ext child was
// seen, so an empty xfrm leaves no frame and does not produce an all-zero one. For example, an
// xfrm holding only off x="10" y="20" gives x 10, y 20, cx 0, cy 0.
XmlStatus transform(Reader& reader, const Event& start, std::optional<Frame>& frame) {
    Frame read;
    read.rotation = parse_i64(plain_attr(reader, start, "rot").value_or("")).value_or(0);
    bool present = false;
    auto walked = xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.ns != xml::drawingml) return {};
        auto coordinates = [&](std::string_view first, std::string_view second, std::int64_t& a, std::int64_t& b) {
            present = true;
            const auto [raw_a, raw_b] = plain_attrs(inner, child, {first, second});
            a = parse_coordinate(raw_a.value_or("")).value_or(0);
            b = parse_coordinate(raw_b.value_or("")).value_or(0);
        };
        if (child.name.local() == "off")
            coordinates("x", "y", read.x, read.y);
        else if (child.name.local() == "ext")
            coordinates("cx", "cy", read.cx, read.cy);
        return {};
    });
    // If the walk fails, `frame` keeps whatever it held before.
    if (!walked) return walked;
    frame = present ? std::optional<Frame>(read) : std::nullopt;
    return {};
}

// True for exactly six PresentationML local names. Other PresentationML children of a tree, such
// as its own non-visual or property blocks, are ignored without being counted.
bool Parser::is_shape_element(const Event& child) const {
    if (child.name.ns != xml::presentationml) return false;
    const std::string_view local = child.name.local();
    return local == "sp" || local == "pic" || local == "cxnSp" || local == "grpSp" || local == "graphicFrame" ||
           local == "contentPart";
}

XmlStatus Parser::shape_list(Reader& reader, std::vector<Shape>& shapes, bool top_level) {
    return xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        // Only children outside PresentationML are counted as unknown.
        if (child.name.ns != xml::presentationml) {
            count_unknown();
            return {};
        }
        return shape_element(inner, child, shapes, top_level);
    });
}

XmlStatus Parser::shape_element(Reader& reader, const Event& child, std::vector<Shape>& shapes, bool top_level) {
    if (!is_shape_element(child)) return {};
    // Deeper shapes are skipped whole and reported, so nesting cannot
    // exhaust the stack here or in whatever later walks the tree.
    if (reader.depth() > max_nesting_depth) {
        count_too_deep();
        return {};
    }
    const std::string_view local = child.name.local();
    // The shape is appended before it is parsed, so a parse that stops early leaves a partly
    // filled shape in the list next to the returned error. Shapes nested in a group go into that
    // group's own vector, so this reference is not invalidated while the shape is being filled.
    Shape& shape = shapes.emplace_back();
    if (local == "contentPart") {
        // A content part's children are not walked, so it gets no id, frame or non-visual
        // properties. Only a top-level one gets a name.
        shape.name = top_level ? "Content Part" : "";
        shape.content = ContentPartRef{present_attr(rel_attr(reader, child, "id"))};
        return {};
    }
    if (local == "sp") return this->shape(reader, ShapeKind::text, shape);
    if (local == "pic") return picture(reader, shape);
    if (local == "cxnSp") return this->shape(reader, ShapeKind::connector, shape);
    if (local == "grpSp") return this->shape(reader, ShapeKind::group, shape);
    // The only shape name left at this point is graphicFrame.
    return this->shape(reader, ShapeKind::frame, shape);
}

XmlStatus Parser::picture(Reader& reader, Shape& shape) { return this->shape(reader, ShapeKind::picture, shape); }

XmlStatus Parser::shape(Reader& reader, ShapeKind kind, Shape& shape) {
    // The variant is set before the children are walked, so the std::get calls below always find
    // the alternative that matches `kind`.
    switch (kind) {
        case ShapeKind::text: shape.content = TextBody{}; break;
        case ShapeKind::picture: shape.content = Picture{}; break;
        case ShapeKind::connector: shape.content = Connector{}; break;
        case ShapeKind::group: shape.content = Group{}; break;
        case ShapeKind::frame: shape.content = UnknownGraphic{}; break;
    }
    const std::string_view non_visual_element = non_visual_name(kind);
    return xml::children_inner(reader, [&](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.ns != xml::presentationml) {
            if (kind == ShapeKind::frame && child.name.is(xml::drawingml, "graphic")) return graphic(inner, shape);
            count_unknown();
            return {};
        }
        const std::string_view local = child.name.local();
        if (local == non_visual_element) {
            NonVisual nv;
            if (auto read = non_visual(inner, nv); !read) return read;
            // Only pictures keep the media reference; for every other kind it is dropped.
            if (kind == ShapeKind::picture) std::get<Picture>(shape.content).media = nv.media;
            std::move(nv).apply_to(shape);
            return {};
        }
        switch (kind) {
            case ShapeKind::frame:
                // A graphic frame's transform is its own p:xfrm child, not one inside spPr.
                if (local == "xfrm") return transform(inner, child, shape.frame);
                return {};
            case ShapeKind::group:
                if (local == "grpSpPr") return shape_properties(inner, shape.frame);
                // Every other PresentationML child goes to shape_element, which ignores children
                // that are not shapes. Nesting recurses through here and is bounded by the depth
                // check in shape_element.
                return shape_element(inner, child, std::get<Group>(shape.content).shapes, false);
            case ShapeKind::text:
                if (local == "txBody") {
                    TextBody& body = std::get<TextBody>(shape.content);
                    // A second txBody replaces the first instead of adding paragraphs to it.
                    body = TextBody{};
                    return text_body(inner, body);
                }
                break;
            case ShapeKind::picture:
                if (local == "blipFill") return blip_fill(inner, std::get<Picture>(shape.content));
                break;
            case ShapeKind::connector: break;
        }
        // Reached for text, picture and connector shapes, because frame and group return above.
        if (local == "spPr") return shape_properties(inner, shape.frame);
        return {};
    });
}

}  // namespace slide_xml

// The depth warning is a single fixed line, however many shapes were skipped.
std::vector<std::string> SlideReport::warnings() const {
    std::vector<std::string> lines;
    for (const std::string& uri : unknown_graphics) lines.push_back("graphic frame of unknown type skipped: " + uri);
    if (unknown_elements != 0)
        lines.push_back(std::to_string(unknown_elements) + " element(s) in unknown namespaces skipped");
    if (too_deep != 0) lines.push_back(std::string(too_deep_warning_text));
    return lines;
}

Result<std::pair<SlideContent, SlideReport>> parse_slide(std::string_view bytes) {
    std::pair<SlideContent, SlideReport> parsed;
    auto read = read_part_root(bytes, [&parsed](xml::Reader& reader, const xml::Event& root) -> xml::XmlStatus {
        const auto& names = slide_xml::root_names;
        if (root.name.ns != xml::presentationml ||
            std::find(names.begin(), names.end(), root.name.local()) == names.end())
            return std::unexpected(xml::XmlError{"root element is not a slide, layout, master or notes element", root.offset});
        // A root without a show attribute, or with an unparseable one, counts as shown.
        parsed.first.show = parse_boolean(plain_attr(reader, root, "show").value_or("")).value_or(true);
        slide_xml::Parser parser(parsed.second);
        return slide_xml::read_root(reader, parsed.first, parser);
    });
    // On failure the partly parsed content and the report are discarded.
    if (!read) return fail(std::move(read.error()));
    return parsed;
}

}  // namespace velmora::core
