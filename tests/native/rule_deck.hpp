// A small deck that passes every rule of the verifier, edited per test case, and the findings of those groups as lines:
//
//   "PML004 /ppt/presentation.xml (byte 140) sldId/@id is 255"
//
// An expected line may write "@{text}" for the byte offset of the first
// occurrence of `text` in the (edited) part the line names.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "check/check.hpp"
#include "core/opc/package.hpp"
#include "pptx_builder.hpp"

namespace velmora::testing::rules {

// Absolute part names as the deck stores them. Edits name parts by these, and expected finding
// lines carry them as their second field.
inline constexpr std::string_view presentation_part = "/ppt/presentation.xml";
inline constexpr std::string_view presentation_rels = "/ppt/_rels/presentation.xml.rels";
inline constexpr std::string_view slide_part = "/ppt/slides/slide1.xml";
inline constexpr std::string_view slide_rels = "/ppt/slides/_rels/slide1.xml.rels";
inline constexpr std::string_view layout_part = "/ppt/slideLayouts/slideLayout1.xml";
inline constexpr std::string_view layout_rels = "/ppt/slideLayouts/_rels/slideLayout1.xml.rels";
inline constexpr std::string_view master_part = "/ppt/slideMasters/slideMaster1.xml";
inline constexpr std::string_view master_rels = "/ppt/slideMasters/_rels/slideMaster1.xml.rels";
inline constexpr std::string_view theme_part = "/ppt/theme/theme1.xml";
inline constexpr std::string_view core_part = "/docProps/core.xml";

// Begins with a space so it can be appended straight after an element name.
inline constexpr std::string_view pml_namespaces =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

// For example, override_of(slide_part, "presentationml.slide+xml") gives an Override whose
// ContentType is "application/vnd.openxmlformats-officedocument.presentationml.slide+xml".
inline std::string override_of(std::string_view part, std::string_view type) {
    return "<Override PartName=\"" + std::string(part) + "\" ContentType=\"application/vnd.openxmlformats-officedocument." +
           std::string(type) + "\"/>";
}

// Each part is reached through a relationship: the root rels point to the presentation and the
// core properties. The presentation points to the slide, master, presProps and theme. The slide
// points to its layout and image, the layout to its master, and the master back to its layout and
// its theme. Each r:id used in a part must name an id in that part's rels.
inline pptx::Deck sound_deck() {
    using pptx::rels_xml;
    const std::string pml(pml_namespaces);
    pptx::Deck deck;
    // Defaults cover .rels, .xml and .png parts, and overrides give each main XML part its
    // specific type.
    deck.set("/[Content_Types].xml",
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Default Extension=\"png\" ContentType=\"image/png\"/>" +
                 override_of(presentation_part, "presentationml.presentation.main+xml") +
                 override_of(slide_part, "presentationml.slide+xml") +
                 override_of(layout_part, "presentationml.slideLayout+xml") +
                 override_of(master_part, "presentationml.slideMaster+xml") +
                 override_of("/ppt/presProps.xml", "presentationml.presProps+xml") +
                 override_of(theme_part, "theme+xml") +
                 "<Override PartName=\"/docProps/core.xml\" "
                 "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/></Types>");
    // Targets are relative to the package root.
    deck.set("/_rels/.rels",
             rels_xml({{"rId1", "officeDocument", "ppt/presentation.xml"},
                       {"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                        "docProps/core.xml"}}));
    // rId1 and rId2 here must match the slide and master entries in presentation_rels below.
    deck.set(std::string(presentation_part),
             "<p:presentation" + pml +
                 "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId2\"/></p:sldMasterIdLst>"
                 "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId1\"/></p:sldIdLst>"
                 "<p:sldSz cx=\"9144000\" cy=\"6858000\" type=\"screen4x3\"/>"
                 "<p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>");
    deck.set(std::string(presentation_rels), rels_xml({{"rId1", "slide", "slides/slide1.xml"},
                                                       {"rId2", "slideMaster", "slideMasters/slideMaster1.xml"},
                                                       {"rId3", "presProps", "presProps.xml"},
                                                       {"rId4", "theme", "theme/theme1.xml"}}));
    // The picture refers to rId2, which slide_rels maps to the image part.
    deck.set(std::string(slide_part), pptx::slide_xml(pptx::picture_shape(2, "rId2")));
    deck.set(std::string(slide_rels), rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                                                {"rId2", "image", "../media/image1.png"}}));
    deck.set(std::string(layout_part), "<p:sldLayout" + pml + "><p:cSld><p:spTree/></p:cSld></p:sldLayout>");
    deck.set(std::string(layout_rels), rels_xml({{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}}));
    deck.set(std::string(master_part),
             "<p:sldMaster" + pml +
                 "><p:cSld><p:spTree/></p:cSld><p:sldLayoutIdLst>"
                 "<p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst></p:sldMaster>");
    deck.set(std::string(master_rels), rels_xml({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
                                                 {"rId2", "theme", "../theme/theme1.xml"}}));
    deck.set("/ppt/presProps.xml", "<p:presentationPr" + pml + "/>");
    deck.set(std::string(theme_part),
             "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Plain\"/>");
    deck.set(std::string(core_part),
             "<cp:coreProperties"
             " xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
             " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\""
             " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>Deck</dc:title>"
             "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-01-02T03:04:05Z</dcterms:created></cp:coreProperties>");
    // Only the presence of the image part matters here; the slide rels target it.
    deck.set("/ppt/media/image1.png", "\x89PNG");
    return deck;
}

// A change to one part: `from` replaced by `to`, or, when `from` is empty,
// the whole part set to `to` ("" removes it).
struct Edit {
    std::string part;
    std::string from;
    std::string to;
};

// Edits apply in order, so a later edit sees earlier results, and only the first occurrence of
// `from` is replaced. A missing part or missing text records a non-fatal failure and skips just
// that edit.
inline void apply(pptx::Deck& deck, const std::vector<Edit>& edits) {
    for (const Edit& edit : edits) {
        if (edit.from.empty()) {
            deck.set(edit.part, edit.to);
            continue;
        }
        const std::string* text = deck.get(edit.part);
        // A missing part is treated like missing text.
        const std::size_t at = text ? text->find(edit.from) : std::string::npos;
        if (at == std::string::npos) {
            ADD_FAILURE() << edit.part << " has no " << edit.from;
            continue;
        }
        // Copied because `text` points into the deck, which set replaces.
        std::string changed = *text;
        changed.replace(at, edit.from.size(), edit.to);
        deck.set(edit.part, std::move(changed));
    }
}

// Joins code, part (or "-"), location in parentheses (empty when absent) and message, giving lines
// like the one at the top of this header.
inline std::string line_of(const check::Finding& finding) {
    return std::string(finding.code()) + " " + finding.part.value_or("-") + " (" + finding.location.value_or("") + ") " +
           finding.message;
}

// The findings whose codes start with one of `prefixes`, as lines.
inline std::vector<std::string> findings_of(const core::Bytes& zip, const std::vector<std::string_view>& prefixes,
                                            const check::CheckOptions& options = {}) {
    // An archive that will not open yields one explanatory line, so a comparison with the expected
    // lines fails and shows the reason.
    auto package = core::Package::from_bytes(zip);
    if (!package) return {"cannot open: " + package.error().text()};
    std::vector<std::string> lines;
    // Findings keep the checker's order, which the expected lines must follow.
    for (const check::Finding& finding : check::check(*package, options).findings) {
        for (std::string_view prefix : prefixes)
            if (finding.code().starts_with(prefix)) lines.push_back(line_of(finding));
    }
    return lines;
}

// `line` with each "@{text}" replaced by where `text` first occurs in the
// part the line names.
inline std::string with_offsets(std::string line, const pptx::Deck& deck) {
    // The part is the second space-separated field. In "PML004 /ppt/presentation.xml (byte
    // @{...})" it runs from after the first space to the next space.
    const std::size_t part_start = line.find(' ') + 1;
    const std::string part = line.substr(part_start, line.find(' ', part_start) - part_start);
    const std::string* text = deck.get(part);
    // The search resumes at the start of the inserted number, which contains no "@{", so each
    // marker is replaced once.
    for (std::size_t at = line.find("@{"); at != std::string::npos; at = line.find("@{", at)) {
        const std::size_t close = line.find('}', at);
        const std::string marker = line.substr(at + 2, close - at - 2);
        const std::size_t offset = text ? text->find(marker) : std::string::npos;
        if (offset == std::string::npos) ADD_FAILURE() << part << " has no " << marker;
        // `close + 1 - at` covers the marker from "@{" through "}".
        line.replace(at, close + 1 - at, std::to_string(offset));
    }
    return line;
}

// Resolves each expected line against the edited deck, so offsets follow whatever edits a case
// made.
inline std::vector<std::string> with_offsets(const std::vector<std::string>& lines, const pptx::Deck& deck) {
    std::vector<std::string> resolved;
    for (const std::string& line : lines) resolved.push_back(with_offsets(line, deck));
    return resolved;
}

}  // namespace velmora::testing::rules
