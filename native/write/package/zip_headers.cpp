#include "write/package/zip_headers.hpp"

#include <algorithm>
#include <array>

#include "core/archive/zip_records.hpp"
#include "core/base/bytes.hpp"

namespace velmora::write::zip {

namespace {

using core::append_le16;
using core::append_le32;
using core::append_le64;

constexpr std::uint16_t classic_version = 20;  // deflate
constexpr std::uint16_t zip64_version = 45;
constexpr std::uint16_t deflate_method = 8;
constexpr std::uint16_t dos_date_1980 = 33;
constexpr std::uint16_t zip64_extra_id = 0x0001;
constexpr std::uint64_t marker_16 = 0xFFFF;
constexpr std::uint64_t marker_32 = core::max32;
// The Zip64 end record without its signature and its own size field.
constexpr std::uint64_t zip64_end_rest = 44;

// Readers take an all-ones field to mean "see the Zip64 record", so a value
// equal to the marker needs Zip64 as much as a larger one does.
bool fits_32(std::uint64_t value) { return value < marker_32; }

bool sizes_fit(const EntryRecord& entry) { return fits_32(entry.size) && fits_32(entry.compressed_size); }

std::uint16_t version_needed(const EntryRecord& entry) {
    return sizes_fit(entry) && fits_32(entry.offset) ? classic_version : zip64_version;
}

// The values of a Zip64 extra field, in the order the field fixes: size,
// compressed size, local header offset. No values, no field.
class Zip64Extra {
public:
    void add(std::uint64_t value) { values_[count_++] = value; }
    std::size_t length() const { return count_ == 0 ? 0 : 4 + 8 * count_; }
    void append_to(std::vector<std::uint8_t>& out) const {
        if (count_ == 0) return;
        append_le16(out, zip64_extra_id);
        append_le16(out, 8 * count_);
        for (std::size_t i = 0; i < count_; ++i) append_le64(out, values_[i]);
    }

private:
    std::array<std::uint64_t, 3> values_{};
    std::size_t count_ = 0;
};

// A local header's Zip64 field holds both sizes or neither.
Zip64Extra size_values(const EntryRecord& entry) {
    Zip64Extra extra;
    if (!sizes_fit(entry)) {
        extra.add(entry.size);
        extra.add(entry.compressed_size);
    }
    return extra;
}

// The fields from the flags to the extra field's length, alike in both headers.
void shared_fields(std::vector<std::uint8_t>& out, const EntryRecord& entry, std::size_t extra_length) {
    const bool sizes = sizes_fit(entry);
    append_le16(out, 0);  // flags
    append_le16(out, entry.deflated ? deflate_method : 0);
    append_le16(out, 0);  // time
    append_le16(out, dos_date_1980);
    append_le32(out, entry.crc);
    append_le32(out, sizes ? entry.compressed_size : marker_32);
    append_le32(out, sizes ? entry.size : marker_32);
    append_le16(out, entry.name.size());
    append_le16(out, extra_length);
}

}  // namespace

void append_local_header(std::vector<std::uint8_t>& out, const EntryRecord& entry) {
    const Zip64Extra extra = size_values(entry);
    append_le32(out, core::local_signature);
    append_le16(out, version_needed(entry));
    shared_fields(out, entry, extra.length());
    out.insert(out.end(), entry.name.begin(), entry.name.end());
    extra.append_to(out);
}

void append_central_header(std::vector<std::uint8_t>& out, const EntryRecord& entry) {
    Zip64Extra extra = size_values(entry);
    if (!fits_32(entry.offset)) extra.add(entry.offset);
    const std::uint16_t version = version_needed(entry);
    append_le32(out, core::central_signature);
    append_le16(out, version);  // made by, on MS-DOS
    append_le16(out, version);
    shared_fields(out, entry, extra.length());
    append_le16(out, 0);  // comment
    append_le16(out, 0);  // disk
    append_le16(out, 0);  // internal attributes
    append_le32(out, 0);  // external attributes
    append_le32(out, fits_32(entry.offset) ? entry.offset : marker_32);
    out.insert(out.end(), entry.name.begin(), entry.name.end());
    extra.append_to(out);
}

void append_end_records(std::vector<std::uint8_t>& out, std::uint64_t entry_count, std::uint64_t directory_offset,
                        std::uint64_t directory_size) {
    if (entry_count >= marker_16 || !fits_32(directory_offset) || !fits_32(directory_size)) {
        const std::uint64_t zip64_end = out.size();
        append_le32(out, core::zip64_end_signature);
        append_le64(out, zip64_end_rest);
        append_le16(out, zip64_version);  // made by
        append_le16(out, zip64_version);
        append_le32(out, 0);  // this disk
        append_le32(out, 0);  // the directory's disk
        append_le64(out, entry_count);  // on this disk
        append_le64(out, entry_count);
        append_le64(out, directory_size);
        append_le64(out, directory_offset);
        append_le32(out, core::zip64_locator_signature);
        append_le32(out, 0);  // the Zip64 end record's disk
        append_le64(out, zip64_end);
        append_le32(out, 1);  // disks
    }
    append_le32(out, core::end_signature);
    append_le16(out, 0);  // this disk
    append_le16(out, 0);  // the directory's disk
    append_le16(out, std::min(entry_count, marker_16));  // on this disk
    append_le16(out, std::min(entry_count, marker_16));
    append_le32(out, std::min(directory_size, marker_32));
    append_le32(out, std::min(directory_offset, marker_32));
    append_le16(out, 0);  // comment
}

}  // namespace velmora::write::zip
