// Legacy text records (the characters atom, its style runs and its fields)
// as the paragraphs and runs of the content model.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/base/bytes.hpp"
#include "core/model/content.hpp"

namespace velmora::core {

// One record as a legacy container holds it; `data` is cut at the end of the
// stream by whoever iterates the records.
struct LegacyRecord {
    std::uint16_t type = 0;
    std::uint16_t instance = 0;
    std::uint8_t version = 0;
    ByteView data;
};

// The types of the field runs made where a meta-character atom marks a "*"
// of the text. The runs hold no text: what a field shows depends on the page
// that shows it, which fills it in.
inline constexpr std::string_view field_slide_number = "slidenum";
inline constexpr std::string_view field_date = "datetime";
inline constexpr std::string_view field_header = "header";
inline constexpr std::string_view field_footer = "footer";

// The paragraphs of one text body, from the records that follow its text
// header atom. Never fails: cut or missing records give defaults.
std::vector<Paragraph> parse_text_body(std::span<const LegacyRecord> records);

// Plain UTF-8 text as paragraphs, one per line: a line ends at CR, LF or
// CR LF, a final line end opens no paragraph, and control characters other
// than tab are dropped as in text bodies. No text gives no paragraph.
std::vector<Paragraph> plain_paragraphs(std::string_view text);

}  // namespace velmora::core
