/*
 * Parses a presentation's main part into Presentation: slide and master lists, notes and handout
 * masters, slide and notes sizes, and p14 sections. Presentation::parse passes each direct child
 * of the root to read_child through xml::children_inner, and each list reader nests children_inner
 * again for its entries. A bad entry or size becomes a warning with the element's offset, while
 * malformed XML fails the whole parse. The root's name is recorded but not required.
 */
#include "core/model/presentation.hpp"

#include "core/model/attribute_values.hpp"
#include "core/model/part_root.hpp"
#include "core/xml/mc.hpp"

namespace velmora::core {
namespace {

using xml::Event;
using xml::Reader;
using xml::XmlStatus;

// p:sldSz and p:notesSz: both dimensions or nothing.
std::optional<Extent> read_extent(const Reader& reader, const Event& start) {
    // parse_coordinate lets a size carry a unit, so cx="10in" reads as 9144000.
    const auto cx = plain_attr(reader, start, "cx").and_then(parse_coordinate);
    const auto cy = plain_attr(reader, start, "cy").and_then(parse_coordinate);
    if (!cx || !cy) return std::nullopt;
    return Extent{*cx, *cy};
}

// The children of p:sldIdLst or p:sldMasterIdLst named `entry_name`. An
// entry without a relationship id cannot lead to a part, so it is only
// warned about.
template <class Entry>
XmlStatus read_entries(Reader& reader, std::string_view entry_name, std::vector<Entry>& entries,
                       std::vector<Warning>& warnings) {
    return xml::children_inner(reader, [&](Reader& inner, const Event& start) -> XmlStatus {
        if (!start.name.is(xml::presentationml, entry_name)) return {};
        // nonempty_attr treats an empty r:id as missing, so that entry is warned about too.
        auto rel_id = nonempty_attr(rel_attr(inner, start, "id"));
        if (!rel_id) {
            warnings.emplace_back(std::string(entry_name) + " without r:id", start.offset);
            return {};
        }
        // The numeric id stays optional, and a missing or unparsable one does not drop the entry.
        entries.push_back(Entry{{plain_attr(inner, start, "id").and_then(parse_u32), std::move(*rel_id), start.offset}});
        return {};
    });
}

// p:notesMasterIdLst and p:handoutMasterIdLst: a deck has at most one of
// each, so the first relationship id found stays.
XmlStatus read_first_master(Reader& reader, std::string_view entry_name, std::optional<std::string>& rel_id) {
    return xml::children_inner(reader, [&](Reader& inner, const Event& start) -> XmlStatus {
        // present_attr keeps an empty r:id, which still fills the slot. An entry without r:id
        // leaves the slot empty, so a later entry can be taken.
        if (!rel_id && start.name.is(xml::presentationml, entry_name)) rel_id = present_attr(rel_attr(inner, start, "id"));
        return {};
    });
}

// The children of a p14:section: the ids of p14:sldIdLst/p14:sldId.
XmlStatus read_section_slides(Reader& reader, std::vector<std::uint32_t>& slide_ids) {
    return xml::children_inner(reader, [&](Reader& list_reader, const Event& list) -> XmlStatus {
        if (!list.name.is(xml::powerpoint_2010, "sldIdLst")) return {};
        return xml::children_inner(list_reader, [&](Reader& inner, const Event& start) -> XmlStatus {
            if (!start.name.is(xml::powerpoint_2010, "sldId")) return {};
            // A section slide id that is missing or not a u32 is dropped without a warning.
            if (const auto id = plain_attr(inner, start, "id").and_then(parse_u32)) slide_ids.push_back(*id);
            return {};
        });
    });
}

// The children of p14:sectionLst.
XmlStatus read_sections(Reader& reader, std::vector<Section>& sections) {
    return xml::children_inner(reader, [&](Reader& inner, const Event& start) -> XmlStatus {
        if (!start.name.is(xml::powerpoint_2010, "section")) return {};
        // A section without a name gets an empty one, and its id stays optional.
        Section section{present_attr(plain_attr(inner, start, "name")).value_or(""),
                        present_attr(plain_attr(inner, start, "id")),
                        {}};
        // A failure in the section's slide list ends the read, and that section is not kept.
        if (auto read = read_section_slides(inner, section.slide_ids); !read) return read;
        sections.push_back(std::move(section));
        return {};
    });
}

// The children of p:extLst. Sections live in a p:ext, but the wrapper's
// name and URI are not checked: the section list's namespace identifies it.
XmlStatus read_extensions(Reader& reader, std::vector<Section>& sections) {
    return xml::children_inner(reader, [&](Reader& extension_reader, const Event&) -> XmlStatus {
        return xml::children_inner(extension_reader, [&](Reader& inner, const Event& start) -> XmlStatus {
            return start.name.is(xml::powerpoint_2010, "sectionLst") ? read_sections(inner, sections) : XmlStatus{};
        });
    });
}

XmlStatus read_child(Reader& reader, const Event& start, Presentation& presentation) {
    // Children in other namespaces are ignored.
    if (start.name.ns != xml::presentationml) return {};
    const std::string_view local = start.name.local();
    if (local == "sldIdLst") return read_entries(reader, "sldId", presentation.slides, presentation.warnings);
    if (local == "sldMasterIdLst")
        return read_entries(reader, "sldMasterId", presentation.masters, presentation.warnings);
    if (local == "notesMasterIdLst") return read_first_master(reader, "notesMasterId", presentation.notes_master);
    if (local == "handoutMasterIdLst")
        return read_first_master(reader, "handoutMasterId", presentation.handout_master);
    if (local == "extLst") return read_extensions(reader, presentation.sections);
    if (local != "sldSz" && local != "notesSz") return {};
    // The flag is set even when the sizes fail to parse, so it tells a present element from a
    // usable one.
    if (local == "notesSz") presentation.has_notes_size_element = true;

    const auto extent = read_extent(reader, start);
    if (!extent) {
        presentation.warnings.emplace_back(std::string(local) + " without numeric cx and cy", start.offset);
    } else if (local == "notesSz") {
        presentation.notes_size = extent;
    } else {
        presentation.slide_size = extent;
        // The type is read only when the slide size is valid.
        presentation.slide_size_type = present_attr(plain_attr(reader, start, "type"));
    }
    return {};
}

}  // namespace

Result<Presentation> Presentation::parse(std::string_view bytes) {
    Presentation presentation;
    auto read = read_part_root(bytes, [&](Reader& reader, const Event& root) -> XmlStatus {
        // Any root element is read, and whether it was p:presentation is only recorded.
        presentation.root_is_presentation = root.name.is(xml::presentationml, "presentation");
        // An absent or unparsable firstSlideNum reads as 1.
        presentation.first_slide_num = plain_attr(reader, root, "firstSlideNum").and_then(parse_i32).value_or(1);
        const auto rtl = plain_attr(reader, root, "rtl");
        // Only "1" and "true" set rtl; any other value, "on" included, or no value leaves it
        // false.
        presentation.rtl = rtl == "1" || rtl == "true";
        return xml::children_inner(reader, [&](Reader& inner, const Event& start) {
            return read_child(inner, start, presentation);
        });
    });
    // The error's part name is still empty here, as read_part_root leaves it.
    if (!read) return fail(std::move(read.error()));
    return presentation;
}

}  // namespace velmora::core
