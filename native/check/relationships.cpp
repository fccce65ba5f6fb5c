// Relationship and package rules: every relationships part is read once, its
// relationships checked and their internal targets followed, the parts that
// no relationship reaches reported, then the package-level constraints on the
// main document, the properties parts and thumbnails.
#include <algorithm>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/base/hash.hpp"
#include "core/base/quote.hpp"
#include "core/model/content_type.hpp"
#include "core/model/rel_kind.hpp"
#include "core/opc/opc.hpp"
#include "core/xml/xml.hpp"
#include "groups.hpp"
#include "rule_support.hpp"

namespace velmora::check {
namespace {

using core::RelKind;
using core::opc::Relationship;
using core::opc::Relationships;
using NameSet = std::unordered_set<std::string, core::SmallHash, std::equal_to<>>;

const std::string package_rels_part = "/_rels/.rels";
constexpr std::string_view core_properties_type = "application/vnd.openxmlformats-package.core-properties+xml";

bool is_relationships_part(std::string_view name) { return core::opc::source_of_rels(name).has_value(); }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Empty or XML white space only.
bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// Whether the text before the first ':' is a URI scheme, making the target an absolute IRI.
bool is_absolute_reference(std::string_view target) {
    const std::size_t colon = target.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view scheme = target.substr(0, colon);
    if (!is_ascii_letter(scheme.front())) return false;
    return std::ranges::all_of(scheme, [](char c) {
        return is_ascii_letter(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.';
    });
}

// The last segment of a relationship type URI ("slide" for .../relationships/slide).
std::string_view short_type(std::string_view type) {
    const std::size_t slash = type.rfind('/');
    return slash == std::string_view::npos ? type : type.substr(slash + 1);
}

// The relationships of one kind, in document order.
std::vector<const Relationship*> of_kind(const Relationships& relationships, RelKind kind) {
    std::vector<const Relationship*> found;
    for (const Relationship& relationship : relationships.relationships)
        if (core::rel_kind_of(relationship.type) == kind) found.push_back(&relationship);
    return found;
}

// "N <label> relationships" when one source has more than one of a kind.
void report_repeated(const Rule& rule, std::size_t count, std::string_view label, const std::string& rels_name,
                     Sink& sink) {
    if (count <= 1) return;
    sink.push(Finding(rule, std::to_string(count) + " " + std::string(label) + " relationships").in_part(rels_name));
}

// The package ("/") then every part that may own relationships, in part
// order; a relationships part whose source is missing is reported and left unread.
std::vector<std::string> sources_reporting_orphans(const core::Package& package, Sink& sink) {
    std::vector<std::string> sources{"/"};
    for (const core::Part& part : package.parts()) {
        const auto source = core::opc::source_of_rels(part.name);
        if (!source) {
            sources.push_back(part.name);
        } else if (*source != "/" && !package.has(*source)) {
            sink.push(Finding(REL007, "Relationships part for a part that does not exist").in_part(part.name));
        }
    }
    return sources;
}

// REL001-REL003: what the parser recorded about the part as a whole.
void check_structure(const Relationships& relationships, const std::string& rels_name, Sink& sink) {
    if (relationships.wrong_root)
        sink.push(
            Finding(REL001, "root element is not Relationships in the relationships namespace").in_part(rels_name));
    for (const core::opc::Problem& problem : relationships.problems)
        sink.push(Finding(REL003, problem.message).in_part(rels_name).at(byte_location(problem.offset)));
    for (std::size_t index : relationships.duplicate_ids) {
        const Relationship& duplicate = relationships.relationships[index];
        sink.push(Finding(REL002, "Id " + duplicate.id + " is declared more than once")
                      .in_part(rels_name)
                      .at(byte_location(duplicate.offset)));
    }
}

// REL004-REL006, REL009 and REL010 for one relationship; an internal target
// that exists is added to `targeted`.
void check_relationship(const core::Package& package, const Relationships& relationships,
                        const Relationship& relationship, const std::string& rels_name, NameSet& targeted,
                        Sink& sink) {
    const auto push = [&](const Rule& rule, std::string message) {
        sink.push(Finding(rule, std::move(message)).in_part(rels_name).at(byte_location(relationship.offset)));
    };
    const std::string& id = relationship.id;
    if (!core::xml::valid_name_piece(id)) push(REL006, "Id " + core::quoted(id) + " is not an XML name");
    if (is_blank(relationship.type)) push(REL010, "relationship " + id + " has an empty Type");
    if (relationship.external) return;
    if (is_absolute_reference(relationship.target)) {
        push(REL009, "relationship " + id + " has Internal mode but an absolute target " + relationship.target);
        return;
    }
    const std::string resolved = core::opc::resolve_target(relationships.source, relationship.target);
    if (is_relationships_part(resolved)) {
        push(REL005, "relationship " + id + " targets the Relationships part " + resolved);
    } else if (package.has(resolved)) {
        targeted.insert(core::opc::ascii_lowercase(resolved));
    } else {
        push(REL004, "relationship " + id + " (" + std::string(short_type(relationship.type)) + ") targets " +
                         resolved + ", which does not exist");
    }
}

// Every rule about one source's relationships part.
void check_source(core::Package& package, const std::string& source, NameSet& targeted, Sink& sink) {
    const std::string rels_name = core::opc::rels_part_name(source);
    const auto read = package.rels(source);
    if (!read) {
        sink.push(Finding(REL001, read.error().to_string()).in_part(rels_name));
        return;
    }
    if (package.has(rels_name)) sink.count_part();
    const Relationships& relationships = **read;
    check_structure(relationships, rels_name, sink);
    for (const Relationship& relationship : relationships.relationships)
        check_relationship(package, relationships, relationship, rels_name, targeted, sink);
    report_repeated(PKG004, of_kind(relationships, RelKind::Thumbnail).size(), "thumbnail", rels_name, sink);
}

// REL008 for every part outside `targeted`; relationships parts are never targets.
void report_unreachable(const core::Package& package, const NameSet& targeted, Sink& sink) {
    for (const core::Part& part : package.parts()) {
        if (is_relationships_part(part.name) || targeted.contains(core::opc::ascii_lowercase(part.name))) continue;
        sink.push(Finding(REL008, "part is not the target of any relationship").in_part(part.name));
    }
}

bool is_core_properties_type(std::string_view content_type) {
    return same_ignoring_case(content_type, core_properties_type);
}

// `rule` for every package relationship whose target exists with a content
// type that `fits` refuses; missing parts and content types have rules of their own.
void check_target_types(const core::Package& package, const std::vector<const Relationship*>& relationships,
                        bool (*fits)(std::string_view), const Rule& rule, std::string_view message, Sink& sink) {
    for (const Relationship* relationship : relationships) {
        if (relationship->external) continue;
        const std::string resolved = core::opc::resolve_target("/", relationship->target);
        if (!package.has(resolved)) continue;
        const auto content_type = package.content_type_of(resolved);
        if (content_type && !fits(*content_type))
            sink.push(Finding(rule, std::string(message) + std::string(*content_type)).in_part(resolved));
    }
}

// PKG001 and PKG002: exactly one main document, of a presentation type.
void check_main_document(const core::Package& package, const Relationships& package_rels, Sink& sink) {
    const auto documents = of_kind(package_rels, RelKind::OfficeDocument);
    if (documents.empty()) sink.push(Finding(PKG001, "no officeDocument relationship in " + package_rels_part));
    report_repeated(PKG001, documents.size(), "officeDocument", package_rels_part, sink);
    check_target_types(package, documents, core::content_type::is_presentation_main, PKG002, "content type is ", sink);
}

// PKG003 and PKG005 on the package's own properties relationships.
void check_properties(const core::Package& package, const Relationships& package_rels, Sink& sink) {
    const auto core_properties = of_kind(package_rels, RelKind::CoreProperties);
    report_repeated(PKG003, core_properties.size(), "core properties", package_rels_part, sink);
    check_target_types(package, core_properties, is_core_properties_type, PKG003,
                       "core properties part has content type ", sink);
    report_repeated(PKG005, of_kind(package_rels, RelKind::ExtendedProperties).size(), "extended properties",
                    package_rels_part, sink);
    report_repeated(PKG005, of_kind(package_rels, RelKind::CustomProperties).size(), "custom properties",
                    package_rels_part, sink);
}

// PKG003 for every part that relates to core properties itself; core
// properties belong to the package. Unreadable relationships had their REL001.
void report_core_properties_from_parts(core::Package& package, Sink& sink) {
    for (const core::Part& part : package.parts()) {
        if (is_relationships_part(part.name)) continue;
        const auto read = package.rels(part.name);
        if (read && !of_kind(**read, RelKind::CoreProperties).empty())
            sink.push(Finding(PKG003, "core properties relationship from a part instead of the package")
                          .in_part(core::opc::rels_part_name(part.name)));
    }
}

// PKG001-PKG003 and PKG005, when the package's relationships could be read.
void check_package_rules(core::Package& package, Sink& sink) {
    const auto package_rels = package.rels("/");
    if (!package_rels) return;
    check_main_document(package, **package_rels, sink);
    check_properties(package, **package_rels, sink);
    report_core_properties_from_parts(package, sink);
}

}  // namespace

void check_relationships(core::Package& package, Sink& sink) {
    NameSet targeted;
    for (const std::string& source : sources_reporting_orphans(package, sink))
        check_source(package, source, targeted, sink);
    report_unreachable(package, targeted, sink);
    check_package_rules(package, sink);
}

}  // namespace velmora::check
