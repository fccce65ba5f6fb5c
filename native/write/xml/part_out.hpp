// What the package writer stores: parts by name with their bytes, and the
// relationships of one source part as they are added.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::write {

struct PartOut {
    // Without a leading slash, for example "ppt/slides/slide1.xml".
    std::string name;
    std::vector<std::uint8_t> bytes;
    // Deflated in the archive (XML, relationships, fonts) or stored (media).
    bool compress = true;
};

class Rels {
public:
    struct Entry {
        std::string id;
        std::string type;
        std::string target;
    };

    // Adds a relationship and returns its id: rId1, rId2, … in order.
    std::string add(std::string type, std::string target);
    // The id of an existing relationship of that type and target, or a new one.
    std::string add_once(std::string type, std::string target);
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

namespace parts {

// The relationship part of the part named `source`.
PartOut rels_part(std::string_view source, const Rels& rels);

}  // namespace parts

}  // namespace velmora::write
