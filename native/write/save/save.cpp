// The end of the writer's pipeline: a new deck's parts from the package
// stage, an opened or edited deck's from the editor's assembly, then the
// archive, and the file.
#include <algorithm>

#include "write/edit/assemble.hpp"
#include "write/model/model.hpp"
#include "write/package/parts.hpp"
#include "write/package/writer.hpp"
#include "write/save/file.hpp"

namespace velmora::write {

Result<std::vector<std::uint8_t>> Presentation::to_bytes(Flavor flavor) const {
    const bool edited = opened || std::ranges::any_of(slides, [](const Slide& slide) { return slide.carried.has_value(); });
    const auto parts = edited ? edit::assemble(*this, flavor) : parts::build(*this, flavor);
    if (!parts) return std::unexpected(parts.error());
    return write_archive(*parts);
}

Result<void> Presentation::save(const std::string& path) const {
    const auto bytes = to_bytes(Flavor::of_path(path));
    if (!bytes) return std::unexpected(bytes.error());
    return write_file(path, *bytes);
}

}  // namespace velmora::write
