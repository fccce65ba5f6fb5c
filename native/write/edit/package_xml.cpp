/*
 * Writes the package-level XML from the assembled parts. rels_xml either hands back a part's
 * carried relationships bytes as they were, or builds a Relationships document from the part's
 * relation list with internal targets made relative. content_types_xml starts from the source's
 * defaults and adds defaults for "rels", "xml" and media extensions. It then writes an override
 * for each part that its extension's default does not already describe.
 */
#include "write/edit/package_xml.hpp"

#include <algorithm>

#include "core/opc/opc.hpp"
#include "write/edit/part_names.hpp"
#include "write/xml/constants.hpp"
#include "write/xml/text.hpp"

namespace velmora::write::edit {

namespace {

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::string extension_of(std::string_view name) {
    return core::opc::ascii_lowercase(core::opc::extension(name).value_or(""));
}

}  // namespace

PartOut rels_xml(const OutPart& part) {
    // Drops the leading slash of the relationships part's name; PartOut names go without it, like
    // "[Content_Types].xml".
    const std::string name = core::opc::rels_part_name(part.name).substr(1);
    if (!part.carried_rels.bytes().empty()) {
        const auto bytes = part.carried_rels.bytes();
        return {name, {bytes.begin(), bytes.end()}, true};
    }
    std::string out(xml::declaration);
    out += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (const Relation& rel : part.rels) {
        // The package root "/" has no folder, so its targets are the part names without their
        // slash ("/ppt/presentation.xml" becomes "ppt/presentation.xml"). Other parts go through
        // relative_target, and external targets are written exactly as given.
        const std::string target =
            rel.external ? rel.target : (part.name == "/" ? rel.target.substr(1) : relative_target(part.name, rel.target));
        out += "<Relationship Id=\"" + xml::attr(rel.id) + "\" Type=\"" + xml::attr(rel.type) + "\" Target=\"" +
               xml::attr(target) + "\"" + (rel.external ? " TargetMode=\"External\"" : "") + "/>";
    }
    out += "</Relationships>";
    return {name, bytes_of(out), true};
}

PartOut content_types_xml(std::span<const OutPart> parts,
                          const std::vector<std::pair<std::string, std::string>>& source_defaults) {
    std::vector<std::pair<std::string, std::string>> defaults;
    const auto default_of = [&](std::string_view extension) -> const std::string* {
        const auto found = std::ranges::find(defaults, extension, &std::pair<std::string, std::string>::first);
        return found == defaults.end() ? nullptr : &found->second;
    };
    // The source's first default for an extension wins; later duplicates of that extension are
    // dropped.
    for (const auto& entry : source_defaults) {
        if (!default_of(entry.first)) defaults.push_back(entry);
    }
    if (!default_of("rels")) defaults.emplace_back("rels", "application/vnd.openxmlformats-package.relationships+xml");
    if (!default_of("xml")) defaults.emplace_back("xml", "application/xml");
    for (const OutPart& part : parts) {
        const std::string extension = extension_of(part.name);
        // A part typed as XML gets no default here and keeps an override below. A media part such
        // as a "png" whose type is new makes that type the extension's default, the first time the
        // extension is seen.
        if (!extension.empty() && !part.content_type.empty() && !default_of(extension) &&
            !part.content_type.ends_with("xml"))
            defaults.emplace_back(extension, part.content_type);
    }
    std::string out(xml::declaration);
    out += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    for (const auto& [extension, type] : defaults)
        out += "<Default Extension=\"" + xml::attr(extension) + "\" ContentType=\"" + xml::attr(type) + "\"/>";
    for (const OutPart& part : parts) {
        const std::string* fallback = default_of(extension_of(part.name));
        // The root is not a part and gets no entry. A part whose type equals its extension's
        // default needs no override; one whose type differs, or whose extension has no default,
        // gets one.
        if (part.name == "/" || (fallback && *fallback == part.content_type)) continue;
        if (part.content_type.empty()) continue;
        out += "<Override PartName=\"" + xml::attr(part.name) + "\" ContentType=\"" + xml::attr(part.content_type) + "\"/>";
    }
    out += "</Types>";
    return {"[Content_Types].xml", bytes_of(out), true};
}

}  // namespace velmora::write::edit
