// Comment authors and comments of both formats: PresentationML's p:cmAuthor
// and p:cm, and the threaded p188:author and p188:cm with their replies.
#include "core/pptx/comments.hpp"

#include <algorithm>

#include "core/model/attribute_values.hpp"
#include "core/model/part_root.hpp"
#include "core/pptx/slide_parser.hpp"
#include "core/xml/mc.hpp"

namespace velmora::core {
namespace {

using xml::Event;
using xml::Reader;
using xml::XmlStatus;

// Both parts list their entries directly under the root, whatever its name.
Status read_root_children(std::string_view bytes, xml::ChildHandler handler) {
    return read_part_root(
        bytes, [handler](Reader& reader, const Event&) { return xml::children_inner(reader, handler); },
        EmptyPart::is_empty);
}

// What both comment formats carry on their start tags, with empty text: the
// author id resolved to a known author's name and initials (an unknown id
// stands for itself), and the date from `date_attribute`.
Comment header(const Reader& reader, const Event& start, std::string_view date_attribute,
               const AuthorIndex& authors) {
    Comment comment;
    comment.author = present_attr(plain_attr(reader, start, "authorId"));
    if (comment.author) {
        if (const CommentAuthor* known = authors.find(*comment.author)) {
            comment.author = known->name;
            comment.initials = known->initials;
        }
    }
    comment.date = present_attr(plain_attr(reader, start, date_attribute));
    return comment;
}

struct CommentList {
    const AuthorIndex& authors;
    std::vector<Comment> comments;

    // An index, not a reference: replies appended later may move the comment.
    std::size_t add(const Reader& reader, const Event& start, std::string_view date_attribute) {
        comments.push_back(header(reader, start, date_attribute, authors));
        return comments.size() - 1;
    }
};

// p:cm: the text is all of its p:text children's character content.
XmlStatus read_legacy(Reader& reader, const Event& start, CommentList& list) {
    const std::size_t at = list.add(reader, start, "dt");
    return xml::children_inner(reader, [&list, at](Reader& inner, const Event& child) -> XmlStatus {
        return child.name.is(xml::presentationml, "text") ? inner.text_content(list.comments[at].text) : XmlStatus{};
    });
}

// p188:txBody, whose paragraphs replace `text`.
XmlStatus read_threaded_text(Reader& reader, std::string& text) {
    TextBody body;
    if (auto read = slide_xml::Parser::text_body(reader, body); !read) return read;
    text.clear();
    body.write_text(text);
    return {};
}

// p188:cm, or one of its p188:reply entries when `reply`. Replies are
// appended as they are read, so they follow their comment in document order.
XmlStatus read_threaded(Reader& reader, const Event& start, bool reply, CommentList& list) {
    const std::size_t at = list.add(reader, start, "created");
    list.comments[at].reply = reply;
    return xml::children_inner(reader, [&list, at, reply](Reader& inner, const Event& child) -> XmlStatus {
        if (child.name.is(xml::powerpoint_2018, "txBody")) return read_threaded_text(inner, list.comments[at].text);
        if (reply || !child.name.is(xml::powerpoint_2018, "replyLst")) return {};
        return xml::children_inner(inner, [&list](Reader& entry_reader, const Event& entry) -> XmlStatus {
            if (!entry.name.is(xml::powerpoint_2018, "reply")) return {};
            return read_threaded(entry_reader, entry, true, list);
        });
    });
}

}  // namespace

Result<std::vector<CommentAuthor>> parse_authors(std::string_view bytes) {
    std::vector<CommentAuthor> authors;
    auto read = read_root_children(bytes, [&authors](Reader& reader, const Event& start) -> XmlStatus {
        if (!start.name.is(xml::presentationml, "cmAuthor") && !start.name.is(xml::powerpoint_2018, "author"))
            return {};
        auto id = present_attr(plain_attr(reader, start, "id"));
        auto name = present_attr(plain_attr(reader, start, "name"));
        if (id && name)
            authors.push_back({std::move(*id), std::move(*name), nonempty_attr(plain_attr(reader, start, "initials"))});
        return {};
    });
    if (!read) return fail(std::move(read.error()));
    return authors;
}

AuthorIndex::AuthorIndex(std::vector<CommentAuthor> authors) : authors_(std::move(authors)) {
    by_id_.reserve(authors_.size());
    for (std::size_t i = 0; i < authors_.size(); ++i) by_id_.try_emplace(authors_[i].id, i);
}

const CommentAuthor* AuthorIndex::find(std::string_view id) const {
    const auto found = by_id_.find(id);
    return found == by_id_.end() ? nullptr : &authors_[found->second];
}

Result<std::vector<Comment>> parse_comments(std::string_view bytes, const AuthorIndex& authors) {
    CommentList list{authors, {}};
    auto read = read_root_children(bytes, [&list](Reader& reader, const Event& start) -> XmlStatus {
        if (start.name.is(xml::presentationml, "cm")) return read_legacy(reader, start, list);
        if (start.name.is(xml::powerpoint_2018, "cm")) return read_threaded(reader, start, false, list);
        return {};
    });
    if (!read) return fail(std::move(read.error()));
    return std::move(list.comments);
}

}  // namespace velmora::core
