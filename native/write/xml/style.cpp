/*
 * Writes the DrawingML colour, background and body-level fragments as strings. color_xml picks an
 * RGB or scheme element, bg_xml builds a solid, gradient or picture fill through it, and
 * body_levels_xml writes nine paragraph levels whose spacing and size follow the text scale.
 */
#include <algorithm>
#include <array>

#include "write/layout/engine.hpp"
#include "write/xml/constants.hpp"
#include "write/xml/fragments.hpp"

namespace velmora::write::style {

namespace {

// The theme part's slot elements, in slot order.
constexpr std::array<std::string_view, SchemeColor::count> slot_elements = {
    "dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink",
};

}  // namespace

std::string color_xml(const Color& color, bool inverted) {
    if (const auto* rgb = std::get_if<Rgb>(&color)) return "<a:srgbClr val=\"" + rgb->digits() + "\"/>";
    std::size_t slot = std::get<SchemeColor>(color).slot;
    // An inverted theme stores the dark and light pairs swapped, so a slot
    // name still means the caller's colour.
    if (inverted && slot < 4) slot ^= 1;
    // With inversion, slot 0 (dk1) is written as lt1 and slot 3 (lt2) as dk2; accents and
    // hyperlink colours keep their slot.
    return "<a:schemeClr val=\"" + std::string(slot_elements[slot]) + "\"/>";
}

std::string bg_xml(const Background& background, std::string_view picture_id, bool inverted) {
    std::string fill;
    if (const auto* solid = std::get_if<Background::Solid>(&background.fill)) {
        fill = "<a:solidFill>" + color_xml(solid->color, inverted) + "</a:solidFill>";
    } else if (const auto* gradient = std::get_if<Background::Gradient>(&background.fill)) {
        fill = "<a:gradFill rotWithShape=\"1\"><a:gsLst>";
        for (const Background::Stop& stop : gradient->stops) {
            // Positions are in thousandths of a percent, capped at 100 percent: 40 becomes 40000
            // and 150 becomes 100000.
            fill += "<a:gs pos=\"" + std::to_string(std::min<unsigned>(stop.percent, 100) * 1000) + "\">" +
                    color_xml(stop.color, inverted) + "</a:gs>";
        }
        // The angle is multiplied by 60000, so 90 is written as 5400000.
        fill += "</a:gsLst><a:lin ang=\"" + std::to_string(gradient->angle * 60000u) + "\" scaled=\"0\"/></a:gradFill>";
    } else {
        // A fill that is neither solid nor gradient is taken as a picture, stretched over the
        // whole background.
        fill = "<a:blipFill dpi=\"0\" rotWithShape=\"1\"><a:blip r:embed=\"" + std::string(picture_id) +
               "\"/><a:srcRect/><a:stretch><a:fillRect/></a:stretch></a:blipFill>";
    }
    return "<p:bg><p:bgPr>" + fill + "<a:effectLst/></p:bgPr></p:bg>";
}

std::string body_levels_xml(const Theme& theme, std::uint32_t scale) {
    std::string out;
    for (unsigned level = 1; level <= 9; ++level) {
        const std::string number = std::to_string(level);
        // Level 1 gets 10 points of space before it and deeper levels get 5; both are put through
        // Engine::scaled, like the size.
        const std::uint32_t before = Engine::scaled(level == 1 ? 10 : 5, scale);
        const std::uint32_t size = Engine::scaled(level_size(theme, static_cast<std::uint8_t>(level - 1)), scale);
        // Each level indents 457200 EMU further, with a 228600 hanging indent for the bullet, so
        // level 1 sits at 228600 and level 2 at 685800; points are written in hundredths, widened
        // to 64 bits first.
        out += "<a:lvl" + number + "pPr marL=\"" + std::to_string((level - 1) * 457200 + 228600) +
               "\" indent=\"-228600\" algn=\"l\" defTabSz=\"914400\" rtl=\"0\" eaLnBrk=\"1\" latinLnBrk=\"0\" "
               "hangingPunct=\"1\"><a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc><a:spcBef><a:spcPts val=\"" +
               std::to_string(std::uint64_t{before} * 100) + "\"/></a:spcBef>" + std::string(xml::bullet) +
               "<a:defRPr sz=\"" + std::to_string(std::uint64_t{size} * 100) +
               "\" kern=\"1200\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin typeface=\"+mn-lt\"/>"
               "<a:ea typeface=\"+mn-ea\"/><a:cs typeface=\"+mn-cs\"/></a:defRPr></a:lvl" + number + "pPr>";
    }
    return out;
}

}  // namespace velmora::write::style
