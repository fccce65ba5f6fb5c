/*
 * Locates elements by the local-name path at the end of the stack of open elements, using the core
 * XML reader. Attribute values are read straight from the raw start-tag text, and collected
 * byte-range replacements are applied in offset order. Spans are offsets into the scanned text, so
 * a Splice built from them must be applied to that same text.
 */
#include "write/edit/xml_splice.hpp"

#include <algorithm>

#include "core/xml/xml.hpp"

namespace velmora::write::edit {

std::string_view ElementSpan::prefix() const {
    const std::size_t colon = qualified.find(':');
    // The colon is kept: "p:sldIdLst" gives "p:", and a name without a colon gives "".
    return colon == std::string_view::npos ? std::string_view() : qualified.substr(0, colon + 1);
}

std::vector<ElementSpan> find_elements(std::string_view xml, std::initializer_list<std::string_view> path) {
    using core::xml::Event;
    struct Open {
        std::string_view local;
        ElementSpan span;
    };
    std::vector<ElementSpan> found;
    std::vector<Open> open;
    core::xml::Reader reader(xml);
    const auto matches = [&] {
        if (open.size() < path.size()) return false;
        // Only local names are compared, against the innermost path.size() open elements, so
        // {"sldIdLst", "sldId"} matches p:sldId under p:sldIdLst at any depth, whatever its
        // prefix.
        return std::equal(path.begin(), path.end(), open.end() - static_cast<std::ptrdiff_t>(path.size()),
                          [](std::string_view name, const Open& each) { return name == each.local; });
    };
    for (;;) {
        const Event event = reader.next();
        // On a read error, the elements whose end tags were already read are still returned.
        if (event.kind == Event::Kind::eof || event.kind == Event::Kind::error) return found;
        if (event.kind == Event::Kind::start) {
            // end stays 0 until the end tag is read; the start event's raw text becomes the
            // attribute text.
            open.push_back({event.name.local(), {event.offset, 0, event.name.raw(), event.raw}});
        } else if (event.kind == Event::Kind::end && !open.empty()) {
            // An element is appended when its end tag is read, while it is still on the stack, so
            // an inner match precedes an enclosing one.
            if (matches()) {
                // The reader's position after the end event marks the byte just past the end tag.
                open.back().span.end = reader.position();
                found.push_back(open.back().span);
            }
            open.pop_back();
        }
    }
}

std::string_view attribute_value(std::string_view attributes, std::string_view qualified) {
    for (std::size_t at = 0; (at = attributes.find(qualified, at)) != std::string_view::npos; at += qualified.size()) {
        // The name must begin the text or follow whitespace, so a search for "r:id" does not match
        // inside "xr:id".
        const bool starts = at == 0 || attributes[at - 1] == ' ' || attributes[at - 1] == '\t' ||
                            attributes[at - 1] == '\n' || attributes[at - 1] == '\r';
        std::size_t i = at + qualified.size();
        while (i < attributes.size() && (attributes[i] == ' ' || attributes[i] == '\t' || attributes[i] == '\n' || attributes[i] == '\r')) ++i;
        if (!starts || i >= attributes.size() || attributes[i] != '=') continue;
        ++i;
        while (i < attributes.size() && (attributes[i] == ' ' || attributes[i] == '\t' || attributes[i] == '\n' || attributes[i] == '\r')) ++i;
        if (i >= attributes.size() || (attributes[i] != '"' && attributes[i] != '\'')) continue;
        const std::size_t close = attributes.find(attributes[i], i + 1);
        // An unclosed quote yields an empty value.
        if (close == std::string_view::npos) return {};
        return attributes.substr(i + 1, close - i - 1);
    }
    return {};
}

std::string Splice::apply(std::string_view xml) const {
    std::vector<const Edit*> order;
    for (const Edit& edit : edits_) order.push_back(&edit);
    // The stable sort keeps insertion order for equal offsets, so two inserts at one offset appear
    // in the order they were added.
    std::ranges::stable_sort(order, {}, [](const Edit* edit) { return edit->begin; });
    std::string out;
    out.reserve(xml.size());
    std::size_t at = 0;
    for (const Edit* edit : order) {
        out.append(xml.substr(at, edit->begin - at));
        out += edit->text;
        // at never moves backwards, and a zero-width insert leaves it where it was.
        at = std::max(at, edit->end);
    }
    out.append(xml.substr(at));
    return out;
}

}  // namespace velmora::write::edit
