// A package held in memory for editing: every part's bytes exactly as
// stored, its content type, and its relationships with internal targets
// resolved to part names. Sources are immutable once built and shared by
// every deck that carries parts from them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "write/error.hpp"
#include "write/model/shared_bytes.hpp"
#include "write/xml/part_out.hpp"

namespace velmora::core {
class Package;
}

namespace velmora::write::edit {

struct Relation {
    std::string id;
    std::string type;
    // Internal: the part name it designates ("/ppt/slides/slide1.xml"),
    // whether or not the package has that part. External: the target as written.
    std::string target;
    bool external = false;
};

struct SourcePart {
    std::string name;  // "/ppt/presentation.xml"
    SharedBytes bytes;
    std::string content_type;
    std::vector<Relation> rels;
    // The relationships part as stored; empty when the part has none.
    SharedBytes rels_bytes;
    // False when that part could not be read as relationships.
    bool rels_readable = true;
};

class Source {
public:
    // Reads every part of an opened package.
    static Result<std::shared_ptr<const Source>> from_package(core::Package& package);
    // A package made of generated parts (names without the leading slash).
    static Result<std::shared_ptr<const Source>> from_parts(std::span<const PartOut> parts);

    const std::vector<SourcePart>& parts() const { return parts_; }
    const SourcePart* find(std::string_view name) const;
    // The package's own relationships.
    const SourcePart& package() const { return package_; }
    // The extension defaults of the content types stream, lowercased.
    const std::vector<std::pair<std::string, std::string>>& defaults() const { return defaults_; }
    // The content types stream as stored.
    const SharedBytes& content_types() const { return content_types_; }

private:
    Source() = default;
    void index();

    std::vector<SourcePart> parts_;
    SourcePart package_{"/", {}, {}, {}, {}, true};
    std::vector<std::pair<std::string, std::string>> defaults_;
    SharedBytes content_types_;
    std::unordered_map<std::string, std::size_t> by_name_;  // lowercased
};

// The last segment of a relationship type URI in a namespace the editor
// knows ("slideLayout"), so that transitional and strict types compare
// alike; any other type as it is.
std::string_view type_name(std::string_view type);

bool is_media_type(std::string_view content_type);

}  // namespace velmora::write::edit
