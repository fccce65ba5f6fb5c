/*
 * Estimates text size from width tables. A font name maps to one of a few metric families, and
 * each character gets an advance in thousandths of the font size. A cursor walks run text across
 * pieces to count wrapped lines or to find the widest word and the widest line. Heights multiply a
 * per-family line factor by the size, and text_height takes each paragraph's tallest run times its
 * line count. Sums saturate rather than overflow.
 */
#include "write/layout/metrics.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

#include "core/base/utf8.hpp"
#include "write/layout/width_tables.hpp"

namespace velmora::write {

namespace {

bool contains_any(std::string_view text, std::initializer_list<std::string_view> needles) {
    return std::ranges::any_of(needles, [&](std::string_view needle) { return text.find(needle) != text.npos; });
}

// Code points in these ranges, such as CJK ideographs and Hangul syllables, count as full width.
bool is_wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0xA0CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0x20000 && c <= 0x3FFFF);
}

// What line counting walks: pieces of text, each measured one way.
template <class Pieces>
class CharCursor {
public:
    struct Char {
        Emu advance;  // thousandths of a point
        bool space;
    };

    // Calling settle at once positions the cursor on the first non-empty piece, so with no text at
    // all at_end is already true.
    explicit CharCursor(const Pieces& pieces) : pieces_(pieces) { settle(); }

    bool at_end() const { return piece_ == pieces_.size(); }
    bool at_space() const { return core::is_white_space(core::decode_code_point(text_, offset_).first); }
    bool at_break() const { return text_[offset_] == '\n' || text_[offset_] == '\r'; }

    // Moves past a line break: "\r\n" within one piece is one break, as
    // the writer splits each piece's text into lines on its own.
    void skip_break() {
        if (text_[offset_++] == '\r' && offset_ < text_.size() && text_[offset_] == '\n') ++offset_;
        settle();
    }

    Char next() {
        const auto [c, length] = core::decode_code_point(text_, offset_);
        offset_ += length;
        const Char out{Emu{char_width(metrics_.face, metrics_.bold, c)} * metrics_.size, core::is_white_space(c)};
        settle();
        return out;
    }

private:
    // Moves past finished and empty pieces.
    void settle() {
        // started_ keeps the first call from skipping piece 0, which has not been loaded yet; an
        // empty piece leaves offset_ at its end, so the loop moves on to the next piece.
        while (piece_ < pieces_.size() && offset_ >= text_.size()) {
            if (started_) ++piece_;
            started_ = true;
            offset_ = 0;
            if (piece_ == pieces_.size()) return;
            text_ = pieces_.text(piece_);
            metrics_ = pieces_.metrics(piece_);
            // A size of zero is raised to one so that characters keep a width.
            metrics_.size = std::max<std::uint32_t>(metrics_.size, 1);
        }
    }

    const Pieces& pieces_;
    std::size_t piece_ = 0;
    bool started_ = false;
    std::string_view text_;
    std::size_t offset_ = 0;
    RunMetrics metrics_;
};

// Lays out segments of consecutive spaces or non-spaces across pieces: a
// line break starts a new line; a space segment at the start of a line is
// dropped; a word that does not fit after other text starts a new line, and
// a word wider than the line breaks between characters. Walks the text
// once, and a too-wide word twice.
template <class Pieces>
std::uint64_t count_lines(const Pieces& pieces, Emu width) {
    // The width in EMU becomes thousandths of a point, rounded up, and is at least one: 12700 EMU
    // gives 1000, and a zero or negative width gives 1.
    const Emu available =
        saturating_add(saturating_mul(std::max<Emu>(width, 1), 1000), emu_per_point - 1) / emu_per_point;
    // Counting starts at one, so empty text is one line.
    std::uint64_t lines = 1;
    Emu line = 0;
    CharCursor cursor(pieces);
    while (!cursor.at_end()) {
        if (cursor.at_break()) {
            cursor.skip_break();
            ++lines;
            line = 0;
            continue;
        }
        const bool space = cursor.at_space();
        // The copy lets a word wider than the line be walked again, character by character.
        const CharCursor word_start = cursor;
        Emu segment = 0;
        while (!cursor.at_end() && !cursor.at_break() && cursor.at_space() == space) {
            segment = saturating_add(segment, cursor.next().advance);
        }
        if (space) {
            // Spaces count only after text on the line, so leading spaces are dropped; trailing
            // spaces never break a line themselves, but they make it more likely that the next
            // word does.
            if (line > 0) line = saturating_add(line, segment);
            continue;
        }
        // With 10000 available and 7000 used, a word 4000 wide starts line two at 4000.
        if (line > 0 && saturating_add(line, segment) > available) {
            ++lines;
            line = 0;
        }
        if (segment <= available) {
            line = saturating_add(line, segment);
            continue;
        }
        // Characters go on one by one, opening a new line when the next would overflow; a lone
        // character wider than the line still takes a line of its own.
        for (CharCursor each = word_start; !each.at_end() && !each.at_space();) {
            const Emu advance = each.next().advance;
            if (line > 0 && saturating_add(line, advance) > available) {
                ++lines;
                line = 0;
            }
            line = saturating_add(line, advance);
        }
    }
    return lines;
}

// Widths in thousandths of a point rounded up to whole EMU, so that a box
// as wide as the text holds it by count_lines' measure.
Emu to_emu(Emu thousandths) { return saturating_add(saturating_mul(thousandths, emu_per_point), 999) / 1000; }

// Finds the widest word, which is the narrowest width that needs no break inside a word, and the
// widest line, which is the width at which nothing wraps. Spaces join a line only when a word
// follows them, so leading and trailing spaces add nothing.
template <class Pieces>
TextExtent extent_of(const Pieces& pieces) {
    Emu widest_word = 0, widest_line = 0;
    // The line up to the end of its last word, the spaces after that word,
    // and the word going on.
    Emu line = 0, spaces = 0, word = 0;
    const auto end_word = [&] {
        if (word == 0) return;
        widest_word = std::max(widest_word, word);
        line = saturating_add(line, saturating_add(spaces, word));
        spaces = word = 0;
    };
    const auto end_line = [&] {
        end_word();
        widest_line = std::max(widest_line, line);
        line = spaces = 0;
    };
    for (CharCursor cursor(pieces); !cursor.at_end();) {
        if (cursor.at_break()) {
            cursor.skip_break();
            end_line();
            continue;
        }
        const auto c = cursor.next();
        if (!c.space) {
            word = saturating_add(word, c.advance);
            continue;
        }
        end_word();
        if (line > 0) spaces = saturating_add(spaces, c.advance);
    }
    end_line();
    return {to_emu(widest_word), to_emu(widest_line)};
}

// Each run is one piece, and its metrics come from the callback each time the cursor enters it.
struct RunPieces {
    std::span<const Run> runs;
    core::FunctionRef<RunMetrics(const Run&)> measure;
    std::size_t size() const { return runs.size(); }
    std::string_view text(std::size_t i) const { return runs[i].text; }
    RunMetrics metrics(std::size_t i) const { return measure(runs[i]); }
};

struct TextPiece {
    std::string_view content;
    RunMetrics measured;
    std::size_t size() const { return 1; }
    std::string_view text(std::size_t) const { return content; }
    RunMetrics metrics(std::size_t) const { return measured; }
};

constexpr std::array<std::uint32_t, 6> line_height_factors = {1221, 1172, 1150, 1150, 1133, 1270};

}  // namespace

// Matching is by substring on an ASCII-lowercased name, and the order of checks decides: a name
// containing both mono and serif is monospace, and plain serif counts only when sans is absent.
Face Face::for_font(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (contains_any(lower, {"mono", "menlo", "consolas", "courier", "code"})) return {monospace};
    if (contains_any(lower, {"georgia", "gelasio"})) return {georgia};
    if (contains_any(lower, {"cambria", "caladea"})) return {cambria};
    if (contains_any(lower, {"calibri", "carlito"})) return {calibri};
    if (contains_any(lower, {"times", "garamond", "palatino", "baskerville", "book", "charter"})) return {serif};
    if (contains_any(lower, {"serif"}) && !contains_any(lower, {"sans"})) return {serif};
    return {sans_serif};
}

std::uint32_t Face::line_height_factor() const { return line_height_factors[family]; }

std::uint32_t char_width(Face face, bool bold, char32_t c) {
    if (c < 32) return 0;
    if (c > 255 && is_wide(c)) return 1000;
    if (face.family == Face::monospace) return 600;
    // Proportional tables come in regular and bold pairs at 2 × family + bold, except for the
    // georgia family, which uses tables 8 and 9.
    const std::size_t table = face.family == Face::georgia ? 8 + bold : 2 * face.family + bold;
    // Tables start at code 32; any other character above 255 is measured as n.
    return proportional_widths[table][c > 255 ? 'n' - 32 : c - 32];
}

Emu line_height(Face face, std::uint32_t size) {
    // For factor 1150 and size 18 this is 1150 × 18 × 1143000 / 100000 = 236601 EMU; sizes below
    // one count as one.
    return Emu{face.line_height_factor()} * std::max<std::uint32_t>(size, 1) * 1143000 / 100000;
}

// Unlike line_height there is no floor of one and the multiplier differs: factor 1150 at size 12
// gives 175260 EMU.
Emu table_line_height(Face face, std::uint32_t size) {
    return Emu{face.line_height_factor()} * size * 1270000 / 100000;
}

std::uint64_t line_count(std::span<const Run> runs, Emu width, core::FunctionRef<RunMetrics(const Run&)> measure) {
    return count_lines(RunPieces{runs, measure}, width);
}

std::uint64_t line_count(std::string_view text, RunMetrics metrics, Emu width) {
    return count_lines(TextPiece{text, metrics}, width);
}

Emu text_height(std::span<const Paragraph> paragraphs, Emu width, core::FunctionRef<RunMetrics(const Run&)> measure,
                Emu (*line_of)(Face, std::uint32_t), RunMetrics empty) {
    Emu height = 0;
    for (const Paragraph& paragraph : paragraphs) {
        // An empty paragraph takes one line of the empty metrics; otherwise every line is as tall
        // as the tallest run.
        Emu line = paragraph.runs.empty() ? line_of(empty.face, empty.size) : 0;
        for (const Run& run : paragraph.runs) {
            const RunMetrics measured = measure(run);
            line = std::max(line, line_of(measured.face, measured.size));
        }
        const auto lines = static_cast<Emu>(std::min<std::uint64_t>(line_count(paragraph.runs, width, measure), INT64_MAX));
        height = saturating_add(height, saturating_mul(line, lines));
    }
    return height;
}

TextExtent text_extent(std::span<const Run> runs, core::FunctionRef<RunMetrics(const Run&)> measure) {
    return extent_of(RunPieces{runs, measure});
}

}  // namespace velmora::write
