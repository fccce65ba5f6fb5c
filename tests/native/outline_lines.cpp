#include "outline_lines.hpp"

#include <cstdio>

namespace velmora::outline {

void put_escaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\v': out += "\\v"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
                    out += hex;
                } else {
                    out += c;
                }
        }
    }
}

void put_error(std::string& out, std::string_view part, std::string_view message) {
    out += "error\t";
    put_escaped(out, part);
    out += '\t';
    put_escaped(out, message);
    out += '\n';
}

}  // namespace velmora::outline
