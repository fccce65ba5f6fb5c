/*
 * Makes text fit for XML parts. escaped() decodes the text one code point at a time and drops each
 * one XML 1.0 forbids. attr and text then escape what their markup context needs and copy the rest
 * unchanged.
 */
#include "write/xml_text.hpp"

#include "core/base/utf8.hpp"

namespace velmora::write::xml {

namespace {

// Characters XML 1.0 allows: tab, line feed, carriage return, and the rest
// of the Unicode range but surrogates, U+FFFE and U+FFFF.
bool allowed(char32_t c) {
    if (c < 0x20) return c == '\t' || c == '\n' || c == '\r';
    // Surrogate code points and anything above U+10FFFF are dropped, along with U+FFFE and U+FFFF.
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

template <class Escape>
std::string escaped(std::string_view text, Escape escape) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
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
            // Tab and line breaks become character references so that attribute value
            // normalisation keeps them instead of turning them into spaces.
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
            // Quotes stay as they are in element content.
            case '&': return "&amp;";
            case '<': return "&lt;";
            case '>': return "&gt;";
            default: return nullptr;
        }
    });
}

}  // namespace velmora::write::xml
