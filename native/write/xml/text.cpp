#include "write/xml/text.hpp"

#include "core/base/utf8.hpp"

namespace velmora::write::xml {

namespace {

// Characters XML 1.0 allows: tab, line feed, carriage return, and the rest
// of the Unicode range but U+FFFE and U+FFFF (surrogates never decode).
bool allowed(char32_t c) {
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
    return c != 0xFFFE && c != 0xFFFF;
}

// A surrogate written as UTF-8 (ED A0..BF 80..BF), which UTF-8 decoding
// refuses byte by byte.
bool encoded_surrogate(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    return i + 2 < text.size() && byte(i) == 0xED && byte(i + 1) >= 0xA0 && byte(i + 1) <= 0xBF &&
           (byte(i + 2) & 0xC0) == 0x80;
}

template <class Escape>
std::string escaped(std::string_view text, Escape escape) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (encoded_surrogate(text, i)) {
            i += 3;
            continue;
        }
        const auto [c, length] = core::decode_code_point(text, i);
        i += length;
        if (!allowed(c)) continue;
        if (const char* replacement = escape(c)) {
            out += replacement;
        } else {
            core::push_code_point(c, out);
        }
    }
    return out;
}

}  // namespace

std::string attr(std::string_view text) {
    return escaped(text, [](char32_t c) -> const char* {
        switch (c) {
            case '\t': return "&#9;";
            case '\n': return "&#10;";
            case '\r': return "&#13;";
            case '"': return "&quot;";
            case '&': return "&amp;";
            case '<': return "&lt;";
            case '>': return "&gt;";
            default: return nullptr;
        }
    });
}

std::string text(std::string_view text) {
    return escaped(text, [](char32_t c) -> const char* {
        switch (c) {
            case '&': return "&amp;";
            case '<': return "&lt;";
            case '>': return "&gt;";
            default: return nullptr;
        }
    });
}

std::string allowed_only(std::string_view text) {
    return escaped(text, [](char32_t) -> const char* { return nullptr; });
}

}  // namespace velmora::write::xml
