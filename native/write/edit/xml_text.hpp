// The text of a stored XML part as the editor's scanners and splicers read
// it: UTF-8. A part stored as UTF-16 (with or without a byte-order mark) is
// transcoded, its declaration then naming UTF-8, so that whatever the editor
// writes back from the text is a consistent UTF-8 part; a part it does not
// change keeps its stored bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "write/model/shared_bytes.hpp"

namespace velmora::write::edit {

class XmlText {
public:
    explicit XmlText(const SharedBytes& stored);
    XmlText(const XmlText&) = delete;
    XmlText& operator=(const XmlText&) = delete;

    std::string_view view() const { return transcoded_ ? std::string_view(*transcoded_) : stored_; }

private:
    std::string_view stored_;
    std::optional<std::string> transcoded_;
};

// `xml` with the encoding its declaration names, if any, made "UTF-8".
std::string declared_utf8(std::string xml);

}  // namespace velmora::write::edit
