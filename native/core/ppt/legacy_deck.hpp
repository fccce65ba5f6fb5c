// A legacy (PowerPoint 97 to 2003) deck's skeleton: the persist directory of
// its newest edit, the document's sizes, the slide list with outline texts,
// the notes of each slide, the picture store, the headers-and-footers
// settings and the document properties. Slides, their notes and their
// comments are read on demand.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/base/bytes.hpp"
#include "core/base/error.hpp"
#include "core/model/content.hpp"
#include "core/ppt/compound.hpp"
#include "core/ppt/legacy_headers_footers.hpp"
#include "core/ppt/legacy_properties.hpp"
#include "core/ppt/legacy_records.hpp"
#include "core/pptx/comments.hpp"

namespace velmora::core {

struct OutlineText {
    std::uint32_t text_type = 4;
    std::vector<Paragraph> paragraphs;
};

struct SlideEntry {
    std::uint32_t persist_id = 0;
    std::uint32_t slide_id = 0;
    std::vector<OutlineText> texts;
};

struct BlipSource {
    enum class Kind : std::uint8_t { none, pictures_stream, embedded };
    Kind kind = Kind::none;
    std::uint64_t offset = 0;  // into the pictures stream, or of a BLIP record header in the document stream
};

// A stored picture as an ordinary image file.
struct LegacyPicture {
    Bytes bytes;
    std::string content_type;
};

class LegacyDeck {
public:
    static Result<LegacyDeck> open(const Compound& compound);

    // The slide at `index` of the slide list, read anew from the stream.
    Result<SlideContent> slide(std::size_t index) const;
    // The notes paragraphs of the slide at `index`; nothing when it has no
    // usable notes page. Fails only for a bad index.
    Result<std::optional<std::vector<Paragraph>>> notes(std::size_t index) const;
    // The comments of the slide at `index`, in stream order; fails as
    // `slide` does.
    Result<std::vector<Comment>> comments(std::size_t index) const;
    // The picture of a 1-based picture-store reference; nothing when there is none.
    std::optional<LegacyPicture> picture(std::uint32_t reference) const;
    // The content type a picture-store reference's BLIP record stands for,
    // without unpacking it; nothing when there is no such record.
    std::optional<std::string_view> picture_content_type(std::uint32_t reference) const;

    // Re-attaches slide entries whose persist entry is lost to slide
    // containers that no persist entry names; run by `open`.
    void recover_missing_slides();

    const Bytes& document_stream() const { return document_; }
    const Bytes& pictures_stream() const { return pictures_; }
    const std::unordered_map<std::uint32_t, std::uint64_t>& persist_directory() const { return persist_; }
    const std::vector<SlideEntry>& slides() const { return slides_; }
    const std::unordered_map<std::uint32_t, std::uint32_t>& notes_by_slide() const { return notes_by_slide_; }
    const std::vector<BlipSource>& picture_store() const { return picture_store_; }
    const std::optional<std::pair<std::int64_t, std::int64_t>>& slide_size() const { return slide_size_; }
    const std::optional<std::pair<std::int64_t, std::int64_t>>& notes_size() const { return notes_size_; }
    std::uint16_t first_slide_number() const { return first_slide_number_; }
    const std::optional<std::string>& slide_size_type() const { return slide_size_type_; }
    bool recovered() const { return recovered_; }
    // The document's headers-and-footers settings for slides and for notes
    // pages, which a page's own settings replace.
    const std::optional<HeadersFooters>& slide_headers_footers() const { return slide_headers_footers_; }
    const std::optional<HeadersFooters>& notes_headers_footers() const { return notes_headers_footers_; }
    // By master slide id, the footer placeholders (as HeadersFooters flags)
    // the master holds; a master left out may show any of them.
    const std::unordered_map<std::uint32_t, std::uint16_t>& master_footers() const { return master_footers_; }
    // The compound file's document properties.
    const LegacyProperties& properties() const { return properties_; }

private:
    LegacyDeck() = default;

    // The stream and BLIP record a picture-store reference names.
    struct StoredBlip;
    std::optional<StoredBlip> stored_blip(std::uint32_t reference) const;

    // The container record of the slide at `index`: an RT_Slide of version 0xF.
    Result<Rec> slide_container(std::size_t index) const;
    // Reads the document container's children; returns the notes persist ids.
    std::vector<std::uint32_t> read_document(const Rec& container);
    // Maps slide ids to the notes pages (persist ids) whose NotesAtom names them.
    void link_notes(std::span<const std::uint32_t> notes_ids);
    // The footer placeholders of the master a slide names; all of them when
    // the master is unknown.
    std::uint16_t footers_of_master(std::optional<std::uint32_t> master_id) const;

    Bytes document_;
    Bytes pictures_;
    std::unordered_map<std::uint32_t, std::uint64_t> persist_;
    std::vector<SlideEntry> slides_;
    std::unordered_map<std::uint32_t, std::uint32_t> notes_by_slide_;
    std::vector<BlipSource> picture_store_;
    std::optional<std::pair<std::int64_t, std::int64_t>> slide_size_;
    std::optional<std::pair<std::int64_t, std::int64_t>> notes_size_;
    std::uint16_t first_slide_number_ = 1;
    std::optional<std::string> slide_size_type_;
    bool recovered_ = false;
    std::optional<HeadersFooters> slide_headers_footers_;
    std::optional<HeadersFooters> notes_headers_footers_;
    std::unordered_map<std::uint32_t, std::uint16_t> master_footers_;
    LegacyProperties properties_;
};

}  // namespace velmora::core
