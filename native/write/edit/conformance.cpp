/*
 * Moves a part's XML and relationship types between the Transitional and Strict classes of Office
 * Open XML by rewriting values in place. conformance_of judges a text's class from what the reader
 * reports up to its first start tag. in_class walks every start tag once, swapping namespace URIs
 * through the `namespaces` table. Only when the text's class differs from the target does it also
 * convert the percentage attributes of `percent_attributes` between plain integers and "%"
 * strings. relationship_type_in does the same for one relationship type. Edits are gathered in a
 * Splice over the original text and applied at the end.
 */
#include "write/edit/conformance.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/xml/xml.hpp"
#include "write/edit/xml_splice.hpp"

namespace velmora::write::edit {

namespace {

namespace xml = core::xml;

// One vocabulary's URI in each class; lookups go either way, the side chosen by the target class.
struct UriPair {
    std::string_view transitional;
    std::string_view strict;
};

// The vocabularies a presentation package may hold whose two classes
// differ in their namespace URI.
constexpr std::array<UriPair, 19> namespaces = {{
    {"http://schemas.openxmlformats.org/presentationml/2006/main", "http://purl.oclc.org/ooxml/presentationml/main"},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", "http://purl.oclc.org/ooxml/drawingml/main"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
     "http://purl.oclc.org/ooxml/officeDocument/relationships"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties",
     "http://purl.oclc.org/ooxml/officeDocument/extendedProperties"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties",
     "http://purl.oclc.org/ooxml/officeDocument/customProperties"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes",
     "http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes",
     "http://purl.oclc.org/ooxml/officeDocument/sharedTypes"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/math", "http://purl.oclc.org/ooxml/officeDocument/math"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/customXml",
     "http://purl.oclc.org/ooxml/officeDocument/customXml"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/bibliography",
     "http://purl.oclc.org/ooxml/officeDocument/bibliography"},
    {"http://schemas.openxmlformats.org/drawingml/2006/chart", "http://purl.oclc.org/ooxml/drawingml/chart"},
    {"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing", "http://purl.oclc.org/ooxml/drawingml/chartDrawing"},
    {"http://schemas.openxmlformats.org/drawingml/2006/diagram", "http://purl.oclc.org/ooxml/drawingml/diagram"},
    {"http://schemas.openxmlformats.org/drawingml/2006/picture", "http://purl.oclc.org/ooxml/drawingml/picture"},
    {"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas", "http://purl.oclc.org/ooxml/drawingml/lockedCanvas"},
    {"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing",
     "http://purl.oclc.org/ooxml/drawingml/spreadsheetDrawing"},
    {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
     "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing"},
    {"http://schemas.openxmlformats.org/spreadsheetml/2006/main", "http://purl.oclc.org/ooxml/spreadsheetml/main"},
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "http://purl.oclc.org/ooxml/wordprocessingml/main"},
}};

// Relationship types of the two classes start with these prefixes; relationship_type_in swaps one
// prefix for the other and keeps the last segment, except for renamed_types.
constexpr std::string_view transitional_types = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view strict_types = "http://purl.oclc.org/ooxml/officeDocument/relationships/";

// Relationship types whose last segment differs between the classes too.
constexpr std::array<UriPair, 2> renamed_types = {{
    {"extended-properties", "extendedProperties"},
    {"custom-properties", "customProperties"},
}};

// How an attribute writes a percentage: Transitional in thousandths of a
// percent (DrawingML and PresentationML) or in whole percents (charts).
enum class Unit : std::uint8_t { thousandths, whole };

// An attribute is converted only where its element's namespace and local name and its own local
// name all match an entry. So "hsl" in DrawingML and in PresentationML take different attributes,
// and DrawingML "lum" has "val", "bright" and "contrast".
struct PercentAttribute {
    std::uint16_t ns;
    std::string_view element;
    std::string_view attribute;
    Unit unit;
};

// The attributes typed as percentages in both schemas, by element.
constexpr PercentAttribute percent_attributes[] = {
    // Colour transforms.
    {xml::drawingml, "tint", "val", Unit::thousandths},
    {xml::drawingml, "shade", "val", Unit::thousandths},
    {xml::drawingml, "alpha", "val", Unit::thousandths},
    {xml::drawingml, "alphaOff", "val", Unit::thousandths},
    {xml::drawingml, "alphaMod", "val", Unit::thousandths},
    {xml::drawingml, "hueMod", "val", Unit::thousandths},
    {xml::drawingml, "sat", "val", Unit::thousandths},
    {xml::drawingml, "satOff", "val", Unit::thousandths},
    {xml::drawingml, "satMod", "val", Unit::thousandths},
    {xml::drawingml, "lum", "val", Unit::thousandths},
    {xml::drawingml, "lumOff", "val", Unit::thousandths},
    {xml::drawingml, "lumMod", "val", Unit::thousandths},
    {xml::drawingml, "red", "val", Unit::thousandths},
    {xml::drawingml, "redOff", "val", Unit::thousandths},
    {xml::drawingml, "redMod", "val", Unit::thousandths},
    {xml::drawingml, "green", "val", Unit::thousandths},
    {xml::drawingml, "greenOff", "val", Unit::thousandths},
    {xml::drawingml, "greenMod", "val", Unit::thousandths},
    {xml::drawingml, "blue", "val", Unit::thousandths},
    {xml::drawingml, "blueOff", "val", Unit::thousandths},
    {xml::drawingml, "blueMod", "val", Unit::thousandths},
    // Colours, fills and pictures.
    {xml::drawingml, "scrgbClr", "r", Unit::thousandths},
    {xml::drawingml, "scrgbClr", "g", Unit::thousandths},
    {xml::drawingml, "scrgbClr", "b", Unit::thousandths},
    {xml::drawingml, "hslClr", "sat", Unit::thousandths},
    {xml::drawingml, "hslClr", "lum", Unit::thousandths},
    {xml::drawingml, "gs", "pos", Unit::thousandths},
    {xml::drawingml, "fillToRect", "l", Unit::thousandths},
    {xml::drawingml, "fillToRect", "t", Unit::thousandths},
    {xml::drawingml, "fillToRect", "r", Unit::thousandths},
    {xml::drawingml, "fillToRect", "b", Unit::thousandths},
    {xml::drawingml, "tileRect", "l", Unit::thousandths},
    {xml::drawingml, "tileRect", "t", Unit::thousandths},
    {xml::drawingml, "tileRect", "r", Unit::thousandths},
    {xml::drawingml, "tileRect", "b", Unit::thousandths},
    {xml::drawingml, "srcRect", "l", Unit::thousandths},
    {xml::drawingml, "srcRect", "t", Unit::thousandths},
    {xml::drawingml, "srcRect", "r", Unit::thousandths},
    {xml::drawingml, "srcRect", "b", Unit::thousandths},
    {xml::drawingml, "fillRect", "l", Unit::thousandths},
    {xml::drawingml, "fillRect", "t", Unit::thousandths},
    {xml::drawingml, "fillRect", "r", Unit::thousandths},
    {xml::drawingml, "fillRect", "b", Unit::thousandths},
    {xml::drawingml, "tile", "sx", Unit::thousandths},
    {xml::drawingml, "tile", "sy", Unit::thousandths},
    {xml::drawingml, "ds", "d", Unit::thousandths},
    {xml::drawingml, "ds", "sp", Unit::thousandths},
    {xml::drawingml, "camera", "zoom", Unit::thousandths},
    // Effects.
    {xml::drawingml, "alphaBiLevel", "thresh", Unit::thousandths},
    {xml::drawingml, "biLevel", "thresh", Unit::thousandths},
    {xml::drawingml, "alphaModFix", "amt", Unit::thousandths},
    {xml::drawingml, "alphaRepl", "a", Unit::thousandths},
    {xml::drawingml, "lum", "bright", Unit::thousandths},
    {xml::drawingml, "lum", "contrast", Unit::thousandths},
    {xml::drawingml, "tint", "amt", Unit::thousandths},
    {xml::drawingml, "hsl", "sat", Unit::thousandths},
    {xml::drawingml, "hsl", "lum", Unit::thousandths},
    {xml::drawingml, "reflection", "stA", Unit::thousandths},
    {xml::drawingml, "reflection", "stPos", Unit::thousandths},
    {xml::drawingml, "reflection", "endA", Unit::thousandths},
    {xml::drawingml, "reflection", "endPos", Unit::thousandths},
    {xml::drawingml, "reflection", "sx", Unit::thousandths},
    {xml::drawingml, "reflection", "sy", Unit::thousandths},
    {xml::drawingml, "outerShdw", "sx", Unit::thousandths},
    {xml::drawingml, "outerShdw", "sy", Unit::thousandths},
    {xml::drawingml, "relOff", "tx", Unit::thousandths},
    {xml::drawingml, "relOff", "ty", Unit::thousandths},
    {xml::drawingml, "xfrm", "sx", Unit::thousandths},
    {xml::drawingml, "xfrm", "sy", Unit::thousandths},
    // Text.
    {xml::drawingml, "spcPct", "val", Unit::thousandths},
    {xml::drawingml, "buSzPct", "val", Unit::thousandths},
    {xml::drawingml, "normAutofit", "fontScale", Unit::thousandths},
    {xml::drawingml, "normAutofit", "lnSpcReduction", Unit::thousandths},
    {xml::drawingml, "rPr", "baseline", Unit::thousandths},
    {xml::drawingml, "defRPr", "baseline", Unit::thousandths},
    {xml::drawingml, "endParaRPr", "baseline", Unit::thousandths},
    // Timing and views.
    {xml::presentationml, "cTn", "accel", Unit::thousandths},
    {xml::presentationml, "cTn", "decel", Unit::thousandths},
    {xml::presentationml, "cTn", "spd", Unit::thousandths},
    {xml::presentationml, "cMediaNode", "vol", Unit::thousandths},
    {xml::presentationml, "tav", "tm", Unit::thousandths},
    {xml::presentationml, "tmPct", "val", Unit::thousandths},
    {xml::presentationml, "hsl", "s", Unit::thousandths},
    {xml::presentationml, "hsl", "l", Unit::thousandths},
    {xml::presentationml, "rgb", "r", Unit::thousandths},
    {xml::presentationml, "rgb", "g", Unit::thousandths},
    {xml::presentationml, "rgb", "b", Unit::thousandths},
    {xml::presentationml, "by", "x", Unit::thousandths},
    {xml::presentationml, "by", "y", Unit::thousandths},
    {xml::presentationml, "from", "x", Unit::thousandths},
    {xml::presentationml, "from", "y", Unit::thousandths},
    {xml::presentationml, "to", "x", Unit::thousandths},
    {xml::presentationml, "to", "y", Unit::thousandths},
    {xml::presentationml, "rCtr", "x", Unit::thousandths},
    {xml::presentationml, "rCtr", "y", Unit::thousandths},
    {xml::presentationml, "restoredLeft", "sz", Unit::thousandths},
    {xml::presentationml, "restoredTop", "sz", Unit::thousandths},
    // Charts.
    {xml::chart, "gapWidth", "val", Unit::whole},
    {xml::chart, "gapDepth", "val", Unit::whole},
    {xml::chart, "overlap", "val", Unit::whole},
    {xml::chart, "holeSize", "val", Unit::whole},
    {xml::chart, "secondPieSize", "val", Unit::whole},
    {xml::chart, "bubbleScale", "val", Unit::whole},
    {xml::chart, "hPercent", "val", Unit::whole},
    {xml::chart, "depthPercent", "val", Unit::whole},
    {xml::chart, "thickness", "val", Unit::whole},
};

// A linear scan in which the first matching entry gives the unit; an attribute not listed returns
// nothing and is left as written.
std::optional<Unit> percent_unit(const xml::Name& element, std::string_view attribute) {
    for (const PercentAttribute& entry : percent_attributes) {
        if (entry.attribute == attribute && element.is(entry.ns, entry.element)) return entry.unit;
    }
    return std::nullopt;
}

// Maps only from the class opposite `target`. A URI already in the target class, or in neither
// column, gets nothing and stays.
std::optional<std::string_view> counterpart(std::string_view uri, Conformance target) {
    for (const UriPair& pair : namespaces) {
        if (target == Conformance::strict && uri == pair.transitional) return pair.strict;
        if (target == Conformance::transitional && uri == pair.strict) return pair.transitional;
    }
    return std::nullopt;
}

std::optional<long long> whole_number(std::string_view text) {
    long long value = 0;
    // from_chars rejects a leading '+', so it is skipped here. The rest must be digits through to
    // the end, so "12a", "" and "+" all give nothing.
    const char* first = text.data() + (text.starts_with('+') ? 1 : 0);
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || first == end) return std::nullopt;
    return value;
}

// Transitional to Strict: 12345 thousandths is "12.345%", 150 whole is "150%".
std::optional<std::string> as_strict(std::string_view value, Unit unit) {
    const auto number = whole_number(value);
    // A value that is not a plain integer, such as one already ending in '%', is left alone.
    if (!number) return std::nullopt;
    if (unit == Unit::whole) return std::to_string(*number) + "%";
    // The magnitude is taken in unsigned arithmetic, so negating the most negative long long
    // cannot overflow.
    const unsigned long long magnitude = *number < 0 ? 0ULL - static_cast<unsigned long long>(*number) : *number;
    std::string out(*number < 0 ? "-" : "");
    out += std::to_string(magnitude / 1000);
    if (const unsigned long long fraction = magnitude % 1000) {
        std::string digits = std::to_string(fraction);
        // The fraction is padded to three digits and its trailing zeros cut: 12050 leaves 50, then
        // "050", then "05", giving "12.05%"; -500 gives "-0.5%".
        digits.insert(0, 3 - digits.size(), '0');
        while (digits.back() == '0') digits.pop_back();
        out += "." + digits;
    }
    return out + "%";
}

// Strict to Transitional: "12.345%" is 12345 thousandths, "150%" is 150
// whole percents; finer fractions are rounded.
std::optional<std::string> as_transitional(std::string_view value, Unit unit) {
    // Only values ending in '%' are converted; a bare integer is left as it stands.
    if (!value.ends_with('%')) return std::nullopt;
    value.remove_suffix(1);
    const bool negative = value.starts_with('-');
    // The sign is taken off and kept apart, so from_chars sees only digits and a point, and a
    // leading '+' is accepted too.
    if (negative || value.starts_with('+')) value.remove_prefix(1);
    const std::size_t point = value.find('.');
    const std::string_view integer = value.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : value.substr(point + 1);
    const auto digits_only = [](std::string_view text) { return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; }); };
    // The integer part must be one to twelve digits and any fraction digits only, so "%" and ".5%"
    // are rejected.
    if (integer.empty() || integer.size() > 12 || !digits_only(integer) || !digits_only(fraction)) return std::nullopt;
    double number = 0;
    std::from_chars(value.data(), value.data() + value.size(), number);
    // Rounds to the nearest unit: "12.3456%" is 12345.6 thousandths and becomes 12346; in whole
    // units "33.5%" becomes 34, as std::round rounds halves away from zero.
    const double scaled = std::round(number * (unit == Unit::thousandths ? 1000.0 : 1.0));
    // A result above the signed 32-bit maximum gives nothing and keeps the old value. The sign was
    // removed, so `scaled` is never negative here.
    if (scaled > 2147483647.0) return std::nullopt;
    const long long whole = static_cast<long long>(scaled);
    return std::to_string(negative ? -whole : whole);
}

// Attributes whose value is a namespace URI: declarations, and the URI a
// graphic frame's data names its content's vocabulary by.
bool names_namespace(const xml::Name& element, const xml::Name& attribute) {
    // Values of these attributes are matched to their counterpart URI rather than read as
    // percentages.
    return attribute.raw() == "xmlns" || attribute.prefix() == "xmlns" ||
           (element.is(xml::drawingml, "graphicData") && attribute.raw() == "uri");
}

}  // namespace

// Reading stops at the first start tag, which carries the root's namespace declarations, or
// earlier on a read error.
Conformance conformance_of(std::string_view text) {
    xml::Reader reader(text);
    for (xml::Event event = reader.next(); event.kind != xml::Event::Kind::eof; event = reader.next()) {
        if (event.kind == xml::Event::Kind::error) break;
        if (event.kind == xml::Event::Kind::start) break;
    }
    // Strict only when the reader saw Strict and no Transitional; mixed, empty or unreadable text
    // counts as Transitional.
    return reader.saw_strict() && !reader.saw_transitional() ? Conformance::strict : Conformance::transitional;
}

std::optional<std::string> in_class(std::string_view text, Conformance target) {
    // Percentages change form only across classes, but URIs of the other class are swapped even
    // when the text already reads as the target class.
    const bool convert_values = conformance_of(text) != target;
    const std::string_view other = target == Conformance::strict ? "http://schemas.openxmlformats.org/" : "http://purl.oclc.org/ooxml/";
    // With no values to convert and no URI of the other class anywhere in the text, nothing can
    // change.
    if (!convert_values && text.find(other) == std::string_view::npos) return std::nullopt;
    Splice splice;
    // Attribute values are views into `text`, so their offset from its start is where the splice
    // replaces them.
    const auto replace = [&](std::string_view old_value, std::string new_value) {
        const auto begin = static_cast<std::size_t>(old_value.data() - text.data());
        splice.replace(begin, begin + old_value.size(), std::move(new_value));
    };
    xml::Reader reader(text);
    for (xml::Event event = reader.next(); event.kind != xml::Event::Kind::eof; event = reader.next()) {
        // On a read error the walk stops, and replacements found before it are still applied
        // below.
        if (event.kind == xml::Event::Kind::error) break;
        if (event.kind != xml::Event::Kind::start) continue;
        for (const xml::Attr& attr : reader.attrs(event)) {
            if (names_namespace(event.name, attr.name)) {
                if (auto uri = counterpart(attr.value, target)) replace(attr.value, std::string(*uri));
            } else if (convert_values && !attr.name.has_colon()) {
                const auto unit = percent_unit(event.name, attr.name.local());
                if (!unit) continue;
                // A value that does not convert, such as a malformed number, keeps its text.
                auto value = target == Conformance::strict ? as_strict(attr.value, *unit) : as_transitional(attr.value, *unit);
                if (value) replace(attr.value, std::move(*value));
            }
        }
    }
    // Having no replacement at all is reported as nothing, so the caller can keep the part's
    // bytes.
    if (splice.empty()) return std::nullopt;
    return splice.apply(text);
}

std::string relationship_type_in(std::string_view type, Conformance target) {
    const std::string_view from = target == Conformance::strict ? transitional_types : strict_types;
    const std::string_view to = target == Conformance::strict ? strict_types : transitional_types;
    // A type not under the source class's prefix comes back as it was; this covers one already in
    // the target class and types of other vocabularies.
    if (!type.starts_with(from)) return std::string(type);
    std::string_view suffix = type.substr(from.size());
    // Example: Transitional ".../2006/relationships/extended-properties" becomes Strict
    // ".../officeDocument/relationships/extendedProperties"; any other suffix keeps its text.
    for (const UriPair& pair : renamed_types) {
        if (suffix == (target == Conformance::strict ? pair.transitional : pair.strict))
            suffix = target == Conformance::strict ? pair.strict : pair.transitional;
    }
    return std::string(to) + std::string(suffix);
}

}  // namespace velmora::write::edit
