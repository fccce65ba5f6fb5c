#include "core/base/quote.hpp"

#include "core/base/utf8.hpp"

#include <cstdio>

namespace velmora::core {

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Builds the quoted form one code point at a time, escaping five fixed characters by backslash and
// NUL or other characters as the flag and predicate pick.
std::string quoted(std::string_view text, FunctionRef<bool(char32_t)> as_hex, bool nul_as_zero) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto [c, length] = decode_code_point(text, i);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c == 0 && nul_as_zero) {
                    out += "\\0";
                } else if (as_hex(c)) {
                    char escape[16];
                    std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
                    out += escape;
                } else {
                    // The source bytes of the code point are copied as they stand, not encoded
                    // again from c.
                    out.append(text.substr(i, length));
                }
        }
        i += length;
    }
    out += '"';
    return out;
}

}  // namespace velmora::core
