// Parses arbitrary bytes as the records of one legacy text body. The input is
// cut into records, each a type byte (picking one of the record types the
// reader knows, the meta-character atoms among them, or another), a length
// byte and that many data bytes (fewer at the end), then checked for what the
// reader promises of its result: text runs with text, and field runs of the
// known types, with none, that stand for a "*" each.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "core/ppt/legacy_text.hpp"

using namespace velmora::core;

namespace {

constexpr std::uint16_t record_types[] = {0x0FA0, 0x0FA1, 0x0FA2, 0x0FA8, 0x0F9F, 0x0FA6, 0x0FD8,
                                          0x0FF7, 0x0FF8, 0x0FF9, 0x0FFA, 0x1015};

bool is_field_type(std::string_view type) {
    return type == field_slide_number || type == field_date || type == field_header || type == field_footer;
}

void check(const std::vector<Paragraph>& paragraphs, std::size_t input_size) {
    if (paragraphs.empty() || paragraphs.size() > input_size + 1) __builtin_trap();
    std::size_t fields = 0;
    for (const Paragraph& paragraph : paragraphs) {
        if (paragraph.level > 8) __builtin_trap();
        for (const Run& run : paragraph.runs) {
            if (run.kind == RunKind::Text && run.text.empty()) __builtin_trap();
            if (run.kind == RunKind::Field && (!run.text.empty() || !is_field_type(run.field_type))) __builtin_trap();
            fields += run.kind == RunKind::Field;
        }
        (void)paragraph.text();
    }
    if (fields > input_size) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<LegacyRecord> records;
    for (std::size_t at = 0; at + 2 <= size;) {
        const std::uint16_t type = record_types[data[at] % std::size(record_types)];
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        records.push_back({.type = type, .data = ByteView(data + at + 2, length)});
        at += 2 + length;
    }
    check(parse_text_body(records), size);
    return 0;
}
