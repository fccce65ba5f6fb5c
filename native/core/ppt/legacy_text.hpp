// Legacy text records (the characters atom and its style runs) as the
// paragraphs and runs of the content model.
#pragma once

#include <cstdint>
#include <span>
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

// The paragraphs of one text body, from the records that follow its text
// header atom. Never fails: cut or missing records give defaults.
std::vector<Paragraph> parse_text_body(std::span<const LegacyRecord> records);

}  // namespace velmora::core
