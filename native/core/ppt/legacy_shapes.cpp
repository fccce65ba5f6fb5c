#include "core/ppt/legacy_shapes.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "core/base/limits.hpp"
#include "core/ppt/legacy_text.hpp"
#include "core/ppt/record_types.hpp"

namespace velmora::core {
namespace {

// OfficeArtFSP flags.
constexpr std::uint32_t fsp_patriarch = 0x4;
constexpr std::uint32_t fsp_deleted = 0x8;
constexpr std::uint32_t fsp_ole_shape = 0x10;
constexpr std::uint32_t fsp_connector = 0x100;

// Property ids.
constexpr std::uint16_t prop_gtext_unicode = 0x00C0;
constexpr std::uint16_t prop_pib = 0x0104;
constexpr std::uint16_t prop_name = 0x0380;
constexpr std::uint16_t prop_description = 0x0381;

// Text types of the TextHeaderAtom.
constexpr std::int64_t tx_type_title = 0;
constexpr std::int64_t tx_type_center_title = 6;
constexpr std::int64_t tx_type_other = 4;
constexpr std::int64_t tx_type_cut_off = tx_type_other;

constexpr std::uint64_t budget_slack = 4096;

// PlaceholderEnum by placement id; ids past the table are Other.
constexpr std::array placement_kinds{
    PlaceholderKind::Other,   PlaceholderKind::Title,   PlaceholderKind::Body,     PlaceholderKind::CtrTitle,
    PlaceholderKind::SubTitle, PlaceholderKind::SldImg, PlaceholderKind::Body,     PlaceholderKind::Dt,
    PlaceholderKind::SldNum,  PlaceholderKind::Ftr,     PlaceholderKind::Hdr,      PlaceholderKind::SldImg,
    PlaceholderKind::Body,    PlaceholderKind::Title,   PlaceholderKind::Body,     PlaceholderKind::CtrTitle,
    PlaceholderKind::SubTitle, PlaceholderKind::Title,  PlaceholderKind::Body,     PlaceholderKind::Obj,
    PlaceholderKind::Chart,   PlaceholderKind::Tbl,     PlaceholderKind::ClipArt,  PlaceholderKind::Dgm,
    PlaceholderKind::Media,   PlaceholderKind::Obj,     PlaceholderKind::Pic,
};

PlaceholderKind placement_kind(std::uint8_t id) {
    return id < placement_kinds.size() ? placement_kinds[id] : PlaceholderKind::Other;
}

std::uint64_t copy_cost(const OutlineText& text) {
    std::uint64_t cost = 0;
    for (const Paragraph& paragraph : text.paragraphs) {
        cost += 1 + paragraph.runs.size() + paragraph.bullet.text.size();
        for (const Run& run : paragraph.runs) cost += run.text.size() + run.field_type.size();
    }
    return cost;
}

std::string default_name(std::uint32_t id) { return "Shape " + std::to_string(id); }

// A master-unit anchor (576 per inch) as a frame in EMU.
Frame frame_of(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    return {.x = left * 3175 / 2, .y = top * 3175 / 2, .cx = (right - left) * 3175 / 2,
            .cy = (bottom - top) * 3175 / 2, .rotation = 0};
}

std::int64_t s16(ByteView data, std::uint64_t at) { return static_cast<std::int16_t>(field16(data, at)); }
std::int64_t s32(ByteView data, std::uint64_t at) { return static_cast<std::int32_t>(field32(data, at)); }

// What one OfficeArtSpContainer states, before it becomes a shape.
struct SpFacts {
    Shape shape;
    std::uint32_t flags = 0;
    std::optional<std::uint32_t> pib;
    std::optional<std::int64_t> text_type;
    std::vector<Paragraph> paragraphs;
    std::optional<std::string> wordart;  // gtextUNICODE: the text of a WordArt shape
};

struct Property {
    std::uint16_t id;
    bool complex;
    std::uint32_t op;
    std::optional<ByteView> data;  // complex data, when it lies inside the record
};

// One property table: `instance` 6-byte entries, then the complex data of
// the complex entries in entry order. The first complex entry whose data
// passes the record's end, and every later one, has none.
std::vector<Property> properties(ByteView data, std::uint16_t count) {
    std::vector<Property> out;
    for (std::uint64_t at = 0; out.size() < count && data.size() - at >= 6; at += 6) {
        const std::uint16_t opid = field16(data, at);
        out.push_back({static_cast<std::uint16_t>(opid & 0x3FFF), (opid & 0x8000) != 0, field32(data, at + 2), {}});
    }
    std::uint64_t at = 6 * std::uint64_t{count};
    for (Property& property : out) {
        if (!property.complex) continue;
        if (at > data.size() || property.op > data.size() - at) break;
        property.data = data.subspan(at, property.op);
        at += property.op;
    }
    return out;
}

void apply_properties(ByteView data, std::uint16_t count, SpFacts& facts) {
    for (const Property& property : properties(data, count)) {
        if (property.id == prop_pib && !property.complex) {
            facts.pib = property.op;
        } else if (property.id == prop_gtext_unicode && property.complex && property.data) {
            facts.wordart = utf16_string(*property.data);
        } else if (property.id == prop_name && property.complex && property.data) {
            facts.shape.name = utf16_string(*property.data);
        } else if (property.id == prop_description) {
            std::string text = property.complex && property.data ? utf16_string(*property.data) : std::string();
            facts.shape.description = text.empty() ? std::nullopt : std::optional(std::move(text));
        }
    }
}

// An 8-byte anchor of either kind is top, left, right, bottom in 16 bits; a
// 16-byte client anchor the same in 32 bits, a 16-byte child anchor left,
// top, right, bottom. A client anchor replaces any earlier one, a child
// anchor only fills a gap.
void apply_anchor(const Rec& rec, ByteView data, std::optional<Frame>& frame) {
    if (rec.length != 8 && rec.length != 16) return;
    const bool client = rec.type == art_client_anchor;
    if (!client && frame) return;
    if (rec.length == 8)
        frame = frame_of(s16(data, 2), s16(data, 0), s16(data, 4), s16(data, 6));
    else if (client)
        frame = frame_of(s32(data, 4), s32(data, 0), s32(data, 8), s32(data, 12));
    else
        frame = frame_of(s32(data, 0), s32(data, 4), s32(data, 8), s32(data, 12));
}

void apply_client_data(ByteView stream, const Rec& client_data, Shape& shape) {
    for (const Rec& atom : children(stream, client_data)) {
        if (atom.type != rt_placeholder_atom) continue;
        const ByteView data = record_data(stream, atom);
        if (data.size() < 4 || s32(data, 0) == -1) continue;
        shape.placeholder_index = field32(data, 0);
        shape.placeholder = placement_kind(data.size() > 4 ? data[4] : 0);
    }
}

// The text of one OfficeArtClientTextbox, replacing any earlier text when it
// yields some: an outline text reference names the slide list's text (and
// the container's other records then do not count), else a text header atom
// starts a text body.
void apply_textbox(ByteView stream, const Rec& textbox, OutlineTexts& outline, SpFacts& facts) {
    const std::vector<Rec> records = children(stream, textbox);
    if (const auto ref = std::ranges::find(records, rt_outline_text_ref_atom, &Rec::type); ref != records.end()) {
        if (const OutlineText* text = outline.take(s32(record_data(stream, *ref), 0))) {
            facts.text_type = text->text_type;
            facts.paragraphs = text->paragraphs;
        }
        return;
    }
    const auto header = std::ranges::find(records, rt_text_header_atom, &Rec::type);
    if (header == records.end()) return;
    const ByteView type = record_data(stream, *header);
    facts.text_type = type.size() >= 4 ? s32(type, 0) : tx_type_cut_off;
    std::vector<LegacyRecord> body;
    body.reserve(records.end() - header - 1);
    for (auto rec = header + 1; rec != records.end(); ++rec)
        body.push_back({rec->type, rec->instance, rec->version, record_data(stream, *rec)});
    facts.paragraphs = parse_text_body(body);
}

// A field counts: the page fills in its text later.
bool has_visible_text(const std::vector<Paragraph>& paragraphs) {
    for (const Paragraph& paragraph : paragraphs)
        for (const Run& run : paragraph.runs)
            if (run.kind != RunKind::Text || !run.text.empty()) return true;
    return false;
}

Content content_of(SpFacts& facts) {
    if (facts.text_type && has_visible_text(facts.paragraphs)) return TextBody{std::move(facts.paragraphs)};
    // The picture-store reference stands where a relationship id would.
    const std::optional<std::string> picture =
        facts.pib && *facts.pib != 0 ? std::optional(std::to_string(*facts.pib)) : std::nullopt;
    const bool ole = (facts.flags & fsp_ole_shape) != 0;
    if (picture && ole) return OleObject{.prog_id = {}, .rel_id = {}, .preview = Picture{picture, {}, {}}};
    if (picture) return Picture{picture, {}, {}};
    if (ole) return OleObject{};
    if (facts.flags & fsp_connector) return Connector{};
    return TextBody{std::move(facts.paragraphs)};
}

std::optional<Shape> sp_shape(ByteView stream, const Rec& container, OutlineTexts& outline) {
    const std::vector<Rec> records = children(stream, container);
    SpFacts facts;
    const auto fsp = std::ranges::find(records, art_fsp, &Rec::type);
    if (fsp == records.end()) return std::nullopt;
    const ByteView fsp_data = record_data(stream, *fsp);
    facts.flags = field32(fsp_data, 4);
    if (facts.flags & (fsp_patriarch | fsp_deleted)) return std::nullopt;
    facts.shape.id = field32(fsp_data, 0);
    facts.shape.name = default_name(facts.shape.id);

    for (const Rec& rec : records) {
        const ByteView data = record_data(stream, rec);
        switch (rec.type) {
        case art_fopt:
        case art_secondary_fopt:
        case art_tertiary_fopt: apply_properties(data, rec.instance, facts); break;
        case art_child_anchor:
        case art_client_anchor: apply_anchor(rec, data, facts.shape.frame); break;
        case art_client_data: apply_client_data(stream, rec, facts.shape); break;
        case art_client_textbox: apply_textbox(stream, rec, outline, facts); break;
        default: break;
        }
    }
    // Text without a placeholder atom makes a title of its title types.
    if (!facts.shape.placeholder && facts.text_type) {
        if (*facts.text_type == tx_type_title) facts.shape.placeholder = PlaceholderKind::Title;
        if (*facts.text_type == tx_type_center_title) facts.shape.placeholder = PlaceholderKind::CtrTitle;
    }
    // WordArt keeps its text in a property, not in a text box.
    if (facts.wordart && !facts.wordart->empty() && !(facts.text_type && has_visible_text(facts.paragraphs))) {
        facts.paragraphs = plain_paragraphs(*facts.wordart);
        facts.text_type = tx_type_other;
    }
    facts.shape.content = content_of(facts);
    return std::move(facts.shape);
}

// Groups deeper than the nesting limit are skipped, so the recursion is
// bounded by it.
std::optional<Shape> shape_at(ByteView stream, const Rec& record, OutlineTexts& outline, std::size_t depth) {
    if (record.type == art_sp_container) return sp_shape(stream, record, outline);
    if (record.type != art_spgr_container || depth >= max_nesting_depth) return std::nullopt;
    RecordCursor cursor(stream, record.offset, record.offset + record.length);
    std::optional<Shape> own;
    if (const auto first = cursor.next()) own = shape_at(stream, *first, outline, depth + 1);
    if (!own) {
        own.emplace();
        own->name = default_name(0);
    }
    Group group;
    while (const auto child = cursor.next())
        if (auto shape = shape_at(stream, *child, outline, depth + 1)) group.shapes.push_back(std::move(*shape));
    own->content = std::move(group);
    return own;
}

}  // namespace

OutlineTexts::OutlineTexts(std::span<const OutlineText> texts, std::uint64_t stream_size)
    : texts_(texts), budget_(4 * stream_size + budget_slack) {
    costs_.reserve(texts.size());
    for (const OutlineText& text : texts) costs_.push_back(copy_cost(text));
}

const OutlineText* OutlineTexts::take(std::int64_t index) {
    if (index < 0 || static_cast<std::uint64_t>(index) >= texts_.size()) return nullptr;
    const std::uint64_t cost = costs_[index];
    if (cost > budget_) return nullptr;
    budget_ -= cost;
    return &texts_[index];
}

std::vector<Shape> drawing_shapes(ByteView stream, std::uint64_t offset, std::uint64_t length,
                                  OutlineTexts& outline) {
    std::vector<Shape> shapes;
    const auto keep = [&](const Rec& rec) {
        if (auto shape = shape_of(stream, rec, outline)) shapes.push_back(std::move(*shape));
    };
    RecordCursor drawing(stream, offset, offset + length);
    while (const auto dg = drawing.next()) {
        if (dg->type != art_dg_container) continue;
        for (const Rec& child : children(stream, *dg)) {
            if (child.type == art_sp_container) keep(child);
            if (child.type != art_spgr_container) continue;
            // The group's first record is its own shape, the patriarch.
            RecordCursor group(stream, child.offset, child.offset + child.length);
            group.next();
            while (const auto member = group.next()) keep(*member);
        }
    }
    return shapes;
}

std::optional<Shape> shape_of(ByteView stream, const Rec& record, OutlineTexts& outline) {
    return shape_at(stream, record, outline, 0);
}

}  // namespace velmora::core
