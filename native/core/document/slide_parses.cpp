// One parse per slide part within a whole-deck call, however many entries
// name the part.
#include <string_view>
#include <unordered_map>

#include "core/base/hash.hpp"
#include "core/document/document.hpp"

namespace velmora::core {

SlideParses::SlideParses(const Document& document, std::span<const std::size_t> indexes)
    : indexes_(indexes), shared_of_(indexes.size(), unshared) {
    // Each entry's first entry with the same slide: by part in a package,
    // by index in a legacy deck, whose slides have no parts to share.
    std::unordered_map<std::string_view, std::size_t, SmallHash, std::equal_to<>> first_by_part;
    std::unordered_map<std::size_t, std::size_t> first_by_index;
    std::vector<std::size_t> first(indexes.size());
    std::vector<std::size_t> entries(indexes.size(), 0);
    for (std::size_t position = 0; position < indexes.size(); ++position) {
        const std::size_t index = indexes[position];
        first[position] = document.is_legacy()
                              ? first_by_index.try_emplace(index, position).first->second
                              : first_by_part.try_emplace(document.slide_refs()[index].part, position).first->second;
        ++entries[first[position]];
    }

    std::vector<std::size_t> slot_of_first(indexes.size(), unshared);
    std::size_t slots = 0;
    for (std::size_t position = 0; position < indexes.size(); ++position)
        if (first[position] == position && entries[position] > 1) slot_of_first[position] = slots++;
    if (slots == 0) return;

    shared_ = std::make_unique<Shared[]>(slots);
    for (std::size_t position = 0; position < indexes.size(); ++position) {
        const std::size_t slot = slot_of_first[first[position]];
        shared_of_[position] = slot;
        if (slot != unshared && first[position] == position) shared_[slot].entries_left = entries[position];
    }
}

Result<Slide> SlideParses::at(const Document& reader, std::size_t position) {
    const std::size_t index = indexes_[position];
    const std::size_t slot = shared_of_[position];
    if (slot == unshared) return reader.slide(index);

    Shared& shared = shared_[slot];
    std::call_once(shared.parsed, [&] { shared.slide = reader.slide(index); });
    Result<Slide> slide = *shared.slide;
    // The last entry frees the content; every other has taken its copy by now.
    if (shared.entries_left.fetch_sub(1, std::memory_order_acq_rel) == 1) shared.slide.reset();
    if (slide) {
        slide->document = &reader;
        slide->index = index;
    }
    return slide;
}

}  // namespace velmora::core
