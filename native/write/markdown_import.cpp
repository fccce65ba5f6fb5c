/*
 * Turns Markdown-like text into a deck one line at a time. `from_markdown` splits the text at line
 * feeds, drops a trailing carriage return and feeds each line to `Reader::line`; `finish` then
 * stores the last open slide. The Reader holds the open slide and two flags: inside a code fence,
 * and collecting notes. A slide is created on first use by `current` and moved into the deck when
 * the next one starts. `strip_inline` removes emphasis and code markers from headings and body
 * text.
 */
#include "write/markdown_import.hpp"

#include <algorithm>
#include <optional>

#include "core/base/utf8.hpp"

namespace velmora::write::markdown {

namespace {

// Letters and digits for the underscore rule: ASCII ones, and any other
// character that is not white space, punctuation or a symbol of the common
// blocks (Latin-1's signs, general punctuation, CJK punctuation, full-width
// ASCII punctuation).
bool is_alphanumeric(char32_t c) {
    // Only ASCII digits and letters count below 0x80.
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // Among the Latin-1 signs only the listed values and everything from 0xBC up count.
    if (c < 0xC0) return c == 0xAA || c == 0xB2 || c == 0xB3 || c == 0xB5 || c == 0xB9 || c == 0xBA || c >= 0xBC;
    if (c == 0xD7 || c == 0xF7) return false;
    if (core::is_white_space(c)) return false;
    if (c >= 0x2000 && c <= 0x2BFF) return false;
    if (c >= 0x3000 && c <= 0x303F) return false;
    if (c >= 0xFF00 && c <= 0xFF0F) return false;
    return true;
}

std::string_view trim(std::string_view text) { return core::trim_white_space(text); }

// The view keeps its leading white space; an all-white line gives an empty view.
std::string_view trim_end(std::string_view text) {
    const std::string_view trimmed = core::trim_white_space(text);
    return trimmed.empty() ? trimmed : text.substr(0, static_cast<std::size_t>(trimmed.end() - text.begin()));
}

std::string_view trim_start(std::string_view text) {
    const std::string_view trimmed = core::trim_white_space(text);
    return trimmed.empty() ? trimmed : text.substr(static_cast<std::size_t>(trimmed.begin() - text.begin()));
}

// The leading white space of a line as read, in bytes: the same white space
// that trimming removes, so a no-break space indents as it trims.
std::size_t indent_of(std::string_view line) { return line.size() - trim_start(line).size(); }

// What follows a list marker: "- ", "* ", "+ ", or digits and ". " or ") ".
std::optional<std::string_view> list_item(std::string_view t) {
    // A bullet marker must be followed by a space, so "-foo" is body text.
    if (t.size() >= 2 && (t[0] == '-' || t[0] == '*' || t[0] == '+') && t[1] == ' ') return t.substr(2);
    std::size_t digits = 0;
    while (digits < t.size() && t[digits] >= '0' && t[digits] <= '9') ++digits;
    // Digits then "." or ")" then a space: "12) x" gives "x".
    if (digits > 0 && digits + 1 < t.size() && (t[digits] == '.' || t[digits] == ')') && t[digits + 1] == ' ') {
        return t.substr(digits + 2);
    }
    return std::nullopt;
}

// One unformatted run holding the whole text.
Paragraph paragraph(std::string text, bool bullet, std::uint8_t level) {
    Paragraph out;
    out.runs.emplace_back().text = std::move(text);
    out.bullet = bullet;
    out.level = level;
    return out;
}

class Reader {
public:
    explicit Reader(Presentation& deck) : deck_(deck) {}

    void line(std::string_view raw) {
        // Only the end is trimmed here, because the leading white space sets the list level and is
        // kept inside code.
        const std::string_view line = trim_end(raw);
        const std::string_view lead_trimmed = trim_start(line);
        // Each fence line toggles code mode and adds nothing itself; any text after the backticks
        // is ignored.
        if (lead_trimmed.starts_with("```")) {
            code_ = !code_;
            return;
        }
        if (code_) {
            // Code lines are kept with their indent, unformatted and unbulleted; one may start a
            // slide.
            current().body.push_back(paragraph(std::string(line), false, 0));
            return;
        }
        const std::string_view t = trim(lead_trimmed);
        // A blank line ends a notes paragraph.
        if (t.empty()) {
            notes_ = false;
            return;
        }
        // "# " gives a title-layout slide. "## " and "### " give slides with no layout; "#### "
        // falls through to body text.
        if (t.starts_with("# ")) return start(strip_inline(t.substr(2)), Layout::title);
        if (t.starts_with("## ")) return start(strip_inline(t.substr(3)), std::nullopt);
        if (t.starts_with("### ")) return start(strip_inline(t.substr(4)), std::nullopt);
        // A rule starts an untitled slide with the blank layout.
        if (t == "---" || t == "***") return start(std::nullopt, Layout::blank);
        if (t.starts_with("Notes:")) {
            // Ensures a slide exists even when nothing follows "Notes:".
            current();
            notes_ = true;
            return add_note(trim(t.substr(6)));
        }
        if (notes_) return add_note(t);
        Slide& slide = current();
        if (const auto rest = list_item(t)) {
            // Two columns of indent per level, capped at 8: four spaces give level 2.
            const auto level = static_cast<std::uint8_t>(std::min<std::size_t>(indent_of(line) / 2, 8));
            slide.body.push_back(paragraph(strip_inline(*rest), true, level));
        } else if (slide.layout == Layout::title && !slide.subtitle && slide.body.empty()) {
            slide.subtitle = strip_inline(t);
        } else {
            slide.body.push_back(paragraph(strip_inline(t), false, 0));
        }
    }

    void finish() { close(); }

private:
    Slide& current() {
        // A slide created here has no title and no layout.
        if (!slide_) slide_.emplace();
        return *slide_;
    }

    void close() {
        if (slide_) deck_.slides.push_back(std::move(*slide_));
        slide_.reset();
    }

    // A new slide also ends notes: its lines are its own content.
    void start(std::optional<std::string> title, std::optional<Layout> layout) {
        // The previous slide is stored before the new one replaces it.
        close();
        notes_ = false;
        slide_.emplace();
        slide_->title = std::move(title);
        slide_->layout = layout;
    }

    void add_note(std::string_view text) {
        if (text.empty()) return;
        Slide& slide = current();
        if (slide.notes) {
            *slide.notes += '\n';
            *slide.notes += text;
        } else {
            slide.notes = std::string(text);
        }
    }

    Presentation& deck_;
    std::optional<Slide> slide_;
    bool code_ = false;
    bool notes_ = false;
};

}  // namespace

std::string strip_inline(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, length] = core::decode_code_point(text, i);
        const std::size_t next = i + length;
        if (c == '*' || c == '`') {
            i = next;
            continue;
        }
        if (c == '_') {
            // Kept between letters or digits, as in snake_case.
            bool before = false;
            if (!out.empty()) {
                // Steps back over UTF-8 continuation bytes to reach the start of the last
                // character written.
                std::size_t start = out.size() - 1;
                while (start > 0 && (static_cast<unsigned char>(out[start]) & 0xC0) == 0x80) --start;
                before = is_alphanumeric(core::decode_code_point(out, start).first);
            }
            const bool after = next < text.size() && is_alphanumeric(core::decode_code_point(text, next).first);
            // "snake_case" keeps its underscore; "_word_" becomes "word".
            if (!(before && after)) {
                i = next;
                continue;
            }
        }
        out.append(text.substr(i, length));
        i = next;
    }
    return std::string(trim(out));
}

Presentation from_markdown(std::string_view text, SlideSize size, const Theme& theme) {
    Presentation deck;
    deck.size = size;
    deck.theme = theme;
    Reader reader(deck);
    // `<=` reads the piece after the last line feed too, so "a\n" gives the lines "a" and "".
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Lines ending in CRLF lose the carriage return.
        if (line.ends_with('\r')) line.remove_suffix(1);
        reader.line(line);
        start = end + 1;
    }
    reader.finish();
    return deck;
}

}  // namespace velmora::write::markdown
