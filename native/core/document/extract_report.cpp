#include "core/document/extract_report.hpp"

#include <algorithm>
#include <limits>

#include "core/base/limits.hpp"
#include "core/archive/zip.hpp"

namespace velmora::core {
namespace {

void append_renumbered(std::vector<SlideFailure>& into, const std::vector<SlideFailure>& from, std::size_t index) {
    for (const auto& failure : from) into.emplace_back(index, failure.second);
}

void put_failures(std::vector<std::string>& lines, const std::vector<SlideFailure>& failures, std::string_view what) {
    for (const auto& [index, message] : failures) {
        std::string line = "slide ";
        line.append(std::to_string(index + 1)).append(": ").append(what).append(": ").append(message);
        lines.push_back(std::move(line));
    }
}

}  // namespace

void add_saturating(std::uint32_t& count, std::uint64_t amount) {
    constexpr std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
    count = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{count} + amount, most));
}

void ExtractReport::add_uri(std::string_view uri) {
    if (uri_set_.find(uri) != uri_set_.end()) return;
    uri_set_.emplace(uri);
    uris_.emplace_back(uri);
}

void ExtractReport::add_unknown_graphic(std::string_view uri) {
    add_saturating(unknown_graphics, 1);
    add_uri(uri);
}

void ExtractReport::add_archive_defects(const Archive& archive) {
    if (archive.reconstructed())
        package_warnings.emplace_back(
            "archive: the central directory was missing; entries were recovered from local headers");
    if (const auto& cut = archive.cut_entry()) {
        package_warnings.push_back("archive: cut short inside " + *cut + "; its data is lost");
        archive_cut_short = true;
    }
}

void ExtractReport::merge(std::size_t index, const ExtractReport& other) {
    append_renumbered(failed_slides, other.failed_slides, index);
    append_renumbered(failed_notes, other.failed_notes, index);
    append_renumbered(failed_comments, other.failed_comments, index);
    append_renumbered(failed_frames, other.failed_frames, index);
    add_saturating(hidden_slides_skipped, other.hidden_slides_skipped);
    add_saturating(unknown_graphics, other.unknown_graphics);
    add_saturating(unknown_elements, other.unknown_elements);
    if (!other.nested_too_deep.empty()) nested_too_deep.push_back(index);
    for (const std::string& uri : other.uris_) add_uri(uri);
}

std::vector<std::string> ExtractReport::warnings() const {
    std::vector<std::string> lines = package_warnings;
    put_failures(lines, failed_slides, "unreadable");
    put_failures(lines, failed_notes, "notes unreadable");
    put_failures(lines, failed_comments, "comments unreadable");
    put_failures(lines, failed_frames, "chart or diagram unreadable");
    for (const std::size_t index : nested_too_deep)
        lines.push_back("slide " + std::to_string(index + 1) + ": " + std::string(too_deep_warning_text));
    if (unknown_graphics != 0) {
        std::string line = std::to_string(unknown_graphics);
        line.append(" graphic frame(s) of unknown type skipped: ");
        for (std::size_t i = 0; i < uris_.size(); ++i) line.append(i == 0 ? "" : ", ").append(uris_[i]);
        lines.push_back(std::move(line));
    }
    return lines;
}

bool ExtractReport::is_complete() const {
    return failed_slides.empty() && failed_notes.empty() && failed_comments.empty() && failed_frames.empty() &&
           nested_too_deep.empty() && !archive_cut_short && unknown_graphics == 0;
}

bool ExtractReport::operator==(const ExtractReport& other) const {
    return failed_slides == other.failed_slides && failed_notes == other.failed_notes &&
           failed_comments == other.failed_comments && failed_frames == other.failed_frames &&
           hidden_slides_skipped == other.hidden_slides_skipped && unknown_graphics == other.unknown_graphics &&
           unknown_elements == other.unknown_elements && nested_too_deep == other.nested_too_deep &&
           package_warnings == other.package_warnings &&
           archive_cut_short == other.archive_cut_short && uris_ == other.uris_;
}

}  // namespace velmora::core
