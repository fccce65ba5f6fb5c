// What a whole deck says about itself: Section, CoreProperties,
// AppProperties, Presentation, SlideId, MasterId, ExtractReport and
// DocumentDefects.
#include <string>
#include <utility>

#include "convert.hpp"
#include "debug.hpp"
#include "value_class.hpp"
#include "read/values.hpp"

namespace velmora::py {
namespace {

// The getter of a plain field, for the classes that are all fields.
template <auto Member, class Value>
PyObject* field(const Value& value) {
    // Member is a pointer to data member, so field<&CoreProperties::title> reads v.title and
    // converts it with the to_py overload for that field's type. One template serves every plain
    // field in the tables below.
    return to_py(value.*Member);
}

// An absent number becomes None. A present 32-bit value is widened to 64 bits before conversion.
PyObject* optional_number(const std::optional<std::uint32_t>& value) {
    if (!value) Py_RETURN_NONE;
    return to_py(std::uint64_t{*value});
}

// An absent extent becomes None. Otherwise it becomes a (cx, cy) pair of signed 64-bit values: an
// extent of 12192000 by 6858000 gives the tuple (12192000, 6858000).
PyObject* extent(const std::optional<core::Extent>& value) {
    if (!value) Py_RETURN_NONE;
    return to_py(std::pair<std::int64_t, std::int64_t>(value->cx, value->cy));
}

// -- Section -----------------------------------------------------------------------

using core::SectionSlides;

// A section is a plain pair, first its name and second its slide indexes, which is why these
// getters read first and second.
const Attribute<SectionSlides> section_attributes[] = {
    {"name", nullptr, [](const SectionSlides& v) { return to_py(v.first); }},
    {"slides", "Zero-based slide indexes in section order.", [](const SectionSlides& v) { return to_py(v.second); }},
};

// Shows the name quoted by debug_quoted and the indexes listed by debug_list.
PyObject* section_repr(const SectionSlides& v) {
    return to_py("Section(name=" + debug_quoted(v.first) + ", slides=" + debug_list(v.second) + ")");
}

// -- CoreProperties, AppProperties -------------------------------------------------

using core::AppProperties;
using core::CoreProperties;

// Each row pairs a Python attribute name, an optional doc string (null leaves it undocumented) and
// the getter that converts the field.
const Attribute<CoreProperties> core_properties_attributes[] = {
    {"title", nullptr, field<&CoreProperties::title>},
    {"subject", nullptr, field<&CoreProperties::subject>},
    {"creator", nullptr, field<&CoreProperties::creator>},
    {"keywords", nullptr, field<&CoreProperties::keywords>},
    {"description", nullptr, field<&CoreProperties::description>},
    {"last_modified_by", nullptr, field<&CoreProperties::last_modified_by>},
    {"revision", nullptr, field<&CoreProperties::revision>},
    {"created", nullptr, field<&CoreProperties::created>},
    {"modified", nullptr, field<&CoreProperties::modified>},
    {"last_printed", nullptr, field<&CoreProperties::last_printed>},
    {"category", nullptr, field<&CoreProperties::category>},
    {"content_status", nullptr, field<&CoreProperties::content_status>},
    {"language", nullptr, field<&CoreProperties::language>},
    {"identifier", nullptr, field<&CoreProperties::identifier>},
    {"version", nullptr, field<&CoreProperties::version>},
};

// The repr shows only title, creator and modified. The other properties are reachable only as
// attributes.
PyObject* core_properties_repr(const CoreProperties& v) {
    return to_py("CoreProperties(title=" + debug_optional(v.title) + ", creator=" + debug_optional(v.creator) +
                 ", modified=" + debug_optional(v.modified) + ")");
}

// The C++ member is template_ because template is a C++ keyword; Python still sees the attribute
// as "template".
const Attribute<AppProperties> app_properties_attributes[] = {
    {"application", nullptr, field<&AppProperties::application>},
    {"app_version", nullptr, field<&AppProperties::app_version>},
    {"company", nullptr, field<&AppProperties::company>},
    {"manager", nullptr, field<&AppProperties::manager>},
    {"template", nullptr, field<&AppProperties::template_>},
    {"presentation_format", nullptr, field<&AppProperties::presentation_format>},
    {"slides", nullptr, field<&AppProperties::slides>},
    {"notes", nullptr, field<&AppProperties::notes>},
    {"hidden_slides", nullptr, field<&AppProperties::hidden_slides>},
    {"words", nullptr, field<&AppProperties::words>},
    {"paragraphs", nullptr, field<&AppProperties::paragraphs>},
    {"total_time", nullptr, field<&AppProperties::total_time>},
    {"titles_of_parts", nullptr, field<&AppProperties::titles_of_parts>},
};

// Only application and slides appear in the repr.
PyObject* app_properties_repr(const AppProperties& v) {
    return to_py("AppProperties(application=" + debug_optional(v.application) + ", slides=" +
                 debug_optional(v.slides) + ")");
}

// -- Presentation, SlideId, MasterId -----------------------------------------------

template <class Entry>
const Attribute<Entry> entry_attributes[] = {
    {"id", nullptr, [](const Entry& v) { return optional_number(v.id); }},
    {"rel_id", nullptr, [](const Entry& v) { return to_py(v.rel_id); }},
};

// Shared by SlideId and MasterId, which both have an optional id and a rel_id. The caller passes
// the class name to print.
template <class Entry>
PyObject* entry_repr(const Entry& v, const char* name) {
    // The optional 32-bit id is rewrapped as an optional 64-bit value before printing; an absent
    // id stays absent and prints through debug_optional.
    const std::optional<std::uint64_t> id = v.id ? std::optional<std::uint64_t>(*v.id) : std::nullopt;
    return to_py(std::string(name) + "(id=" + debug_optional(id) + ", rel_id=" + debug_quoted(v.rel_id) + ")");
}

using core::Presentation;

// Slide and notes sizes share the extent helper, so both read as None or a (cx, cy) tuple.
// first_slide_num is widened to a signed 64-bit value.
const Attribute<Presentation> presentation_attributes[] = {
    {"slides", nullptr,
     [](const Presentation& v) {
         // Each entry becomes its own SlideId object, so that class must be registered;
         // add_presentation_classes registers it together with Presentation.
         return list_of(v.slides, [](const core::SlideId& id) { return ValueClass<core::SlideId>::wrap(id); });
     }},
    {"masters", nullptr,
     [](const Presentation& v) {
         return list_of(v.masters, [](const core::MasterId& id) { return ValueClass<core::MasterId>::wrap(id); });
     }},
    {"notes_master", nullptr, field<&Presentation::notes_master>},
    {"handout_master", nullptr, field<&Presentation::handout_master>},
    {"slide_size", "`(cx, cy)` in EMU.", [](const Presentation& v) { return extent(v.slide_size); }},
    {"slide_size_type", nullptr, field<&Presentation::slide_size_type>},
    {"notes_size", nullptr, [](const Presentation& v) { return extent(v.notes_size); }},
    {"first_slide_num", nullptr, [](const Presentation& v) { return to_py(std::int64_t{v.first_slide_num}); }},
    {"rtl", nullptr, field<&Presentation::rtl>},
};

// Counts only, so a deck with three slides and one master shows Presentation(slides=3, masters=1).
PyObject* presentation_repr(const Presentation& v) {
    return to_py("Presentation(slides=" + std::to_string(v.slides.size()) + ", masters=" +
                 std::to_string(v.masters.size()) + ")");
}

// -- ExtractReport, DocumentDefects ------------------------------------------------

using core::ExtractReport;

// The count fields are widened to unsigned 64 bits before conversion. nested_too_deep is copied
// into a vector of 64-bit values, whatever its own container is. is_complete and warnings are
// computed from the report on each access.
const Attribute<ExtractReport> report_attributes[] = {
    {"failed_slides", "`(slide index, error)` for slides whose part could not be read.",
     field<&ExtractReport::failed_slides>},
    {"failed_notes", nullptr, field<&ExtractReport::failed_notes>},
    {"failed_comments", nullptr, field<&ExtractReport::failed_comments>},
    {"failed_frames", "Chart or diagram parts that could not be read.", field<&ExtractReport::failed_frames>},
    {"hidden_slides_skipped", "Hidden slides left out because the options excluded them.",
     [](const ExtractReport& v) { return to_py(std::uint64_t{v.hidden_slides_skipped}); }},
    {"unknown_graphics", nullptr, [](const ExtractReport& v) { return to_py(std::uint64_t{v.unknown_graphics}); }},
    {"unknown_graphic_uris", nullptr, [](const ExtractReport& v) { return to_py(v.unknown_graphic_uris()); }},
    {"unknown_elements", nullptr, [](const ExtractReport& v) { return to_py(std::uint64_t{v.unknown_elements}); }},
    {"nested_too_deep", "Indexes of slides with shapes nested too deep to read, which were skipped.",
     [](const ExtractReport& v) { return to_py(std::vector<std::uint64_t>(v.nested_too_deep.begin(), v.nested_too_deep.end())); }},
    {"is_complete", "True when nothing was dropped for a reason other than the options.",
     [](const ExtractReport& v) { return to_py(v.is_complete()); }},
    {"warnings", "One line per problem, as the CLI prints them.",
     [](const ExtractReport& v) { return to_py(v.warnings()); }},
    {"package_warnings", "Deck-level lines about the archive; `warnings` lists them first.",
     field<&ExtractReport::package_warnings>},
};

// Calls warnings() only to count its lines, so the repr shows a completeness flag and a number
// rather than the text.
PyObject* report_repr(const ExtractReport& v) {
    return to_py("ExtractReport(complete=" + debug_bool(v.is_complete()) + ", warnings=" +
                 std::to_string(v.warnings().size()) + ")");
}

using core::DocumentDefects;

// located is an enum; located_by_name turns it into the text listed in the doc string, both here
// and in the repr.
const Attribute<DocumentDefects> defects_attributes[] = {
    {"located",
     "How the presentation part was found: `relationship`, `content_type`,\n`conventional_path` or `legacy_stream`.",
     [](const DocumentDefects& v) { return to_py(core::located_by_name(v.located)); }},
    {"unresolved_slides", "`(position, relationship id)` of slide entries that resolve to nothing.",
     field<&DocumentDefects::unresolved_slides>},
    {"slides_recovered_from_rels", nullptr, field<&DocumentDefects::slides_recovered_from_rels>},
};

// Shows the locating method by name and only the number of unresolved slide entries.
PyObject* defects_repr(const DocumentDefects& v) {
    return to_py("DocumentDefects(located=" + debug_quoted(core::located_by_name(v.located)) +
                 ", unresolved_slides=" + std::to_string(v.unresolved_slides.size()) + ")");
}

}  // namespace

// Each wrap_ function moves its value into a new instance of the matching value class. These are
// how the other reading files turn core values into Python objects.
PyObject* wrap_section(SectionSlides section) { return ValueClass<SectionSlides>::wrap(std::move(section)); }
// Properties are taken by value and moved into the wrapper.
PyObject* wrap_core_properties(CoreProperties properties) {
    return ValueClass<CoreProperties>::wrap(std::move(properties));
}
PyObject* wrap_app_properties(AppProperties properties) {
    return ValueClass<AppProperties>::wrap(std::move(properties));
}
// The Presentation wrapper's slides and masters attributes build SlideId and MasterId objects when
// read, so those classes must be registered as well.
PyObject* wrap_presentation(Presentation presentation) {
    return ValueClass<Presentation>::wrap(std::move(presentation));
}
// An ExtractReport instance; Document.extract pairs one with the joined text.
PyObject* wrap_report(ExtractReport report) { return ValueClass<ExtractReport>::wrap(std::move(report)); }
// A DocumentDefects instance; Document.defects builds a new one from the deck's shared state on
// each read.
PyObject* wrap_defects(DocumentDefects defects) { return ValueClass<DocumentDefects>::wrap(std::move(defects)); }

// add_to creates the class under the given qualified name with its doc, attribute table and repr,
// and adds it to the module. It returns false with an error set on failure.
bool add_section_class(PyObject* module) {
    return ValueClass<SectionSlides>::add_to(module, "velmora.Section", "A section of the slide list.",
                                             section_attributes, section_repr);
}

// CoreProperties is registered with all fifteen attribute rows above.
bool add_core_properties_class(PyObject* module) {
    return ValueClass<CoreProperties>::add_to(module, "velmora.CoreProperties",
                                              "The Core Properties part: Dublin Core and OPC metadata, as strings.",
                                              core_properties_attributes, core_properties_repr);
}

// AppProperties is registered with all thirteen attribute rows above.
bool add_app_properties_class(PyObject* module) {
    return ValueClass<AppProperties>::add_to(module, "velmora.AppProperties",
                                             "The Extended Properties part: what the writing application recorded.",
                                             app_properties_attributes, app_properties_repr);
}

// Registers three classes in one step. The && chain stops at the first failure, leaving its error
// set and the later classes unregistered.
bool add_presentation_classes(PyObject* module) {
    return ValueClass<Presentation>::add_to(module, "velmora.Presentation",
                                            "The parsed presentation part: slide and master lists, sizes and flags.",
                                            presentation_attributes, presentation_repr) &&
           ValueClass<core::SlideId>::add_to(
               module, "velmora.SlideId", "One `p:sldId` entry: the slide id and the relationship that names its part.",
               entry_attributes<core::SlideId>, [](const core::SlideId& v) { return entry_repr(v, "SlideId"); }) &&
           ValueClass<core::MasterId>::add_to(module, "velmora.MasterId", "One `p:sldMasterId` entry.",
                                              entry_attributes<core::MasterId>,
                                              [](const core::MasterId& v) { return entry_repr(v, "MasterId"); });
}

// The report class is returned by extract and by anything else that calls wrap_report.
bool add_report_class(PyObject* module) {
    return ValueClass<ExtractReport>::add_to(module, "velmora.ExtractReport",
                                             "What text extraction skipped or could not read.", report_attributes,
                                             report_repr);
}

// The defects class backs the Document.defects getter.
bool add_defects_class(PyObject* module) {
    return ValueClass<DocumentDefects>::add_to(module, "velmora.DocumentDefects",
                                               "What the document layer worked around to find the slides.",
                                               defects_attributes, defects_repr);
}

}  // namespace velmora::py
