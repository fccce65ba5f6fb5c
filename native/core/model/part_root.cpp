/*
 * Finds a part's root element by pulling events from xml::Reader and hands it to the caller's
 * reader. It then reads the rest of the part, so any malformation after the root is still
 * reported. Reader errors become core Xml errors that keep the reader's offset and message.
 */
#include "core/model/part_root.hpp"

namespace velmora::core {
namespace {

Error xml_error(const xml::XmlError& error) { return Error::xml("", error.offset, error.message); }

// Whatever follows the root may still be malformed.
Status read_to_end(xml::Reader& reader) {
    for (xml::Event event = reader.next(); event.kind != xml::Event::Kind::eof; event = reader.next())
        if (event.kind == xml::Event::Kind::error) return fail(xml_error(event.error()));
    return {};
}

}  // namespace

Status read_part_root(std::string_view bytes, RootReader read_root, EmptyPart empty) {
    xml::Reader reader(bytes);
    // Text and stray end events before the root are skipped; the first start element is the root
    // whatever its name.
    for (;;) {
        const xml::Event event = reader.next();
        switch (event.kind) {
            case xml::Event::Kind::start:
                if (auto read = read_root(reader, event); !read) return fail(xml_error(read.error()));
                return read_to_end(reader);
            case xml::Event::Kind::error: return fail(xml_error(event.error()));
            case xml::Event::Kind::eof:
                if (empty == EmptyPart::is_empty) return {};
                // The offset given for a missing root is the byte count, the end of the input.
                return fail(Error::xml("", bytes.size(), "no root element"));
            case xml::Event::Kind::end:
            case xml::Event::Kind::text: break;
        }
    }
}

}  // namespace velmora::core
