/*
 * Shared helpers for the outline tools: they escape text into tab-separated records, write an
 * error record, and open either a package or a legacy deck. open_package prints its own error
 * record to stdout and gives nothing, so a caller only has to test the optional. open_legacy_deck
 * passes the error back to the caller instead.
 */
#include "outline_lines.hpp"

#include <cstdio>

#include "core/archive/source.hpp"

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
                // Any other byte below 0x20 becomes \x and two lowercase hex digits, so 0x01 gives
                // \x01. The unsigned cast sends bytes of 0x80 and above through unchanged. The
                // buffer of five holds those four characters and the terminator.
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

std::optional<core::Package> open_package(const char* path) {
    auto package = core::Package::open_path(path);
    if (package) return std::move(*package);
    std::string out;
    // The part field is left empty and the message is escaped like any other text.
    put_error(out, "", package.error().to_string());
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::nullopt;
}

core::Result<core::LegacyDeck> open_legacy_deck(const char* path) {
    auto source = core::FileSource::open(path);
    // Each layer opens in turn: file, then compound file, then deck. The first failure is passed
    // up unchanged.
    if (!source) return core::fail(source.error());
    auto compound = core::Compound::open(**source);
    if (!compound) return core::fail(compound.error());
    return core::LegacyDeck::open(*compound);
}

}  // namespace velmora::outline
