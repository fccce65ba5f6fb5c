// What a font file says about itself: its names, style, PANOSE
// classification and embedding permission, read from the `name`, `OS/2`,
// `head` and `post` tables.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "fonts/sfnt.hpp"

namespace velmora::fonts {

// Why a file cannot be embedded.
struct Refusal {
    enum class Kind : std::uint8_t {
        unsupported,     // not a single font, or a table missing or short; `text` says which
        not_embeddable,  // its licence forbids embedding; `text` is its full name
    };
    Kind kind;
    std::string text;
    bool operator==(const Refusal&) const = default;
};

template <class T>
using Inspected = std::expected<T, Refusal>;

struct FontInfo {
    std::string family;
    std::string subfamily;
    std::string full_name;
    std::string version;
    bool bold = false;
    bool italic = false;
    std::uint16_t weight = 0;
    std::uint16_t fs_type = 0;
    std::array<std::uint8_t, 10> panose{};
    std::array<std::uint32_t, 4> unicode_ranges{};
    std::array<std::uint32_t, 2> code_page_ranges{};
    std::uint32_t checksum_adjustment = 0;
    bool fixed_pitch = false;
};

// The file's description, or why it cannot be embedded.
Inspected<FontInfo> info(ByteView font);

// The bytes of the first usable table with that tag.
std::optional<ByteView> table(ByteView font, std::uint32_t tag);

// The best string of the `name` table for a name ID, as UTF-8.
std::optional<std::string> name(ByteView name_table, std::uint16_t name_id);

}  // namespace velmora::fonts
