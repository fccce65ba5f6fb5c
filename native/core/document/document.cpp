/*
 * Implements the document handle's reads. Slides are parsed on each request, from the legacy deck
 * or else from this handle's own package. Whole-deck calls size their worker pool from the
 * compressed slide sizes the archive index declares, and hand out large slides first. Sections map
 * slide ids to positions, metadata parts are found by root relationship or usual path, and comment
 * authors are read once into state shared by every copy.
 */
#include "core/document/document.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <numeric>
#include <unordered_map>

#include "core/document/parse_part.hpp"

namespace velmora::core {
namespace {

constexpr std::string_view no_package_parts = "a legacy binary presentation has no package parts";

// parse_part yields the content and the parser's report. The report is moved out only when a
// destination is given; slide_part passes none.
Result<SlideContent> parse_slide_content(const Package& package, std::string_view name, SlideReport* report) {
    auto parsed = parse_part(package, name, parse_slide);
    if (!parsed) return fail(parsed.error());
    if (report) *report = std::move(parsed->second);
    return std::move(parsed->first);
}

// A failure to locate the part passes through. An absent part is an empty optional rather than an
// error, and any other part is parsed by the type's own parse function.
template <class Properties>
Result<std::optional<Properties>> parse_properties(const Package& package, Result<std::optional<std::string>> name) {
    if (!name) return fail(name.error());
    if (!*name) return std::optional<Properties>();
    return parse_part(package, **name, Properties::parse);
}

// Every author of the presentation's author parts of both formats; a part
// that cannot be read or parsed adds none.
std::vector<CommentAuthor> read_comment_authors(Package& package, std::string_view presentation_part) {
    std::vector<CommentAuthor> authors;
    auto rels = package.rels(presentation_part);
    if (!rels) return authors;
    for (const opc::Relationship& relationship : (*rels)->relationships) {
        const RelKind kind = rel_kind_of(relationship.type);
        if (kind != RelKind::CommentAuthors && kind != RelKind::ModernAuthors) continue;
        const auto name = (*rels)->resolve(relationship);
        if (!name) continue;
        auto parsed = parse_part(package, *name, parse_authors);
        if (parsed) std::ranges::move(*parsed, std::back_inserter(authors));
    }
    return authors;
}

}  // namespace

Error legacy_has_no_parts() { return Error::unsupported(std::string(no_package_parts)); }

Document::Document(std::shared_ptr<const Shared> shared, std::uint64_t threads)
    : shared_(std::move(shared)), threads_(threads) {
    // A legacy deck leaves package_ empty, so package() returns null and the package-only methods
    // take their legacy branch.
    if (shared_->package) package_ = shared_->package->handle();
}

Document& Document::operator=(const Document& other) {
    // Assigning through a copy builds a fresh package handle from the shared state instead of
    // taking over the other handle's caches.
    if (this != &other) *this = Document(other);
    return *this;
}

std::size_t Document::workers_for(std::span<const std::size_t> indexes) const {
    // A cap the caller set is taken as it is; the automatic count is paid for.
    if (threads_ != 0 || !package_ || indexes.size() < 2) return worker_count(threads_, is_legacy(), indexes.size());
    // Summing stops once every worker is paid for, so a hostile declared
    // size cannot overflow the total, and the cores are only asked for (a
    // few reads of /proc and /sys) once a second worker is.
    auto index = indexes.begin();
    std::uint64_t bytes = 0;
    const auto sum_until = [&](std::uint64_t enough) {
        for (; index != indexes.end() && bytes < enough; ++index)
            bytes += std::min(compressed_slide_bytes(*index), enough);
    };
    // The first pass chooses between one worker and more without asking for the core count. index
    // and bytes carry over, so the second pass resumes at the first slide not yet counted.
    sum_until(slide_bytes_per_worker);
    if (bytes < slide_bytes_per_worker) return 1;
    const std::size_t workers = worker_count(0, false, indexes.size());
    sum_until(static_cast<std::uint64_t>(workers - 1) * slide_bytes_per_worker);
    return workers_paid_by(workers, bytes);
}

std::uint64_t Document::compressed_slide_bytes(std::size_t index) const {
    if (!package_) return 0;
    // A slide part missing from the package counts as 0 bytes. Otherwise the size is that of the
    // part's first archive entry.
    const auto part = package_->part_index(slide_refs()[index].part);
    return part ? package_->archive().entries()[package_->parts()[*part].first_entry()].compressed_size : 0;
}

std::vector<std::size_t> Document::largest_first(std::span<const std::size_t> indexes) const {
    // Sizes are looked up once before sorting, not on each comparison. The order holds positions
    // into `indexes`: sizes 5, 9, 5 give 1, 0, 2.
    std::vector<std::uint64_t> sizes(indexes.size());
    for (std::size_t position = 0; position < indexes.size(); ++position)
        sizes[position] = compressed_slide_bytes(indexes[position]);
    std::vector<std::size_t> order(indexes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::ranges::stable_sort(order, std::greater<>(), [&sizes](std::size_t position) { return sizes[position]; });
    return order;
}

Result<Slide> Document::slide(std::size_t index) const {
    if (index >= slide_count()) return fail(Error::slide_not_found(index));
    Slide slide;
    slide.part = shared_->slides[index].part;
    slide.document = this;
    slide.index = index;
    // A legacy slide comes from the deck and keeps a default report. A package slide is parsed
    // from its part with the report filled.
    if (const LegacyDeck* deck = legacy()) {
        auto content = deck->slide(index);
        if (!content) return fail(content.error());
        slide.content = std::make_shared<const SlideContent>(std::move(*content));
        return slide;
    }
    auto content = parse_slide_content(*package_, slide.part, &slide.report);
    if (!content) return fail(content.error());
    slide.content = std::make_shared<const SlideContent>(std::move(*content));
    return slide;
}

Result<SlideContent> Document::slide_part(std::string_view name) const {
    if (!package_) return fail(legacy_has_no_parts());
    return parse_slide_content(*package_, name, nullptr);
}

std::vector<SectionSlides> Document::sections() const {
    // The first slide with an id stands for it.
    std::unordered_map<std::uint32_t, std::size_t> position_of;
    position_of.reserve(slide_count());
    for (std::size_t i = 0; i < slide_count(); ++i)
        if (const auto id = shared_->slides[i].id) position_of.try_emplace(*id, i);

    std::vector<SectionSlides> sections;
    sections.reserve(presentation().sections.size());
    for (const Section& section : presentation().sections) {
        std::vector<std::size_t> positions;
        // Slides without an id, such as those taken from relationships, are never found, and ids
        // with no slide are dropped. Ids 256, 257, 256 and a section of 256 and 300 give positions
        // [0].
        for (const std::uint32_t id : section.slide_ids)
            if (const auto found = position_of.find(id); found != position_of.end()) positions.push_back(found->second);
        sections.emplace_back(section.name, std::move(positions));
    }
    return sections;
}

Result<std::optional<std::string>> Document::metadata_part(RelKind kind, std::string_view conventional_path) const {
    // A legacy deck's answer is absent, not an error, while unreadable root relationships are an
    // error.
    if (!package_) return std::optional<std::string>();
    auto rels = package_->rels("/");
    if (!rels) return fail(rels.error());
    for (const opc::Relationship& relationship : (*rels)->relationships) {
        if (rel_kind_of(relationship.type) != kind) continue;
        // The first relationship of the kind for which existing_target gives a name wins. Only
        // when none does is the usual path tried.
        if (auto name = existing_target(*package_, **rels, relationship)) return name;
    }
    if (package_->has(conventional_path)) return std::optional<std::string>(conventional_path);
    return std::optional<std::string>();
}

Result<std::optional<CoreProperties>> Document::core_properties() const {
    if (const LegacyDeck* deck = legacy()) return deck->properties().core;
    return parse_properties<CoreProperties>(*package_,
                                            metadata_part(RelKind::CoreProperties, "/docProps/core.xml"));
}

Result<std::optional<AppProperties>> Document::app_properties() const {
    if (const LegacyDeck* deck = legacy()) return deck->properties().app;
    return parse_properties<AppProperties>(*package_,
                                           metadata_part(RelKind::ExtendedProperties, "/docProps/app.xml"));
}

const AuthorIndex& Document::comment_authors() const {
    const Shared& shared = *shared_;
    // The first caller on any copy fills the shared list, reading through its own package handle,
    // and later callers on any thread only read it. A legacy deck's list stays empty.
    std::call_once(shared.authors_once, [&] {
        if (package_) shared.authors = read_comment_authors(*package_, shared.presentation_part);
    });
    return shared.authors;
}

}  // namespace velmora::core
