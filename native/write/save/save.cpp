// The end of the writer's pipeline: a new deck's parts from the package
// stage, an opened or edited deck's from the editor's assembly, then the
// archive, and the file.
#include <algorithm>

#include "write/edit/assemble.hpp"
#include "write/layout/engine.hpp"
#include "write/model/model.hpp"
#include "write/package/parts.hpp"
#include "write/package/writer.hpp"
#include "write/save/file.hpp"

namespace velmora::write {

namespace {

// A deck opened from a package, or holding slides of one, is saved as an
// edit of a package; any other is written anew.
bool edited(const Presentation& deck) {
    return deck.opened || std::ranges::any_of(deck.slides, [](const Slide& slide) { return slide.carried.has_value(); });
}

}  // namespace

Result<std::vector<std::uint8_t>> Presentation::to_bytes(Flavor flavor) const {
    const auto parts = edited(*this) ? edit::assemble(*this, flavor) : parts::build(*this, flavor);
    if (!parts) return std::unexpected(parts.error());
    return write_archive(*parts);
}

Result<std::vector<std::size_t>> Presentation::written_slide_counts() const {
    if (edited(*this)) return edit::written_counts(*this);
    auto planned = plan(*this);
    if (!planned) return std::unexpected(planned.error());
    std::vector<std::size_t> counts(slides.size(), 0);
    for (const Planned& slide : *planned) ++counts[static_cast<std::size_t>(slide.source - slides.data())];
    return counts;
}

Result<void> Presentation::save(const std::string& path) const {
    const auto bytes = to_bytes(Flavor::of_path(path));
    if (!bytes) return std::unexpected(bytes.error());
    return write_file(path, *bytes);
}

}  // namespace velmora::write
