// An opened deck as the editor sees it: its package held in memory, the
// slide list, the masters with their layouts and placeholders, the slide
// size, and a writer theme taken from its theme and master text styles so
// that new slides are measured in the template's own fonts and sizes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/archive/inflate.hpp"
#include "core/archive/source.hpp"
#include "core/model/content.hpp"
#include "write/edit/source.hpp"
#include "write/error.hpp"
#include "write/model/theme.hpp"
#include "write/model/units.hpp"

namespace velmora::write::edit {

struct Placeholder {
    // Absent for a `p:ph` without a type, which is a body placeholder.
    std::optional<core::PlaceholderKind> kind;
    std::uint32_t index = 0;
    std::optional<Rect> rect;
    // The size its list style gives its first level, in hundredths of a point.
    std::optional<std::uint32_t> size;
    // The colour its list style gives its first level, as `PlaceholderSize::color`.
    std::string color;
};

struct LayoutInfo {
    std::string part;
    std::string name;  // `p:cSld/@name`
    std::string type;  // `p:sldLayout/@type`, "" when absent
    std::string master;
    std::vector<Placeholder> placeholders;
};

struct MasterInfo {
    std::string part;
    std::vector<Placeholder> placeholders;
    // The body style's first-level colour and the colour map (part_scan.hpp).
    std::string body_color;
    std::array<std::string, 4> color_map;
};

struct SlideInfo {
    std::string part;
    std::string rel_id;
    std::optional<std::uint32_t> id;
};

class Deck {
public:
    // Opens a package, reading its parts within `limits` as the reader
    // does; legacy and encrypted decks are refused.
    static Result<std::shared_ptr<const Deck>> open(core::SourcePtr bytes, const core::InflateLimits& limits = {});

    const std::shared_ptr<const Source>& source() const { return source_; }
    const std::string& main() const { return main_; }
    const std::vector<SlideInfo>& slides() const { return slides_; }
    const std::vector<MasterInfo>& masters() const { return masters_; }
    // Every master's layouts, masters in list order.
    const std::vector<LayoutInfo>& layouts() const { return layouts_; }
    const LayoutInfo* layout(std::string_view part) const;
    const MasterInfo* master(std::string_view part) const;
    const std::optional<std::string>& notes_master() const { return notes_master_; }
    // Whether every entry of the presentation's slide list names a slide,
    // each once.
    bool slide_list_sound() const { return slide_list_sound_; }
    // What opening worked around, a line each (a slide listed more than once).
    const std::vector<std::string>& warnings() const { return warnings_; }
    SlideSize size() const { return size_; }
    const Theme& theme() const { return theme_; }

private:
    Deck() : theme_("template") {}

    std::shared_ptr<const Source> source_;
    std::string main_;
    std::vector<SlideInfo> slides_;
    std::vector<MasterInfo> masters_;
    std::vector<LayoutInfo> layouts_;
    std::optional<std::string> notes_master_;
    bool slide_list_sound_ = true;
    std::vector<std::string> warnings_;
    SlideSize size_{9144000, 6858000};
    Theme theme_;
};

// The target of the first relationship of `part` whose type ends in `/name`.
std::optional<std::string> related(const SourcePart& part, std::string_view name);

}  // namespace velmora::write::edit
