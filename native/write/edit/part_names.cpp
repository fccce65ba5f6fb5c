/*
 * Keeps the set of part names in use, stored lowercased so that names differing only in ASCII case
 * collide. It hands out fresh numbered names in a given name's style and turns absolute part names
 * into relationship targets relative to a source part.
 */
#include "write/edit/part_names.hpp"

#include "core/opc/opc.hpp"

namespace velmora::write::edit {

bool PartNames::take(std::string_view name) { return taken_.insert(core::opc::ascii_lowercase(name)).second; }

bool PartNames::taken(std::string_view name) const { return taken_.contains(core::opc::ascii_lowercase(name)); }

std::string PartNames::fresh(std::string_view like) {
    // When `like` is taken, trailing digits are stripped from its stem and a counter counts up
    // from there. For example, with "/ppt/charts/chart6.xml" taken, the key is
    // "/ppt/charts/chart*.xml" and chart1.xml, chart2.xml and so on are tried until one is free.
    if (take(like)) return std::string(like);
    const std::size_t slash = like.rfind('/') + 1;
    const std::string_view folder = like.substr(0, slash);
    std::string_view file = like.substr(slash);
    std::string_view extension;
    if (const std::size_t dot = file.rfind('.'); dot != std::string_view::npos && dot > 0) {
        extension = file.substr(dot);
        file = file.substr(0, dot);
    }
    while (!file.empty() && file.back() >= '0' && file.back() <= '9') file.remove_suffix(1);
    if (file.empty()) file = "part";
    const std::string key = std::string(folder) + std::string(file) + "*" + std::string(extension);
    // The counter stays at the last number handed out for the key, so a later call starts there
    // instead of retrying from 1.
    unsigned long long& number = next_.try_emplace(key, 1).first->second;
    for (;; ++number) {
        std::string name = std::string(folder) + std::string(file) + std::to_string(number) + std::string(extension);
        if (take(name)) return name;
    }
}

std::string relative_target(std::string_view source, std::string_view target) {
    // Example: source "/ppt/slides/slide1.xml" and target "/ppt/media/image1.png" share "/ppt/",
    // so common is 5. One folder ("slides/") is left in the source, which gives
    // "../media/image1.png".
    const std::string_view folder = source.substr(0, source.rfind('/') + 1);
    std::size_t common = 0;
    // The longest shared run of whole folders.
    for (std::size_t i = 0; i < folder.size() && i < target.size() && folder[i] == target[i]; ++i) {
        if (folder[i] == '/') common = i + 1;
    }
    std::string out;
    for (std::size_t i = common; i < folder.size(); ++i) {
        if (folder[i] == '/') out += "../";
    }
    out += target.substr(common);
    return out;
}

}  // namespace velmora::write::edit
