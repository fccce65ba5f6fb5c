// The comment authors of an edited deck. Comments name their author by a
// number in the deck's author list, and number themselves per author; a
// comment brought over from another deck (or copied with its slide) is given
// its author's number in this deck, found by name or added to the list, and
// the next free number of that author.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::write::edit {

class CommentAuthors {
public:
    // The list as written in a comment authors part (`p:cmAuthorLst`).
    static CommentAuthors parse(std::string_view xml);

    // The comments of a comment list part, their authors given by `authors`
    // (the list of the deck they come from), moved onto this list.
    std::string adopt(std::string_view comments, const CommentAuthors& authors);

    bool changed() const { return changed_; }
    bool empty() const { return authors_.empty(); }
    std::string xml() const;

private:
    struct Author {
        std::uint32_t id = 0;
        std::string name;  // as written, escaped
        std::string initials;
        std::uint32_t last_index = 0;
        std::uint32_t color = 0;
    };

    // This list's author for `author`, added when no author has its name.
    Author& match(const Author& author);

    std::vector<Author> authors_;
    bool changed_ = false;
};

// The author list of threaded comments (`p188:authorLst`), whose authors
// comments name by a unique id: authors of another deck are added to it
// unless an author of that id is there.
class ThreadedAuthors {
public:
    explicit ThreadedAuthors(std::string xml) : xml_(std::move(xml)) {}

    void add_from(std::string_view other);
    bool changed() const { return !added_.empty(); }
    std::string xml() const;

private:
    std::string xml_;
    std::vector<std::string> ids_;  // of the authors listed and added
    std::string added_;
};

}  // namespace velmora::write::edit
