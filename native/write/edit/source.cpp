/*
 * Builds an immutable in-memory Source, either from an opened package or from generated parts.
 * from_package reads each stored part's bytes and content type and attaches the part's
 * relationships, resolved by relations_of, along with the relationships part's stored bytes.
 * Relationships parts are not kept as parts, and the content types stream is held apart.
 * from_parts does the same from PartOut entries and parses the content types and relationships
 * itself. Both builders end by collecting the lowercased extension defaults and calling index,
 * which must run once parts_ is final because by_name_ holds indices into it.
 */
#include "write/edit/source.hpp"

#include "core/opc/opc.hpp"
#include "core/opc/package.hpp"

namespace velmora::write::edit {

namespace {

std::string lowercase(std::string_view name) { return core::opc::ascii_lowercase(name); }

// The relationships as the reader resolves them: an id given twice names
// its first relationship only, so later ones are left out, and a link the
// reader cannot resolve resolves no other in its place.
std::vector<Relation> relations_of(const core::opc::Relationships& rels) {
    std::vector<Relation> out;
    out.reserve(rels.relationships.size());
    for (const core::opc::Relationship& relationship : rels.relationships) {
        // get yields the relationship the reader takes for an id, so a later entry that repeats an
        // id such as "rId2" fails this pointer comparison and is skipped.
        if (rels.get(relationship.id) != &relationship) continue;
        Relation relation{relationship.id, relationship.type, relationship.target, relationship.external};
        if (!relationship.external) {
            auto name = rels.resolve(relationship);
            // An internal target that cannot be resolved drops the relationship rather than
            // keeping its raw target.
            if (!name) continue;
            relation.target = std::move(*name);
        }
        out.push_back(std::move(relation));
    }
    return out;
}

Error read_error(const core::Error& error) { return Error::invalid(error.to_string()); }

}  // namespace

std::string_view type_name(std::string_view type) {
    // The namespaces of the relationship types an editor follows: ECMA-376
    // transitional and strict, the package's own and Office's.
    static constexpr std::string_view namespaces[] = {
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/",
        "http://purl.oclc.org/ooxml/officeDocument/relationships/",
        "http://schemas.openxmlformats.org/package/2006/relationships/metadata/",
        "http://schemas.microsoft.com/office/2006/relationships/",
        "http://schemas.microsoft.com/office/2018/10/relationships/",
    };
    for (std::string_view prefix : namespaces) {
        // The type must have no further '/' after the prefix: ".../relationships/slideLayout"
        // gives "slideLayout", while a deeper path under the same prefix is returned whole.
        if (type.starts_with(prefix) && type.find('/', prefix.size()) == std::string_view::npos)
            return type.substr(prefix.size());
    }
    return type;
}

bool is_media_type(std::string_view content_type) {
    return content_type.starts_with("image/") || content_type.starts_with("audio/") ||
           content_type.starts_with("video/");
}

const SourcePart* Source::find(std::string_view name) const {
    // Names are keyed lowercased, so "/PPT/Slides/Slide1.xml" finds "/ppt/slides/slide1.xml"; the
    // pointer refers into parts_, which is never changed after building.
    const auto found = by_name_.find(lowercase(name));
    return found == by_name_.end() ? nullptr : &parts_[found->second];
}

void Source::index() {
    by_name_.reserve(parts_.size());
    // When two names differ only in case, emplace keeps the first part's index.
    for (std::size_t i = 0; i < parts_.size(); ++i) by_name_.emplace(lowercase(parts_[i].name), i);
}

Result<std::shared_ptr<const Source>> Source::from_package(core::Package& package) {
    // The constructor is private, so the object is created with new here rather than through
    // make_shared.
    std::shared_ptr<Source> source(new Source());
    const auto load_rels = [&](SourcePart& part) -> Result<void> {
        const std::string rels_name = core::opc::rels_part_name(part.name);
        // A part with no relationships part keeps empty rels and rels_bytes, and rels_readable
        // keeps its default of true.
        if (!package.has(rels_name)) return {};
        core::Bytes stored;
        // The stored bytes are read before parsing, so a read failure aborts the whole build,
        // whereas a parse failure does not.
        if (auto read = package.read_part_bytes(rels_name, stored); !read) return fail(read_error(read.error()));
        auto rels = package.rels(part.name);
        if (rels) part.rels = relations_of(**rels);
        // When parsing fails, rels stays empty and rels_readable becomes false, but the stored
        // bytes are still kept below.
        part.rels_readable = rels.has_value();
        // Relationships that give an id twice are never carried as stored:
        // they are written anew as the reader resolves them, each id once.
        if (!rels || (*rels)->duplicate_ids.empty()) part.rels_bytes = SharedBytes(std::move(stored));
        return {};
    };
    // The package's own relationships are loaded into package_, whose name is "/".
    if (auto loaded = load_rels(source->package_); !loaded) return fail(loaded.error());
    for (const core::Part& stored : package.parts()) {
        // The content types stream is matched case-insensitively and kept only as bytes, not as a
        // part.
        if (lowercase(stored.name) == "/[content_types].xml") {
            core::Bytes data;
            if (auto read = package.read_part_bytes(stored.name, data); !read) return fail(read_error(read.error()));
            source->content_types_ = SharedBytes(std::move(data));
            continue;
        }
        // Relationships parts are reached through their source part's load_rels, not listed as
        // parts.
        if (core::opc::source_of_rels(stored.name)) continue;
        // A part without a content type gets "".
        SourcePart part{stored.name, {}, std::string(package.content_type_of(stored.name).value_or("")), {}, {}};
        core::Bytes data;
        if (auto read = package.read_part_bytes(stored.name, data); !read) return fail(read_error(read.error()));
        part.bytes = SharedBytes(std::move(data));
        if (auto loaded = load_rels(part); !loaded) return fail(loaded.error());
        source->parts_.push_back(std::move(part));
    }
    for (const auto& [extension, type] : package.content_types().types.defaults)
        source->defaults_.emplace_back(lowercase(extension), type);
    source->index();
    return std::shared_ptr<const Source>(std::move(source));
}

Result<std::shared_ptr<const Source>> Source::from_parts(std::span<const PartOut> parts) {
    std::shared_ptr<Source> source(new Source());
    std::unordered_map<std::string, SharedBytes> rels_parts;
    core::opc::ContentTypes types;
    for (const PartOut& part : parts) {
        // PartOut names lack the leading slash: "ppt/slides/slide1.xml" becomes
        // "/ppt/slides/slide1.xml".
        const std::string name = "/" + part.name;
        const std::string_view text(reinterpret_cast<const char*>(part.bytes.data()), part.bytes.size());
        // Unlike from_package, this match is exact and case-sensitive.
        if (part.name == "[Content_Types].xml") {
            auto parsed = core::opc::ContentTypes::parse(text);
            if (!parsed) return fail(Error::invalid("generated content types are unreadable"));
            types = std::move(*parsed);
        } else if (core::opc::source_of_rels(name)) {
            rels_parts.emplace(name, SharedBytes(part.bytes));
        } else {
            // Content types are filled in later, because the content types entry may come after
            // the parts in the span.
            source->parts_.push_back({name, SharedBytes(part.bytes), {}, {}, {}});
        }
    }
    const auto attach = [&](SourcePart& part) -> Result<void> {
        const auto found = rels_parts.find(core::opc::rels_part_name(part.name));
        if (found == rels_parts.end()) return {};
        // rels_readable stays true here, since a parse failure aborts the build instead.
        part.rels_bytes = found->second;
        const auto bytes = found->second.bytes();
        auto rels = core::opc::Relationships::parse(
            part.name, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        if (!rels) return fail(Error::invalid("generated relationships are unreadable"));
        part.rels = relations_of(*rels);
        return {};
    };
    if (auto attached = attach(source->package_); !attached) return fail(attached.error());
    for (SourcePart& part : source->parts_) {
        // When no content types entry was given, types is default-constructed and each part gets
        // "".
        part.content_type = std::string(types.content_type_of(part.name).value_or(""));
        if (auto attached = attach(part); !attached) return fail(attached.error());
    }
    for (const auto& [extension, type] : types.defaults) source->defaults_.emplace_back(lowercase(extension), type);
    source->index();
    return std::shared_ptr<const Source>(std::move(source));
}

}  // namespace velmora::write::edit
