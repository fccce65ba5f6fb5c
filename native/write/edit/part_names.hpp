// Part names for an edited package: which are taken, fresh ones in the
// style of the part they copy ("/ppt/charts/chart7.xml" after chart6), and
// relationship targets relative to their source part.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace velmora::write::edit {

class PartNames {
public:
    // Marks a name as taken; false when it already was (names compare
    // without regard to ASCII case, as part names do).
    bool take(std::string_view name);
    bool taken(std::string_view name) const;
    // `like` itself when it is free, else a name in its folder with its
    // stem and extension and the lowest number not yet taken; the name is
    // taken on return.
    std::string fresh(std::string_view like);

private:
    std::unordered_set<std::string> taken_;
    // The next number to try for each folder, stem and extension.
    std::unordered_map<std::string, unsigned long long> next_;
};

// The target of a relationship from `source` to `target` (both part names
// with their leading slash), relative to the source's folder.
std::string relative_target(std::string_view source, std::string_view target);

}  // namespace velmora::write::edit
