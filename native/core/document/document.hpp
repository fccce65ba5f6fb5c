// One opened deck, package or legacy, and the slides it hands out by
// position. Opening finds the presentation part even in a damaged package,
// resolves the slide list once and records what it worked around; slides are
// parsed anew on every request and follow their relationships to notes,
// comments, charts, diagrams, pictures and embedded objects.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/archive/source.hpp"
#include "core/document/extract_report.hpp"
#include "core/document/markdown.hpp"
#include "core/document/parallel.hpp"
#include "core/document/slide_layout.hpp"
#include "core/document/text.hpp"
#include "core/model/content.hpp"
#include "core/model/presentation.hpp"
#include "core/model/properties.hpp"
#include "core/model/rel_kind.hpp"
#include "core/opc/package.hpp"
#include "core/ppt/legacy_deck.hpp"
#include "core/pptx/chart.hpp"
#include "core/pptx/comments.hpp"
#include "core/pptx/diagram.hpp"
#include "core/pptx/slide.hpp"

namespace velmora::core {

// How the presentation part was found, in the order the methods are tried
// (a legacy deck has its own).
enum class LocatedBy : std::uint8_t { legacy_stream, relationship, content_type, conventional_path };
std::string_view located_by_name(LocatedBy located);

struct DocumentDefects {
    LocatedBy located = LocatedBy::relationship;
    // Slide-list entries naming no usable part: (position in the list, relationship id).
    std::vector<std::pair<std::size_t, std::string>> unresolved_slides;
    // The slides came from the presentation's relationships (package), or
    // the legacy reader re-attached a lost slide (legacy deck).
    bool slides_recovered_from_rels = false;

    bool operator==(const DocumentDefects&) const = default;
};

struct SlideRef {
    std::string part;
    std::string rel_id;              // empty for a legacy slide
    std::optional<std::uint32_t> id;  // absent for slides taken from relationships

    bool operator==(const SlideRef&) const = default;
};

struct ImageRef {
    std::uint32_t shape_id = 0;
    std::string rel_id;
    std::optional<std::string> part;
    std::optional<std::string> content_type;
    std::optional<std::string> external;  // the target as written

    bool operator==(const ImageRef&) const = default;
};

struct ObjectRef {
    std::uint32_t shape_id = 0;
    std::optional<std::string> prog_id;
    std::optional<std::string> rel_id;
    std::optional<std::string> part;
    std::optional<std::string> content_type;
    std::optional<std::string> external;

    bool operator==(const ObjectRef&) const = default;
};

// A section's name and the positions of the slides it lists.
using SectionSlides = std::pair<std::string, std::vector<std::size_t>>;

inline constexpr std::string_view legacy_presentation_part = "PowerPoint Document";

// The Unsupported error of operations that need package parts on a legacy deck.
Error legacy_has_no_parts();

class Document;

// One parsed slide, referring to its document for further reads; the
// document must outlive it. The content is immutable and shared, so copies
// of a slide (one per slide-list entry naming the part, or one per call on
// a kept slide) cost no parse.
struct Slide {
    std::string part;
    std::shared_ptr<const SlideContent> content;
    SlideReport report;
    const Document* document = nullptr;
    std::size_t index = 0;

    bool hidden() const { return !content->show; }

    Result<std::shared_ptr<const opc::Relationships>> rels() const;
    // The resolved name of the first internal relationship of `kind`; the
    // part may not exist.
    Result<std::optional<std::string>> related_part(RelKind kind) const;

    Result<std::optional<std::string>> notes_part() const;
    // The body placeholder's paragraphs, else those of every text shape
    // that is not furniture or the slide image.
    Result<std::optional<TextBody>> notes() const;
    // The notes as text, absent when they hold no words.
    Result<std::optional<std::string>> notes_text() const;

    // The existing part a graphic frame's relationship names.
    Result<std::string> frame_part(std::string_view rel_id) const;
    Result<ChartData> chart(std::string_view rel_id) const;
    Result<DiagramData> diagram(std::string_view rel_id) const;
    // (shape id, parsed frame) in walk order; the first failure fails all.
    Result<std::vector<std::pair<std::uint32_t, ChartData>>> charts() const;
    Result<std::vector<std::pair<std::uint32_t, DiagramData>>> diagrams() const;
    // The comments of the slide's comments part (either format), or of a
    // legacy slide's comment records.
    Result<std::vector<Comment>> comments() const;
    // The layout the slide is on, with the frames its placeholders inherit;
    // absent when it names no layout (and on a legacy deck).
    Result<std::optional<SlideLayoutInfo>> layout() const;

    Result<std::vector<ImageRef>> images() const;
    Result<Bytes> image_bytes(const ImageRef& image) const;
    Result<std::vector<ObjectRef>> objects() const;
    Result<Bytes> object_bytes(const ObjectRef& object) const;

    // An external target as written, an internal one resolved; absent when
    // the slide has no such relationship.
    Result<std::optional<std::string>> hyperlink_target(std::string_view rel_id) const;

    // Adds the parser's findings: unknown graphic frames and skipped elements.
    void merge_parse_report(ExtractReport& report) const;
    // The slide's text with the options, problems recorded in `report`.
    std::string text_reporting(const TextOptions& options, ExtractReport& report) const;
    // Each shape that gives the slide's text with the options (notes and
    // comments aside), in the options' order, with its text.
    std::vector<std::pair<const Shape*, std::string>> shape_texts(const TextOptions& options,
                                                                  ExtractReport& report) const;

    // The slide as Markdown blocks joined by blank lines, without a trailing newline.
    std::string markdown(const MarkdownOptions& options, ExtractReport& report) const;
    // One shape's Markdown block, if it gives one (a group's children are
    // the caller's to walk); links and image targets come from `rels`.
    std::optional<std::string> shape_markdown(const Shape& shape, const opc::Relationships* rels, bool images,
                                              ExtractReport& report) const;
};

class Document {
public:
    // The opened deck's state, fixed once opening has finished, shared by
    // every copy of the handle and safe to read from several threads.
    struct Shared {
        Presentation presentation;
        std::string presentation_part;
        std::vector<SlideRef> slides;
        DocumentDefects defects;
        std::optional<Package> package;  // only ever copied from, never read through
        std::shared_ptr<const LegacyDeck> legacy;

        mutable std::once_flag authors_once;
        mutable AuthorIndex authors;
        // Layouts and their masters, parsed once for what slides inherit.
        LayoutCache layouts;
    };

    // A compound file (legacy deck, or refused when encrypted) or a ZIP
    // package whose parts are read within `limits`.
    static Result<Document> from_source(SourcePtr source, const InflateLimits& limits = {});
    static Result<Document> from_package(Package package);
    static Result<Document> from_legacy(LegacyDeck deck);

    // A handle over opened state, with package caches of its own.
    Document(std::shared_ptr<const Shared> shared, std::uint64_t threads);
    Document(const Document& other) : Document(other.shared_, other.threads_) {}
    Document& operator=(const Document& other);
    Document(Document&&) noexcept = default;
    Document& operator=(Document&&) noexcept = default;

    const std::shared_ptr<const Shared>& shared() const { return shared_; }
    // The worker cap of whole-deck calls; 0 lets the deck's size choose, up
    // to one worker per core.
    std::uint64_t threads() const { return threads_; }
    void set_threads(std::uint64_t threads) { threads_ = threads; }

    bool is_legacy() const { return shared_->legacy != nullptr; }
    const Presentation& presentation() const { return shared_->presentation; }
    const std::string& presentation_part() const { return shared_->presentation_part; }
    const std::vector<SlideRef>& slide_refs() const { return shared_->slides; }
    const DocumentDefects& defects() const { return shared_->defects; }
    std::size_t slide_count() const { return shared_->slides.size(); }
    // This handle's package, null for a legacy deck. Reads fill its caches,
    // which belong to this handle alone.
    Package* package() const { return package_ ? &*package_ : nullptr; }
    const LegacyDeck* legacy() const { return shared_->legacy.get(); }

    Result<Slide> slide(std::size_t index) const;
    // Any slide-family part of the package, such as a notes slide.
    Result<SlideContent> slide_part(std::string_view name) const;
    std::vector<SectionSlides> sections() const;

    // A package-level part by relationship kind, else by its usual name.
    Result<std::optional<std::string>> metadata_part(RelKind kind, std::string_view conventional_path) const;
    Result<std::optional<CoreProperties>> core_properties() const;
    Result<std::optional<AppProperties>> app_properties() const;
    // The authors of both comments formats, read on first request.
    const AuthorIndex& comment_authors() const;

    // step(document, slide or error) for each entry of `indexes` (valid
    // slide indexes, repeats allowed), on up to `threads` workers, each with
    // its own copy of this document; results in the order of `indexes`.
    template <class Step>
    auto map_slides_at(std::span<const std::size_t> indexes, Step step) const
        -> Result<std::vector<std::invoke_result_t<Step&, const Document&, Result<Slide>>>>;

    // One text per entry of `indexes` and the report of them all.
    Result<std::pair<std::vector<std::string>, ExtractReport>> slide_texts_at(std::span<const std::size_t> indexes,
                                                                              const TextOptions& options) const;
    // The deck's slide texts, blank lines between them.
    Result<std::pair<std::string, ExtractReport>> text_reporting(const TextOptions& options) const;
    // The Markdown of the slides `indexes` names, thematic breaks between
    // them, ending with a newline unless empty.
    Result<std::pair<std::string, ExtractReport>> markdown_at(std::span<const std::size_t> indexes,
                                                              const MarkdownOptions& options) const;

private:
    // The workers a whole-deck call over `indexes` starts: up to the cap
    // that was set; without one, up to one per core but one more only for
    // each `slide_bytes_per_worker` of the slides' compressed XML, so that
    // a small deck is read on the calling thread.
    std::size_t workers_for(std::span<const std::size_t> indexes) const;
    // What the archive's index declares of the slide part's compressed
    // size, known before anything is read; 0 for a legacy slide.
    std::uint64_t compressed_slide_bytes(std::size_t index) const;
    // The positions of `indexes` by the compressed size of their slide
    // parts, largest first (ties in position order), so that no worker is
    // left with a big slide at the end while the others wait.
    std::vector<std::size_t> largest_first(std::span<const std::size_t> indexes) const;

    // render(slide, its report) for each entry of `indexes` on workers; a
    // slide that cannot be opened renders as "" with a failed_slides entry.
    // The strings in the order of `indexes`, the reports merged, and what
    // the archive reader worked around for the whole deck.
    template <class Render>
    Result<std::pair<std::vector<std::string>, ExtractReport>> render_slides_at(std::span<const std::size_t> indexes,
                                                                                Render render) const;

    std::shared_ptr<const Shared> shared_;
    mutable std::optional<Package> package_;
    std::uint64_t threads_ = 0;
};

// The parses of one whole-deck call: entries naming the same slide part
// (a slide list that repeats a slide, or repeated indexes) share one parse,
// made by whichever worker reaches the part first and released after its
// last entry, so repetition costs no more than the slide's text.
class SlideParses {
public:
    SlideParses(const Document& document, std::span<const std::size_t> indexes);

    // The slide of entry `position`, read through `reader` (the calling
    // worker's own handle) unless another entry has parsed its part.
    Result<Slide> at(const Document& reader, std::size_t position);

private:
    struct Shared {
        std::once_flag parsed;
        std::optional<Result<Slide>> slide;
        std::atomic<std::size_t> entries_left{0};
    };
    static constexpr std::size_t unshared = SIZE_MAX;

    std::span<const std::size_t> indexes_;
    std::vector<std::size_t> shared_of_;  // per entry: its slot, or unshared
    std::unique_ptr<Shared[]> shared_;
};

template <class Step>
auto Document::map_slides_at(std::span<const std::size_t> indexes, Step step) const
    -> Result<std::vector<std::invoke_result_t<Step&, const Document&, Result<Slide>>>> {
    const std::size_t workers = workers_for(indexes);
    SlideParses parses(*this, indexes);
    const std::vector<std::size_t> order = workers > 1 ? largest_first(indexes) : std::vector<std::size_t>();
    return map_positions(
        indexes.size(), workers, [this] { return Document(*this); },
        [&](const Document& document, std::size_t position) { return step(document, parses.at(document, position)); },
        order);
}

template <class Render>
Result<std::pair<std::vector<std::string>, ExtractReport>> Document::render_slides_at(
    std::span<const std::size_t> indexes, Render render) const {
    using Rendered = std::pair<std::string, ExtractReport>;
    auto slides = map_slides_at(indexes, [&render](const Document&, Result<Slide> slide) {
        Rendered rendered;
        if (slide)
            rendered.first = render(*slide, rendered.second);
        else
            rendered.second.failed_slides.emplace_back(0, slide.error().to_string());
        return rendered;
    });
    if (!slides) return fail(slides.error());

    std::pair<std::vector<std::string>, ExtractReport> result;
    result.first.reserve(slides->size());
    for (std::size_t position = 0; position < slides->size(); ++position) {
        auto& [text, report] = (*slides)[position];
        result.second.merge(indexes[position], report);
        result.first.push_back(std::move(text));
    }
    // Only the archive's own defects: the package-level checks (part names,
    // content types) say nothing about the text and cost a pass over every part.
    if (package_) result.second.add_archive_defects(package_->archive());
    return result;
}

}  // namespace velmora::core
