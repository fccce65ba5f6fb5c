/*
 * Opens a legacy deck from its compound file and builds the skeleton LegacyDeck serves. open finds
 * the PowerPoint Document and Current User streams, rejects unknown and encrypted formats, and
 * loads the persist directory of the newest edit. read_document then walks the document
 * container's children into sizes, the picture store, slide and master lists, notes ids and
 * headers-and-footers settings. recover_missing_slides runs next, then link_notes; the order
 * matters because both read slides_ and persist_ as read_document left them.
 */
#include "core/ppt/legacy_deck.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "core/ppt/legacy_edits.hpp"
#include "core/ppt/legacy_masters.hpp"
#include "core/ppt/legacy_text.hpp"
#include "core/ppt/record_types.hpp"

namespace velmora::core {
namespace {

// Instances tell apart the RT_SlideListWithText lists (slides, masters, notes) and the two
// RT_HeadersFooters containers; container records carry version 0xF.
constexpr std::uint16_t slide_list_instance = 0;
constexpr std::uint16_t master_list_instance = 1;
constexpr std::uint16_t notes_list_instance = 2;
constexpr std::uint16_t slide_headers_footers_instance = 3;
constexpr std::uint16_t notes_headers_footers_instance = 4;
constexpr std::uint8_t container_version = 0xF;
// The Current User headerToken of a deck encrypted with a password.
constexpr std::uint32_t encrypted_token = 0xF3D1C4DF;
// Re-attached slides take ids from here up, above any id a persist directory
// can name (20 bits, plus a run of up to 4095).
constexpr std::uint32_t first_fresh_persist_id = 0xF00000;

// Shared by the headerToken check and the crypt session check in open, so both report the same
// error.
Error encrypted() { return Error::encrypted("legacy .ppt encrypted with a password"); }

// `offset` is where a record header starts, as the persist directory gives it; an unreadable
// record there counts as no slide.
bool is_slide_container(ByteView document, std::uint64_t offset) {
    const auto rec = record_at(document, offset);
    return rec && rec->type == rt_slide && rec->version == container_version;
}

// A DocumentAtom size in master units (576 per inch) as EMU (914400 per
// inch), kept only when both sides are positive.
std::optional<std::pair<std::int64_t, std::int64_t>> size_in_emu(ByteView atom, std::uint64_t at) {
    // The casts to int32 come first so a stored negative size stays negative and is refused. One
    // master unit is 914400 / 576 = 3175 / 2 EMU; 5760 units (10 inches) give 5760 * 3175 / 2 =
    // 9144000.
    const std::int64_t x = static_cast<std::int32_t>(field32(atom, at));
    const std::int64_t y = static_cast<std::int32_t>(field32(atom, at + 4));
    if (x <= 0 || y <= 0) return std::nullopt;
    return std::pair{x * 3175 / 2, y * 3175 / 2};
}

std::optional<std::string> slide_size_type_name(ByteView atom) {
    // The slide size type is the 16-bit field at offset 34; a short atom or a value of 6 or more
    // gives nothing.
    static constexpr std::array<std::string_view, 6> names{"screen4x3", "letter", "A4", "35mm", "overhead", "banner"};
    if (atom.size() < 36 || field16(atom, 34) >= names.size()) return std::nullopt;
    return std::string(names[field16(atom, 34)]);
}

// One picture store entry. An FBSE with room for a record header after its
// 36-byte fixed part and cbName bytes of name holds the BLIP itself; any
// other FBSE names it by its offset (foDelay) in the Pictures stream.
BlipSource blip_source(ByteView document, const Rec& entry) {
    // A bare BLIP in the store: entry.offset is where its data starts, so its header starts
    // record_header_size bytes earlier.
    if (entry.type >= art_blip_first && entry.type <= art_blip_last)
        return {BlipSource::Kind::embedded, entry.offset - record_header_size};
    if (entry.type != art_fbse) return {};
    const ByteView data = record_data(document, entry);
    // data[33] is cbName; with a name of 10 bytes the BLIP header would sit 46 bytes into the
    // data, and it counts as embedded only if a whole header fits in the entry.
    const std::uint64_t blip = 36 + (data.size() > 33 ? data[33] : 0);
    if (blip + record_header_size <= entry.length) return {BlipSource::Kind::embedded, entry.offset + blip};
    // foDelay sits at data offset 28; data shorter than 32 bytes or 0xFFFFFFFF gives Kind::none.
    const std::uint32_t delay = field32(data, 28);
    if (data.size() < 32 || delay == 0xFFFFFFFF) return {};
    return {BlipSource::Kind::pictures_stream, delay};
}

// Every store child adds one entry, even one that gives Kind::none, so entries stay in stream
// order across all BStore containers.
void read_picture_store(ByteView document, const Rec& drawing_group, std::vector<BlipSource>& store) {
    for (const Rec& dgg : children(document, drawing_group)) {
        if (dgg.type != art_dgg_container) continue;
        for (const Rec& bstore : children(document, dgg)) {
            if (bstore.type != art_bstore_container) continue;
            for (const Rec& entry : children(document, bstore)) store.push_back(blip_source(document, entry));
        }
    }
}

bool starts_list_item(const Rec& rec) {
    return rec.type == rt_slide_persist_atom || rec.type == rt_text_header_atom;
}

// A slide list: each SlidePersistAtom starts an entry, each TextHeaderAtom an
// outline text of the current entry, made of the records up to the next of
// either atom. Text before the first entry belongs to no slide.
std::vector<SlideEntry> read_slide_list(ByteView document, const Rec& list) {
    // The record bodies are gathered once so parse_text_body can take a span of consecutive
    // records.
    const std::vector<Rec> items = children(document, list);
    std::vector<LegacyRecord> bodies;
    bodies.reserve(items.size());
    for (const Rec& item : items)
        bodies.push_back({item.type, item.instance, item.version, record_data(document, item)});
    std::vector<SlideEntry> slides;
    // `i` moves past one record per step, or jumps to the end of an outline text; records of other
    // kinds are skipped.
    for (std::size_t i = 0; i < items.size();) {
        const ByteView data = bodies[i].data;
        const std::uint16_t type = items[i++].type;
        if (type == rt_slide_persist_atom) {
            // The persist id is at offset 0 of the SlidePersistAtom's data, the slide id at offset
            // 12.
            slides.push_back({.persist_id = field32(data, 0), .slide_id = field32(data, 12), .texts = {}});
        } else if (type == rt_text_header_atom) {
            // `end` is the index of the next SlidePersistAtom or TextHeaderAtom, or items.size(),
            // so the text body is records i to end - 1.
            const std::size_t end =
                std::find_if(items.begin() + i, items.end(), starts_list_item) - items.begin();
            if (!slides.empty()) {
                slides.back().texts.push_back({
                    .text_type = data.size() >= 4 ? field32(data, 0) : 4,
                    .paragraphs = parse_text_body(std::span(bodies).subspan(i, end - i)),
                });
            }
            // The jump happens even when no entry took the text, so its records are never read as
            // list items.
            i = end;
        }
    }
    return slides;
}

// Only the notes' persist ids are kept, in list order; link_notes resolves them later.
void read_notes_list(ByteView document, const Rec& list, std::vector<std::uint32_t>& notes_ids) {
    for (const Rec& item : children(document, list))
        if (item.type == rt_slide_persist_atom) notes_ids.push_back(field32(record_data(document, item), 0));
}

}  // namespace

Result<LegacyDeck> LegacyDeck::open(const Compound& compound) {
    // When PP97_DUALSTORAGE holds a PowerPoint Document stream, every stream is read from that
    // storage instead of the root.
    const CompoundEntry* dual = compound.entry("PP97_DUALSTORAGE/PowerPoint Document");
    const std::string prefix = dual && dual->kind == CompoundEntry::Kind::stream ? "PP97_DUALSTORAGE/" : "";
    auto document = compound.stream(prefix + "PowerPoint Document");
    if (!document) return fail(Error::message("ppt: no PowerPoint Document stream"));
    const auto current_user = compound.stream(prefix + "Current User");
    if (!current_user) return fail(Error::message("ppt: no Current User stream"));

    // The CurrentUserAtom: headerToken at stream offset 12, offsetToCurrentEdit at 16.
    const ByteView user = *current_user;
    // A Current User stream that does not start with a CurrentUserAtom is refused before any field
    // is read.
    if (const auto atom = record_at(user, 0); !atom || atom->type != rt_current_user_atom)
        return fail(Error::unsupported("PowerPoint 95 or unknown presentation format"));
    if (field32(user, 12) == encrypted_token) return fail(encrypted());

    LegacyDeck deck;
    deck.document_ = std::move(*document);
    // The Pictures stream may be absent; an empty one then stands for it.
    deck.pictures_ = compound.stream(prefix + "Pictures").value_or(Bytes{});
    deck.properties_ = read_legacy_properties(compound);
    const ByteView stream = deck.document_;
    auto edits = read_edits(stream, field32(user, 16));
    if (!edits) return fail(std::move(edits.error()));
    deck.persist_ = std::move(edits->persist);

    // A zero reference means no session. A session naming an RT_CryptSession10Container marks the
    // deck encrypted even when the headerToken did not.
    if (edits->encrypt_session_ref != 0) {
        const auto session = deck.persist_.find(edits->encrypt_session_ref);
        if (session != deck.persist_.end()) {
            const auto rec = record_at(stream, session->second);
            if (rec && rec->type == rt_crypt_session_10_container) return fail(encrypted());
        }
    }
    const auto document_entry = deck.persist_.find(edits->document_ref);
    if (document_entry == deck.persist_.end())
        return fail(Error::message("ppt: document container not in the persist directory"));
    // document_ref must lead to an RT_Document container of version 0xF.
    const auto container = record_at(stream, document_entry->second);
    if (!container || container->type != rt_document || container->version != container_version)
        return fail(Error::message("ppt: document container missing"));

    const std::vector<std::uint32_t> notes_ids = deck.read_document(*container);
    deck.recover_missing_slides();
    deck.link_notes(notes_ids);
    return deck;
}

std::vector<std::uint32_t> LegacyDeck::read_document(const Rec& container) {
    const ByteView stream = document_;
    std::vector<std::uint32_t> notes_ids;
    std::vector<SlideEntry> masters;
    for (const Rec& child : children(stream, container)) {
        if (child.type == rt_document_atom) {
            const ByteView atom = record_data(stream, child);
            slide_size_ = size_in_emu(atom, 0);
            notes_size_ = size_in_emu(atom, 8);
            // The first slide number is the 16-bit field at offset 32; an atom shorter than 34
            // bytes leaves 1.
            first_slide_number_ = atom.size() >= 34 ? field16(atom, 32) : 1;
            slide_size_type_ = slide_size_type_name(atom);
        } else if (child.type == rt_drawing_group) {
            read_picture_store(stream, child, picture_store_);
        } else if (child.type == rt_slide_list_with_text && child.instance == slide_list_instance) {
            std::vector<SlideEntry> list = read_slide_list(stream, child);
            // Several slide lists are joined in stream order; masters are gathered the same way.
            slides_.insert(slides_.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
        } else if (child.type == rt_slide_list_with_text && child.instance == master_list_instance) {
            std::ranges::move(read_slide_list(stream, child), std::back_inserter(masters));
        } else if (child.type == rt_slide_list_with_text && child.instance == notes_list_instance) {
            read_notes_list(stream, child, notes_ids);
        } else if (child.type == rt_headers_footers && child.instance == slide_headers_footers_instance) {
            slide_headers_footers_ = read_headers_footers(stream, child);
        } else if (child.type == rt_headers_footers && child.instance == notes_headers_footers_instance) {
            notes_headers_footers_ = read_headers_footers(stream, child);
        }
    }
    // Master footers are worked out after the loop, once every master list has been read.
    master_footers_ = master_footer_placeholders(stream, persist_, masters);
    return notes_ids;
}

void LegacyDeck::recover_missing_slides() {
    const ByteView stream = document_;
    // Pointers into slides_ stay valid because slides_ is not resized in this method.
    std::vector<SlideEntry*> broken;
    for (SlideEntry& entry : slides_) {
        const auto found = persist_.find(entry.persist_id);
        if (found == persist_.end() || !is_slide_container(stream, found->second)) broken.push_back(&entry);
    }
    if (broken.empty()) return;

    // The persist offsets are sorted so each top-level record can be checked with a binary search.
    std::vector<std::uint64_t> targets;
    targets.reserve(persist_.size());
    for (const auto& [id, offset] : persist_) targets.push_back(offset);
    std::ranges::sort(targets);
    std::vector<std::uint64_t> orphans;
    // Only top-level records are scanned, from the stream's start, and only until there is one
    // orphan per broken entry.
    RecordCursor top(stream, 0, stream.size());
    while (orphans.size() < broken.size()) {
        const auto rec = top.next();
        if (!rec) break;
        // rec->offset is where the data starts; the header offset is what persist entries hold.
        const std::uint64_t header = rec->offset - record_header_size;
        if (rec->type == rt_slide && rec->version == container_version && !std::ranges::binary_search(targets, header))
            orphans.push_back(header);
    }

    // Each search for a free id goes on from the last one taken.
    std::uint32_t fresh = first_fresh_persist_id;
    // The i-th orphan in stream order goes to the i-th broken entry in list order; broken entries
    // beyond the orphans found keep their old ids. If 0xF00000 is already taken, the first orphan
    // gets 0xF00001.
    for (std::size_t i = 0; i < orphans.size(); ++i) {
        while (persist_.contains(fresh)) ++fresh;
        persist_.emplace(fresh, orphans[i]);
        broken[i]->persist_id = fresh++;
        // Set only when at least one entry was re-attached.
        recovered_ = true;
    }
}

void LegacyDeck::link_notes(std::span<const std::uint32_t> notes_ids) {
    const ByteView stream = document_;
    // The records passed while looking for NotesAtoms. Notes containers of a
    // sound stream do not overlap, so they hold at most one record per 8 bytes
    // between them; only crafted containers, overlapping or named by many
    // notes ids, reach this bound, and the notes after it stay unlinked.
    std::uint64_t budget = stream.size() / record_header_size + notes_ids.size();
    for (const std::uint32_t notes_id : notes_ids) {
        // Notes ids missing from the persist directory, or not naming an RT_Notes record, are
        // skipped.
        const auto found = persist_.find(notes_id);
        if (found == persist_.end()) continue;
        const auto notes = record_at(stream, found->second);
        if (!notes || notes->type != rt_notes) continue;
        // The cursor runs over the notes container's contents only, from its data start to its
        // end.
        RecordCursor cursor(stream, notes->offset, notes->offset + notes->length);
        std::optional<Rec> child;
        while (budget > 0 && (child = cursor.next())) {
            --budget;
            // Only the first NotesAtom counts. A slide id of 0 links nothing, and a later notes
            // page naming the same slide id replaces an earlier one.
            if (child->type != rt_notes_atom) continue;
            if (const std::uint32_t slide_id = field32(record_data(stream, *child), 0); slide_id != 0)
                notes_by_slide_[slide_id] = notes_id;
            break;
        }
    }
}

}  // namespace velmora::core
