// Text bodies: paragraphs with their bullets and levels, and runs with the
// run properties the model keeps.
#include <algorithm>

#include "core/model/attribute_values.hpp"
#include "core/pptx/slide_parser.hpp"

namespace velmora::core::slide_xml {
namespace {

// The highest paragraph level kept. lvl="12" is clamped to 8, and a missing or unparseable lvl
// reads as 0.
constexpr std::uint32_t deepest_level = 8;

// The last bullet element wins. For an auto number, the text field holds the type attribute, and
// startAt defaults to 1.
XmlStatus paragraph_properties(Reader& reader, const Event& start, Paragraph& paragraph) {
    const auto level = parse_u32(plain_attr(reader, start, "lvl").value_or("")).value_or(0);
    paragraph.level = static_cast<std::uint8_t>(std::min(level, deepest_level));
    return xml::children_inner(reader, [&paragraph](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.ns != xml::drawingml) return {};
        const std::string_view local = child.name.local();
        Bullet& bullet = paragraph.bullet;
        if (local == "buNone") {
            bullet = Bullet{Bullet::Kind::None, {}, 1};
        } else if (local == "buChar") {
            bullet = Bullet{Bullet::Kind::Char, present_attr(plain_attr(inner, child, "char")).value_or(""), 1};
        } else if (local == "buAutoNum") {
            bullet = Bullet{Bullet::Kind::AutoNumber, present_attr(plain_attr(inner, child, "type")).value_or(""),
                            parse_u32(plain_attr(inner, child, "startAt").value_or("")).value_or(1)};
        } else if (local == "buBlip") {
            bullet = Bullet{Bullet::Kind::Picture, {}, 1};
        }
        return {};
    });
}

XmlStatus run_properties(Reader& reader, const Event& start, RunProps& props) {
    // Reset first, so attributes not present on this rPr leave their fields empty instead of
    // keeping values from an earlier rPr.
    props = RunProps{};
    const auto [b, i, u, strike, size, lang] = plain_attrs(reader, start, {"b", "i", "u", "strike", "sz", "lang"});
    if (b) props.bold = parse_boolean(*b);
    if (i) props.italic = parse_boolean(*i);
    // Any u value other than "none" counts as underlined. In the same way, any strike value other
    // than "noStrike" counts as struck.
    if (u) props.underline = *u != "none";
    if (strike) props.strike = *strike != "noStrike";
    if (size) props.size = parse_u32(*size);
    props.lang = present_attr(lang);
    return xml::children_inner(reader, [&props](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.is(xml::drawingml, "latin"))
            props.typeface = present_attr(plain_attr(inner, child, "typeface"));
        else if (child.name.is(xml::drawingml, "hlinkClick"))
            props.hyperlink = nonempty_attr(rel_attr(inner, child, "id"));
        return {};
    });
}

XmlStatus run(Reader& reader, Run& run) {
    return xml::children_inner(reader, [&run](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.is(xml::drawingml, "t")) return inner.text_content(run.text);
        if (child.name.is(xml::drawingml, "rPr")) return run_properties(inner, child, run.props);
        return {};
    });
}

// Line breaks and fields also become runs, marked by their kind. They are walked like a run, so an
// rPr inside them sets their properties. A field that has no type attribute gets an empty
// field_type.
XmlStatus paragraph(Reader& reader, Paragraph& paragraph) {
    return xml::children_inner(reader, [&paragraph](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.ns != xml::drawingml) return {};
        const std::string_view local = child.name.local();
        if (local == "pPr") return paragraph_properties(inner, child, paragraph);
        if (local == "r") return run(inner, paragraph.runs.emplace_back());
        if (local == "br") {
            Run& added = paragraph.runs.emplace_back();
            added.kind = RunKind::LineBreak;
            return run(inner, added);
        }
        if (local == "fld") {
            Run& added = paragraph.runs.emplace_back();
            added.kind = RunKind::Field;
            added.field_type = present_attr(plain_attr(inner, child, "type")).value_or("");
            return run(inner, added);
        }
        return {};
    });
}

}  // namespace

// One Paragraph is added per a:p child; every other child is skipped. The function is static and
// records nothing in any report.
XmlStatus Parser::text_body(Reader& reader, TextBody& body) {
    return xml::children_inner(reader, [&body](Reader& inner, const Event& child) -> XmlStatus {
        if (!child.name.is(xml::drawingml, "p")) return {};
        return paragraph(inner, body.paragraphs.emplace_back());
    });
}

}  // namespace velmora::core::slide_xml
