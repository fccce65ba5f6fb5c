/*
 * Reads the sfnt table directory, whose 16-byte records start at offset 12 and whose count is the
 * big-endian field at offset 4. `find_table` only returns tables whose record lies wholly inside
 * the file.
 */
#include "fonts/sfnt.hpp"

namespace velmora::fonts {

namespace {

constexpr std::size_t record_size = 16;
constexpr std::size_t first_record = 12;

std::size_t declared_tables(ByteView font) { return font.size() < 6 ? 0 : be16(font, 4); }

}  // namespace

std::vector<TableRecord> table_directory(ByteView font) {
    std::vector<TableRecord> records;
    const std::size_t count = declared_tables(font);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = first_record + i * record_size;
        // Stops at the first record that runs past the end. With numTables 3 in a 40-byte file,
        // record 0 (bytes 12–28) is kept and record 1 (28–44) is not.
        if (at + record_size > font.size()) break;
        TableRecord record{be32(font, at), be32(font, at + 4), be32(font, at + 8), be32(font, at + 12), false};
        // The sum is 64-bit so that offset plus length cannot wrap round to a small value.
        record.usable = std::uint64_t{record.offset} + record.length <= font.size();
        records.push_back(record);
    }
    return records;
}

bool directory_complete(ByteView font) {
    return font.size() >= 6 && first_record + declared_tables(font) * record_size <= font.size();
}

std::optional<ByteView> find_table(ByteView font, std::span<const TableRecord> directory, std::uint32_t wanted) {
    for (const TableRecord& record : directory) {
        if (record.tag == wanted && record.usable) return font.subspan(record.offset, record.length);
    }
    return std::nullopt;
}

}  // namespace velmora::fonts
