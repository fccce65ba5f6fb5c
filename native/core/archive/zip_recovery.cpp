#include "core/archive/zip_recovery.hpp"

#include <algorithm>
#include <cstring>

#include "core/archive/zip_records.hpp"
#include "core/base/utf8.hpp"

namespace velmora::core {
namespace {

// Boundaries tried for the data descriptor of one deferred-size entry, so
// that bytes holding a signature at every turn still cost linear time.
constexpr std::size_t descriptor_tries = 64;

using Positions = std::vector<std::uint64_t>;

// The index of the first position at or after `offset`.
std::size_t first_at_or_after(const Positions& positions, std::uint64_t offset) {
    return static_cast<std::size_t>(std::lower_bound(positions.begin(), positions.end(), offset) -
                                    positions.begin());
}

struct LocalEntry {
    Entry entry;
    std::uint64_t data_start = 0;
};

// The entry a local header at `at` stands for, when it has a name and its
// header lies within the bytes.
std::optional<LocalEntry> read_local_header(ByteView all, std::uint64_t at) {
    const std::uint64_t size = all.size();
    if (size - at < local_header_size) return std::nullopt;
    const std::uint8_t* header = all.data() + at;
    const std::size_t name_length = le16(header + 26);
    const std::size_t extra_length = le16(header + 28);
    const std::uint64_t data_start = at + local_header_size + name_length + extra_length;
    if (data_start > size) return std::nullopt;
    const std::uint8_t* name = header + local_header_size;
    if (name_length == 0 || std::memchr(name, 0, name_length) != nullptr) return std::nullopt;

    LocalEntry local;
    local.data_start = data_start;
    Entry& entry = local.entry;
    entry.raw_name.assign(name, name + name_length);
    entry.name = utf8_lossy(as_chars(entry.raw_name));
    entry.local_header_offset = at;
    entry.version_needed = le16(header + 4);
    entry.flags = le16(header + 6);
    entry.method = le16(header + 8);
    if (!entry.has_data_descriptor()) {
        entry.crc32 = le32(header + 14);
        const std::uint32_t compressed32 = le32(header + 18);
        const std::uint32_t uncompressed32 = le32(header + 22);
        entry.compressed_size = compressed32;
        entry.uncompressed_size = uncompressed32;
        // A local header has no offset field, so its Zip64 block holds only the sizes.
        walk_extra_field(ByteView(name + name_length, extra_length), compressed32, uncompressed32, 0, entry);
    }
    return local;
}

// Whether a data descriptor for data starting at `data_start` ends exactly
// at `boundary`: a signed 16-byte one, else an unsigned 12-byte one. Its
// sizes and CRC-32 go into `entry` when it does.
bool read_descriptor(ByteView all, std::uint64_t data_start, std::uint64_t boundary, Entry& entry) {
    const std::uint8_t* at = all.data();
    if (boundary >= data_start + 16 && le32(at + boundary - 16) == descriptor_signature &&
        le32(at + boundary - 8) == boundary - 16 - data_start) {
        entry.crc32 = le32(at + boundary - 12);
    } else if (boundary >= data_start + 12 && le32(at + boundary - 8) == boundary - 12 - data_start) {
        entry.crc32 = le32(at + boundary - 12);
    } else {
        return false;
    }
    entry.compressed_size = le32(at + boundary - 8);
    entry.uncompressed_size = le32(at + boundary - 4);
    return true;
}

class Scan {
public:
    explicit Scan(ByteView all)
        : all_(all),
          locals_(signature_positions(all, local_signature)),
          centrals_(signature_positions(all, central_signature)) {}

    RecoveredEntries run() {
        std::size_t next = 0;
        while (next < locals_.size()) next = take(next);
        // A deferred-size entry whose data found no end and after which
        // nothing was recovered is where the bytes stop.
        if (!recovered_.cut_entry) recovered_.cut_entry = std::move(unended_);
        return std::move(recovered_);
    }

private:
    // Takes the local header at candidate `index`; the index of the next
    // candidate outside its data.
    std::size_t take(std::size_t index) {
        auto local = read_local_header(all_, locals_[index]);
        if (!local) return index + 1;
        std::size_t next;
        if (local->entry.has_data_descriptor()) {
            const auto end = descriptor_end(*local);
            if (!end) {
                unended_ = local->entry.name;
                return index + 1;
            }
            next = first_at_or_after(locals_, *end);
        } else {
            next = after_sized_data(index, *local);
        }
        unended_.reset();
        recovered_.entries.push_back(std::move(local->entry));
        return next;
    }

    // The next candidate for an entry with declared sizes: the first after
    // its data when a record or the end of the bytes follows that data.
    std::size_t after_sized_data(std::size_t index, const LocalEntry& local) {
        const std::uint64_t size = all_.size();
        const std::uint64_t data_end = local.data_start + local.entry.compressed_size;
        if (data_end < local.data_start || data_end > size) {
            recovered_.cut_entry = local.entry.name;
            return locals_.size();
        }
        const bool record_follows =
            data_end == size || (size - data_end >= 4 && is_record_signature(le32(all_.data() + data_end)));
        // A size that leads nowhere is not trusted to hide the headers after it.
        return record_follows ? first_at_or_after(locals_, data_end) : index + 1;
    }

    // Where the entry's data descriptor ends: the first of the later local
    // and central header positions at which one fits, else the end of the bytes.
    std::optional<std::uint64_t> descriptor_end(LocalEntry& local) {
        const std::uint64_t shortest_end = local.data_start + 12;
        auto next_local = locals_.begin() + static_cast<std::ptrdiff_t>(first_at_or_after(locals_, shortest_end));
        auto next_central =
            centrals_.begin() + static_cast<std::ptrdiff_t>(first_at_or_after(centrals_, shortest_end));
        for (std::size_t tries = 0; tries < descriptor_tries; ++tries) {
            const bool locals_left = next_local != locals_.end();
            const bool centrals_left = next_central != centrals_.end();
            if (!locals_left && !centrals_left) break;
            const bool local_first = !centrals_left || (locals_left && *next_local < *next_central);
            const std::uint64_t boundary = local_first ? *next_local++ : *next_central++;
            if (read_descriptor(all_, local.data_start, boundary, local.entry)) return boundary;
        }
        if (read_descriptor(all_, local.data_start, all_.size(), local.entry)) return all_.size();
        return std::nullopt;
    }

    ByteView all_;
    Positions locals_;
    Positions centrals_;
    RecoveredEntries recovered_;
    std::optional<std::string> unended_;  // the last deferred-size entry whose data found no end
};

}  // namespace

RecoveredEntries recover_entries(ByteView all) { return Scan(all).run(); }

}  // namespace velmora::core
