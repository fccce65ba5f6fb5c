#include "write/edit/author_merge.hpp"

#include "write/edit/deck.hpp"

namespace velmora::write::edit {

namespace {

std::string_view text_of(const SourcePart& part) {
    const auto bytes = part.bytes.bytes();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

CommentAuthors numbered_authors(const Source& source) {
    const SourcePart* list = presentation_related(source, "commentAuthors");
    return list ? CommentAuthors::parse(text_of(*list)) : CommentAuthors();
}

}  // namespace

const SourcePart* presentation_related(const Source& source, std::string_view name) {
    const auto main = related(source.package(), "officeDocument");
    const SourcePart* presentation = main ? source.find(*main) : nullptr;
    const auto target = presentation ? related(*presentation, name) : std::nullopt;
    return target ? source.find(*target) : nullptr;
}

std::string AuthorMerge::adopt(std::string_view comments, const Source& from) {
    if (!numbered_) numbered_ = numbered_authors(deck_);
    auto [theirs, added] = theirs_.try_emplace(&from);
    if (added) theirs->second = numbered_authors(from);
    return numbered_->adopt(comments, theirs->second);
}

void AuthorMerge::add_threaded(const Source& from) {
    if (!threaded_from_.insert(&from).second) return;
    const SourcePart* theirs = presentation_related(from, "authors");
    if (!theirs) return;
    if (!threaded_) {
        const SourcePart* ours = presentation_related(deck_, "authors");
        threaded_is_new_ = !ours;
        threaded_.emplace(std::string(text_of(ours ? *ours : *theirs)));
    }
    threaded_->add_from(text_of(*theirs));
}

std::optional<AuthorMerge::List> AuthorMerge::numbered_list() const {
    if (!numbered_ || !numbered_->changed()) return std::nullopt;
    return List{numbered_->xml(), !presentation_related(deck_, "commentAuthors")};
}

std::optional<AuthorMerge::List> AuthorMerge::threaded_list() const {
    if (!threaded_ || (!threaded_->changed() && !threaded_is_new_)) return std::nullopt;
    return List{threaded_->xml(), threaded_is_new_};
}

}  // namespace velmora::write::edit
