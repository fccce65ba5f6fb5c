/*
 * Gives the UTF-8 view of a stored XML part, transcoding UTF-16 and renaming the declared
 * encoding, and otherwise viewing the stored bytes directly.
 */
#include "write/edit/xml_text.hpp"

#include "core/xml/utf16.hpp"

namespace velmora::write::edit {

XmlText::XmlText(const SharedBytes& stored) {
    const auto bytes = stored.bytes();
    // This only views the shared bytes, so the SharedBytes must outlive this object.
    stored_ = {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    if (auto utf8 = core::utf16_xml_to_utf8(stored_)) transcoded_ = declared_utf8(std::move(*utf8));
}

std::string declared_utf8(std::string xml) {
    if (!xml.starts_with("<?xml")) return xml;
    const std::size_t end = xml.find("?>");
    // The search starts after "<?xml", and an "encoding" found past "?>" is ignored.
    const std::size_t name = xml.find("encoding", 5);
    if (end == std::string::npos || name == std::string::npos || name > end) return xml;
    const std::size_t open = xml.find_first_of("\"'", name);
    if (open == std::string::npos || open > end) return xml;
    const std::size_t close = xml.find(xml[open], open + 1);
    if (close == std::string::npos || close > end) return xml;
    // The quote character is kept: encoding="UTF-16" becomes encoding="UTF-8".
    xml.replace(open + 1, close - open - 1, "UTF-8");
    return xml;
}

}  // namespace velmora::write::edit
