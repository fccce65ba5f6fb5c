/*
 * Tests parse_text_body and plain_paragraphs by building legacy text records from small helpers,
 * parsing them and comparing a compact rendering of the paragraphs with an expected string. Le
 * appends fields through put16 and put32. Atom pairs a record type with its data. chars,
 * text_bytes, meta, style and master build atoms, and pf_run and cf_run build the runs that a
 * style atom concatenates. parse wraps the atoms as LegacyRecord values for parse_text_body,
 * render flattens the result and marks with "!" anything the reader must not produce, and check
 * runs a table of named cases.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/ppt/legacy_text.hpp"
#include "fixtures.hpp"

namespace velmora::core {
namespace {

using testing::put16;
using testing::put32;

// [MS-PPT] record types.
constexpr std::uint16_t rt_text_header = 0x0F9F;
constexpr std::uint16_t rt_text_chars = 0x0FA0;
constexpr std::uint16_t rt_style_text_prop = 0x0FA1;
constexpr std::uint16_t rt_master_text_prop = 0x0FA2;
constexpr std::uint16_t rt_text_bytes = 0x0FA8;
constexpr std::uint16_t rt_text_ruler = 0x0FA6;
// Meta-character atoms.
constexpr std::uint16_t rt_slide_number_mc = 0x0FD8;
constexpr std::uint16_t rt_date_time_mc = 0x0FF7;
constexpr std::uint16_t rt_generic_date_mc = 0x0FF8;
constexpr std::uint16_t rt_header_mc = 0x0FF9;
constexpr std::uint16_t rt_footer_mc = 0x0FFA;
constexpr std::uint16_t rt_rtf_date_time_mc = 0x1015;

// TextPFException masks.
constexpr std::uint32_t pf_has_bullet = 1u << 0;
constexpr std::uint32_t pf_bullet_has_font = 1u << 1;
constexpr std::uint32_t pf_bullet_color = 1u << 5;
constexpr std::uint32_t pf_bullet_char = 1u << 7;
constexpr std::uint32_t pf_font_align = 1u << 16;
constexpr std::uint32_t pf_tab_stops = 1u << 20;
constexpr std::uint32_t pf_every_field = 0x3FFDFFu;  // bits 0 to 21 but the unused bit 9

// TextCFException masks.
constexpr std::uint32_t cf_bold = 1u << 0;
constexpr std::uint32_t cf_italic = 1u << 1;
constexpr std::uint32_t cf_underline = 1u << 2;
constexpr std::uint32_t cf_shadow = 1u << 4;
constexpr std::uint32_t cf_font_fields = 0xFF0000u & ~(1u << 20);  // fontRef to symbolFontRef
constexpr std::uint32_t cf_later_fields = (1u << 20) | (7u << 24);  // pp10ext, newEA, cs, pp11ext

// The largest 32-bit count, used to check that run counts are clamped and that their sums do not
// wrap.
constexpr std::uint32_t huge = 0xFFFFFFFF;

// Record data built field by field.
struct Le {
    Bytes bytes;
    Le& u16(std::uint16_t value) {
        put16(bytes, value);
        return *this;
    }
    Le& u32(std::uint32_t value) {
        put32(bytes, value);
        return *this;
    }
};

struct Atom {
    std::uint16_t type;
    Bytes data;
};

// Writes each UTF-16 unit as one 16-bit field, so a surrogate pair takes two fields. Cases that
// need an odd byte count build the data directly.
Atom chars(std::u16string_view text) {
    Le le;
    for (const char16_t unit : text) le.u16(unit);
    return {rt_text_chars, le.bytes};
}
// Takes the bytes as they are, with no encoding step.
Atom text_bytes(std::initializer_list<std::uint8_t> bytes) { return {rt_text_bytes, Bytes(bytes)}; }
// A meta-character atom for the text position; `tail` more bytes follow it,
// as the date-time atom's format index does.
Atom meta(std::uint16_t type, std::uint32_t position, std::size_t tail = 0) {
    Le le;
    // Resizing after the 4 position bytes keeps them and pads with `tail` zero bytes, so tail 4
    // gives an 8-byte atom.
    le.u32(position).bytes.resize(4 + tail);
    return {type, le.bytes};
}

// One TextPFException run: count, indentLevel, masks, then the fields.
Bytes pf_run(std::uint32_t count, std::uint16_t level, std::uint32_t masks, const Le& fields = {}) {
    Le run;
    // The header is 4 + 2 + 4 = 10 bytes before any fields, which is more than a bare 8-byte
    // character run header.
    run.u32(count).u16(level).u32(masks).bytes.insert(run.bytes.end(), fields.bytes.begin(), fields.bytes.end());
    return run.bytes;
}
// One TextCFException run: count, masks, then the fields.
Bytes cf_run(std::uint32_t count, std::uint32_t masks, const Le& fields = {}) {
    Le run;
    // The header is 4 + 4 = 8 bytes before any fields. The "cut run header" cases rely on this
    // size.
    run.u32(count).u32(masks).bytes.insert(run.bytes.end(), fields.bytes.begin(), fields.bytes.end());
    return run.bytes;
}
// Concatenates the runs in the given order. The reader takes paragraph runs first and character
// runs after them, so cases list them in that order.
Atom style(std::initializer_list<Bytes> runs) {
    Atom atom{rt_style_text_prop, {}};
    for (const Bytes& run : runs) atom.data.insert(atom.data.end(), run.begin(), run.end());
    return atom;
}
// Each run is a 32-bit count followed by a 16-bit level, with no masks or fields.
Atom master(std::initializer_list<std::pair<std::uint32_t, std::uint16_t>> runs) {
    Le le;
    for (const auto& [count, level] : runs) le.u32(count).u16(level);
    return {rt_master_text_prop, le.bytes};
}

std::vector<Paragraph> parse(const std::vector<Atom>& atoms) {
    std::vector<LegacyRecord> records;
    for (const Atom& atom : atoms) records.push_back({.type = atom.type, .data = atom.data});
    return parse_text_body(records);
}

// Paragraphs as "L<level>[ none| char(<c>)] <runs>" joined by " / "; a text
// run as its set flags (b, i, u with + or -) and its quoted text, a field
// run as its flags and {type}, a line break as <br>. Anything this reader
// must not produce shows as "!".
std::string render(const std::vector<Paragraph>& paragraphs) {
    std::string out;
    for (const Paragraph& paragraph : paragraphs) {
        if (!out.empty()) out += " / ";
        out.append("L").append(std::to_string(paragraph.level));
        switch (paragraph.bullet.kind) {
        // An inherited bullet prints nothing and a None bullet prints " none". Either kind
        // carrying text is flagged.
        case Bullet::Kind::Inherited: out += paragraph.bullet.text.empty() ? "" : " !"; break;
        case Bullet::Kind::None: out += paragraph.bullet.text.empty() ? " none" : " !"; break;
        case Bullet::Kind::Char: out += " char(" + paragraph.bullet.text + ")"; break;
        default: out += " !"; break;
        }
        for (const Run& run : paragraph.runs) {
            // Copies only bold, italic and underline, so the comparison below flags a run with any
            // other property set.
            const RunProps flags{.bold = run.props.bold, .italic = run.props.italic, .underline = run.props.underline};
            const bool field = run.kind == RunKind::Field;
            // Also flags a field run that has no field type, and a non-field run that has one.
            if (run.props != flags || field == run.field_type.empty()) out += " !";
            if (run.kind == RunKind::LineBreak) {
                // A line break must carry no text and default properties.
                out += run.text.empty() && run.props == RunProps{} ? " <br>" : " !";
                continue;
            }
            // A text run must have text and a field run must have none.
            if (run.text.empty() != field) out += " !";
            out += ' ';
            // Only flags that hold a value are printed, as + for true and - for false. Unset flags
            // are left out, so a plain run shows just its quoted text.
            for (const auto& [name, value] : {std::pair{'b', run.props.bold}, {'i', run.props.italic},
                                              {'u', run.props.underline}})
                if (value) (out += name) += *value ? '+' : '-';
            out += field ? "{" + run.field_type + "}" : "'" + run.text + "'";
        }
    }
    return out;
}

struct Case {
    const char* name;
    std::vector<Atom> atoms;
    std::string expected;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Adds the case name to any failure message, so a failing row in a table can be
        // identified.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(render(parse(c.atoms)), c.expected);
    }
}

// A final carriage return ends the last paragraph without adding an empty one, but a dropped
// control character after it keeps an empty last paragraph. Each unpaired surrogate becomes one
// replacement sequence, while a valid pair becomes one four-byte character. Byte text maps each
// byte to the same code point, so 0x0D splits paragraphs and 0x0B breaks a line. The first text
// atom wins whether it is chars or bytes, even when it is empty.
TEST(LegacyText, TextAndParagraphs) {
    check({
        {"letters and a carriage return", {chars(u"abc\r")}, "L0 'abc'"},
        {"a carriage return between letters", {chars(u"a\rb")}, "L0 'a' / L0 'b'"},
        {"empty text", {chars(u"")}, "L0"},
        {"no text atom", {}, "L0"},
        {"lone vertical tab", {chars(u"\v")}, "L0 <br>"},
        {"line break inside a paragraph", {chars(u"a\vb")}, "L0 'a' <br> 'b'"},
        {"control characters dropped, tab kept", {chars(u"a\x85\t\x01" u"b\x7F\x9F\xA0" u"c\x1F")},
         "L0 'a\tb\xC2\xA0" "c'"},
        {"lone carriage return", {chars(u"\r")}, "L0"},
        {"two carriage returns", {chars(u"a\r\r")}, "L0 'a' / L0"},
        {"last empty paragraph kept without a final carriage return", {chars(u"a\r\x01")}, "L0 'a' / L0"},
        {"last paragraph with a line break kept", {chars(u"a\r\v")}, "L0 'a' / L0 <br>"},
        {"final carriage return after a line break", {chars(u"a\r\v\r")}, "L0 'a' / L0 <br>"},
        {"surrogate pair", {chars(u"\U0001F600")}, "L0 '\xF0\x9F\x98\x80'"},
        {"high surrogate before a letter", {chars(std::u16string{0xD83D, u'a'})}, "L0 '\xEF\xBF\xBD" "a'"},
        {"high surrogate at the end", {chars(std::u16string{u'a', 0xD83D})}, "L0 'a\xEF\xBF\xBD'"},
        {"lone low surrogate", {chars(std::u16string{0xDE00, u'a'})}, "L0 '\xEF\xBF\xBD" "a'"},
        {"two high surrogates and a low one", {chars(std::u16string{0xD83D, 0xD83D, 0xDE00})},
         "L0 '\xEF\xBF\xBD\xF0\x9F\x98\x80'"},
        {"low before high", {chars(std::u16string{0xDE00, 0xD83D})}, "L0 '\xEF\xBF\xBD\xEF\xBF\xBD'"},
        {"odd final byte ignored", {{rt_text_chars, {0x61, 0x00, 0x62}}}, "L0 'a'"},
        {"text bytes are code points", {text_bytes({0x41, 0xE9, 0x85, 0x0D, 0xFF, 0x0B})},
         "L0 'A\xC3\xA9' / L0 '\xC3\xBF' <br>"},
        {"bytes atom before chars atom", {text_bytes({'x'}), chars(u"y")}, "L0 'x'"},
        {"chars atom before bytes atom", {chars(u"y"), text_bytes({'x'})}, "L0 'y'"},
        {"an empty first text atom wins", {chars(u""), chars(u"y")}, "L0"},
        {"other records ignored", {{rt_text_header, {0, 0, 0, 0}}, {rt_text_ruler, {1, 2}}, chars(u"a")}, "L0 'a'"},
    });
}

// Levels above 8 are clamped to 8. hasBullet without a bullet character gives the default bullet,
// and so does a surrogate bullet character. A paragraph takes its level and bullet from the run
// covering its first kept character. Paragraph runs are read until they cover the text plus one,
// so for "ab" the counts must reach 3. A count of 2 makes the reader take one more paragraph run.
// Master levels apply only when no style atom is present, and the first atom of each kind wins.
TEST(LegacyText, ParagraphRuns) {
    check({
        {"indent level over 8", {chars(u"a"), style({pf_run(2, 12, 0)})}, "L8 'a'"},
        {"bullet without its character", {chars(u"a"), style({pf_run(2, 0, pf_has_bullet, Le().u16(1))})},
         "L0 char(\xE2\x80\xA2) 'a'"},
        {"bullet flag clear", {chars(u"a"), style({pf_run(2, 0, pf_has_bullet, Le().u16(0))})}, "L0 none 'a'"},
        {"bullet character", {chars(u"a"), style({pf_run(2, 0, pf_has_bullet | pf_bullet_char, Le().u16(1).u16('*'))})},
         "L0 char(*) 'a'"},
        {"surrogate bullet character",
         {chars(u"a"), style({pf_run(2, 0, pf_has_bullet | pf_bullet_char, Le().u16(1).u16(0xDC00))})},
         "L0 char(\xE2\x80\xA2) 'a'"},
        {"bullet flags without hasBullet",
         {chars(u"a\rb"), style({pf_run(2, 1, pf_bullet_has_font, Le().u16(1)), pf_run(2, 2, pf_has_bullet, Le().u16(1))})},
         "L1 'a' / L2 char(\xE2\x80\xA2) 'b'"},
        {"a run announcing every field",
         {chars(u"a\rb"),
          style({pf_run(2, 3, pf_every_field,
                        Le().u16(1)            // bulletFlags
                            .u16('>')          // bulletChar
                            .u16(0xEEEE)       // bulletFontRef
                            .u16(0xEEEE)       // bulletSize
                            .u32(0xEEEEEEEE)   // bulletColor
                            .u16(0xEEEE)       // textAlignment
                            .u16(0xEEEE)       // lineSpacing
                            .u16(0xEEEE)       // spaceBefore
                            .u16(0xEEEE)       // spaceAfter
                            .u16(0xEEEE)       // leftMargin
                            .u16(0xEEEE)       // indent
                            .u16(0xEEEE)       // defaultTabSize
                            .u16(1)            // tabStops: count
                            .u32(0xEEEEEEEE)   //   one tab stop
                            .u16(0xEEEE)       // fontAlign
                            .u16(0xEEEE)       // wrapFlags
                            .u16(0xEEEE)),     // textDirection
                 pf_run(2, 4, pf_has_bullet, Le().u16(0)), cf_run(4, cf_bold, Le().u16(1))})},
         "L3 char(>) b+'a' / L4 none b+'b'"},
        {"tab stops with a count",
         {chars(u"a\rb"), style({pf_run(2, 1, pf_tab_stops | pf_font_align, Le().u16(2).u32(0xEEEEEEEE).u32(0xEEEEEEEE).u16(0xEEEE)),
                                 pf_run(2, 2, 0)})},
         "L1 'a' / L2 'b'"},
        {"a zero count", {chars(u"a"), style({pf_run(0, 5, 0), pf_run(2, 1, 0)})}, "L1 'a'"},
        {"level and bullet from where the paragraph starts",
         {chars(u"a\r\rbc"), style({pf_run(2, 1, 0), pf_run(1, 2, pf_has_bullet, Le().u16(0)), pf_run(1, 3, 0), pf_run(2, 4, 0)})},
         "L1 'a' / L2 none / L3 'bc'"},
        {"a dropped control character starts the paragraph", {chars(u"\x01" u"a"), style({pf_run(1, 1, 0), pf_run(2, 2, 0)})},
         "L1 'a'"},
        {"character runs follow once the text is covered",
         {chars(u"ab"), style({pf_run(3, 1, 0), cf_run(3, cf_bold, Le().u16(1))})}, "L1 b+'ab'"},
        {"covering the text but not its end reads another paragraph run",
         {chars(u"ab"), style({pf_run(2, 1, 0), pf_run(1, 2, 0), cf_run(3, cf_italic, Le().u16(2))})}, "L1 i+'ab'"},
        {"a cut run header leaves its bytes to the character runs",
         {chars(u"a"), style({pf_run(1, 1, 0), cf_run(2, cf_italic)})}, "L1 i-'a'"},
        {"master levels", {chars(u"a\rb"), master({{2, 1}, {2, 12}})}, "L1 'a' / L8 'b'"},
        {"a cut master run ignored", {chars(u"a\rb"), {rt_master_text_prop, {2, 0, 0, 0, 1}}}, "L0 'a' / L0 'b'"},
        {"master levels ignored beside a style atom", {chars(u"a"), master({{2, 3}}), style({})}, "L0 'a'"},
        {"the first style atom wins", {chars(u"a"), style({pf_run(2, 1, 0)}), style({pf_run(2, 2, 0)})}, "L1 'a'"},
        {"the first master atom wins", {chars(u"a"), master({{2, 1}}), master({{2, 2}})}, "L1 'a'"},
    });
}

// Neighbouring characters with equal flags merge into one run. Any fontStyle mask bit, even shadow
// alone, makes fontStyle present. Only bold, italic and underline are read, and each needs its own
// mask bit. Font fields and later fields are skipped by their sizes. A trailing 7 bytes, shorter
// than a run header, ends the runs and leaves the rest of the text unstyled.
TEST(LegacyText, CharacterRuns) {
    const Le bold = Le().u16(1);
    const Le plain = Le().u16(0);
    check({
        {"adjacent characters differing in bold",
         {chars(u"ab"), style({pf_run(3, 0, 0), cf_run(1, cf_bold, bold), cf_run(2, cf_bold, plain)})}, "L0 b+'a' b-'b'"},
        {"equal flags share a run", {chars(u"ab"), style({pf_run(3, 0, 0), cf_run(1, cf_bold, bold), cf_run(2, cf_bold, bold)})},
         "L0 b+'ab'"},
        {"only the shadow bit still carries fontStyle",
         {chars(u"ab"), style({pf_run(3, 0, 0), cf_run(1, cf_shadow, Le().u16(0x10)), cf_run(2, cf_bold, bold)})},
         "L0 'a' b+'b'"},
        {"italic and underline, then nothing set",
         {chars(u"ab"), style({pf_run(3, 0, 0), cf_run(1, cf_italic | cf_underline, Le().u16(0x2)), cf_run(2, 0)})},
         "L0 i+u-'a' 'b'"},
        {"flags without their mask bits stay unset",
         {chars(u"ab"), style({pf_run(3, 0, 0), cf_run(3, cf_italic, Le().u16(0x7))})}, "L0 i+'ab'"},
        {"font fields skipped",
         {chars(u"ab"), style({pf_run(3, 0, 0),
                               cf_run(1, cf_bold | cf_font_fields,
                                      Le().u16(1)             // fontStyle
                                          .u16(0xEEEE)        // fontRef
                                          .u16(0xEEEE)        // oldEAFontRef
                                          .u16(0xEEEE)        // ansiFontRef
                                          .u16(0xEEEE)        // symbolFontRef
                                          .u16(0xEEEE)        // fontSize
                                          .u32(0xEEEEEEEE)    // color
                                          .u16(0xEEEE)),      // position
                               cf_run(2, cf_italic, Le().u16(2))})},
         "L0 b+'a' i+'b'"},
        {"later fields skipped",
         {chars(u"ab"), style({pf_run(3, 0, 0),
                               cf_run(1, cf_bold | cf_later_fields,
                                      Le().u16(1)             // fontStyle
                                          .u32(0xEEEEEEEE)    // pp10runid
                                          .u16(0xEEEE)        // newEAFontRef
                                          .u16(0xEEEE)        // csFontRef
                                          .u32(0xEEEEEEEE)),  // pp11ext
                               cf_run(2, cf_italic, Le().u16(2))})},
         "L0 b+'a' i+'b'"},
        {"runs split across paragraphs",
         {chars(u"a\rb"), style({pf_run(4, 0, 0), cf_run(2, cf_bold, bold), cf_run(2, cf_underline, Le().u16(4))})},
         "L0 b+'a' / L0 u+'b'"},
        {"a cut run header ends the runs",
         {chars(u"ab"), style({pf_run(3, 0, 0), cf_run(1, cf_bold, bold), Bytes(7, 0xEE)})}, "L0 b+'a' 'b'"},
    });
}

// Every mask bit whose value lives in fontStyle makes the run hold it.
TEST(LegacyText, FontStyleBits) {
    for (const int bit : {0, 1, 2, 4, 5, 7, 9, 10, 11, 12, 13}) {
        SCOPED_TRACE(bit);
        // The second run is read correctly only if the first run consumed its 2-byte fontStyle.
        // Otherwise its header would start two bytes early and underline would not come out true.
        const auto paragraphs = parse({chars(u"ab"), style({pf_run(3, 0, 0), cf_run(1, 1u << bit, Le().u16(0)),
                                                            cf_run(2, cf_underline, Le().u16(4))})});
        ASSERT_EQ(paragraphs.size(), 1u);
        ASSERT_EQ(paragraphs[0].runs.size(), 2u);
        EXPECT_EQ(paragraphs[0].runs[1].props.underline, true);
    }
}

// Announced fields that run past the atom read as 0. A field cut in half also ends the runs, so
// the next paragraph falls back to level 0.
TEST(LegacyText, FieldsPastTheAtom) {
    check({
        {"announced bullet fields missing read as 0",
         {chars(u"a\rb"), style({pf_run(2, 1, pf_has_bullet | pf_bullet_char)})}, "L1 none 'a' / L0 'b'"},
        {"a field cut in half reads as 0 and ends the runs",
         {chars(u"a\rb"), style({pf_run(2, 1, pf_has_bullet | pf_bullet_color, Le().u16(1).u16(0xEEEE))})},
         "L1 char(\xE2\x80\xA2) 'a' / L0 'b'"},
        {"tab stops past the atom",
         {chars(u"a\rb"), style({pf_run(2, 1, pf_tab_stops, Le().u16(0xFFFF)), cf_run(4, cf_bold, Le().u16(1))})},
         "L1 'a' / L0 'b'"},
        {"fontStyle missing reads as 0", {chars(u"ab"), style({pf_run(3, 0, 0), cf_run(1, cf_bold | cf_italic)})},
         "L0 b-i-'a' 'b'"},
        {"color cut in half", {chars(u"ab"), style({pf_run(3, 0, 0), cf_run(1, cf_bold | (1u << 18), Le().u16(1).u16(0))})},
         "L0 b+'a' 'b'"},
    });
}

// A count of 0xFFFFFFFF covers only the remaining text. With empty text, the single paragraph
// still takes the first run's level and bullet.
TEST(LegacyText, HugeCounts) {
    check({
        {"paragraph and character counts clamped",
         {chars(u"a\rbc"), style({pf_run(2, 1, 0), pf_run(huge, 2, 0), cf_run(huge, cf_bold, Le().u16(1))})},
         "L1 b+'a' / L2 b+'bc'"},
        {"counts summing past 32 bits",
         {chars(u"abc"), style({pf_run(4, 1, 0), cf_run(2, cf_bold, Le().u16(1)), cf_run(huge, cf_italic, Le().u16(2)),
                                cf_run(huge, cf_underline, Le().u16(4))})},
         "L1 b+'ab' i+'c'"},
        {"empty text", {style({pf_run(huge, 2, pf_has_bullet, Le().u16(1)), cf_run(huge, cf_bold, Le().u16(1))})},
         "L2 char(\xE2\x80\xA2)"},
        {"master levels", {chars(u"a"), master({{huge, 3}, {huge, 4}})}, "L3 'a'"},
    });
}

// A meta atom turns the '*' at its position into a field run, but only when that position holds a
// '*'. Positions count UTF-16 units, or bytes for 8-bit text. The first mark at a position wins,
// the marks may come in any order, and a field takes the style of its character.
TEST(LegacyText, Fields) {
    check({
        {"slide number", {chars(u"Page *"), meta(rt_slide_number_mc, 5)}, "L0 'Page ' {slidenum}"},
        {"date-time with its format index", {chars(u"*"), meta(rt_date_time_mc, 0, 4)}, "L0 {datetime}"},
        {"generic date", {chars(u"*"), meta(rt_generic_date_mc, 0)}, "L0 {datetime}"},
        {"RTF date-time", {chars(u"*"), meta(rt_rtf_date_time_mc, 0, 128)}, "L0 {datetime}"},
        {"header", {chars(u"*"), meta(rt_header_mc, 0)}, "L0 {header}"},
        {"footer", {chars(u"*"), meta(rt_footer_mc, 0)}, "L0 {footer}"},
        {"a * without a mark stays", {chars(u"a*b*"), meta(rt_slide_number_mc, 3)}, "L0 'a*b' {slidenum}"},
        {"a mark on another character is ignored", {chars(u"ab"), meta(rt_footer_mc, 0)}, "L0 'ab'"},
        {"marks past the text are ignored",
         {chars(u"*"), meta(rt_footer_mc, 1), meta(rt_header_mc, 0xFFFFFFFF)}, "L0 '*'"},
        {"a mark cut short is ignored", {chars(u"*"), {rt_footer_mc, {0, 0, 0}}}, "L0 '*'"},
        {"the first of two marks at one position counts",
         {chars(u"*"), meta(rt_header_mc, 0), meta(rt_footer_mc, 0)}, "L0 {header}"},
        {"marks in any order", {chars(u"**"), meta(rt_footer_mc, 1), meta(rt_header_mc, 0)},
         "L0 {header} {footer}"},
        {"positions count UTF-16 units", {chars(u"\U0001F600*"), meta(rt_slide_number_mc, 2)},
         "L0 '\xF0\x9F\x98\x80' {slidenum}"},
        {"positions of an 8-bit text count bytes", {text_bytes({'*', '\r', '*'}), meta(rt_slide_number_mc, 2)},
         "L0 '*' / L0 {slidenum}"},
        {"fields of two paragraphs", {chars(u"*\r*"), meta(rt_slide_number_mc, 0), meta(rt_generic_date_mc, 2)},
         "L0 {slidenum} / L0 {datetime}"},
        {"a field takes its position's style and splits the run",
         {chars(u"a*b"), meta(rt_footer_mc, 1),
          style({pf_run(4, 0, 0), cf_run(1, cf_bold, Le().u16(0)), cf_run(3, cf_bold, Le().u16(1))})},
         "L0 b-'a' b+{footer} b+'b'"},
    });
}

// Splits on "\r\n", "\n" or "\r", where a single trailing break adds no paragraph. Control
// characters, including two-byte UTF-8 ones, are dropped, while tab and the no-break space stay.
TEST(LegacyText, PlainParagraphs) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"one line", "L0 'one line'"},
        {"a\r\nb\nc\rd", "L0 'a' / L0 'b' / L0 'c' / L0 'd'"},
        {"a\n", "L0 'a'"},
        {"a\n\n", "L0 'a' / L0"},
        {"\r", "L0"},
        {"a\tb\x01\x7F" "c\xC2\x85\xC2\xA0", "L0 'a\tbc\xC2\xA0'"},
    };
    // Streaming `text` adds the input to the failure message.
    for (const auto& [text, expected] : cases) EXPECT_EQ(render(plain_paragraphs(text)), expected) << text;
}

}  // namespace
}  // namespace velmora::core
