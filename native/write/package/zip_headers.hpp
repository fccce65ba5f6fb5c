// The records of the archives the package writer makes: a local header and a
// central directory header for each entry, then the end records. Zip64
// fields appear only for values their classic fields cannot hold, so an
// archive that needs none is the plain ZIP every reader knows, byte for byte.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora::write::zip {

// One entry as its headers describe it, with fixed timestamps and no
// flags, comment or attributes.
struct EntryRecord {
    std::string_view name;
    std::uint32_t crc = 0;
    std::uint64_t compressed_size = 0;
    std::uint64_t size = 0;
    // Where the entry's local header begins.
    std::uint64_t offset = 0;
    bool deflated = false;
};

// The local header, name included: both sizes go to a Zip64 extra field
// when either needs 64 bits.
void append_local_header(std::vector<std::uint8_t>& out, const EntryRecord& entry);

// The central directory header, name included: the sizes as in the local
// header, and the local header's offset in the Zip64 extra field too when
// it needs 64 bits.
void append_central_header(std::vector<std::uint8_t>& out, const EntryRecord& entry);

// The end of central directory record, preceded by the Zip64 end record
// (written where `out` ends now) and its locator when the entry count, the
// directory's size or its offset does not fit the classic record, whose
// fields then hold the all-ones marker.
void append_end_records(std::vector<std::uint8_t>& out, std::uint64_t entry_count, std::uint64_t directory_offset,
                        std::uint64_t directory_size);

}  // namespace velmora::write::zip
