// The comment author lists of an edited deck as comments come in from
// copies and imports: the PresentationML list, which comments name by
// number, and the threaded comments' list, which they name by id.
#pragma once

#include <map>
#include <set>
#include <optional>
#include <string>
#include <string_view>

#include "write/edit/comment_authors.hpp"
#include "write/edit/source.hpp"

namespace velmora::write::edit {

class AuthorMerge {
public:
    explicit AuthorMerge(const Source& deck) : deck_(deck) {}

    // A comment list's bytes, its authors (those of `from`'s list) moved onto the deck's list.
    std::string adopt(std::string_view comments, const Source& from);
    // Threaded comments from `from`: its authors join the deck's list.
    void add_threaded(const Source& from);

    // A list to write: the deck's own written anew, or one it did not have.
    struct List {
        std::string xml;
        bool is_new = false;
    };
    std::optional<List> numbered_list() const;
    std::optional<List> threaded_list() const;

private:
    const Source& deck_;
    std::optional<CommentAuthors> numbered_;
    std::map<const Source*, CommentAuthors> theirs_;
    std::optional<ThreadedAuthors> threaded_;
    bool threaded_is_new_ = false;
    std::set<const Source*> threaded_from_;
};

// The part the presentation part of `source` relates to by a type of that name.
const SourcePart* presentation_related(const Source& source, std::string_view name);

}  // namespace velmora::write::edit
