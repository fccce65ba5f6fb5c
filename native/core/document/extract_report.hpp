// What an extraction could not read or chose to leave out: what the archive
// reader worked around for the whole deck, then slide by slide failures with
// their messages, graphic frames of unknown type, and the counts that do not
// make a text incomplete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/base/hash.hpp"

namespace velmora::core {

class Archive;

// A zero-based slide index and the text of what went wrong there.
using SlideFailure = std::pair<std::size_t, std::string>;

class ExtractReport {
public:
    std::vector<SlideFailure> failed_slides;
    std::vector<SlideFailure> failed_notes;
    std::vector<SlideFailure> failed_comments;
    std::vector<SlideFailure> failed_frames;
    std::uint32_t hidden_slides_skipped = 0;
    std::uint32_t unknown_graphics = 0;
    std::uint32_t unknown_elements = 0;
    // Slides some of whose shapes lay too deep to read.
    std::vector<std::size_t> nested_too_deep;
    // Deck-level lines about the archive, listed before the slides' lines.
    std::vector<std::string> package_warnings;
    // The archive ends inside an entry, so part of the deck's data is lost.
    bool archive_cut_short = false;

    // Records what the archive reader worked around for the whole deck.
    void add_archive_defects(const Archive& archive);
    // The distinct URIs of unknown graphic frames, in order of first appearance.
    const std::vector<std::string>& unknown_graphic_uris() const { return uris_; }
    // Counts one more unknown graphic frame with this URI.
    void add_unknown_graphic(std::string_view uri);

    // Folds in one slide's report, its failures renumbered to `index`.
    void merge(std::size_t index, const ExtractReport& other);
    // One line per problem, as shown to users.
    std::vector<std::string> warnings() const;
    // No failure, no data lost to a cut archive or to nesting, and no
    // unknown graphic frame.
    bool is_complete() const;

    bool operator==(const ExtractReport& other) const;

private:
    void add_uri(std::string_view uri);

    std::vector<std::string> uris_;
    // Beside the list, so a deck of many frames stays linear.
    std::unordered_set<std::string, SmallHash, std::equal_to<>> uri_set_;
};

// count += amount, stopping at the largest value rather than wrapping.
void add_saturating(std::uint32_t& count, std::uint64_t amount);

}  // namespace velmora::core
