// Text bodies of legacy decks: the first characters atom gives the text, the
// first style atom (or, without one, the first master levels atom) gives each
// character position its paragraph and character properties, the
// meta-character atoms mark the "*"s that stand for fields, and one walk over
// the text splits it into paragraphs and runs.
#include "core/ppt/legacy_text.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/base/utf8.hpp"
#include "core/ppt/record_types.hpp"

namespace velmora::core {
namespace {

constexpr std::uint16_t max_level = 8;
constexpr char32_t carriage_return = 13;
constexpr char32_t vertical_tab = 11;
constexpr char32_t tab = 9;
constexpr char32_t replacement_char = 0xFFFD;
constexpr char32_t default_bullet = 0x2022;
constexpr char32_t field_placeholder = '*';

constexpr bool is_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }
constexpr bool is_high_surrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_low_surrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Little-endian fields read in order from one atom. The masks of a style run
// announce fields that hostile atoms need not hold: a field that does not fit
// reads as 0 and exhausts the reader, so nothing past the atom is read and no
// further run is.
class AtomReader {
public:
    explicit AtomReader(ByteView data) : data_(data) {}

    bool fits(std::size_t size) const { return data_.size() - pos_ >= size; }
    std::uint16_t u16() { return fits(2) ? le16(advance(2)) : exhaust(); }
    std::uint32_t u32() { return fits(4) ? le32(advance(4)) : exhaust(); }
    void skip(std::size_t size) {
        if (fits(size))
            advance(size);
        else
            exhaust();
    }

private:
    const std::uint8_t* advance(std::size_t size) {
        const std::uint8_t* at = data_.data() + pos_;
        pos_ += size;
        return at;
    }
    std::uint16_t exhaust() {
        pos_ = data_.size();
        return 0;
    }

    ByteView data_;
    std::size_t pos_ = 0;
};

// A field that a run holds when any of `mask`'s bits is set in its masks.
struct Field {
    std::uint32_t mask;
    std::uint8_t size;
};

void skip_fields(AtomReader& in, std::uint32_t masks, std::span<const Field> fields) {
    for (const Field& field : fields)
        if (masks & field.mask) in.skip(field.size);
}

// The code points of a text atom, decoded where they lie: UTF-16LE (an odd
// final byte ignored, an unpaired surrogate as U+FFFD) or one byte per code
// point.
class TextReader {
public:
    TextReader() = default;
    TextReader(ByteView data, bool utf16) : data_(data), unit_(utf16 ? 2 : 1) {}

    bool done() const { return data_.size() - pos_ < unit_; }
    // Where the next code point starts, in units of the text (UTF-16 code
    // units or bytes), as text positions count.
    std::uint64_t unit_index() const { return pos_ / unit_; }
    char32_t next() {
        const char32_t unit = read_unit();
        if (unit_ == 1 || !is_surrogate(unit)) return unit;
        if (is_high_surrogate(unit) && !done()) {
            const char32_t low = le16(data_.data() + pos_);
            if (is_low_surrogate(low)) {
                pos_ += 2;
                return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
        }
        return replacement_char;
    }
    std::size_t length() const {
        TextReader copy = *this;
        std::size_t length = 0;
        for (; !copy.done(); ++length) copy.next();
        return length;
    }

private:
    char32_t read_unit() {
        const std::uint8_t* at = data_.data() + pos_;
        pos_ += unit_;
        return unit_ == 1 ? *at : le16(at);
    }

    ByteView data_;
    std::size_t unit_ = 2;
    std::size_t pos_ = 0;
};

// What one character position carries. The bullet character is kept as a
// code point so that the array stays flat.
struct Position {
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    Bullet::Kind bullet = Bullet::Kind::Inherited;
    char32_t bullet_char = 0;
    std::uint8_t level = 0;
};

// Hands the positions out to the runs of one kind in order, each run's count
// cut to the positions left, so a huge count neither loops past the text nor
// wraps the running total.
class PositionRuns {
public:
    explicit PositionRuns(std::span<Position> positions) : positions_(positions) {}

    // Every position has its run: the counts cover more than the text.
    bool covered() const { return next_ == positions_.size(); }
    std::span<Position> next(std::uint32_t count) {
        const std::uint64_t taken = std::min<std::uint64_t>(count, positions_.size() - next_);
        const std::span<Position> run = positions_.subspan(next_, taken);
        next_ += taken;
        return run;
    }

private:
    std::span<Position> positions_;
    std::uint64_t next_ = 0;
};

std::uint8_t clamp_level(std::uint16_t level) { return static_cast<std::uint8_t>(std::min(level, max_level)); }

// TextPFException: the masks bits and fields read here, then the fields
// skipped before and after the tab stops, in record order.
constexpr std::uint32_t pf_has_bullet = 1u << 0;
constexpr std::uint32_t pf_bullet_flags = 0xFu;  // hasBullet, bulletHasFont, bulletHasColor, bulletHasSize
constexpr std::uint32_t pf_bullet_char = 1u << 7;
constexpr std::uint32_t pf_tab_stops = 1u << 20;
constexpr std::uint16_t bullet_flag_has_bullet = 1u << 0;
constexpr Field pf_before_tab_stops[] = {
    {1u << 4, 2},   // bulletFontRef
    {1u << 6, 2},   // bulletSize
    {1u << 5, 4},   // bulletColor
    {1u << 11, 2},  // textAlignment
    {1u << 12, 2},  // lineSpacing
    {1u << 13, 2},  // spaceBefore
    {1u << 14, 2},  // spaceAfter
    {1u << 8, 2},   // leftMargin
    {1u << 10, 2},  // indent
    {1u << 15, 2},  // defaultTabSize
};
constexpr Field pf_after_tab_stops[] = {
    {1u << 16, 2},    // fontAlign
    {0x7u << 17, 2},  // wrapFlags: charWrap, wordWrap, overflow
    {1u << 21, 2},    // textDirection
};
constexpr std::size_t pf_run_header = 10;  // count, indentLevel, masks
constexpr std::size_t tab_stop_size = 4;

// Paragraph runs, while their header fits and the counts leave positions
// without a run. Leaves `in` after the last run read.
void read_paragraph_runs(AtomReader& in, std::span<Position> positions) {
    PositionRuns runs(positions);
    while (!runs.covered() && in.fits(pf_run_header)) {
        const std::uint32_t count = in.u32();
        const std::uint8_t level = clamp_level(in.u16());
        const std::uint32_t masks = in.u32();
        const std::uint16_t flags = masks & pf_bullet_flags ? in.u16() : 0;
        const bool has_bullet_char = masks & pf_bullet_char;
        const char32_t bullet_char = has_bullet_char ? in.u16() : 0;
        skip_fields(in, masks, pf_before_tab_stops);
        if (masks & pf_tab_stops) in.skip(std::size_t{in.u16()} * tab_stop_size);
        skip_fields(in, masks, pf_after_tab_stops);

        Bullet::Kind bullet = Bullet::Kind::Inherited;
        char32_t character = 0;
        if (masks & pf_has_bullet) {
            bullet = flags & bullet_flag_has_bullet ? Bullet::Kind::Char : Bullet::Kind::None;
            character = has_bullet_char && !is_surrogate(bullet_char) ? bullet_char : default_bullet;
        }
        for (Position& position : runs.next(count)) {
            position.level = level;
            position.bullet = bullet;
            position.bullet_char = character;
        }
    }
}

// TextCFException: the masks bits whose values share fontStyle (bold, italic,
// underline, shadow, fehint, kumi, emboss, fHasStyle), then the fields
// skipped, in record order. The last four follow [MS-PPT] past the fields
// older writers use, so runs announcing them stay aligned too.
constexpr std::uint32_t cf_bold = 1u << 0;
constexpr std::uint32_t cf_italic = 1u << 1;
constexpr std::uint32_t cf_underline = 1u << 2;
constexpr std::uint32_t cf_font_style = 0x3EB7u;
constexpr Field cf_after_font_style[] = {
    {1u << 16, 2},  // fontRef
    {1u << 21, 2},  // oldEAFontRef
    {1u << 22, 2},  // ansiFontRef
    {1u << 23, 2},  // symbolFontRef
    {1u << 17, 2},  // fontSize
    {1u << 18, 4},  // color
    {1u << 19, 2},  // position
    {1u << 20, 4},  // pp10runid and its unused bits
    {1u << 24, 2},  // newEAFontRef
    {1u << 25, 2},  // csFontRef
    {1u << 26, 4},  // pp11ext
};
constexpr std::size_t cf_run_header = 8;  // count, masks

// Character runs, from where the paragraph runs ended.
void read_character_runs(AtomReader& in, std::span<Position> positions) {
    PositionRuns runs(positions);
    while (!runs.covered() && in.fits(cf_run_header)) {
        const std::uint32_t count = in.u32();
        const std::uint32_t masks = in.u32();
        const std::uint16_t style = masks & cf_font_style ? in.u16() : 0;
        skip_fields(in, masks, cf_after_font_style);

        const auto flag = [&](std::uint32_t bit) {
            return masks & bit ? std::optional<bool>((style & bit) != 0) : std::nullopt;
        };
        const std::optional<bool> bold = flag(cf_bold), italic = flag(cf_italic), underline = flag(cf_underline);
        for (Position& position : runs.next(count)) {
            position.bold = bold;
            position.italic = italic;
            position.underline = underline;
        }
    }
}

// RT_MasterTextPropAtom: levels only, in runs of count and indentLevel.
void read_master_levels(AtomReader in, std::span<Position> positions) {
    constexpr std::size_t run_size = 6;
    PositionRuns runs(positions);
    while (!runs.covered() && in.fits(run_size)) {
        const std::uint32_t count = in.u32();
        const std::uint8_t level = clamp_level(in.u16());
        for (Position& position : runs.next(count)) position.level = level;
    }
}

// A meta-character atom: the text position of a "*" that stands for a field.
struct FieldMark {
    std::uint64_t position;
    std::string_view type;
};

std::optional<std::string_view> meta_char_field(std::uint16_t record_type) {
    switch (record_type) {
        case rt_slide_number_meta_char_atom: return field_slide_number;
        case rt_date_time_meta_char_atom:
        case rt_generic_date_meta_char_atom:
        case rt_rtf_date_time_meta_char_atom: return field_date;
        case rt_header_meta_char_atom: return field_header;
        case rt_footer_meta_char_atom: return field_footer;
        default: return std::nullopt;
    }
}

// The field marks in text order, asked about positions in increasing order
// as the walk passes them; of two marks at one position the first counts.
// Marks past the text are never asked about.
class FieldMarks {
public:
    explicit FieldMarks(std::vector<FieldMark> marks) : marks_(std::move(marks)) {
        std::ranges::stable_sort(marks_, {}, &FieldMark::position);
    }

    std::optional<std::string_view> at(std::uint64_t position) {
        while (next_ < marks_.size() && marks_[next_].position < position) ++next_;
        if (next_ < marks_.size() && marks_[next_].position == position) return marks_[next_].type;
        return std::nullopt;
    }

private:
    std::vector<FieldMark> marks_;
    std::size_t next_ = 0;
};

constexpr bool is_kept(char32_t c) { return c == tab || (c >= 32 && !(c >= 127 && c <= 159)); }

Bullet bullet_at(const Position& position) {
    Bullet bullet;
    bullet.kind = position.bullet;
    if (bullet.kind == Bullet::Kind::Char) push_code_point(position.bullet_char, bullet.text);
    return bullet;
}

void set_style(RunProps& props, const Position& position) {
    props.bold = position.bold;
    props.italic = position.italic;
    props.underline = position.underline;
}

// Splits the text into paragraphs at carriage returns and into runs where
// bold, italic or underline change or a field stands; `positions` holds one
// more entry than the text has code points, for the paragraph closed by the
// end.
std::vector<Paragraph> assemble(TextReader text, std::span<const Position> positions, FieldMarks fields) {
    std::vector<Paragraph> paragraphs;
    Paragraph paragraph;
    Run run;  // the text gathered so far, with its bold, italic and underline
    std::size_t start = 0;
    char32_t last = 0;
    const auto flush = [&] {
        if (run.text.empty()) return;
        paragraph.runs.push_back(std::move(run));
        run = Run{};
    };
    for (std::size_t at = 0; at < positions.size(); ++at) {
        const bool end = text.done();
        const std::uint64_t unit = text.unit_index();
        const char32_t c = end ? carriage_return : text.next();
        if (!end) last = c;
        if (c == carriage_return) {
            flush();
            paragraph.bullet = bullet_at(positions[start]);
            paragraph.level = positions[start].level;
            paragraphs.push_back(std::move(paragraph));
            paragraph = Paragraph{};
            start = at + 1;
        } else if (c == vertical_tab) {
            flush();
            paragraph.runs.emplace_back().kind = RunKind::LineBreak;
        } else if (const auto field = c == field_placeholder ? fields.at(unit) : std::nullopt) {
            flush();
            Run& added = paragraph.runs.emplace_back();
            added.kind = RunKind::Field;
            added.field_type = *field;
            set_style(added.props, positions[at]);
        } else if (is_kept(c)) {
            const Position& position = positions[at];
            if (position.bold != run.props.bold || position.italic != run.props.italic ||
                position.underline != run.props.underline)
                flush();
            set_style(run.props, position);
            push_code_point(c, run.text);
        }
    }
    // A final carriage return ends the last paragraph rather than opening an
    // empty one.
    if (paragraphs.size() >= 2 && paragraphs.back().runs.empty() && last == carriage_return) paragraphs.pop_back();
    return paragraphs;
}

}  // namespace

std::vector<Paragraph> parse_text_body(std::span<const LegacyRecord> records) {
    const LegacyRecord* text_atom = nullptr;
    const LegacyRecord* style_atom = nullptr;
    const LegacyRecord* master_atom = nullptr;
    std::vector<FieldMark> fields;
    for (const LegacyRecord& record : records) {
        if (const auto field = meta_char_field(record.type); field && record.data.size() >= 4)
            fields.push_back({le32(record.data.data()), *field});
        switch (record.type) {
        case rt_text_chars_atom:
        case rt_text_bytes_atom:
            if (!text_atom) text_atom = &record;
            break;
        case rt_style_text_prop_atom:
            if (!style_atom) style_atom = &record;
            break;
        case rt_master_text_prop_atom:
            if (!master_atom) master_atom = &record;
            break;
        default:
            break;
        }
    }

    const TextReader text = text_atom ? TextReader(text_atom->data, text_atom->type == rt_text_chars_atom) : TextReader();
    std::vector<Position> positions(text.length() + 1);
    if (style_atom) {
        AtomReader in(style_atom->data);
        read_paragraph_runs(in, positions);
        read_character_runs(in, positions);
    } else if (master_atom) {
        read_master_levels(AtomReader(master_atom->data), positions);
    }
    return assemble(text, positions, FieldMarks(std::move(fields)));
}

std::vector<Paragraph> plain_paragraphs(std::string_view text) {
    std::vector<Paragraph> paragraphs;
    if (text.empty()) return paragraphs;
    Run run;
    const auto close = [&] {
        Paragraph& paragraph = paragraphs.emplace_back();
        if (!run.text.empty()) paragraph.runs.push_back(std::move(run));
        run = Run{};
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, length] = decode_code_point(text, i);
        i += length;
        if (c == '\r' && i < text.size() && text[i] == '\n') ++i;
        if (c == '\r' || c == '\n') {
            close();
            if (i == text.size()) return paragraphs;
        } else if (is_kept(c)) {
            push_code_point(c, run.text);
        }
    }
    close();
    return paragraphs;
}

}  // namespace velmora::core
