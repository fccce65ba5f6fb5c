/*
 * Implements Open Packaging naming rules and reads the two package XML streams. Part names are
 * checked segment by segment against percent-encoding rules. Relationship part names are derived
 * from their source parts and mapped back. Relationship targets are resolved into absolute part
 * names by cutting off the query and fragment and collapsing dot segments. Relationships::parse
 * and ContentTypes::parse both read through read_children_of_root and decoded_attrs and record
 * recoverable problems with their offsets instead of failing. They index entries with index_key,
 * so a lookup is a map search and a later duplicate is reported but never indexed.
 */
#include "core/opc/opc.hpp"

#include <array>
#include <cstdio>

#include "core/xml/mc.hpp"

namespace velmora::core::opc {
namespace {

// The ASCII letters and digits plus '-', '.', '_' and '~'. These must never appear percent-encoded
// in a segment.
bool is_unreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool allowed_unencoded(unsigned char c) {
    // Bytes from 0x80 up are accepted raw, so multi-byte UTF-8 passes without escaping.
    if (c >= 0x80 || is_unreserved(c)) return true;
    switch (c) {
        case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+':
        case ',': case ':': case ';': case '=': case '@':
            return true;
        default:
            return false;
    }
}

int hex_digit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Setting bit 0x20 maps 'A'–'F' (0x41–0x46) onto 'a'–'f'. For example, 'B' (0x42) becomes 'b'
    // and yields 11. No other byte lands in that range.
    c |= 0x20;
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// A character in single quotes, escaped the way a debugging print shows it.
std::string quoted_character(char character) {
    const auto c = static_cast<unsigned char>(character);
    switch (c) {
        case '\t': return "'\\t'";
        case '\r': return "'\\r'";
        case '\n': return "'\\n'";
        case '\0': return "'\\0'";
        case '\'': return "'\\''";
        case '\\': return "'\\\\'";
        default: break;
    }
    if (c < 0x20 || c == 0x7F) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "'\\u{%x}'", c);
        return buffer;
    }
    return std::string("'") + character + "'";
}

std::expected<void, PartNameError> validate_segment(std::string_view segment) {
    using Kind = PartNameError::Kind;
    // Each check returns at the first problem, so only one error is ever reported for a segment.
    if (segment.empty()) return std::unexpected(PartNameError{Kind::empty_segment});
    if (segment.back() == '.') return std::unexpected(PartNameError{Kind::segment_ends_with_dot});
    for (std::size_t i = 0; i < segment.size(); ++i) {
        const auto c = static_cast<unsigned char>(segment[i]);
        if (c == '%') {
            // Both hex digits must lie inside the segment, so a trailing "%2" is a bad escape.
            const bool two_follow = i + 2 < segment.size();
            const int high = two_follow ? hex_digit(static_cast<unsigned char>(segment[i + 1])) : -1;
            const int low = two_follow ? hex_digit(static_cast<unsigned char>(segment[i + 2])) : -1;
            if (high < 0 || low < 0) return std::unexpected(PartNameError{Kind::bad_percent_escape});
            // For example, "%2F" decodes to '/' and is rejected, "%41" decodes to 'A' and is
            // rejected as unreserved, and "%20" passes.
            const auto decoded = static_cast<unsigned char>(high * 16 + low);
            if (decoded == '/' || decoded == '\\') return std::unexpected(PartNameError{Kind::encoded_slash});
            if (is_unreserved(decoded)) return std::unexpected(PartNameError{Kind::encoded_unreserved});
            // Skips the two hex digits that were just checked.
            i += 2;
            continue;
        }
        // The offending character is carried along so that to_string can quote it.
        if (!allowed_unencoded(c)) return std::unexpected(PartNameError{Kind::must_be_encoded, segment[i]});
    }
    return {};
}

// Reads every root element's children with `handler(reader, start)`, noting a
// root that is not `root_local` in `root_ns`.
template <class Handler>
xml::XmlStatus read_children_of_root(std::string_view bytes, std::uint16_t root_ns, std::string_view root_local,
                                     bool& wrong_root, Handler&& handler) {
    xml::Reader reader(bytes);
    // Every top-level element has its children read, not just the first one. A single misnamed one
    // sets wrong_root.
    for (;;) {
        const xml::Event event = reader.next();
        switch (event.kind) {
            case xml::Event::Kind::error: return std::unexpected(event.error());
            case xml::Event::Kind::eof: return {};
            case xml::Event::Kind::start: {
                if (!event.name.is(root_ns, root_local)) wrong_root = true;
                if (auto read = xml::children_inner(reader, handler, false); !read) return read;
                break;
            }
            default: break;
        }
    }
}

// The unescaped values of the unqualified attributes `names` of `start`, read in one pass.
template <std::size_t N>
std::array<std::optional<std::string>, N> decoded_attrs(const xml::Reader& reader, const xml::Event& start,
                                                        const std::string_view (&names)[N]) {
    // All the names are looked up in one pass over the attributes. A slot stays empty when its
    // attribute is absent.
    const auto raw = reader.attrs_named(start, xml::no_namespace, names);
    std::array<std::optional<std::string>, N> decoded;
    for (std::size_t i = 0; i < N; ++i)
        if (raw[i]) decoded[i] = xml::unescape_attr(*raw[i]);
    return decoded;
}

// Adds `key` to `index` unless present, when `position` becomes a duplicate.
void index_key(NameIndex& index, std::string key, std::size_t position, std::vector<std::size_t>& duplicates) {
    // try_emplace keeps the first position, so lookups find the first occurrence and each later
    // one is only listed as a duplicate.
    if (!index.try_emplace(std::move(key), position).second) duplicates.push_back(position);
}

}  // namespace

std::string PartNameError::to_string() const {
    switch (kind) {
        case Kind::empty_name: return "empty part name";
        case Kind::no_leading_slash: return "part name does not start with '/'";
        case Kind::empty_segment: return "empty segment";
        case Kind::trailing_slash: return "trailing '/'";
        case Kind::segment_ends_with_dot: return "segment ends with '.'";
        case Kind::must_be_encoded: return "character " + quoted_character(character) + " must be percent-encoded";
        case Kind::bad_percent_escape: return "'%' not followed by two hex digits";
        case Kind::encoded_slash: return "percent-encoded slash";
        case Kind::encoded_unreserved: return "percent-encoded unreserved character";
    }
    // Reached only by a value outside the listed kinds, which gives an empty message.
    return {};
}

std::expected<void, PartNameError> validate_part_name(std::string_view name) {
    using Kind = PartNameError::Kind;
    // The trailing slash is checked before splitting, so "/ppt/" reports trailing_slash rather
    // than an empty segment. "/ppt//a.xml" still reports empty_segment.
    if (name.empty()) return std::unexpected(PartNameError{Kind::empty_name});
    if (name.front() != '/') return std::unexpected(PartNameError{Kind::no_leading_slash});
    if (name.back() == '/') return std::unexpected(PartNameError{Kind::trailing_slash});
    std::string_view rest = name.substr(1);
    for (;;) {
        const std::size_t slash = rest.find('/');
        // With no slash left, substr(0, npos) takes the remaining text as the last segment.
        if (auto valid = validate_segment(rest.substr(0, slash)); !valid) return valid;
        if (slash == std::string_view::npos) return {};
        rest.remove_prefix(slash + 1);
    }
}

std::optional<std::string_view> extension(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::string_view segment = slash == std::string_view::npos ? name : name.substr(slash + 1);
    // Only the last segment is searched. "/a/b.tar.gz" gives "gz", "/x.d/file" gives nothing, and
    // "/x/file." gives an empty extension rather than nothing.
    const std::size_t dot = segment.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    return segment.substr(dot + 1);
}

std::string rels_part_name(std::string_view source) {
    // An empty or root source names the package itself, whose relationships live at the root.
    if (source.empty() || source == "/") return "/_rels/.rels";
    const std::size_t slash = source.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : source.substr(0, slash);
    const std::string_view file = slash == std::string_view::npos ? source : source.substr(slash + 1);
    // For example, "/ppt/slides/slide1.xml" becomes "/ppt/slides/_rels/slide1.xml.rels", and "foo"
    // becomes "/_rels/foo.rels".
    return std::string(folder) + "/_rels/" + std::string(file) + ".rels";
}

std::optional<std::string> source_of_rels(std::string_view name) {
    constexpr std::string_view suffix = ".rels";
    constexpr std::string_view rels_folder = "/_rels";
    if (!name.ends_with(suffix)) return std::nullopt;
    const std::string_view stem = name.substr(0, name.size() - suffix.size());
    const std::size_t slash = stem.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view folder = stem.substr(0, slash);
    const std::string_view file = stem.substr(slash + 1);
    if (!folder.ends_with(rels_folder)) return std::nullopt;
    // An empty file name is accepted only for the package's own relationships part.
    // "/x/_rels/.rels" has no source.
    if (file.empty()) {
        if (name == "/_rels/.rels") return std::string("/");
        return std::nullopt;
    }
    // For example, "/ppt/slides/_rels/slide1.xml.rels" gives "/ppt/slides/slide1.xml", and
    // "/_rels/a.rels" gives "/a".
    return std::string(folder.substr(0, folder.size() - rels_folder.size())) + "/" + std::string(file);
}

std::string resolve_target(std::string_view source, std::string_view target) {
    // The query and fragment are cut off first, so "slide2.xml#x" resolves like "slide2.xml".
    target = target.substr(0, target.find_first_of("?#"));
    // A reference without a path ("#_ftn1", "#slide=3", "") names the source
    // part itself, as a URI reference without a path names its base document.
    if (target.empty()) target = source.empty() ? "/" : source;
    std::string path;
    // A target starting with either slash is absolute. Any other target is joined to the folder of
    // the source part.
    if (!target.starts_with('/') && !target.starts_with('\\')) {
        const std::size_t slash = source.rfind('/');
        if (slash != std::string_view::npos) path = source.substr(0, slash + 1);
    }
    path += target;
    // Backslashes become slashes only after joining, so both separators split segments alike.
    for (char& c : path)
        if (c == '\\') c = '/';

    std::vector<std::string_view> kept;
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        // ".." above the root is dropped rather than failing. For example,
        // "/ppt/slides/slide1.xml" with "../../../media/x.png" gives "/media/x.png", and with
        // "../media/a.png" gives "/ppt/media/a.png".
        if (segment == "..") {
            if (!kept.empty()) kept.pop_back();
        } else if (!segment.empty() && segment != ".") {
            kept.push_back(segment);
        }
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    // A path that collapses to nothing, such as "..", resolves to the root.
    if (kept.empty()) return "/";
    std::string resolved;
    for (std::string_view segment : kept) {
        resolved.push_back('/');
        resolved.append(segment);
    }
    return resolved;
}

// Only ASCII letters are folded, so other bytes must match exactly in case-insensitive keys.
std::string ascii_lowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return lower;
}

xml::XmlResult<Relationships> Relationships::parse(std::string source, std::string_view bytes) {
    Relationships parsed;
    parsed.source = std::move(source);
    auto read = read_children_of_root(
        bytes, xml::package_relationships, "Relationships", parsed.wrong_root,
        [&](xml::Reader& reader, const xml::Event& start) -> xml::XmlStatus {
            // Only the local name is compared, so a Relationship element in any namespace is
            // accepted.
            if (start.name.local() != "Relationship") {
                parsed.problems.push_back({"unexpected element in a Relationships part", start.offset});
                return {};
            }
            auto [id, type, target, mode] = decoded_attrs(reader, start, {"Id", "Type", "Target", "TargetMode"});
            // An entry missing a required attribute is noted and skipped, and is never indexed.
            if (!id || !type || !target) {
                parsed.problems.push_back({"Relationship without Id, Type or Target", start.offset});
                return {};
            }
            Relationship relationship{std::move(*id), std::move(*type), std::move(*target), false, start.offset};
            if (mode) {
                relationship.external = *mode == "External";
                // Any value other than "External" leaves the relationship internal, and a value
                // that is neither keyword is also noted as a problem.
                if (*mode != "Internal" && *mode != "External")
                    parsed.problems.push_back({"TargetMode is neither Internal nor External", start.offset});
            }
            // The index is taken before the push, so it equals the position the relationship is
            // about to occupy. Duplicates are still stored, but get returns the first.
            index_key(parsed.id_index, relationship.id, parsed.relationships.size(), parsed.duplicate_ids);
            parsed.relationships.push_back(std::move(relationship));
            return {};
        });
    if (!read) return std::unexpected(read.error());
    return parsed;
}

const Relationship* Relationships::get(std::string_view id) const {
    const auto found = id_index.find(id);
    return found == id_index.end() ? nullptr : &relationships[found->second];
}

// An external target is not a part name, so it is never resolved.
std::optional<std::string> Relationships::resolve(const Relationship& relationship) const {
    if (relationship.external) return std::nullopt;
    return resolve_target(source, relationship.target);
}

xml::XmlResult<ContentTypes> ContentTypes::parse(std::string_view bytes) {
    ContentTypes parsed;
    auto read = read_children_of_root(
        bytes, xml::content_types, "Types", parsed.wrong_root,
        [&](xml::Reader& reader, const xml::Event& start) -> xml::XmlStatus {
            const bool is_default = start.name.local() == "Default";
            if (!is_default && start.name.local() != "Override") {
                parsed.problems.push_back({"unexpected element in the content types stream", start.offset});
                return {};
            }
            auto [key, content_type] =
                decoded_attrs(reader, start, {is_default ? "Extension" : "PartName", "ContentType"});
            if (!key || !content_type) {
                parsed.problems.push_back({is_default ? "Default element without Extension or ContentType"
                                                      : "Override element without PartName or ContentType",
                                           start.offset});
                return {};
            }
            auto& entries = is_default ? parsed.defaults : parsed.overrides;
            // Keys are indexed in ASCII lowercase for case-insensitive matching, while the stored
            // entries keep their original spelling.
            index_key(is_default ? parsed.default_index : parsed.override_index, ascii_lowercase(*key),
                      entries.size(), is_default ? parsed.duplicate_defaults : parsed.duplicate_overrides);
            entries.emplace_back(std::move(*key), std::move(*content_type));
            return {};
        });
    if (!read) return std::unexpected(read.error());
    return parsed;
}

std::optional<std::string_view> ContentTypes::content_type_of(std::string_view part_name) const {
    // An Override for the exact part name takes precedence over any Default for its extension.
    if (const auto found = override_index.find(ascii_lowercase(part_name)); found != override_index.end())
        return overrides[found->second].second;
    const auto ext = extension(part_name);
    // A name without an extension can only match an Override.
    if (!ext) return std::nullopt;
    if (const auto found = default_index.find(ascii_lowercase(*ext)); found != default_index.end())
        return defaults[found->second].second;
    return std::nullopt;
}

}  // namespace velmora::core::opc
