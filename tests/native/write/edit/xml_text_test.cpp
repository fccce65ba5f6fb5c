/*
 * Checks that XmlText gives a UTF-8 view of a part's bytes and converts UTF-16 in either byte
 * order, with or without a byte order mark. Also checks that declared_utf8 rewrites the encoding
 * in an XML declaration. utf16 and utf8 build the SharedBytes inputs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "write/edit/xml_text.hpp"

namespace velmora::write::edit {
namespace {

// Writes each UTF-16 code unit as two bytes in the chosen order, optionally preceded by the byte
// order mark for that order; a character outside the basic plane goes in as its two units.
SharedBytes utf16(std::u16string_view text, bool big_endian, bool bom) {
    std::vector<std::uint8_t> out;
    if (bom) out = big_endian ? std::vector<std::uint8_t>{0xFE, 0xFF} : std::vector<std::uint8_t>{0xFF, 0xFE};
    for (char16_t unit : text) {
        const auto high = static_cast<std::uint8_t>(unit >> 8), low = static_cast<std::uint8_t>(unit & 0xFF);
        if (big_endian) out.insert(out.end(), {high, low});
        else out.insert(out.end(), {low, high});
    }
    return SharedBytes(std::move(out));
}

SharedBytes utf8(std::string_view text) { return SharedBytes(std::vector<std::uint8_t>(text.begin(), text.end())); }

TEST(XmlText, ReadsUtf16InEveryFormAsUtf8DeclaringUtf8) {
    constexpr std::u16string_view stored = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><p:sldLayout type=\"obj\"><a:t>Caf\u00e9 \U0001F600</a:t></p:sldLayout>";
    struct Case { bool big_endian; bool bom; };
    // Even without a mark the byte order must be recognised, and the declared UTF-16 becomes UTF-8
    // in the result.
    for (const Case& form : {Case{false, true}, Case{true, true}, Case{false, false}, Case{true, false}}) {
        const SharedBytes bytes = utf16(stored, form.big_endian, form.bom);
        EXPECT_EQ(XmlText(bytes).view(), std::string_view("<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:sldLayout type=\"obj\"><a:t>Caf\xC3\xA9 \xF0\x9F\x98\x80</a:t></p:sldLayout>"))
            << "big endian " << form.big_endian << ", mark " << form.bom;
    }
}

TEST(XmlText, LeavesUtf8AsStored) {
    const SharedBytes bytes = utf8("<?xml version=\"1.0\" encoding=\"UTF-8\"?><p:sld/>");
    const XmlText text(bytes);
    // UTF-8 input is viewed in place, so the view points at the stored bytes rather than at a
    // copy.
    EXPECT_EQ(text.view().data(), reinterpret_cast<const char*>(bytes.bytes().data()));
    // Empty bytes give an empty view.
    EXPECT_EQ(XmlText(SharedBytes()).view(), "");
}

TEST(XmlText, DeclaresUtf8) {
    const struct {
        std::string in, out;
    } cases[] = {
        {R"(<?xml version="1.0" encoding="UTF-16" standalone="yes"?><a/>)", R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><a/>)"},
        {R"(<?xml version='1.0' encoding='utf-16'?><a/>)", R"(<?xml version='1.0' encoding='UTF-8'?><a/>)"},
        {R"(<?xml version="1.0"?><a encoding="x"/>)", R"(<?xml version="1.0"?><a encoding="x"/>)"},
        {R"(<a/>)", R"(<a/>)"},
        {R"(<?xml version="1.0" encoding="UTF-16)", R"(<?xml version="1.0" encoding="UTF-16)"},
    };
    // Only an encoding inside a complete declaration is rewritten, keeping its quote style and
    // other attributes. An element attribute named encoding, a part with no declaration and an
    // unterminated declaration are all left as they are.
    for (const auto& each : cases) EXPECT_EQ(declared_utf8(each.in), each.out) << each.in;
}

}  // namespace
}  // namespace velmora::write::edit
