// Content-type rules over the parsed [Content_Types].xml stream.
#include <string>

#include "core/opc/opc.hpp"
#include "core/base/quote.hpp"
#include "core/base/utf8.hpp"
#include "groups.hpp"
#include "rule_support.hpp"

namespace velmora::check {
namespace {

// Compared ignoring case, both for a Default of "rels" and for an Override of a relationships
// part.
constexpr std::string_view relationships_type = "application/vnd.openxmlformats-package.relationships+xml";
const std::string content_types_part = "/[Content_Types].xml";

// Covers the ASCII controls tab through carriage return, space, and the non-ASCII Unicode space
// and separator code points.
bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// `text` without Unicode white space at either end.
std::string_view trim_unicode(std::string_view text) {
    // Decodes code points from the front and drops them until the first one that is not a space.
    while (!text.empty()) {
        const auto [c, length] = core::decode_code_point(text, 0);
        if (!is_unicode_space(c)) break;
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        // Steps back over UTF-8 continuation bytes (10xxxxxx) to find where the last code point
        // starts. If that code point does not end exactly at the end of the text, trimming stops.
        std::size_t start = text.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        const auto [c, length] = core::decode_code_point(text, start);
        if (!is_unicode_space(c) || start + length != text.size()) break;
        text.remove_suffix(length);
    }
    return text;
}

bool is_token(std::string_view text) {
    // An empty string is never a token, so "text/" and "/xml" both fail the media-type check.
    if (text.empty()) return false;
    for (const char c : text) {
        const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alphanumeric && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) return false;
    }
    return true;
}

// A name counts as a relationships part when source_of_rels can derive a source from it.
bool is_relationships_part(std::string_view name) { return core::opc::source_of_rels(name).has_value(); }

}  // namespace

// type/subtype, both tokens; parameters after ';' are not examined.
bool is_media_type(std::string_view text) {
    // Text before the first ';' is trimmed and split at the first '/'. For example, "
    // application/xml; charset=utf-8" gives "application" and "xml", both tokens, so it passes.
    // "text /xml" fails because a space is not a token character. With no ';', find returns npos
    // and the whole text is used.
    const std::string_view essence = trim_unicode(text.substr(0, text.find(';')));
    const std::size_t slash = essence.find('/');
    return slash != std::string_view::npos && is_token(essence.substr(0, slash)) &&
           is_token(essence.substr(slash + 1));
}

void check_content_types(core::Package& package, Sink& sink) {
    const core::ParsedContentTypes& parsed = package.content_types();
    // A missing, unreadable or unparsable stream is already reported by check_container
    // (OPC004/OPC006), so none of these rules run.
    if (package.defects().content_types_missing || parsed.parse_error || parsed.read_error) return;
    const core::opc::ContentTypes& types = parsed.types;
    const auto push = [&sink](const Rule& rule, std::string message, std::string part = content_types_part) {
        sink.push(Finding(rule, std::move(message)).in_part(std::move(part)));
    };
    using core::quoted;

    if (types.wrong_root) push(CTY005, "root element is not Types in the content types namespace");
    for (const core::opc::Problem& problem : types.problems)
        sink.push(Finding(CTY005, problem.message).in_part(content_types_part).at("byte " + std::to_string(problem.offset)));
    // The duplicate lists hold indices of the repeated entries in defaults and overrides.
    for (std::size_t index : types.duplicate_defaults)
        push(CTY002, "second Default for extension " + types.defaults[index].first);
    for (std::size_t index : types.duplicate_overrides)
        push(CTY003, "second Override for " + types.overrides[index].first);

    for (const auto& [extension, content_type] : types.defaults) {
        // An extension containing '.' or '/' is flagged, e.g. ".xml" or "a/b".
        if (extension.find_first_of("./") != std::string::npos) push(CTY008, "Default extension " + quoted(extension));
        if (!is_media_type(content_type))
            push(CTY006, "Default for " + quoted(extension) + " has content type " + quoted(content_type));
        if (same_ignoring_case(extension, "rels") && !same_ignoring_case(content_type, relationships_type))
            push(CTY007, "Default for rels is " + content_type);
    }
    for (const auto& [name, content_type] : types.overrides) {
        if (!is_media_type(content_type)) push(CTY006, "Override has content type " + quoted(content_type), name);
        if (!package.has(name)) push(CTY004, "Override names a part that does not exist", name);
        if (is_relationships_part(name) && !same_ignoring_case(content_type, relationships_type))
            push(CTY007, "Relationships part declared as " + content_type, name);
    }
    // Relationships parts are exempt from CTY001. Every other part needs a content type from a
    // Default or an Override.
    for (const core::Part& part : package.parts()) {
        if (!is_relationships_part(part.name) && !package.content_type_of(part.name))
            push(CTY001, "no Default or Override gives this part a content type", part.name);
    }
}

}  // namespace velmora::check
