/*
 * Merges comment author lists as comments arrive from copies and imports. `adopt` parses the
 * deck's numbered list on its first call and caches each source's list by pointer. `add_threaded`
 * folds each source's threaded authors in once. The two getters then return a list only when it
 * changed or the deck had none. Every list is reached through presentation_related.
 */
#include "write/edit/author_merge.hpp"

#include "write/edit/deck.hpp"
#include "write/edit/xml_text.hpp"

namespace velmora::write::edit {

namespace {

// An absent list parses as an empty one, so a source without a list still has its comments
// adopted, under placeholder authors.
CommentAuthors numbered_authors(const Source& source) {
    const SourcePart* list = presentation_related(source, "commentAuthors");
    return list ? CommentAuthors::parse(XmlText(list->bytes).view()) : CommentAuthors();
}

}  // namespace

// Follows the package's officeDocument relationship to the presentation part, then that part's
// relationship of type `name`; null when any step finds nothing.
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
        // With no threaded list in the deck, the first source's list seeds it; its own authors
        // then add nothing, so only threaded_is_new_ makes threaded_list still return it.
        threaded_is_new_ = !ours;
        threaded_.emplace(std::string(XmlText((ours ? ours : theirs)->bytes).view()));
    }
    threaded_->add_from(XmlText(theirs->bytes).view());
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
