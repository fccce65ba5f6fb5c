// Legacy decks built in the tests from their slides: OfficeArt shape
// records (shape containers, property tables, placeholders, text boxes,
// groups, drawings), programmable tags with comments, and a deck of one edit
// holding slides and notes pages.
//
//   Bytes file = build_compound(deck_streams({{.slide = [](RecordStream& s) {
//       drawing(s, [](RecordStream& g) { sp(g, 2, 0, [](RecordStream& c) { textbox(c, 4, "Hi"); }); });
//   }}}));
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "compound_builder.hpp"
#include "legacy_streams.hpp"

namespace velmora::testing::ppt {

// Slide and OfficeArt records the shared stream helpers do not name.
namespace art {
constexpr std::uint16_t slide_show_slide_info_atom = 0x03F9;
constexpr std::uint16_t drawing = 0x040C;
constexpr std::uint16_t placeholder_atom = 0x0BC3;
constexpr std::uint16_t outline_text_ref_atom = 0x0F9E;
constexpr std::uint16_t cstring = 0x0FBA;
constexpr std::uint16_t slide_number_meta_char_atom = 0x0FD8;
constexpr std::uint16_t headers_footers = 0x0FD9;
constexpr std::uint16_t headers_footers_atom = 0x0FDA;
constexpr std::uint16_t date_time_meta_char_atom = 0x0FF7;
constexpr std::uint16_t generic_date_meta_char_atom = 0x0FF8;
constexpr std::uint16_t header_meta_char_atom = 0x0FF9;
constexpr std::uint16_t footer_meta_char_atom = 0x0FFA;
constexpr std::uint16_t rtf_date_time_meta_char_atom = 0x1015;
constexpr std::uint16_t prog_tags = 0x1388;
constexpr std::uint16_t prog_binary_tag = 0x138A;
constexpr std::uint16_t binary_tag_data_blob = 0x138B;
constexpr std::uint16_t comment10 = 0x2EE0;
constexpr std::uint16_t comment10_atom = 0x2EE1;
constexpr std::uint16_t dg_container = 0xF002;
constexpr std::uint16_t spgr_container = 0xF003;
constexpr std::uint16_t sp_container = 0xF004;
constexpr std::uint16_t fsp = 0xF00A;
constexpr std::uint16_t fopt = 0xF00B;
constexpr std::uint16_t client_textbox = 0xF00D;
constexpr std::uint16_t child_anchor = 0xF00F;
constexpr std::uint16_t client_anchor = 0xF010;
constexpr std::uint16_t client_data = 0xF011;
constexpr std::uint16_t tertiary_fopt = 0xF122;
}  // namespace art

constexpr std::uint32_t group_flag = 0x1;
constexpr std::uint32_t patriarch = 0x4 | group_flag;
constexpr std::uint32_t deleted = 0x8;
constexpr std::uint32_t ole_shape = 0x10;
constexpr std::uint32_t connector = 0x100;
constexpr std::uint16_t pib = 0x0104;
constexpr std::uint16_t wz_name = 0x0380;
constexpr std::uint16_t wz_description = 0x0381;
constexpr std::uint16_t gtext_unicode = 0x00C0;
constexpr std::uint16_t complex_bit = 0x8000;

// HeadersFootersAtom flags and the CString instances of the container.
namespace hf {
constexpr std::uint16_t date = 0x01;
constexpr std::uint16_t today_date = 0x02;
constexpr std::uint16_t user_date = 0x04;
constexpr std::uint16_t slide_number = 0x08;
constexpr std::uint16_t header = 0x10;
constexpr std::uint16_t footer = 0x20;
constexpr std::uint16_t user_date_text = 0;
constexpr std::uint16_t header_text = 1;
constexpr std::uint16_t footer_text = 2;
constexpr std::uint16_t for_slides = 3;
constexpr std::uint16_t for_notes = 4;
}  // namespace hf

using Write = std::function<void(RecordStream&)>;

inline Bytes utf16(std::string_view text) {
    Bytes out;
    for (const char c : text) put16(out, static_cast<unsigned char>(c));
    return out;
}

// One property table entry; complex data, when given, makes the entry
// complex with op its size unless `op` says otherwise.
struct Prop {
    std::uint16_t id;
    std::uint32_t op = 0;
    std::optional<Bytes> data;
};

inline void fopt(RecordStream& s, const std::vector<Prop>& props, std::uint16_t type = art::fopt) {
    Bytes table, complex;
    for (const Prop& prop : props) {
        put16(table, prop.data ? prop.id | complex_bit : prop.id);
        put32(table, prop.data && prop.op == 0 ? static_cast<std::uint32_t>(prop.data->size()) : prop.op);
        if (prop.data) complex.insert(complex.end(), prop.data->begin(), prop.data->end());
    }
    table.insert(table.end(), complex.begin(), complex.end());
    s.atom(type, table, static_cast<std::uint16_t>(props.size()), 3);
}

// A shape container: its FSP, then whatever `more` writes.
inline void sp(RecordStream& s, std::uint32_t id, std::uint32_t flags = 0, const Write& more = {}) {
    s.open(art::sp_container);
    s.atom(art::fsp, words({id, flags}), 1, 2);
    if (more) more(s);
    s.close();
}

inline void placeholder(RecordStream& s, std::int32_t position, std::uint8_t placement) {
    s.open(art::client_data);
    Bytes atom = words({static_cast<std::uint32_t>(position)});
    atom.insert(atom.end(), {placement, 0, 0, 0});
    s.atom(art::placeholder_atom, atom);
    s.close();
}

// A text box holding a text header atom of `type` and the text, paragraphs
// split by carriage returns.
inline void textbox(RecordStream& s, std::uint32_t type, std::string_view text) {
    s.open(art::client_textbox);
    s.atom(rt::text_header_atom, words({type}));
    s.atom(rt::text_bytes_atom, ascii(text));
    s.close();
}

// A field of a text: the meta-character atom's type and its text position.
using FieldAt = std::pair<std::uint16_t, std::uint32_t>;

// A text box like `textbox` whose text also holds fields.
inline void field_textbox(RecordStream& s, std::uint32_t type, std::string_view text,
                          const std::vector<FieldAt>& fields) {
    s.open(art::client_textbox);
    s.atom(rt::text_header_atom, words({type}));
    s.atom(rt::text_bytes_atom, ascii(text));
    for (const auto& [meta, position] : fields) s.atom(meta, words({position}));
    s.close();
}

// An RT_HeadersFooters container of `instance`: the atom (format id 0 and
// `flags`), then a CString per (instance, text).
inline void headers_footers(RecordStream& s, std::uint16_t instance, std::uint16_t flags,
                            const std::vector<std::pair<std::uint16_t, std::string>>& texts = {}) {
    s.open(art::headers_footers, instance);
    s.atom(art::headers_footers_atom, words({static_cast<std::uint32_t>(flags) << 16}));
    for (const auto& [text_instance, text] : texts) s.atom(art::cstring, utf16(text), text_instance);
    s.close();
}

// A slide's programmable tags holding one binary tag, `name`, whose data
// `data` writes: RT_ProgTags, RT_ProgBinaryTag, the name as a CString, then
// the RT_BinaryTagDataBlob.
inline void binary_tag(RecordStream& s, std::string_view name, const Write& data) {
    s.open(art::prog_tags);
    s.open(art::prog_binary_tag);
    s.atom(art::cstring, utf16(name));
    s.open(art::binary_tag_data_blob, 0, 0);
    if (data) data(s);
    s.close();
    s.close();
    s.close();
}

// A comment's creation time: year, month, day of the week, day, hour,
// minute, second and millisecond.
using CommentTime = std::array<std::uint16_t, 8>;

// One comment; the records of absent fields are left out.
struct CommentSpec {
    std::optional<std::string> author = {};
    std::optional<std::string> text = {};
    std::optional<std::string> initials = {};
    std::optional<CommentTime> time = {};
};

// An RT_Comment10 container: the author, text and initials as CStrings of
// instances 0, 1 and 2, then the RT_Comment10Atom (index, time, anchor).
inline void comment10(RecordStream& s, const CommentSpec& comment) {
    s.open(art::comment10);
    if (comment.author) s.atom(art::cstring, utf16(*comment.author), 0);
    if (comment.text) s.atom(art::cstring, utf16(*comment.text), 1);
    if (comment.initials) s.atom(art::cstring, utf16(*comment.initials), 2);
    if (comment.time) {
        Bytes atom = words({1});
        for (const std::uint16_t field : *comment.time) put16(atom, field);
        put32(atom, 0);
        put32(atom, 0);
        s.atom(art::comment10_atom, atom);
    }
    s.close();
}

// The slide's comments, in the "___PPT10" tag where PowerPoint keeps them.
inline void comments(RecordStream& s, const std::vector<CommentSpec>& list) {
    binary_tag(s, "___PPT10", [&](RecordStream& data) {
        for (const CommentSpec& comment : list) comment10(data, comment);
    });
}

inline void outline_ref(RecordStream& s, std::int32_t index) {
    s.open(art::client_textbox);
    s.atom(art::outline_text_ref_atom, words({static_cast<std::uint32_t>(index)}));
    s.close();
}

// A group container: its own shape, then the members.
inline void group(RecordStream& s, const Write& own, const Write& members = {}) {
    s.open(art::spgr_container);
    if (own) own(s);
    if (members) members(s);
    s.close();
}

// An RT_Drawing with one drawing container whose top group holds the
// patriarch and `shapes`.
inline void drawing(RecordStream& s, const Write& shapes) {
    s.open(art::drawing);
    s.open(art::dg_container);
    group(s, [](RecordStream& g) { sp(g, 1024, patriarch); }, shapes);
    s.close();
    s.close();
}

constexpr std::uint32_t document_id = 1;
constexpr std::uint32_t first_slide_id = 256;
constexpr std::uint32_t first_master_id = 0x80000000;

// A SlideAtom naming the slide's master: geom, rgPlaceholderTypes,
// masterIdRef, notesIdRef, slideFlags and unused.
inline void slide_atom(RecordStream& s, std::uint32_t master_id) {
    s.atom(rt::slide_atom, words({0, 0, 0, master_id, 0, 0}), 2, 2);
}

using OutlineSpec = std::pair<std::uint32_t, std::string>;

// One slide of a built deck: the children of its container and its outline
// texts, and the children of its notes page after the NotesAtom.
struct Page {
    Write slide = {};
    std::vector<OutlineSpec> texts = {};
    std::optional<Write> notes = {};
    std::uint16_t container = rt::slide;
    std::uint8_t version = 0xF;
    bool in_directory = true;
    bool orphan = false;  // out of the directory, its container written all the same
};

// A deck of one edit: the document container (persist id 1), then the
// slides, notes pages and masters with the following ids, in one persist
// run. `document_extra` writes more children of the document container, such
// as a drawing group with the picture store; each of `masters` writes the
// children of a main master, whose slide id counts from first_master_id.
inline std::vector<CompoundStream> deck_streams(const std::vector<Page>& pages, const Write& document_extra = {},
                                                const std::vector<Write>& masters = {}) {
    RecordStream doc;
    std::vector<std::uint32_t> offsets(1);
    std::vector<std::uint32_t> slide_ids, notes_ids;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Page& page = pages[i];
        if (!page.in_directory) {
            slide_ids.push_back(999);
            if (!page.orphan) continue;
            doc.open(page.container, 0, page.version);
            if (page.slide) page.slide(doc);
            doc.close();
            continue;
        }
        slide_ids.push_back(document_id + static_cast<std::uint32_t>(offsets.size()));
        offsets.push_back(doc.open(page.container, 0, page.version));
        if (page.slide) page.slide(doc);
        doc.close();
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (!pages[i].notes) continue;
        const std::uint32_t at = doc.open(rt::notes);
        doc.atom(rt::notes_atom, words({first_slide_id + static_cast<std::uint32_t>(i), 0}));
        (*pages[i].notes)(doc);
        doc.close();
        notes_ids.push_back(document_id + static_cast<std::uint32_t>(offsets.size()));
        offsets.push_back(at);
    }
    std::vector<std::uint32_t> master_ids;
    for (const Write& master : masters) {
        master_ids.push_back(document_id + static_cast<std::uint32_t>(offsets.size()));
        offsets.push_back(doc.open(rt::main_master));
        master(doc);
        doc.close();
    }
    offsets[0] = doc.open(rt::document);
    doc.atom(rt::document_atom, document_atom(5760, 4320, 4320, 5760));
    if (document_extra) document_extra(doc);
    doc.open(rt::slide_list_with_text, 1);
    for (std::size_t i = 0; i < master_ids.size(); ++i)
        doc.atom(rt::slide_persist_atom, slide_persist(master_ids[i], first_master_id + static_cast<std::uint32_t>(i)));
    doc.close();
    doc.open(rt::slide_list_with_text);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        doc.atom(rt::slide_persist_atom,
                 slide_persist(slide_ids[i], first_slide_id + static_cast<std::uint32_t>(i)));
        for (const auto& [type, text] : pages[i].texts) {
            doc.atom(rt::text_header_atom, words({type}));
            doc.atom(rt::text_bytes_atom, ascii(text));
        }
    }
    doc.close();
    doc.open(rt::slide_list_with_text, 2);
    for (const std::uint32_t id : notes_ids) doc.atom(rt::slide_persist_atom, slide_persist(id, 0));
    doc.close();
    doc.close();
    const std::uint32_t directory =
        doc.atom(rt::persist_directory_atom, persist_directory({{document_id, offsets}}));
    const std::uint32_t edit = doc.atom(rt::user_edit_atom, user_edit(0, directory, document_id));
    return {{"PowerPoint Document", doc.bytes}, {"Current User", current_user(edit)}};
}

}  // namespace velmora::testing::ppt
