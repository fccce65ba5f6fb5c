/*
 * Reads, extends and rewrites comment author lists by splicing text, not by rebuilding documents.
 * CommentAuthors parses `p:cmAuthorLst`, maps each incoming comment to one of its authors by name,
 * renumbers the comment, and writes the whole list back out. ThreadedAuthors keeps its list's text
 * as given and adds the new `author` elements at the end of the list.
 */
#include "write/edit/comment_authors.hpp"

#include <algorithm>
#include <charconv>

#include "write/edit/xml_splice.hpp"
#include "write/xml/constants.hpp"

namespace velmora::write::edit {

namespace {

// Missing or unparsable text reads as 0, since from_chars leaves `value` untouched on failure.
std::uint32_t number(std::string_view text) {
    std::uint32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Replaces an attribute's value inside a start tag found in `xml`.
void set_attribute(std::string_view xml, const ElementSpan& element, std::string_view name, std::string value,
                   Splice& splice) {
    const std::string_view current = attribute_value(element.attributes, name);
    // An attribute that is missing or empty is left as it is, so nothing is ever inserted into a
    // tag.
    if (current.data() == nullptr || current.empty()) return;
    // The value is a view into `xml`, so its offset from the start gives the splice position in
    // the original text.
    const auto at = static_cast<std::size_t>(current.data() - xml.data());
    splice.replace(at, at + current.size(), std::move(value));
}

}  // namespace

CommentAuthors CommentAuthors::parse(std::string_view xml) {
    CommentAuthors out;
    for (const ElementSpan& element : find_elements(xml, {"cmAuthorLst", "cmAuthor"})) {
        const auto value = [&](std::string_view name) { return attribute_value(element.attributes, name); };
        out.authors_.push_back({number(value("id")), std::string(value("name")), std::string(value("initials")),
                                number(value("lastIdx")), number(value("clrIdx"))});
    }
    return out;
}

CommentAuthors::Author& CommentAuthors::match(const Author& author) {
    const auto found = std::ranges::find(authors_, author.name, &Author::name);
    if (found != authors_.end()) return *found;
    // A new author takes one past the highest id, not the count: ids 0, 1 and 5 give 6.
    std::uint32_t id = 0;
    for (const Author& each : authors_) id = std::max(id, each.id + 1);
    changed_ = true;
    // The colour index cycles through eight by the list's size before the add, so a fourth author
    // gets 3.
    return authors_.emplace_back(Author{id, author.name, author.initials, 0, static_cast<std::uint32_t>(authors_.size() % 8)});
}

std::string CommentAuthors::adopt(std::string_view comments, const CommentAuthors& authors) {
    Splice splice;
    for (const ElementSpan& comment : find_elements(comments, {"cmLst", "cm"})) {
        const std::uint32_t id = number(attribute_value(comment.attributes, "authorId"));
        const auto theirs = std::ranges::find(authors.authors_, id, &Author::id);
        // An id the source list lacks becomes a placeholder named "Unknown", which is then matched
        // by that name or added like any other author.
        Author& ours = match(theirs != authors.authors_.end() ? *theirs : Author{id, "Unknown", "U", 0, 0});
        // Example: if ours has the same name as id 0 with lastIdx 4, the comment becomes authorId
        // 0, idx 5.
        ++ours.last_index;
        changed_ = true;
        set_attribute(comments, comment, "authorId", std::to_string(ours.id), splice);
        set_attribute(comments, comment, "idx", std::to_string(ours.last_index), splice);
    }
    // Every replacement is an offset into the original comments text, and all of them are applied
    // together here.
    return splice.apply(comments);
}

std::string CommentAuthors::xml() const {
    std::string out(xml::declaration);
    out += "<p:cmAuthorLst xmlns:a=\"" + std::string(xml::drawing_ns) + "\" xmlns:r=\"" +
           std::string(xml::relationships_ns) + "\" xmlns:p=\"" + std::string(xml::presentation_ns) + "\">";
    for (const Author& author : authors_) {
        out += "<p:cmAuthor id=\"" + std::to_string(author.id) + "\" name=\"" + author.name + "\" initials=\"" +
               author.initials + "\" lastIdx=\"" + std::to_string(author.last_index) + "\" clrIdx=\"" +
               std::to_string(author.color) + "\"/>";
    }
    return out + "</p:cmAuthorLst>";
}

void ThreadedAuthors::add_from(std::string_view other) {
    const auto lists = find_elements(xml_, {"authorLst"});
    if (lists.empty()) return;
    const std::string prefix(lists.front().prefix());
    if (ids_.empty()) {
        // This list's own ids are read once, on the first call, so each later source is checked
        // against them and against the ids added since.
        for (const ElementSpan& ours : find_elements(xml_, {"authorLst", "author"}))
            ids_.emplace_back(attribute_value(ours.attributes, "id"));
    }
    for (const ElementSpan& author : find_elements(other, {"authorLst", "author"})) {
        const std::string id(attribute_value(author.attributes, "id"));
        if (id.empty() || std::ranges::find(ids_, id) != ids_.end()) continue;
        ids_.push_back(id);
        // An author written with another prefix is written again with this
        // list's, as its attributes alone.
        if (author.prefix() == prefix) {
            added_ += other.substr(author.begin, author.end - author.begin);
        } else {
            added_ += "<" + prefix + "author" + std::string(author.attributes) + "/>";
        }
    }
}

std::string ThreadedAuthors::xml() const {
    const auto lists = find_elements(xml_, {"authorLst"});
    if (lists.empty() || added_.empty()) return xml_;
    const ElementSpan& list = lists.front();
    const std::string_view text = xml_;
    // The character two before the element's end is '/' only for a self-closing list, which must
    // be opened and closed around the additions.
    if (text[list.end - 2] == '/') {
        // An empty list written as one tag.
        const std::string name(list.qualified);
        return xml_.substr(0, list.end - 2) + ">" + added_ + "</" + name + ">" + xml_.substr(list.end);
    }
    // Otherwise the additions go just before the list's end tag.
    const std::size_t close = text.rfind("</", list.end - 1);
    return xml_.substr(0, close) + added_ + xml_.substr(close);
}

}  // namespace velmora::write::edit
