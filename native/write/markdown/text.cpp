/*
 * Helpers that prepare Markdown input and its embedded text. `sanitized` turns raw input into
 * valid UTF-8 the parser can report in full. `append_entity` decodes character references through
 * the numeric parser or the fixed name table. `html_text` walks raw HTML byte by byte: it skips
 * tags, comments and script and style elements, writes a line feed for block tags and decodes
 * references. `has_scheme`, `link_target` and `local_path` turn link and image targets into forms
 * that can be followed or opened. The functions keep no state; the only shared data are constant
 * tables.
 */
#include "write/markdown/text.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "core/base/utf8.hpp"

namespace velmora::write::markdown {

namespace {

// U+FFFD, the Unicode replacement character.
constexpr char32_t replacement = 0xFFFD;

// The named references documents use in running text; the rest of HTML's
// two thousand names stay as written, so nothing is lost, only not decoded.
constexpr std::array<std::pair<std::string_view, char32_t>, 64> named_references = {{
    {"AElig", 0xC6}, {"Agrave", 0xC0}, {"Eacute", 0xC9}, {"Ouml", 0xD6},   {"Uuml", 0xDC},
    {"aacute", 0xE1}, {"aelig", 0xE6},  {"agrave", 0xE0}, {"amp", '&'},     {"apos", '\''},
    {"asymp", 0x2248}, {"auml", 0xE4},  {"bull", 0x2022}, {"ccedil", 0xE7}, {"cent", 0xA2},
    {"check", 0x2713}, {"copy", 0xA9},  {"darr", 0x2193}, {"deg", 0xB0},    {"divide", 0xF7},
    {"eacute", 0xE9}, {"egrave", 0xE8}, {"euro", 0x20AC}, {"ge", 0x2265},   {"gt", '>'},
    {"harr", 0x2194}, {"hellip", 0x2026}, {"iexcl", 0xA1}, {"infin", 0x221E}, {"iquest", 0xBF},
    {"laquo", 0xAB},  {"larr", 0x2190}, {"ldquo", 0x201C}, {"le", 0x2264},  {"lsquo", 0x2018},
    {"lt", '<'},      {"mdash", 0x2014}, {"micro", 0xB5}, {"middot", 0xB7}, {"minus", 0x2212},
    {"nbsp", 0xA0},   {"ndash", 0x2013}, {"ne", 0x2260},  {"ntilde", 0xF1}, {"ouml", 0xF6},
    {"para", 0xB6},   {"plusmn", 0xB1}, {"pound", 0xA3},  {"quot", '"'},    {"raquo", 0xBB},
    {"rarr", 0x2192}, {"rdquo", 0x201D}, {"reg", 0xAE},   {"rsquo", 0x2019}, {"sect", 0xA7},
    {"shy", 0xAD},    {"szlig", 0xDF},  {"times", 0xD7},  {"trade", 0x2122}, {"uarr", 0x2191},
    {"uuml", 0xFC},   {"yen", 0xA5},    {"zwj", 0x200D},  {"zwnj", 0x200C},
}};

// A character a slide can hold: not NUL nor another control character but
// tab, line feed and carriage return, no surrogate, not U+FFFE or U+FFFF.
bool is_character(std::uint32_t value) {
    // Below 0x20 only tab, line feed and carriage return pass.
    if (value < 0x20) return value == '\t' || value == '\n' || value == '\r';
    return value != 0x7F && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF) && value != 0xFFFE &&
           value != 0xFFFF;
}

// The code point of "#8212" or "#x2014", or nothing.
std::optional<char32_t> numeric_reference(std::string_view body) {
    // `body` is the reference without its "&" and ";".
    if (body.size() < 2 || body[0] != '#') return std::nullopt;
    const bool hex = body[1] == 'x' || body[1] == 'X';
    const std::string_view digits = body.substr(hex ? 2 : 1);
    // Eight digits at most keep the value within 32 bits: the largest is 0xFFFFFFFF in hex or
    // 99999999 in decimal.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : digits) {
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        // "#x2014" reads the digits 2, 0, 1, 4 in base 16: 2·4096 + 16 + 4 = 8212.
        value = value * (hex ? 16 : 10) + digit;
    }
    // CommonMark reads an out-of-range or NUL reference as U+FFFD; so is
    // every other character a slide cannot hold, as in `sanitized`.
    return is_character(value) ? static_cast<char32_t>(value) : replacement;
}

std::optional<char32_t> named_reference(std::string_view name) {
    // A linear search by exact, case-sensitive name, so "Eacute" and "eacute" are different
    // entries.
    const auto* found = std::ranges::find(named_references, name, &std::pair<std::string_view, char32_t>::first);
    if (found == named_references.end()) return std::nullopt;
    return found->second;
}

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Only `a` is lowered, so `b` must already be lower case. Sequences of different lengths never
// compare equal.
bool ascii_lower_equal(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return (x >= 'A' && x <= 'Z' ? static_cast<char>(x - 'A' + 'a') : x) == y;
    });
}

// "script" or "style" when `html` opens such an element.
std::optional<std::string_view> hidden_element(std::string_view html) {
    for (const std::string_view name : {std::string_view("script"), std::string_view("style")}) {
        // At least one character must follow the name, and it must end the name ('>', a blank or
        // '/'). So "<style>" matches but "<scripts>" does not.
        if (html.size() > name.size() + 1 && html[0] == '<' && ascii_lower_equal(html.substr(1, name.size()), name)) {
            const char after = html[name.size() + 1];
            if (after == '>' || after == ' ' || after == '\t' || after == '\n' || after == '/') return name;
        }
    }
    return std::nullopt;
}

// Whether the tag `tag` ("<p class=x>", "</li>", "<br/>") opens or closes
// an element that HTML lays out as a block of its own, or breaks a line:
// its text is not run together with what stands beside it.
bool block_tag(std::string_view tag) {
    static constexpr std::string_view blocks[] = {
        "address", "article", "aside", "blockquote", "br", "caption", "dd", "details", "dialog", "div", "dl",
        "dt", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6",
        "header", "hr", "li", "main", "nav", "ol", "p", "pre", "section", "summary", "table", "tbody", "td",
        "tfoot", "th", "thead", "tr", "ul"};
    // The name is the letters and digits after "<" or "</": "<h1 class=x>" gives "h1", and "<br/>"
    // gives "br".
    std::size_t start = tag.starts_with("</") ? 2 : 1;
    std::size_t end = start;
    while (end < tag.size() && (ascii_letter(tag[end]) || (tag[end] >= '0' && tag[end] <= '9'))) ++end;
    const std::string_view name = tag.substr(start, end - start);
    return std::ranges::any_of(blocks, [&](std::string_view block) {
        return block.size() == name.size() && ascii_lower_equal(name, block);
    });
}

// Where `lower` (ASCII lower case) occurs in `text` from `from` on, in any
// case; npos when it does not.
std::size_t find_ascii_lower(std::string_view text, std::string_view lower, std::size_t from) {
    // A plain scan that tries every start position.
    for (std::size_t i = from; i + lower.size() <= text.size(); ++i) {
        if (ascii_lower_equal(text.substr(i, lower.size()), lower)) return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::string sanitized(std::string_view text) {
    // The input is made valid first, so `decode_code_point` below only sees well-formed sequences.
    std::string valid = core::utf8_lossy(text);
    // A byte order mark opens many files saved on Windows; it is no text.
    std::string_view rest = valid;
    // A byte order mark is removed only at the very start.
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    std::string out;
    out.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size();) {
        const auto [c, length] = core::decode_code_point(rest, i);
        // Each rejected character becomes U+FFFD, three bytes, so `out` can grow past the reserved
        // size.
        if (is_character(c)) {
            out.append(rest.substr(i, length));
        } else {
            core::push_code_point(replacement, out);
        }
        i += length;
    }
    return out;
}

// The views point into `text`, which must outlive them. A trailing line feed gives an empty last
// line, and empty text gives one empty line.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        if (end == text.size()) return lines;
        start = end + 1;
    }
}

void append_entity(std::string& out, std::string_view reference) {
    // "&x;" is the shortest reference that can be read, since the body between the marks must not
    // be empty.
    if (reference.size() >= 3 && reference.front() == '&' && reference.back() == ';') {
        const std::string_view body = reference.substr(1, reference.size() - 2);
        // A malformed number or an unknown name yields nothing and falls through to be written as
        // is.
        const auto decoded = body.front() == '#' ? numeric_reference(body) : named_reference(body);
        if (decoded) return core::push_code_point(*decoded, out);
    }
    out += reference;
}

std::string html_text(std::string_view html) {
    std::string out;
    for (std::size_t i = 0; i < html.size();) {
        // Script and style are tested at every position, before comments and tags.
        if (const auto element = hidden_element(html.substr(i))) {
            // A script or style element holds code, not text.
            const std::size_t end = find_ascii_lower(html, "</" + std::string(*element), i + 1);
            const std::size_t close = end == std::string_view::npos ? end : html.find('>', end);
            i = close == std::string_view::npos ? html.size() : close + 1;
        } else if (html.substr(i).starts_with("<!--")) {
            // An unclosed comment also drops the rest of the input.
            const std::size_t end = html.find("-->", i + 4);
            i = end == std::string_view::npos ? html.size() : end + 3;
        } else if (html[i] == '<' && i + 1 < html.size() && (ascii_letter(html[i + 1]) || html[i + 1] == '/' ||
                                                               html[i + 1] == '!' || html[i + 1] == '?')) {
            // A '<' that starts a tag but never reaches '>' keeps the rest as text.
            const std::size_t end = html.find('>', i);
            if (end == std::string_view::npos) {
                out += html.substr(i);
                break;
            }
            // A block tag leaves a line feed; any other tag vanishes.
            if (block_tag(html.substr(i, end + 1 - i))) out += '\n';
            i = end + 1;
        } else if (html[i] == '&') {
            // A reference ends at ';' within 32 bytes. Any '&', blank or '<' before that ends it,
            // so in "AT&T rocks" the '&' stays literal.
            const std::size_t end = html.find_first_of(";& \t\r\n<", i + 1);
            if (end != std::string_view::npos && html[end] == ';' && end - i <= 32) {
                append_entity(out, html.substr(i, end + 1 - i));
                i = end + 1;
            } else {
                out += '&';
                ++i;
            }
        } else {
            out += html[i++];
        }
    }
    return out;
}

bool is_line_break_tag(std::string_view html) {
    // "<br>" is the shortest form accepted. One '/' and then trailing blanks are stripped, so "<br
    // />" reduces to "br", in any case.
    if (html.size() < 4 || html.front() != '<' || html.back() != '>') return false;
    std::string_view inner = html.substr(1, html.size() - 2);
    if (inner.ends_with('/')) inner.remove_suffix(1);
    while (!inner.empty() && (inner.back() == ' ' || inner.back() == '\t')) inner.remove_suffix(1);
    return ascii_lower_equal(inner, "br");
}

bool has_scheme(std::string_view target) {
    // A network path such as "//host/x" counts as a URL.
    if (target.starts_with("//")) return true;
    const std::size_t colon = target.find(':');
    // One letter before the colon is a drive ("C:\..."), not a scheme.
    if (colon == std::string_view::npos || colon < 2 || !ascii_letter(target[0])) return false;
    return std::ranges::all_of(target.substr(0, colon), [](char c) {
        return ascii_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
}

std::string link_target(std::string_view href) {
    if (has_scheme(href)) return std::string(href);
    if (href.starts_with("www.")) return "http://" + std::string(href);
    const std::size_t at = href.find('@');
    if (at != std::string_view::npos && at > 0 && href.find_first_of("/?#", 0) == std::string_view::npos &&
        href.find('.', at) != std::string_view::npos) {
        return "mailto:" + std::string(href);
    }
    return std::string(href);
}

std::string local_path(std::string_view src) {
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < src.size(); ++i) {
        // "%20" becomes a space. A '%' without two hex digits after it is copied unchanged.
        if (src[i] == '%' && i + 2 < src.size() && hex(src[i + 1]) >= 0 && hex(src[i + 2]) >= 0) {
            out += static_cast<char>(hex(src[i + 1]) * 16 + hex(src[i + 2]));
            i += 2;
        } else {
            out += src[i];
        }
    }
    return out;
}

}  // namespace velmora::write::markdown
