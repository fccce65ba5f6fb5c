// The presentation part (p:presentation): the slide and master lists, the
// slide and notes sizes, the deck-wide flags and the sections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/error.hpp"
#include "core/base/function_ref.hpp"
#include "core/xml/xml.hpp"

namespace velmora::core {

// An entry of the slide list or the slide master list.
struct PartListEntry {
    std::optional<std::uint32_t> id;  // absent when missing or not a number
    std::string rel_id;               // never empty
    std::size_t offset = 0;           // of the entry's start tag, so checks can point at it

    bool operator==(const PartListEntry&) const = default;
};
struct SlideId : PartListEntry {};
struct MasterId : PartListEntry {};

// A width and height in EMU.
struct Extent {
    std::int64_t cx = 0;
    std::int64_t cy = 0;

    bool operator==(const Extent&) const = default;
};

struct Section {
    std::string name;  // empty when missing
    std::optional<std::string> id;
    std::vector<std::uint32_t> slide_ids;  // slide ids as written, not positions

    bool operator==(const Section&) const = default;
};

// A problem met while parsing, at the offending start tag.
using Warning = std::pair<std::string, std::size_t>;

struct Presentation {
    std::vector<SlideId> slides;
    std::vector<MasterId> masters;
    std::optional<std::string> notes_master;    // relationship id
    std::optional<std::string> handout_master;  // relationship id
    std::optional<Extent> slide_size;
    std::optional<std::string> slide_size_type;  // only with a slide size
    std::optional<Extent> notes_size;
    bool has_notes_size_element = false;  // even one without a usable size
    std::int32_t first_slide_num = 1;
    bool rtl = false;
    std::vector<Section> sections;
    std::vector<Warning> warnings;
    bool root_is_presentation = false;

    // Lenient: unknown elements are skipped and unreadable values dropped;
    // only an XML error or a part without any element fails.
    static Result<Presentation> parse(std::string_view bytes);

    bool operator==(const Presentation&) const = default;
};

}  // namespace velmora::core
