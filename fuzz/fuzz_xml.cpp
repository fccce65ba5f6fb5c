// Reads arbitrary bytes as XML every way the parsers do: an event pass in
// each mode with attributes and text decoded, a children walk that mixes
// reading text, skipping and descending, and the relationships and content
// types parsers.
#include <string>

#include "core/xml/mc.hpp"
#include "core/opc/opc.hpp"
#include "core/xml/utf16.hpp"
#include "core/xml/xml.hpp"

using namespace velmora::core;

namespace {

// Runs the reader to end or error, decoding each start tag's attribute values and each text event
// into one buffer; checking picks the reader's mode.
void event_pass(std::string_view text, bool checking) {
    xml::Reader reader(text, checking);
    std::string decoded;
    for (;;) {
        const xml::Event event = reader.next();
        if (event.kind == xml::Event::Kind::eof || event.kind == xml::Event::Kind::error) return;
        if (event.kind == xml::Event::Kind::start) {
            for (const xml::Attr& attr : reader.attrs(event)) decoded += xml::unescape_attr(attr.value);
            (void)event.name.qualified();
        } else if (event.kind == xml::Event::Kind::text) {
            xml::unescape_into(event.raw, decoded);
        }
        // Clearing past 65,536 bytes keeps the buffer bounded on long inputs while every value is
        // still decoded.
        if (decoded.size() > 1 << 16) decoded.clear();
    }
}

// Chooses per child by its local name's length mod 3: a 3-letter name gives 0 and reads its text,
// a 4-letter name gives 1 and descends, a 5-letter name gives 2 and returns a default status
// without reading the child.
xml::XmlStatus walk(xml::Reader& reader, std::size_t depth) {
    return xml::children_inner(reader, [depth](xml::Reader& inner, const xml::Event& start) -> xml::XmlStatus {
        switch (start.name.local().size() % 3) {
            case 0: {
                std::string text;
                return inner.text_content(text);
            }
            // Descent stops at depth 64 so deeply nested input cannot exhaust the stack.
            case 1: return depth < 64 ? walk(inner, depth + 1) : xml::XmlStatus{};
            default: return {};
        }
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    event_pass(text, false);
    event_pass(text, true);
    (void)xml::well_formed(text);
    {
        xml::Reader reader(text);
        // The walk starts inside the root, so it runs only when the first event is a start tag.
        if (reader.next().kind == xml::Event::Kind::start) (void)walk(reader, 0);
    }
    // A fixed slide part name is the base that relationship targets resolve against.
    if (auto relationships = opc::Relationships::parse("/ppt/slides/slide1.xml", text)) {
        for (const auto& relationship : relationships->relationships) (void)relationships->resolve(relationship);
    }
    if (auto types = opc::ContentTypes::parse(text)) (void)types->content_type_of("/ppt/slides/slide1.xml");
    // The text is also tried as UTF-16 XML, and only a successful conversion is checked for
    // well-formedness.
    if (auto utf8 = utf16_xml_to_utf8(text)) (void)xml::well_formed(*utf8);
    (void)opc::validate_part_name(text);
    (void)opc::resolve_target("/ppt/slides/slide1.xml", text);
    return 0;
}
