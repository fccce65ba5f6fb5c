/*
 * Edits presentation.xml and slide master XML as text, changing only the spans it must and leaving
 * the rest of the markup byte for byte. rewrite_presentation finds every element span in the
 * original text first and records each replacement and insertion in one Splice, which is applied
 * once at the end, so every offset refers to the unedited text. It appends new master entries,
 * adds a notes master list, replaces the slide list, regroups sections and drops removed slides
 * from custom shows, writing new tags with the prefixes the document already uses. list_ids
 * gathers the numeric ids in use, renumber_layouts gives a master's layout entries new ids from a
 * running counter, and keep_layouts removes the layout entries whose relationship is not kept.
 */
#include "write/edit/presentation_part.hpp"

#include <algorithm>
#include <charconv>
#include <map>

#include "write/edit/xml_splice.hpp"

namespace velmora::write::edit {

namespace {

// Whole text as an unsigned 32-bit value or nothing; empty text gives nothing.
std::optional<std::uint32_t> number(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Where the end tag of a non-empty element starts.
std::size_t end_tag_start(std::string_view xml, const ElementSpan& span) { return xml.rfind("</", span.end - 1); }

// span.end lies one past the closing '>', so the character before that '>' is '/' exactly when the
// tag closes itself, as in <p:sldMasterIdLst/>.
bool self_closing(std::string_view xml, const ElementSpan& span) { return xml[span.end - 2] == '/'; }

// The name as written of a list entry's relationship id attribute, the
// prefixed `id` ("r:id"); "" when it has none.
std::string_view relationship_attribute(std::string_view attributes) {
    // Looks for each ":id" followed, after optional whitespace, by '=', then walks back to the
    // whitespace before it to take the whole prefixed name. For ` id="256" r:id="rId2"` this gives
    // "r:id"; a bare `id` has no colon and never matches.
    for (std::size_t colon = attributes.find(":id"); colon != std::string_view::npos;
         colon = attributes.find(":id", colon + 1)) {
        const std::size_t equals = attributes.find_first_not_of(" \t\r\n", colon + 3);
        if (equals == std::string_view::npos || attributes[equals] != '=') continue;
        std::size_t start = colon;
        while (start > 0 && attributes[start - 1] != ' ' && attributes[start - 1] != '\t' &&
               attributes[start - 1] != '\n' && attributes[start - 1] != '\r')
            --start;
        // A ":id" with nothing before it has no prefix and is passed over.
        if (start < colon) return attributes.substr(start, colon - start + 3);
    }
    return {};
}

// The prefix, with its colon, of the relationship id attributes of the
// list entries; "r:" when the lists hold none.
std::string relationship_prefix(std::string_view xml) {
    for (const auto& path : {std::initializer_list<std::string_view>{"sldMasterIdLst", "sldMasterId"},
                             std::initializer_list<std::string_view>{"sldIdLst", "sldId"}}) {
        for (const ElementSpan& entry : find_elements(xml, path)) {
            const std::string_view name = relationship_attribute(entry.attributes);
            // Cuts "id" from the name to leave the prefix with its colon, for example "r:".
            if (!name.empty()) return std::string(name.substr(0, name.size() - 2));
        }
    }
    return "r:";
}

std::string slide_list(std::string_view p, std::string_view r, const std::vector<ListEntry>& slides) {
    // No slides gives "", so the caller puts nothing where a slide list was instead of writing an
    // empty sldIdLst.
    if (slides.empty()) return {};
    std::string out;
    out.append("<").append(p).append("sldIdLst>");
    for (const ListEntry& slide : slides) {
        out.append("<").append(p).append("sldId id=\"").append(std::to_string(slide.id)).append("\" ");
        out.append(r).append("id=\"").append(slide.rel_id).append("\"/>");
    }
    return out.append("</").append(p).append("sldIdLst>");
}

// Sections keep their order and cover the slides in order: each slide goes
// to the section its origin was in, or to the section of the slide before it.
void rewrite_sections(std::string_view xml, const PresentationEdit& edit, Splice& splice) {
    const std::vector<ElementSpan> sections = find_elements(xml, {"sectionLst", "section"});
    if (sections.empty()) return;
    std::map<std::uint32_t, std::size_t> section_of;
    std::vector<std::optional<ElementSpan>> lists(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // The search runs only up to this section's end; the last sldIdLst that starts after the
        // section's start is taken as the section's own list.
        const std::string_view inside = xml.substr(0, sections[i].end);
        for (const ElementSpan& list : find_elements(inside, {"section", "sldIdLst"})) {
            if (list.begin > sections[i].begin) lists[i] = list;
        }
        if (!lists[i]) continue;
        const std::string_view list_text = xml.substr(0, lists[i]->end);
        for (const ElementSpan& entry : find_elements(list_text, {"sldIdLst", "sldId"})) {
            if (entry.begin <= lists[i]->begin) continue;
            // try_emplace keeps the first section an id appears in.
            if (auto id = number(attribute_value(entry.attributes, "id"))) section_of.try_emplace(*id, i);
        }
    }
    std::vector<std::vector<std::uint32_t>> members(sections.size());
    std::size_t current = 0;
    for (std::size_t i = 0; i < edit.slides.size(); ++i) {
        if (edit.origins[i]) {
            if (const auto found = section_of.find(*edit.origins[i]); found != section_of.end())
                current = std::max(current, found->second);
        }
        // Slides that come before any origin found in a section go to section 0.
        members[current].push_back(edit.slides[i].id);
    }
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // A section whose slide list was not found is left as it was, and its members are not
        // written.
        if (!lists[i]) continue;
        const std::string p(lists[i]->prefix());
        std::string text = "<" + p + "sldIdLst>";
        // Section entries carry only the slide's numeric id, with no relationship id.
        for (std::uint32_t id : members[i]) text += "<" + p + "sldId id=\"" + std::to_string(id) + "\"/>";
        splice.replace(lists[i]->begin, lists[i]->end, text + "</" + p + "sldIdLst>");
    }
}

}  // namespace

std::string rewrite_presentation(std::string_view xml, const PresentationEdit& edit) {
    const std::vector<ElementSpan> roots = find_elements(xml, {"presentation"});
    // Without a presentation root the text is returned unchanged.
    if (roots.empty()) return std::string(xml);
    // p is the root's prefix as written (for example "p:"), so that new tags match the document's
    // own namespace prefix.
    const std::string p(roots.front().prefix());
    const std::string r = relationship_prefix(xml);
    Splice splice;

    // Only direct children of the root count, and only the first one of each name.
    const auto first = [&](std::string_view name) -> std::optional<ElementSpan> {
        const auto found = find_elements(xml, {"presentation", name});
        if (found.empty()) return std::nullopt;
        return found.front();
    };
    const auto masters = first("sldMasterIdLst");
    const auto notes = first("notesMasterIdLst");
    const auto handout = first("handoutMasterIdLst");
    const auto slides = first("sldIdLst");

    if (!edit.new_masters.empty()) {
        std::string entries;
        for (const ListEntry& master : edit.new_masters) {
            entries += "<" + p + "sldMasterId id=\"" + std::to_string(master.id) + "\" " + r + "id=\"" +
                       master.rel_id + "\"/>";
        }
        if (!masters) {
            // Nothing to append to: the list goes first among the root's children.
            const std::size_t tag_end = xml.find('>', roots.front().begin);
            splice.insert(tag_end + 1, "<" + p + "sldMasterIdLst>" + entries + "</" + p + "sldMasterIdLst>");
        } else if (self_closing(xml, *masters)) {
            splice.replace(masters->begin, masters->end, "<" + p + "sldMasterIdLst>" + entries + "</" + p + "sldMasterIdLst>");
        } else {
            // An open list gets the new entries just before its end tag, after the masters already
            // listed.
            splice.insert(end_tag_start(xml, *masters), entries);
        }
    }
    // Placed right after the master list found in the original text, and only when the document
    // has no notes master list yet.
    if (edit.new_notes_master && !notes && masters) {
        splice.insert(masters->end, "<" + p + "notesMasterIdLst><" + p + "notesMasterId " + r + "id=\"" +
                                        *edit.new_notes_master + "\"/></" + p + "notesMasterIdLst>");
    }
    const std::string list = slide_list(p, r, edit.slides);
    if (slides) {
        // When the edit has no slides, the list is replaced with nothing.
        splice.replace(slides->begin, slides->end, list);
    } else if (!list.empty()) {
        // Without a slide list, the new one goes right after the handout master list, else the
        // notes master list, else the master list.
        const auto& before = handout ? handout : notes ? notes : masters;
        // A notes master list written above comes before the slide list.
        if (before) splice.insert(before->end, list);
    }
    // Sections are rewritten from the same original text into the same splice, after the slide
    // list.
    rewrite_sections(xml, edit, splice);
    for (const ElementSpan& shown : find_elements(xml, {"custShow", "sldLst", "sld"})) {
        const std::string_view id = attribute_value(shown.attributes, r + "id");
        // A custom show's entry is removed when its relationship id, read under the document's own
        // prefix such as "r:id", belongs to a removed slide.
        if (std::ranges::find(edit.gone_slides, id) != edit.gone_slides.end()) splice.replace(shown.begin, shown.end, "");
    }
    // All recorded edits are applied together, against the offsets of the original text.
    return splice.apply(xml);
}

std::vector<std::uint32_t> list_ids(std::string_view xml) {
    std::vector<std::uint32_t> ids;
    // The three paths cover presentation.xml's master and slide lists and a master's layout list,
    // so one call works on either kind of part.
    for (const auto& path : {std::initializer_list<std::string_view>{"presentation", "sldMasterIdLst", "sldMasterId"},
                             std::initializer_list<std::string_view>{"presentation", "sldIdLst", "sldId"},
                             std::initializer_list<std::string_view>{"sldMaster", "sldLayoutIdLst", "sldLayoutId"}}) {
        for (const ElementSpan& entry : find_elements(xml, path)) {
            if (auto id = number(attribute_value(entry.attributes, "id"))) ids.push_back(*id);
        }
    }
    return ids;
}

std::string renumber_layouts(std::string_view master_xml, std::uint32_t& next) {
    Splice splice;
    for (const ElementSpan& entry : find_elements(master_xml, {"sldLayoutIdLst", "sldLayoutId"})) {
        const std::string_view value = attribute_value(entry.attributes, "id");
        if (value.empty()) continue;
        // The id's value is a view into master_xml, so its offset comes from the pointer
        // difference and only the number itself is replaced.
        const std::size_t at = static_cast<std::size_t>(value.data() - master_xml.data());
        // next moves on for every entry, so after the call it holds the first unused number. For
        // example, with next = 300 and three entries, ids 300, 301 and 302 are written and next
        // ends at 303.
        splice.replace(at, at + value.size(), std::to_string(next++));
    }
    return splice.apply(master_xml);
}

std::string keep_layouts(std::string_view master_xml, const std::unordered_set<std::string>& kept) {
    Splice splice;
    for (const ElementSpan& entry : find_elements(master_xml, {"sldLayoutIdLst", "sldLayoutId"})) {
        const std::string_view name = relationship_attribute(entry.attributes);
        // An entry is removed whole when it has no prefixed relationship id or when that id is not
        // in `kept`.
        if (name.empty() || !kept.contains(std::string(attribute_value(entry.attributes, name))))
            splice.replace(entry.begin, entry.end, "");
    }
    return splice.apply(master_xml);
}

}  // namespace velmora::write::edit
