// The presentation part of an edited deck: its slide list, its master
// list and notes master written anew in place, its sections following the
// slides, and everything else as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace velmora::write::edit {

struct ListEntry {
    std::uint32_t id = 0;
    std::string rel_id;
};

struct PresentationEdit {
    std::vector<ListEntry> slides;
    // For each slide, the id it had in the opened deck when it is one of
    // its slides in its first place; sections follow those.
    std::vector<std::optional<std::uint32_t>> origins;
    std::vector<ListEntry> new_masters;
    // The relationship id of a notes master the deck did not have.
    std::optional<std::string> new_notes_master;
    // Relationship ids that no longer lead to a slide: custom shows drop them.
    std::vector<std::string> gone_slides;
};

std::string rewrite_presentation(std::string_view xml, const PresentationEdit& edit);

// The ids of the slide and master lists and of a master's layout list.
std::vector<std::uint32_t> list_ids(std::string_view xml);

// A master whose layout list ids are renumbered from `next`, which advances.
std::string renumber_layouts(std::string_view master_xml, std::uint32_t& next);

// A master whose layout list keeps only the entries whose relationship ids
// are among `kept`.
std::string keep_layouts(std::string_view master_xml, const std::unordered_set<std::string>& kept);

}  // namespace velmora::write::edit
