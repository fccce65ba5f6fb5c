// Font files made into the parts a deck embeds: each inspected, compressed
// with MicroType Express when it can be, and wrapped as Embedded OpenType;
// and the families the deck lists, one file per style slot.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/font_info.hpp"

namespace velmora::fonts {

struct FontPart {
    FontInfo info;
    // The Embedded OpenType file.
    std::vector<std::uint8_t> bytes;
    // Whether the font data is MicroType Express (flag 4) or the file itself.
    bool compressed = false;
};

// Appends one name field of the Embedded OpenType header: padding, size in
// bytes, and the name in UTF-16LE.
void push_name(std::vector<std::uint8_t>& out, std::string_view text);

// Inspects, compresses and wraps one font file.
Inspected<FontPart> font_part(ByteView font);

enum class StyleSlot : std::uint8_t { regular, bold, italic, bold_italic };
StyleSlot style_slot(const FontInfo& info);

// A family as the deck lists it.
struct EmbeddedFamily {
    std::string name;
    // The index of the part filling each slot.
    std::array<std::optional<std::size_t>, 4> slots;
    // The PANOSE of the family's first file as twenty hexadecimal digits.
    std::string panose;
    std::uint8_t pitch_family = 0;
};

// Groups parts by family in order of first appearance. Two files for one
// slot of a family are refused with a message naming both (counted from 1).
std::expected<std::vector<EmbeddedFamily>, std::string> embedded_families(std::span<const FontPart> parts);

}  // namespace velmora::fonts
