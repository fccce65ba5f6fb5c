/*
 * Rewrites the text of docProps/app.xml by collecting edits in a Splice and applying them in one
 * pass at the end, so every offset is taken against the unchanged input. The slide, notes and
 * hidden counts are replaced wherever a matching element sits under Properties. The slide titles
 * are changed only when the HeadingPairs and TitlesOfParts lists agree well enough to locate the
 * "Slide Titles" run; otherwise that part of the document stays as it was.
 */
#include "write/edit/app_properties.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

#include "write/edit/xml_splice.hpp"
#include "write/xml/text.hpp"

namespace velmora::write::edit {

namespace {

// The text between an element's start and end tags.
std::string_view content(std::string_view xml, const ElementSpan& span) {
    // When there is no '>', find returns npos and npos + 1 wraps to 0, which the start == 0 check
    // catches. A self-closing element finds an earlier end tag or none, so it yields an empty
    // view.
    const std::size_t start = xml.find('>', span.begin) + 1;
    const std::size_t end = xml.rfind("</", span.end - 1);
    if (start == 0 || end == std::string_view::npos || end < start) return {};
    return xml.substr(start, end - start);
}

// Each matching element is replaced whole, keeping its prefix and dropping any attributes. A
// document without the element gets none added.
void set_count(std::string_view xml, std::string_view name, std::size_t value, Splice& splice) {
    for (const ElementSpan& span : find_elements(xml, {"Properties", name})) {
        const std::string p(span.prefix());
        splice.replace(span.begin, span.end,
                       "<" + p + std::string(name) + ">" + std::to_string(value) + "</" + p + std::string(name) + ">");
    }
}

// Accepts only text that is entirely decimal digits and fits in size_t. "12" gives 12, while "", "
// 12", "-1" and "12a" give nullopt.
std::optional<std::size_t> count_of(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The "Slide Titles" heading's count, and the titles list's entries for it,
// when the two lists agree with each other.
void set_titles(std::string_view xml, const SlideFacts& facts, Splice& splice) {
    const auto variants = find_elements(xml, {"HeadingPairs", "vector", "variant"});
    const auto names = find_elements(xml, {"HeadingPairs", "vector", "variant", "lpstr"});
    const auto counts = find_elements(xml, {"HeadingPairs", "vector", "variant", "i4"});
    const auto vectors = find_elements(xml, {"TitlesOfParts", "vector"});
    const auto titles = find_elements(xml, {"TitlesOfParts", "vector", "lpstr"});
    // Headings come as name and count variant pairs. An odd number of variants, or anything other
    // than one titles vector, leaves the titles untouched.
    if (variants.size() % 2 != 0 || vectors.size() != 1) return;
    // Returns the first span, in list order, that lies within outer and begins after it. Returns
    // null when there is none.
    const auto inside = [](const std::vector<ElementSpan>& spans, const ElementSpan& outer) -> const ElementSpan* {
        const auto found = std::ranges::find_if(
            spans, [&](const ElementSpan& span) { return span.begin > outer.begin && span.end <= outer.end; });
        return found == spans.end() ? nullptr : &*found;
    };
    std::size_t before = 0, total = 0;
    std::optional<std::size_t> heading;
    std::optional<ElementSpan> count_span;
    // before sums the counts of the headings ahead of Slide Titles, which gives the index of its
    // first title. For example, Fonts 3, Theme 1, Slide Titles 5 give before 4 and total 9, so
    // titles 4 to 8 belong to the slides.
    for (std::size_t i = 0; i + 1 < variants.size(); i += 2) {
        const ElementSpan* name = inside(names, variants[i]);
        const ElementSpan* number = inside(counts, variants[i + 1]);
        const auto count = number ? count_of(content(xml, *number)) : std::nullopt;
        if (!name || !count) return;
        if (content(xml, *name) == "Slide Titles" && !heading) {
            heading = before;
            count_span = *number;
        } else if (!heading) {
            before += *count;
        }
        total += *count;
    }
    // The heading counts must add up to exactly the number of titles present, or nothing is
    // changed.
    if (!heading || total != titles.size() || *heading + (total - before) > titles.size()) return;
    // count_of already succeeded on this span in the loop above.
    const std::size_t old_count = *count_of(content(xml, *count_span));
    const std::string i4(count_span->prefix());
    splice.replace(count_span->begin, count_span->end,
                   "<" + i4 + "i4>" + std::to_string(facts.titles.size()) + "</" + i4 + "i4>");
    // New entries take the prefix of an existing title, or the vector's own prefix when the list
    // is empty.
    const std::string lpstr = titles.empty() ? std::string(vectors.front().prefix()) : std::string(titles.front().prefix());
    std::string list;
    for (const std::string& title : facts.titles) list += "<" + lpstr + "lpstr>" + xml::text(title) + "</" + lpstr + "lpstr>";
    // With no old titles under the heading there is nothing to replace. The list goes in before
    // the title at that index, or before the vector's end tag when the index is past the last
    // title.
    if (old_count == 0) {
        const std::size_t at = *heading < titles.size() ? titles[*heading].begin : xml.rfind("</", vectors.front().end - 1);
        splice.insert(at, list);
    } else {
        // Otherwise the old run, from its first title to its last, is replaced whole by the new
        // list.
        splice.replace(titles[*heading].begin, titles[*heading + old_count - 1].end, list);
    }
    // The size attribute is a view into xml, so its offset comes from pointer arithmetic. It is
    // set to the old total, minus the old run, plus the new titles: for example, 9 - 5 + 7 = 11.
    const std::string_view size = attribute_value(vectors.front().attributes, "size");
    if (!size.empty()) {
        const std::size_t at = static_cast<std::size_t>(size.data() - xml.data());
        splice.replace(at, at + size.size(), std::to_string(titles.size() - old_count + facts.titles.size()));
    }
}

}  // namespace

std::string update_app_properties(std::string_view xml, const SlideFacts& facts) {
    Splice splice;
    set_count(xml, "Slides", facts.slides, splice);
    set_count(xml, "Notes", facts.notes, splice);
    set_count(xml, "HiddenSlides", facts.hidden, splice);
    set_titles(xml, facts, splice);
    return splice.apply(xml);
}

}  // namespace velmora::write::edit
