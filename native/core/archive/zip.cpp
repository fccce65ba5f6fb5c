/*
 * Opens ZIP archives and reads their entries. open finds the end-of-central-directory record in a
 * tail window, follows a Zip64 locator when one precedes it, and parses the central directory into
 * entries indexed by name. When a needed record is missing, or the archive follows a prefix that
 * is really an enclosing archive's entry, reconstruct reads the whole source and takes entries
 * from recover_entries instead. Records found away from their declared offsets set shift_, and
 * declared offsets pass through shifted before use. Entry reads locate the stored bytes, then
 * copy, chunk or inflate them.
 */
#include "core/archive/zip.hpp"

#include <algorithm>

#include "core/archive/inflate.hpp"
#include "core/archive/zip_recovery.hpp"
#include "core/archive/zip_records.hpp"
#include "core/base/utf8.hpp"

namespace velmora::core {
namespace {

// Sources up to this size are searched whole for the end record; longer ones only in their last
// 67584 bytes, more than a 65535-byte comment plus the 22-byte record.
constexpr std::uint64_t whole_window_limit = 262144;
constexpr std::uint64_t tail_window_size = 0x10800;
constexpr std::size_t end_record_size = 22;
constexpr std::size_t zip64_locator_size = 20;
constexpr std::size_t zip64_end_record_size = 56;
constexpr std::size_t central_record_size = 46;
// Room read beyond the name with a local header, for a typical extra field.
constexpr std::uint64_t local_header_slack = 94;
// Stored entries are handed on in pieces of this size when streamed.
constexpr std::uint64_t chunk_size = std::uint64_t{1} << 20;

// One buffer per thread, reused by every read on that thread; views into it last only until the
// next read there.
Bytes& thread_scratch() {
    thread_local Bytes scratch;
    return scratch;
}

std::string name_of(ByteView raw) { return utf8_lossy(as_chars(raw)); }

// The end record nearest the end of the window whose comment ends exactly at
// the window's end, else the nearest one at all.
std::optional<std::size_t> find_end_record(ByteView window) {
    // Scans backwards from the last position a whole record fits, so the first signature met is
    // nearest the end; the 0x50 test skips most bytes without a 32-bit read. Example: in a
    // 100-byte window, a record at 60 with comment length 18 ends at 100 and is returned; with
    // length 5 the scan goes on, keeping 60 as the fallback.
    if (window.size() < end_record_size) return std::nullopt;
    std::optional<std::size_t> nearest;
    for (std::size_t i = window.size() - end_record_size + 1; i-- > 0;) {
        if (window[i] != 0x50 || le32(window.data() + i) != end_signature) continue;
        if (!nearest) nearest = i;
        if (i + end_record_size + le16(window.data() + i + 20) == window.size()) return i;
    }
    return nearest;
}

// Whether a local header in `prefix` has its data start exactly where the
// prefix ends. An archive found after such a prefix is the contents of an
// entry stored in an enclosing archive whose own end was lost, such as a
// workbook in a deck cut short, and is not the archive to read.
bool data_starts_at_end(ByteView prefix) {
    // A local header matches when its fixed part plus its name and extra lengths end exactly at
    // the prefix's end; the loop stops at the first position too close to the end for a fixed
    // header.
    for (const std::uint64_t at : signature_positions(prefix, local_signature)) {
        if (prefix.size() - at < local_header_size) break;
        const std::uint8_t* header = prefix.data() + at;
        if (at + local_header_size + le16(header + 26) + le16(header + 28) == prefix.size()) return true;
    }
    return false;
}

// Parses one central-directory record of `length` bytes at `record`.
Entry parse_central_record(const std::uint8_t* record, std::uint64_t absolute_offset) {
    Entry entry;
    const std::size_t name_length = le16(record + 28);
    const std::size_t extra_length = le16(record + 30);
    const std::size_t comment_length = le16(record + 32);
    entry.version_needed = le16(record + 6);
    entry.flags = le16(record + 8);
    entry.method = le16(record + 10);
    entry.crc32 = le32(record + 16);
    const std::uint32_t compressed32 = le32(record + 20);
    const std::uint32_t uncompressed32 = le32(record + 24);
    const std::uint32_t offset32 = le32(record + 42);
    entry.compressed_size = compressed32;
    entry.uncompressed_size = uncompressed32;
    entry.local_header_offset = offset32;
    entry.central_record_offset = absolute_offset;
    entry.has_comment = comment_length > 0;
    const std::uint8_t* name = record + central_record_size;
    entry.raw_name.assign(name, name + name_length);
    entry.name = name_of(entry.raw_name);
    // Walked after the 32-bit values are stored, so anything it sets in entry replaces them.
    walk_extra_field(ByteView(name + name_length, extra_length), compressed32, uncompressed32, offset32, entry);
    return entry;
}

}  // namespace

Result<Archive> Archive::open_path(const std::string& path) {
    auto source = FileSource::open(path);
    if (!source) return fail(source.error());
    return open(std::move(*source));
}

Result<Archive> Archive::open(SourcePtr source) {
    Archive archive(std::move(source));
    const std::uint64_t length = archive.length_;
    const std::uint64_t window_start = length <= whole_window_limit ? 0 : length - tail_window_size;

    ByteView window;
    // A memory source is viewed in place; a file's tail is read once and kept in tail_window_,
    // where later locate_range calls find it without reading again.
    if (auto bytes = archive.source_->as_bytes()) {
        window = bytes->subspan(window_start);
    } else {
        archive.tail_window_.resize(length - window_start);
        if (auto read = archive.source_->read_at(window_start, archive.tail_window_); !read)
            return fail(read.error());
        archive.tail_window_offset_ = window_start;
        window = archive.tail_window_;
    }

    const auto found = find_end_record(window);
    if (!found) return reconstruct(archive.source_);
    const std::size_t at = *found;
    const std::uint8_t* record = window.data() + at;
    const std::uint64_t end_offset = window_start + at;
    archive.end_record_offset_ = end_offset;
    std::uint64_t entry_count = le16(record + 10);
    std::uint64_t directory_size = le32(record + 12);
    std::uint64_t directory_offset = le32(record + 16);
    // The comment is clipped to the bytes that follow the record, and anything past it is
    // unaccounted. Example: 30 bytes follow and the length says 10, so 20 are unaccounted; had it
    // said 50, the comment is all 30.
    const std::size_t after_record = window.size() - at - end_record_size;
    const std::size_t comment_length = std::min<std::size_t>(le16(record + 20), after_record);
    archive.comment_.assign(record + end_record_size, record + end_record_size + comment_length);
    archive.unaccounted_bytes_ = after_record - comment_length;

    Bytes scratch;
    // True only if the four bytes can be read and hold the signature; scratch is shared by every
    // read here.
    auto signature_at = [&](std::uint64_t offset, std::uint32_t signature) {
        auto bytes = archive.locate_range(offset, 4, scratch);
        return bytes && le32(bytes->data()) == signature;
    };

    // The directory runs up to the end record, or up to the Zip64 end record.
    std::uint64_t directory_end = end_offset;
    // A saturated field means the real value is in the Zip64 end record, which needs the locator
    // right before the end record.
    const bool zip64_required = entry_count == 0xFFFF || directory_size == max32 || directory_offset == max32;
    const bool has_locator =
        at >= zip64_locator_size && le32(record - zip64_locator_size) == zip64_locator_signature;
    if (zip64_required && !has_locator)
        return fail(Error::zip("end record needs a Zip64 record that is missing", end_offset));
    if (has_locator) {
        const std::uint64_t declared = le64(record - zip64_locator_size + 8);
        std::uint64_t position = declared;
        // Failing the declared offset, the Zip64 record is looked for 76 bytes (56 for it, 20 for
        // the locator) before the end record, and the difference becomes the shift. Example:
        // declared 1000, found 1100, shift 100.
        if (!signature_at(declared, zip64_end_signature)) {
            position = end_offset >= 76 ? end_offset - 76 : 0;
            if (!signature_at(position, zip64_end_signature))
                return fail(Error::zip("zip64 end of central directory record not found", declared));
            archive.shift_ = static_cast<std::int64_t>(position - declared);
        }
        auto zip64_record = archive.locate_range(position, zip64_end_record_size, scratch);
        if (!zip64_record) return fail(zip64_record.error());
        entry_count = le64(zip64_record->data() + 32);
        directory_size = le64(zip64_record->data() + 40);
        directory_offset = le64(zip64_record->data() + 48);
        archive.zip64_ = true;
        directory_end = position;
    }
    archive.declared_entry_count_ = entry_count;
    archive.declared_directory_size_ = directory_size;
    archive.declared_directory_offset_ = directory_offset;

    std::uint64_t directory_position = archive.shifted(directory_offset);
    // An empty directory is not checked. Otherwise, failing the declared offset, the directory is
    // assumed to end at directory_end, and the shift is recomputed, replacing any from the Zip64
    // step. Example: offset 5000, size 400, directory_end 5500 gives position 5100, shift 100.
    if (directory_size != 0 && !signature_at(directory_position, central_signature)) {
        directory_position = directory_end >= directory_size ? directory_end - directory_size : 0;
        if (!signature_at(directory_position, central_signature)) return reconstruct(archive.source_);
        archive.shift_ = static_cast<std::int64_t>(directory_position - directory_offset);
    }
    // Bytes precede the archive; if they end exactly where an entry's data starts, the archive
    // found is that entry's contents, and the enclosing one is rebuilt instead.
    if (archive.shift_ > 0) {
        auto prefix = archive.locate_range(0, static_cast<std::uint64_t>(archive.shift_), scratch);
        if (!prefix) return fail(prefix.error());
        if (data_starts_at_end(*prefix)) return reconstruct(archive.source_);
    }

    // Only the bytes up to directory_end are read, so an oversized declared size gives a short
    // directory that the loop reports as incomplete.
    const std::uint64_t space = directory_end > directory_position ? directory_end - directory_position : 0;
    auto directory = archive.locate_range(directory_position, std::min(directory_size, space), scratch);
    if (!directory) return fail(directory.error());
    // The sum is checked for wrapping; bytes between the declared directory end and the next
    // record count as unaccounted.
    const std::uint64_t declared_end = directory_position + directory_size;
    if (declared_end >= directory_position && directory_end > declared_end)
        archive.unaccounted_bytes_ += directory_end - declared_end;

    const ByteView records = *directory;
    // Capped so a huge declared count cannot force a huge allocation.
    archive.entries_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(entry_count, 65536)));
    std::size_t offset = 0;
    // A missing signature or a record longer than the bytes left stops parsing and marks the
    // directory incomplete; records beyond the declared count are ignored.
    while (archive.entries_.size() < entry_count) {
        const std::size_t left = records.size() - offset;
        const std::uint8_t* p = records.data() + offset;
        if (left < central_record_size || le32(p) != central_signature) {
            archive.directory_incomplete_ = true;
            break;
        }
        const std::size_t full = central_record_size + le16(p + 28) + le16(p + 30) + le16(p + 32);
        if (full > left) {
            archive.directory_incomplete_ = true;
            break;
        }
        archive.entries_.push_back(parse_central_record(p, directory_position + offset));
        offset += full;
        if (records.size() - offset < central_record_size) {
            archive.directory_incomplete_ = archive.entries_.size() < entry_count;
            break;
        }
    }
    archive.index_names();
    return archive;
}

// Reads the whole source into memory; with no recoverable entry the source is reported as not a
// ZIP, and the declared count becomes the recovered count.
Result<Archive> Archive::reconstruct(SourcePtr source) {
    auto read = read_all(*source);
    if (!read) return fail(read.error());
    RecoveredEntries recovered = recover_entries(*read);
    if (recovered.entries.empty()) return fail(Error::not_zip());
    Archive archive(std::move(source));
    archive.entries_ = std::move(recovered.entries);
    archive.cut_entry_ = std::move(recovered.cut_entry);
    archive.reconstructed_ = true;
    archive.declared_entry_count_ = archive.entries_.size();
    archive.index_names();
    return archive;
}

void Archive::index_names() {
    name_index_.reserve(entries_.size());
    header_positions_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // find returns the first entry with a name; later entries with the same name are listed in
        // duplicates_.
        if (!name_index_.try_emplace(entries_[i].name, i).second) duplicates_.push_back(i);
        header_positions_.push_back(shifted(entries_[i].local_header_offset));
    }
    std::sort(header_positions_.begin(), header_positions_.end());
}

const Entry* Archive::find(std::string_view name) const {
    const auto found = name_index_.find(name);
    return found == name_index_.end() ? nullptr : &entries_[found->second];
}

Result<ByteView> Archive::locate_range(std::uint64_t offset, std::uint64_t length, Bytes& scratch) const {
    // Fails on wrapping or past the end. Memory sources and ranges inside the tail window come
    // back as views; otherwise bytes are read into scratch, valid until scratch is reused.
    if (offset + length < offset || offset + length > length_) return fail(read_past_end());
    if (auto bytes = source_->as_bytes()) return bytes->subspan(offset, length);
    if (offset >= tail_window_offset_ && offset + length <= tail_window_offset_ + tail_window_.size())
        return ByteView(tail_window_).subspan(offset - tail_window_offset_, length);
    scratch.resize(length);
    if (auto read = source_->read_at(offset, scratch); !read) return fail(read.error());
    return ByteView(scratch.data(), length);
}

Result<ByteView> Archive::locate(std::uint64_t offset, std::uint64_t length, Bytes& scratch) const {
    auto located = locate_range(offset, length, scratch);
    if (!located) return fail(Error::zip("read past the end of the archive", offset));
    return located;
}

std::uint64_t Archive::next_boundary(std::uint64_t position) const {
    // The first local header strictly after position, else the directory's start; this bounds an
    // entry whose size is deferred.
    const auto next = std::upper_bound(header_positions_.begin(), header_positions_.end(), position);
    return next != header_positions_.end() ? *next : shifted(declared_directory_offset_);
}

Result<Archive::StoredData> Archive::stored_data(const Entry& entry, std::uint64_t read_ahead,
                                                 Bytes& scratch) const {
    const std::uint64_t position = shifted(entry.local_header_offset);
    if (position > length_ || length_ - position < local_header_size)
        return fail(Error::zip("local header out of bounds", position));
    const std::uint64_t wanted = entry.raw_name.size() + local_header_slack;
    // Header, name, some extra field and read_ahead data bytes come in one read; the read_ahead
    // test keeps the sum from wrapping.
    const std::uint64_t first_length =
        std::min(length_ - position, read_ahead > length_ ? length_ : read_ahead + wanted);
    auto head = locate(position, first_length, scratch);
    if (!head) return fail(head.error());
    if (le32(head->data()) != local_signature) return fail(Error::zip("bad local header signature", position));
    StoredData data;
    // Uses the local header's own name and extra lengths, which may differ from the central
    // record's.
    data.offset = position + local_header_size + le16(head->data() + 26) + le16(head->data() + 28);
    data.size = entry.compressed_size;
    // Size zero with content declared means the sizes were deferred, so data runs to the next
    // boundary. Example: header at 1000, data at 1050, next header at 1800 gives 750 bytes.
    if (entry.compressed_size == 0 && entry.uncompressed_size != 0) {
        const std::uint64_t boundary = next_boundary(position);
        data.size = boundary > data.offset ? boundary - data.offset : 0;
    }
    if (data.offset + data.size < data.offset || data.offset + data.size > length_)
        return fail(Error::zip("data of " + entry.name + " runs past the end of the archive", data.offset));
    if (data.offset + data.size <= position + first_length)
        data.read_ahead = head->subspan(data.offset - position, data.size);
    return data;
}

Result<ByteView> Archive::raw_slice(const Entry& entry, Bytes& scratch) const {
    const bool deferred = entry.compressed_size == 0 && entry.uncompressed_size != 0;
    // A deferred size is unknown, so nothing is read ahead; otherwise the slice usually comes from
    // the single first read.
    auto data = stored_data(entry, deferred ? 0 : entry.compressed_size, scratch);
    if (!data) return fail(data.error());
    if (data->read_ahead) return *data->read_ahead;
    return locate(data->offset, data->size, scratch);
}

Status Archive::read_raw(const Entry& entry, Bytes& out) const {
    // Copies the stored bytes whatever the method, without the readable checks.
    auto stored = raw_slice(entry, thread_scratch());
    if (!stored) return fail(stored.error());
    out.assign(stored->begin(), stored->end());
    return {};
}

Status Archive::read(const Entry& entry, Bytes& out) const {
    if (auto usable = readable(entry); !usable) return usable;
    // A stored entry's declared size is checked before its bytes are read;
    // one whose size is deferred to a data descriptor, after.
    if (entry.method == 0)
        if (auto within = within_part_limit(entry.compressed_size); !within) return within;
    auto stored = raw_slice(entry, thread_scratch());
    if (!stored) return fail(stored.error());
    if (entry.method == 0) {
        if (auto within = within_part_limit(stored->size()); !within) return within;
        out.assign(stored->begin(), stored->end());
        return {};
    }
    // inflate appends, so out is emptied first.
    out.clear();
    return inflate(*stored, entry.uncompressed_size, out, limits_);
}

Status Archive::read_chunks(const Entry& entry, ChunkConsumer consume) const {
    if (auto usable = readable(entry); !usable) return usable;
    if (entry.method == 8) {
        auto stored = raw_slice(entry, thread_scratch());
        if (!stored) return fail(stored.error());
        return inflate_chunks(*stored, entry.uncompressed_size, consume, limits_);
    }
    Bytes& scratch = thread_scratch();
    // With no read-ahead only tiny entries arrive in the first read; others go in chunk_size
    // pieces, each a view the next locate may overwrite, so consume must finish with it before
    // returning.
    auto data = stored_data(entry, 0, scratch);
    if (!data) return fail(data.error());
    if (auto within = within_part_limit(data->size); !within) return within;
    if (data->read_ahead) {
        consume(*data->read_ahead);
        return {};
    }
    for (std::uint64_t done = 0; done < data->size;) {
        const std::uint64_t length = std::min(data->size - done, chunk_size);
        auto chunk = locate(data->offset + done, length, scratch);
        if (!chunk) return fail(chunk.error());
        consume(*chunk);
        done += length;
    }
    return {};
}

Status Archive::within_part_limit(std::uint64_t stored_size) const {
    if (limits_.max_part_size && stored_size > *limits_.max_part_size)
        return fail(part_size_exceeded(*limits_.max_part_size));
    return {};
}

Status Archive::readable(const Entry& entry) {
    // Only unencrypted entries stored as-is (method 0) or deflated (method 8) can be read.
    if (entry.encrypted()) return fail(Error::unsupported("encrypted zip entry " + entry.name));
    if (entry.method != 0 && entry.method != 8)
        return fail(Error::unsupported("zip compression method " + std::to_string(entry.method) + " for " +
                                       entry.name));
    return {};
}

Result<LocalHeader> Archive::local_header(const Entry& entry) const {
    const std::uint64_t position = shifted(entry.local_header_offset);
    Bytes scratch;
    auto head = locate(position, local_header_size, scratch);
    if (!head) return fail(Error::zip("local header out of bounds", position));
    const std::uint8_t* p = head->data();
    if (le32(p) != local_signature) return fail(Error::zip("bad local header signature", position));
    LocalHeader header;
    header.version_needed = le16(p + 4);
    header.flags = le16(p + 6);
    header.method = le16(p + 8);
    header.crc32 = le32(p + 14);
    header.compressed_size = le32(p + 18);
    header.uncompressed_size = le32(p + 22);
    const std::size_t name_length = le16(p + 26);
    header.extra_length = le16(p + 28);
    header.data_offset = position + local_header_size + name_length + header.extra_length;
    // Reading the name reuses scratch, which can invalidate p, so every fixed field is copied out
    // first.
    auto name = locate(position + local_header_size, name_length, scratch);
    if (!name) return fail(name.error());
    header.raw_name.assign(name->begin(), name->end());
    return header;
}

}  // namespace velmora::core
