// A slide or notes page read anew from the document stream: the slide
// container's hidden flag, drawing and name, or the notes page's body text,
// with their fields filled in for the page; or the slide's comments.
#include <algorithm>

#include "core/ppt/legacy_comments.hpp"
#include "core/ppt/legacy_deck.hpp"
#include "core/ppt/legacy_fields.hpp"
#include "core/ppt/legacy_shapes.hpp"
#include "core/ppt/record_types.hpp"

namespace velmora::core {
namespace {

// The RT_CString instance that slide() reads as the slide's name; strings with any other instance
// are passed over.
constexpr std::uint16_t slide_name_instance = 3;
// slide_container accepts an RT_Slide record only when its version is this container version.
constexpr std::uint8_t container_version = 0xF;
// fHidden: bit 2 of byte 10 of the SlideShowSlideInfoAtom, whose 12 bytes
// must all be present.
constexpr std::size_t hidden_byte = 10;
constexpr std::uint8_t hidden_bit = 0x04;
constexpr std::size_t slide_show_info_size = 12;
// masterIdRef: the slide id of the slide's master, at byte 12 of the SlideAtom.
constexpr std::uint64_t master_id_offset = 12;
// The footer mask that footers_of_master returns when the master is unknown: date, slide number
// and footer all count as allowed.
constexpr std::uint16_t every_footer =
    HeadersFooters::has_date | HeadersFooters::has_slide_number | HeadersFooters::has_footer;

// The page furniture that notes_text's fallback leaves out, so dates, numbers, headers, footers
// and slide images never end up in the notes text.
bool is_notes_furniture(PlaceholderKind kind) {
    return kind == PlaceholderKind::Dt || kind == PlaceholderKind::SldNum || kind == PlaceholderKind::Ftr ||
           kind == PlaceholderKind::Hdr || kind == PlaceholderKind::SldImg;
}

// The notes text of a notes page's shapes: the first Body placeholder's
// paragraphs when it holds text (even none), else the paragraphs of every
// text shape besides the page furniture, in walk order.
std::vector<Paragraph> notes_text(const SlideContent& page) {
    // Only the first Body placeholder in walk order is looked at: its paragraphs are returned even
    // when empty, and if it holds no text body the loop breaks to the fallback.
    ShapeWalk walk = page.walk();
    for (const Shape* shape = walk.next(); shape; shape = walk.next()) {
        if (shape->placeholder != PlaceholderKind::Body) continue;
        if (const TextBody* body = shape->text_body()) return body->paragraphs;
        break;
    }
    // The fallback restarts the walk and gathers text from every shape that is not furniture,
    // including shapes with no placeholder.
    std::vector<Paragraph> out;
    walk = page.walk();
    for (const Shape* shape = walk.next(); shape; shape = walk.next()) {
        const TextBody* body = shape->text_body();
        if (!body || (shape->placeholder && is_notes_furniture(*shape->placeholder))) continue;
        out.insert(out.end(), body->paragraphs.begin(), body->paragraphs.end());
    }
    return out;
}

// The page's own headers-and-footers settings, else the document's.
const HeadersFooters* settings_of(const std::optional<HeadersFooters>& own,
                                  const std::optional<HeadersFooters>& document) {
    // The result points into `own` or `document`, so the caller must keep both alive while using
    // it; slide() and notes() keep `own` as a local.
    if (own) return &*own;
    return document ? &*document : nullptr;
}

// The settings of the last RT_HeadersFooters among a page's records.
std::optional<HeadersFooters> own_settings(ByteView stream, const std::vector<Rec>& records) {
    // A later RT_HeadersFooters replaces an earlier one; with none the page has no settings of its
    // own.
    std::optional<HeadersFooters> settings;
    for (const Rec& record : records)
        if (record.type == rt_headers_footers) settings = read_headers_footers(stream, record);
    return settings;
}

}  // namespace

std::uint16_t LegacyDeck::footers_of_master(std::optional<std::uint32_t> master_id) const {
    // Both a missing master id and an id absent from master_footers_ fall through to every_footer.
    const auto found = master_id ? master_footers_.find(*master_id) : master_footers_.end();
    return found == master_footers_.end() ? every_footer : found->second;
}

Result<Rec> LegacyDeck::slide_container(std::size_t index) const {
    if (index >= slides_.size()) return fail(Error::slide_not_found(index));
    const auto found = persist_.find(slides_[index].persist_id);
    if (found == persist_.end()) return fail(Error::message("ppt: slide persist id not in the directory"));
    // record_at only requires the header to lie inside the document; children and record_data
    // later cut the data at the stream's end.
    const auto container = record_at(document_, found->second);
    if (!container || container->type != rt_slide || container->version != container_version)
        return fail(Error::message("ppt: slide container missing"));
    return *container;
}

Result<SlideContent> LegacyDeck::slide(std::size_t index) const {
    const auto container = slide_container(index);
    if (!container) return fail(container.error());
    const SlideEntry& entry = slides_[index];
    const ByteView stream = document_;

    SlideContent slide;
    // Without a SlideShowSlideInfoAtom the slide is shown.
    bool hidden = false;
    std::optional<std::uint32_t> master_id;
    // A single budget, built from this entry's outline texts and the stream's size, is shared by
    // every drawing of the slide.
    OutlineTexts outline(entry.texts, stream.size());
    const std::vector<Rec> records = children(stream, *container);
    // A later record of the same type replaces an earlier result, so the last drawing, SlideAtom
    // and name win.
    for (const Rec& child : records) {
        const ByteView data = record_data(stream, child);
        // An info atom shorter than 12 bytes counts as not hidden; an 11-byte atom reads as shown
        // before byte 10 is ever looked at.
        if (child.type == rt_slide_show_slide_info_atom)
            hidden = data.size() >= slide_show_info_size && (data[hidden_byte] & hidden_bit) != 0;
        else if (child.type == rt_slide_atom && data.size() >= master_id_offset + 4)
            master_id = field32(data, master_id_offset);
        else if (child.type == rt_drawing)
            slide.shapes = drawing_shapes(stream, child.offset, child.length, outline);
        else if (child.type == rt_cstring && child.instance == slide_name_instance)
            slide.name = utf16_string(data);
    }
    slide.show = !hidden;

    // The page's own settings take precedence over the document's slide settings.
    const std::optional<HeadersFooters> own = own_settings(stream, records);
    const HeadersFooters* settings = settings_of(own, slide_headers_footers_);
    // The page number is first_slide_number_ plus the index in 64 bits; for example, a first
    // number of 1 and index 2 give 3.
    const PageFields fields = page_fields(settings, first_slide_number_ + std::uint64_t{index});
    fill_fields(slide.shapes, fields);
    // Without any settings no footer placeholders are added, though fields are still filled.
    if (settings) add_footer_placeholders(slide.shapes, *settings, fields, footers_of_master(master_id));
    return slide;
}

Result<std::vector<Comment>> LegacyDeck::comments(std::size_t index) const {
    const auto container = slide_container(index);
    if (!container) return fail(container.error());
    return read_legacy_comments(document_, *container);
}

Result<std::optional<std::vector<Paragraph>>> LegacyDeck::notes(std::size_t index) const {
    // Only a bad index is an error; a missing notes link, persist entry, RT_Notes record or
    // drawing gives no notes.
    if (index >= slides_.size()) return fail(Error::slide_not_found(index));
    const auto notes_id = notes_by_slide_.find(slides_[index].slide_id);
    if (notes_id == notes_by_slide_.end()) return std::nullopt;
    const auto found = persist_.find(notes_id->second);
    if (found == persist_.end()) return std::nullopt;
    const ByteView stream = document_;
    const auto container = record_at(stream, found->second);
    // Unlike slide_container, no version check is made here.
    if (!container || container->type != rt_notes) return std::nullopt;

    const std::vector<Rec> records = children(stream, *container);
    const auto drawing = std::ranges::find(records, rt_drawing, &Rec::type);
    if (drawing == records.end()) return std::nullopt;
    // An empty budget: outline text references in notes shapes yield no text.
    OutlineTexts none;
    SlideContent page;
    page.shapes = drawing_shapes(stream, drawing->offset, drawing->length, none);
    const std::optional<HeadersFooters> own = own_settings(stream, records);
    fill_fields(page.shapes,
                page_fields(settings_of(own, notes_headers_footers_), first_slide_number_ + std::uint64_t{index}));
    // The text is taken after fill_fields has run over the page's shapes.
    return notes_text(page);
}

}  // namespace velmora::core
