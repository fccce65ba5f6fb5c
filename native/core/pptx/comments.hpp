// Comment authors and comments of both formats decks hold: the PresentationML
// lists (p:cmAuthorLst, p:cmLst) and the threaded lists of 2018 with replies.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/base/error.hpp"
#include "core/base/hash.hpp"

namespace velmora::core {

struct CommentAuthor {
    std::string id;
    std::string name;
    std::optional<std::string> initials;

    bool operator==(const CommentAuthor&) const = default;
};

// Authors in their order, with a lookup by id where an id's first author wins.
class AuthorIndex {
public:
    AuthorIndex() = default;
    // Implicit: any author list can be looked up.
    AuthorIndex(std::vector<CommentAuthor> authors);

    const std::vector<CommentAuthor>& list() const { return authors_; }
    const CommentAuthor* find(std::string_view id) const;

private:
    std::vector<CommentAuthor> authors_;
    std::unordered_map<std::string, std::size_t, SmallHash, std::equal_to<>> by_id_;
};

struct Comment {
    std::string text;
    std::optional<std::string> author;    // the author's name, or the raw id when no author has it
    std::optional<std::string> initials;
    std::optional<std::string> date;      // as written
    bool reply = false;

    bool operator==(const Comment&) const = default;
};

// Both fail only with an Xml error whose part name is empty; a part without
// any element gives an empty list.
Result<std::vector<CommentAuthor>> parse_authors(std::string_view bytes);
// Author ids resolve against `authors`, the authors of both formats together.
// Replies follow their parent comment.
Result<std::vector<Comment>> parse_comments(std::string_view bytes, const AuthorIndex& authors);

}  // namespace velmora::core
