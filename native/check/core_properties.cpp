// Core-property rules: the root of the core properties part and its children.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/model/rel_kind.hpp"
#include "core/xml/mc.hpp"
#include "groups.hpp"
#include "rule_support.hpp"

namespace velmora::check {
namespace {

using core::xml::Event;
using core::xml::Reader;
using core::xml::XmlStatus;

// A namespace id paired with a local name, matched through Name::is.
struct PropertyName {
    std::uint16_t ns;
    std::string_view local;
};

// The fifteen elements allowed as children of coreProperties. Any other child is CPR004.
constexpr PropertyName core_property_names[] = {
    {core::xml::dublin_core_terms, "created"}, {core::xml::dublin_core_terms, "modified"},
    {core::xml::dublin_core, "title"},         {core::xml::dublin_core, "creator"},
    {core::xml::dublin_core, "subject"},       {core::xml::dublin_core, "language"},
    {core::xml::dublin_core, "identifier"},    {core::xml::dublin_core, "description"},
    {core::xml::core_properties, "version"},   {core::xml::core_properties, "category"},
    {core::xml::core_properties, "keywords"},  {core::xml::core_properties, "revision"},
    {core::xml::core_properties, "lastPrinted"}, {core::xml::core_properties, "contentStatus"},
    {core::xml::core_properties, "lastModifiedBy"},
};

bool is_core_property(const core::xml::Name& name) {
    return std::ranges::any_of(core_property_names,
                               [&](const PropertyName& known) { return name.is(known.ns, known.local); });
}

// The dates are typed so that readers know their W3C date-time form.
bool needs_date_type(const core::xml::Name& name) {
    return name.is(core::xml::dublin_core_terms, "created") || name.is(core::xml::dublin_core_terms, "modified");
}

bool has_date_type(const Reader& reader, const Event& start) {
    // The unescaped value must equal "dcterms:W3CDTF" exactly, so the prefix text itself is
    // compared.
    const auto type = reader.attr(start, core::xml::schema_instance, "type");
    return type && core::xml::unescape_attr(*type) == "dcterms:W3CDTF";
}

// Any attribute but a namespace declaration (xmlns or xmlns:prefix).
bool has_plain_attributes(const Reader& reader, const Event& root) {
    for (const core::xml::Attr& attr : reader.attrs(root)) {
        // For example, xmlns and xmlns:dc are declarations, but xml:lang or a plain id attribute
        // makes this return true.
        const bool declaration = attr.name.has_colon() ? attr.name.prefix() == "xmlns" : attr.name.local() == "xmlns";
        if (!declaration) return true;
    }
    return false;
}

// The findings on the root's children, in document order.
std::vector<Finding> check_children(Reader& reader, const std::string& part) {
    std::vector<Finding> findings;
    // Keyed by the qualified name as written, so a second dc:title is CPR003 on the second
    // occurrence only.
    std::unordered_set<std::string> seen;
    const auto add = [&](const Rule& rule, std::string message, std::size_t offset) {
        findings.push_back(Finding(rule, std::move(message)).in_part(part).at(byte_location(offset)));
    };
    // The walk's status is discarded. Each callback returns an empty status so that every child is
    // visited.
    static_cast<void>(core::xml::children_inner(reader, [&](Reader& inner, const Event& start) -> XmlStatus {
        const std::string name = start.name.qualified();
        if (!is_core_property(start.name)) {
            add(CPR004, "unexpected element " + name, start.offset);
            // An unexpected element gets no duplicate or date-type check.
            return {};
        }
        if (!seen.insert(name).second) add(CPR003, name + " appears more than once", start.offset);
        if (needs_date_type(start.name) && !has_date_type(inner, start))
            add(CPR002, name + " lacks xsi:type=\"dcterms:W3CDTF\"", start.offset);
        return {};
    }));  // a broken part is XML001's to report
    return findings;
}

// The target of the package's first internal core-properties relationship.
std::optional<std::string> find_core_properties(core::Package& package) {
    // The rels of "/" are the package-level relationships.
    const auto rels = package.rels("/");
    if (!rels) return std::nullopt;
    const auto& relationships = (*rels)->relationships;
    // Only the first internal core-properties relationship is used. If its target does not exist,
    // the rules do not run, even if a later relationship would resolve.
    const auto first = std::ranges::find_if(relationships, [](const core::opc::Relationship& r) {
        return !r.external && core::rel_kind_of(r.type) == core::RelKind::CoreProperties;
    });
    if (first == relationships.end()) return std::nullopt;
    return existing_target(package, **rels, *first);
}

}  // namespace

// Returns without findings when there is no core-properties part, when it cannot be read, or when
// it has no root element.
void check_core_properties(core::Package& package, Sink& sink) {
    const auto part = find_core_properties(package);
    if (!part) return;
    const auto bytes = package.read_part(*part);
    if (!bytes) return;
    // Counted only once the part's bytes were read.
    sink.count_part();
    Reader reader(core::as_chars(**bytes));
    const auto root = read_root(reader);
    if (!root) return;
    // A wrong root ends the checks, so no attribute or child rule runs.
    if (!root->name.is(core::xml::core_properties, "coreProperties")) {
        sink.push(Finding(CPR001, "root element is " + root->name.qualified()).in_part(*part));
        return;
    }
    if (has_plain_attributes(reader, *root)) sink.push(Finding(CPR001, "root element has attributes").in_part(*part));
    for (Finding& finding : check_children(reader, *part)) sink.push(std::move(finding));
}

}  // namespace velmora::check
