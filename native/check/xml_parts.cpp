// XML-part rules: encoding, well-formedness and the conformance class of the
// namespaces each XML part declares.
#include <optional>
#include <string>

#include "core/base/utf8.hpp"
#include "core/xml/utf16.hpp"
#include "core/xml/xml.hpp"
#include "groups.hpp"
#include "rule_support.hpp"

namespace velmora::check {
namespace {

// The XML declaration sits at the very start, so this many bytes hold it.
constexpr std::size_t declaration_window = 200;

// Relationship parts count as XML whatever their content type. Any other part needs a content
// type, whose essence is lowercased and must end in "+xml" or be text/xml or application/xml, so a
// part with no content type is never checked.
bool is_xml_part(const core::Package& package, std::string_view name) {
    if (core::opc::source_of_rels(name)) return true;
    const auto content_type = package.content_type_of(name);
    if (!content_type) return false;
    const std::string essence = core::opc::ascii_lowercase(content_type_essence(*content_type));
    return essence.ends_with("+xml") || essence == "text/xml" || essence == "application/xml";
}

// The longest prefix of `text` that is valid UTF-8.
std::string_view valid_utf8_prefix(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size()) {
        const auto [code_point, length] = core::decode_code_point(text, end);
        if (length == 1 && code_point >= 0x80) break;  // a byte that starts no valid sequence
        end += length;
    }
    return text.substr(0, end);
}

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The encoding named by the XML declaration, when one is there to read.
std::optional<std::string_view> declared_encoding(std::string_view text) {
    // The window is cut to its valid UTF-8 prefix and a leading byte order mark is dropped, so
    // that only readable text is searched.
    std::string_view head = valid_utf8_prefix(text.substr(0, declaration_window));
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    if (!head.starts_with("<?xml")) return std::nullopt;
    // The search starts at 5, just past "<?xml".
    const std::size_t close = head.find("?>", 5);
    if (close == std::string_view::npos) return std::nullopt;
    // Only the declaration itself is searched, so an "encoding" later in the part is never read.
    std::string_view declaration = head.substr(0, close);
    const std::size_t keyword = declaration.find("encoding");
    if (keyword == std::string_view::npos) return std::nullopt;
    // 8 is the length of "encoding". For <?xml version="1.0" encoding = 'UTF-8'?> the spaces
    // around '=' are skipped and UTF-8 is returned.
    declaration.remove_prefix(keyword + 8);
    auto skip_space = [&] {
        while (!declaration.empty() && is_xml_space(declaration.front())) declaration.remove_prefix(1);
    };
    skip_space();
    if (!declaration.starts_with('=')) return std::nullopt;
    declaration.remove_prefix(1);
    skip_space();
    if (declaration.empty()) return std::nullopt;
    // The first character after '=' is taken as the quote, and the value runs to its next
    // occurrence.
    const char quote = declaration.front();
    const std::size_t end = declaration.find(quote, 1);
    if (end == std::string_view::npos) return std::nullopt;
    return declaration.substr(1, end - 1);
}

// Which namespace forms the part declares up to its root element.
struct Classification {
    bool strict = false;
    bool transitional = false;
};

Classification classify(std::string_view text) {
    core::xml::Reader reader(text);
    read_root(reader);
    return {reader.saw_strict(), reader.saw_transitional()};
}

// How many parts use each namespace form, with the first of each.
struct FormTally {
    struct Form {
        std::size_t count = 0;
        std::string first;
        void add(std::string_view name) {
            // Only the first name added is kept, since count is 0 just on the first call.
            if (count++ == 0) first = name;
        }
    };
    Form strict;
    Form transitional;
};

void check_encoding(std::string_view name, std::string_view text, Sink& sink) {
    const auto encoding = declared_encoding(text);
    // A missing or unreadable declaration reports nothing. Only a declared name other than utf-8
    // or utf-16, compared ignoring case, is reported.
    if (encoding && !same_ignoring_case(*encoding, "utf-8") && !same_ignoring_case(*encoding, "utf-16"))
        sink.push(Finding(XML002, "declared encoding is " + std::string(*encoding)).in_part(std::string(name)));
}

void check_part(const core::Package& package, const core::Part& part, Sink& sink, FormTally& tally) {
    core::Bytes stored;
    // A part that cannot be read is reported and is not counted.
    if (auto read = package.read_part_bytes(part.name, stored); !read) {
        sink.push(Finding(XML001, "part could not be read: " + read.error().to_string()).in_part(part.name));
        return;
    }
    sink.count_part();
    std::string_view text = core::as_chars(stored);
    // A UTF-16 part is reported and then checked as its UTF-8 transcoding. `transcoded` stays in
    // scope to the end of the function, so `text` keeps viewing valid bytes.
    const std::optional<std::string> transcoded = core::utf16_xml_to_utf8(text);
    if (transcoded) {
        sink.push(Finding(XML004, "part is UTF-16 encoded").in_part(part.name));
        text = *transcoded;
    }
    check_encoding(part.name, text, sink);
    // A malformed part is reported at its byte offset and left out of the namespace tally.
    if (sink.options().xml_well_formed) {
        if (auto checked = core::xml::well_formed(text); !checked) {
            sink.push(Finding(XML001, checked.error().message).in_part(part.name).at(byte_location(checked.error().offset)));
            return;
        }
    }
    // One part may add to both tallies.
    const Classification forms = classify(text);
    if (forms.strict) tally.strict.add(part.name);
    if (forms.transitional) tally.transitional.add(part.name);
}

}  // namespace

void check_xml_parts(core::Package& package, Sink& sink) {
    FormTally tally;
    for (const core::Part& part : package.parts()) {
        if (is_xml_part(package, part.name)) check_part(package, part, sink, tally);
    }
    // XML003 is raised only when both forms appear across the package. With 3 Strict parts and 1
    // Transitional part, it names the counts and the first part of each.
    if (tally.strict.count == 0 || tally.transitional.count == 0) return;
    sink.push(Finding(XML003, std::to_string(tally.strict.count) + " part(s) use Strict namespaces (e.g. " +
                                  tally.strict.first + ") and " + std::to_string(tally.transitional.count) +
                                  " use Transitional (e.g. " + tally.transitional.first + ")"));
}

}  // namespace velmora::check
