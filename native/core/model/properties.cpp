/*
 * Parses the Core Properties and Extended Properties parts into CoreProperties and AppProperties.
 * Each parse passes every child of the part's root to a lambda through read_root_children. The
 * lambda looks the child's qualified name up in constant tables that pair a namespace and local
 * name with a pointer to member, and read_field assigns the element's converted text to that
 * member. Text fields keep trimmed text, or nothing when blank; number fields go through
 * parse_u64; TitlesOfParts is gathered recursively by collect_titles. Unmatched children are
 * skipped, so only errors from the reader or from read_part_root make a parse fail.
 */
#include "core/model/properties.hpp"

#include "core/base/limits.hpp"
#include "core/model/attribute_values.hpp"
#include "core/model/part_root.hpp"
#include "core/xml/mc.hpp"

namespace velmora::core {
namespace {

using xml::Event;
using xml::Reader;
using xml::XmlStatus;

// The element of one field of Owner, holding Value.
template <class Owner, class Value>
struct Field {
    std::uint16_t ns;
    std::string_view local;
    // The member that receives the converted text. A repeated element assigns it again, so the
    // last occurrence wins.
    Value Owner::*member;
};

template <class Owner>
using TextField = Field<Owner, std::optional<std::string>>;

// The core properties mix three namespaces, and a match needs both parts. A title in the
// core_properties namespace, for example, matches nothing and is skipped.
constexpr TextField<CoreProperties> core_fields[] = {
    {xml::dublin_core, "title", &CoreProperties::title},
    {xml::dublin_core, "subject", &CoreProperties::subject},
    {xml::dublin_core, "creator", &CoreProperties::creator},
    {xml::core_properties, "keywords", &CoreProperties::keywords},
    {xml::dublin_core, "description", &CoreProperties::description},
    {xml::core_properties, "lastModifiedBy", &CoreProperties::last_modified_by},
    {xml::core_properties, "revision", &CoreProperties::revision},
    {xml::dublin_core_terms, "created", &CoreProperties::created},
    {xml::dublin_core_terms, "modified", &CoreProperties::modified},
    {xml::core_properties, "lastPrinted", &CoreProperties::last_printed},
    {xml::core_properties, "category", &CoreProperties::category},
    {xml::core_properties, "contentStatus", &CoreProperties::content_status},
    {xml::dublin_core, "language", &CoreProperties::language},
    {xml::dublin_core, "identifier", &CoreProperties::identifier},
    {xml::core_properties, "version", &CoreProperties::version},
};

constexpr TextField<AppProperties> app_text_fields[] = {
    {xml::extended_properties, "Application", &AppProperties::application},
    {xml::extended_properties, "AppVersion", &AppProperties::app_version},
    {xml::extended_properties, "Company", &AppProperties::company},
    {xml::extended_properties, "Manager", &AppProperties::manager},
    {xml::extended_properties, "Template", &AppProperties::template_},
    {xml::extended_properties, "PresentationFormat", &AppProperties::presentation_format},
};

// These fields are converted with parse_u64 instead of nonblank. The converter's result is
// assigned as it is.
constexpr Field<AppProperties, std::optional<std::uint64_t>> app_number_fields[] = {
    {xml::extended_properties, "Slides", &AppProperties::slides},
    {xml::extended_properties, "Notes", &AppProperties::notes},
    {xml::extended_properties, "HiddenSlides", &AppProperties::hidden_slides},
    {xml::extended_properties, "Words", &AppProperties::words},
    {xml::extended_properties, "Paragraphs", &AppProperties::paragraphs},
    {xml::extended_properties, "TotalTime", &AppProperties::total_time},
};

template <class AnyField, std::size_t count>
const AnyField* find_field(const AnyField (&fields)[count], const xml::Name& name) {
    // A linear scan that returns the first entry matching both namespace and local name, or
    // nullptr when none does.
    for (const AnyField& field : fields)
        if (name.is(field.ns, field.local)) return &field;
    return nullptr;
}

// All character data of the element just started, descendants included.
xml::XmlResult<std::string> element_text(Reader& reader) {
    std::string text;
    // A reader error is passed on unchanged, and any text gathered before it is dropped.
    if (auto read = reader.text_content(text); !read) return std::unexpected(read.error());
    return text;
}

// Trimmed text, absent when blank.
std::optional<std::string> nonblank(std::string_view text) {
    // Whitespace-only text becomes absent, so an empty element and a missing one read the same.
    const std::string_view trimmed = trim_space(text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

// Sets `value` from the text of the element just started.
template <class Value, class Convert>
XmlStatus read_field(Reader& reader, Value& value, Convert convert) {
    auto text = element_text(reader);
    if (!text) return std::unexpected(text.error());
    // The conversion runs only after a successful read, so a failed read leaves `value` as it was.
    value = convert(*text);
    return {};
}

// TitlesOfParts holds a vector of strings, possibly of variants wrapping
// them; vectors and variants are descended into, any other element is a
// title. Nesting deeper than the readers' limit is skipped, so hostile
// input cannot exhaust the stack.
XmlStatus collect_titles(Reader& reader, std::vector<std::string>& titles) {
    return xml::children_inner(reader, [&](Reader& inner, const Event& start) -> XmlStatus {
        if (start.name.is(xml::variant_types, "vector") || start.name.is(xml::variant_types, "variant"))
            return inner.depth() < max_nesting_depth ? collect_titles(inner, titles) : XmlStatus{};
        auto text = element_text(inner);
        if (!text) return std::unexpected(text.error());
        // Blank titles are dropped instead of being kept as empty strings.
        if (auto title = nonblank(*text)) titles.push_back(std::move(*title));
        return {};
    });
}

// Reads a properties part, handing each child of its root (whose name is not
// examined) to `child`.
Status read_root_children(std::string_view bytes, xml::ChildHandler child) {
    // The root's own start event is ignored, so a root with any name is accepted.
    return read_part_root(bytes, [&](Reader& reader, const Event&) { return xml::children_inner(reader, child); });
}

}  // namespace

Result<CoreProperties> CoreProperties::parse(std::string_view bytes) {
    CoreProperties properties;
    auto read = read_root_children(bytes, [&](Reader& reader, const Event& start) -> XmlStatus {
        const auto* field = find_field(core_fields, start.name);
        // A child matching no field returns success without reading its text.
        return field ? read_field(reader, properties.*field->member, nonblank) : XmlStatus{};
    });
    // Only a reader or root error gets here; unknown content never does.
    if (!read) return fail(std::move(read.error()));
    return properties;
}

Result<AppProperties> AppProperties::parse(std::string_view bytes) {
    AppProperties properties;
    auto read = read_root_children(bytes, [&](Reader& reader, const Event& start) -> XmlStatus {
        if (const auto* field = find_field(app_text_fields, start.name))
            return read_field(reader, properties.*field->member, nonblank);
        if (const auto* field = find_field(app_number_fields, start.name))
            return read_field(reader, properties.*field->member, parse_u64);
        // Any child that is not a known field and not TitlesOfParts is skipped.
        if (!start.name.is(xml::extended_properties, "TitlesOfParts")) return {};
        // A repeated TitlesOfParts replaces the earlier one, like any field.
        std::vector<std::string> titles;
        // Titles are gathered into a local vector, so a failed collection leaves the earlier
        // titles_of_parts untouched.
        if (auto collected = collect_titles(reader, titles); !collected) return collected;
        properties.titles_of_parts = std::move(titles);
        return {};
    });
    if (!read) return fail(std::move(read.error()));
    return properties;
}

}  // namespace velmora::core
