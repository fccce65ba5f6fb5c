#include "core/ppt/compound.hpp"

#include <algorithm>

#include "core/base/limits.hpp"
#include "core/base/utf8.hpp"

namespace velmora::core {
namespace {

constexpr std::size_t header_size = 512;
constexpr std::uint8_t signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t entry_size = 128;
constexpr std::uint32_t mini_sector_size = 64;
constexpr std::uint64_t step_limit = 1u << 24;

// Header field offsets.
constexpr std::size_t major_version_at = 26, sector_shift_at = 30, fat_sectors_at = 44, first_directory_at = 48,
                      mini_stream_cutoff_at = 56, first_mini_fat_at = 60, mini_fat_sectors_at = 64,
                      first_difat_at = 68, difat_sectors_at = 72, difat_at = 76, difat_entries = 109;

// DIFSECT, FATSECT, ENDOFCHAIN and FREESECT: no sector to go to.
bool is_special(std::uint32_t sector) { return sector >= 0xFFFFFFFB; }

Error compound_error(std::string message) { return Error::message("compound file: " + std::move(message)); }

// Sectors the file holds after the header, a partial last one included.
std::uint64_t sector_count(std::size_t file_size, std::uint32_t sector_size) {
    return (file_size + sector_size - 1) / sector_size - 1;
}

// No chain may visit more sectors than its area holds: beyond that it only
// loops, and a looping chain would otherwise copy the file many times over.
std::uint64_t chain_steps(std::uint64_t sectors) { return std::min(sectors, step_limit); }

// Sector n of `area`: [(n + skip) × unit, +unit), fewer bytes where the area
// ends inside it, none past the end. The file's sectors skip its header; the
// mini stream's skip nothing.
ByteView sector_in(ByteView area, std::uint32_t unit, unsigned skip, std::uint32_t n) {
    const std::uint64_t at = (std::uint64_t{n} + skip) * unit;
    return at >= area.size() ? ByteView{} : area.subspan(at, std::min<std::uint64_t>(unit, area.size() - at));
}

ByteView file_sector(ByteView file, std::uint32_t sector_size, std::uint32_t n) {
    return sector_in(file, sector_size, 1, n);
}

// read_chain over an area of either kind.
Bytes follow_chain(ByteView area, std::uint32_t unit, unsigned skip, std::span<const std::uint32_t> table,
                   std::uint32_t start, std::optional<std::uint64_t> limit, std::uint64_t max_steps) {
    Bytes out;
    if (limit) out.reserve(std::min<std::uint64_t>({*limit, max_steps * unit, area.size()}));
    std::uint32_t sector = start;
    for (std::uint64_t step = 0; step < max_steps && !is_special(sector) && (!limit || out.size() < *limit);
         ++step) {
        const ByteView bytes = sector_in(area, unit, skip, sector);
        if (bytes.empty()) break;
        out.insert(out.end(), bytes.begin(), bytes.end());
        if (sector >= table.size()) break;
        sector = table[sector];
    }
    if (limit && out.size() > *limit) out.resize(*limit);
    return out;
}

// Appends `bytes` as 32-bit entries, a partial last one dropped.
void append_entries(std::vector<std::uint32_t>& table, ByteView bytes) {
    for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) table.push_back(le32(bytes.data() + at));
}

// The FAT, from the sectors the header lists and then those the DIFAT chain
// lists (each DIFAT sector ends with the number of the next). Collecting stops
// once the FAT has an entry for every sector of the file: later entries are
// never consulted, and a DIFAT naming one sector many times would otherwise
// multiply the file's size.
std::vector<std::uint32_t> load_fat(ByteView file, std::uint32_t sector_size, std::uint64_t max_steps) {
    const std::uint64_t sectors = sector_count(file.size(), sector_size);
    const std::uint32_t declared = le32(file.data() + fat_sectors_at);  // 0: no limit
    std::uint64_t listed = 0;
    std::vector<std::uint32_t> fat;
    // Takes the sectors `entries` names up to the first special value; false
    // once no more are wanted.
    const auto take = [&](ByteView entries) {
        for (std::size_t at = 0; at + 4 <= entries.size(); at += 4) {
            if (fat.size() >= sectors || (declared != 0 && listed == declared)) return false;
            const std::uint32_t sector = le32(entries.data() + at);
            if (is_special(sector)) return true;
            ++listed;
            append_entries(fat, file_sector(file, sector_size, sector));
        }
        return true;
    };
    if (!take(file.subspan(difat_at, difat_entries * 4))) return fat;
    const std::uint64_t steps =
        std::min<std::uint64_t>(std::max<std::uint32_t>(1, le32(file.data() + difat_sectors_at)), max_steps);
    std::uint32_t sector = le32(file.data() + first_difat_at);
    for (std::uint64_t step = 0; step < steps && !is_special(sector); ++step) {
        const ByteView present = file_sector(file, sector_size, sector);
        if (present.empty()) break;
        const std::size_t next_at = sector_size - 4;
        if (!take(present.first(std::min(present.size(), next_at)))) break;
        if (present.size() < sector_size) break;  // cut short, so no next sector is named
        sector = le32(present.data() + next_at);
    }
    return fat;
}

// A name of at most `length` bytes of UTF-16LE, up to the first 0 unit.
std::string utf16_name(const std::uint8_t* units, std::size_t length) {
    std::string out;
    const auto unit = [&](std::size_t i) -> char32_t { return le16(units + i); };
    for (std::size_t i = 0; i + 2 <= length && unit(i) != 0;) {
        const char32_t first = unit(i);
        i += 2;
        if (first >= 0xD800 && first <= 0xDBFF && i + 2 <= length) {
            if (const char32_t second = unit(i); second >= 0xDC00 && second <= 0xDFFF) {
                i += 2;
                push_code_point(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), out);
                continue;
            }
        }
        push_code_point(first >= 0xD800 && first <= 0xDFFF ? U'\uFFFD' : first, out);
    }
    return out;
}

CompoundEntry parse_entry(const std::uint8_t* record, bool wide_sizes) {
    CompoundEntry entry;
    entry.name = utf16_name(record, std::min<std::size_t>(le16(record + 64), 64) & ~std::size_t{1});
    switch (record[66]) {
        case 1: entry.kind = CompoundEntry::Kind::storage; break;
        case 2: entry.kind = CompoundEntry::Kind::stream; break;
        case 5: entry.kind = CompoundEntry::Kind::root; break;
        default: entry.kind = CompoundEntry::Kind::other;
    }
    entry.left = le32(record + 68);
    entry.right = le32(record + 72);
    entry.child = le32(record + 76);
    entry.start = le32(record + 116);
    entry.size = le64(record + 120);
    if (!wide_sizes) entry.size &= 0xFFFFFFFF;  // version 3 leaves the high half undefined
    return entry;
}

bool same_name(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(x) == lower(y);
           });
}

// Searches the sibling tree hanging from `parent`'s child depth-first, left
// before right, each index once: the tree may be unordered or cyclic.
std::optional<std::uint32_t> find_child(std::span<const CompoundEntry> directory, std::uint32_t parent,
                                        std::string_view name) {
    std::vector<bool> visited(directory.size());
    std::vector<std::uint32_t> pending{directory[parent].child};
    while (!pending.empty()) {
        const std::uint32_t index = pending.back();
        pending.pop_back();
        if (index >= directory.size() || visited[index]) continue;
        visited[index] = true;
        const CompoundEntry& entry = directory[index];
        if (entry.kind != CompoundEntry::Kind::other && same_name(entry.name, name)) return index;
        pending.push_back(entry.right);
        pending.push_back(entry.left);
    }
    return std::nullopt;
}

}  // namespace

Bytes read_chain(ByteView file, std::uint32_t sector_size, std::span<const std::uint32_t> table, std::uint32_t start,
                 std::optional<std::uint64_t> limit, std::uint64_t max_steps) {
    return follow_chain(file, sector_size, 1, table, start, limit, max_steps);
}

Result<Compound> Compound::open(const Source& source) {
    auto bytes = read_all(source);
    if (!bytes) return fail(bytes.error());
    return from_bytes(std::move(*bytes));
}

Result<Compound> Compound::from_bytes(Bytes bytes) {
    if (bytes.size() < header_size || !std::equal(std::begin(signature), std::end(signature), bytes.begin()))
        return fail(compound_error("missing compound file signature"));
    const std::uint16_t major = le16(bytes.data() + major_version_at);
    if (major != 3 && major != 4) return fail(compound_error("unsupported major version " + std::to_string(major)));
    const std::uint16_t shift = le16(bytes.data() + sector_shift_at);
    if (shift != 9 && shift != 12) return fail(compound_error("unsupported sector shift " + std::to_string(shift)));

    Compound compound;
    compound.sector_size_ = 1u << shift;
    const std::uint32_t ss = compound.sector_size_;
    if (bytes.size() < 3ull * ss) return fail(compound_error("file shorter than three sectors"));
    compound.bytes_ = std::move(bytes);
    const ByteView file(compound.bytes_);
    if (const std::uint32_t cutoff = le32(file.data() + mini_stream_cutoff_at)) compound.mini_stream_cutoff_ = cutoff;
    const std::uint64_t steps = chain_steps(sector_count(file.size(), ss));

    compound.fat_ = load_fat(file, ss, steps);

    const Bytes directory =
        read_chain(file, ss, compound.fat_, le32(file.data() + first_directory_at), std::nullopt, steps);
    if (directory.size() < entry_size) return fail(compound_error("empty directory"));
    compound.directory_.reserve(directory.size() / entry_size);
    for (std::size_t at = 0; at + entry_size <= directory.size(); at += entry_size)
        compound.directory_.push_back(parse_entry(directory.data() + at, major == 4));

    const CompoundEntry& root = compound.directory_.front();
    if (root.size != 0) compound.mini_stream_ = read_chain(file, ss, compound.fat_, root.start, root.size, steps);
    if (le32(file.data() + mini_fat_sectors_at) != 0)
        append_entries(compound.mini_fat_,
                       read_chain(file, ss, compound.fat_, le32(file.data() + first_mini_fat_at), std::nullopt, steps));
    return compound;
}

const CompoundEntry* Compound::entry(std::string_view path) const {
    std::uint32_t current = 0;
    for (std::size_t from = 0; from <= path.size();) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string_view segment = path.substr(from, slash - from);
        from = slash + 1;
        if (segment.empty()) continue;
        const auto found = find_child(directory_, current, segment);
        if (!found) return nullptr;
        current = *found;
    }
    return &directory_[current];
}

std::optional<Bytes> Compound::stream(std::string_view path) const {
    const CompoundEntry* found = entry(path);
    if (!found || found->kind != CompoundEntry::Kind::stream) return std::nullopt;
    if (found->size == 0) return Bytes{};
    if (found->size < mini_stream_cutoff_) {
        const std::uint64_t mini_sectors = (mini_stream_.size() + mini_sector_size - 1) / mini_sector_size;
        return follow_chain(mini_stream_, mini_sector_size, 0, mini_fat_, found->start, found->size,
                            chain_steps(mini_sectors));
    }
    return read_chain(bytes_, sector_size_, fat_, found->start, found->size,
                      chain_steps(sector_count(bytes_.size(), sector_size_)));
}

void Compound::for_each_stream(FunctionRef<void(std::string_view, const CompoundEntry&)> visit) const {
    // Paths are built in one buffer: a pending entry remembers where its
    // parent's path ends, and everything pushed after it is finished first.
    struct Pending {
        std::uint32_t index;
        std::size_t depth;
        std::size_t parent_end;
    };
    std::vector<bool> visited(directory_.size());
    visited[0] = true;
    std::vector<Pending> pending{{directory_[0].child, 1, 0}};
    std::string path;
    while (!pending.empty()) {
        const Pending at = pending.back();
        pending.pop_back();
        if (at.index >= directory_.size() || visited[at.index]) continue;
        visited[at.index] = true;
        const CompoundEntry& entry = directory_[at.index];
        path.resize(at.parent_end);
        if (at.parent_end != 0) path += '/';
        path += entry.name;
        pending.push_back({entry.right, at.depth, at.parent_end});
        pending.push_back({entry.left, at.depth, at.parent_end});
        if (entry.kind == CompoundEntry::Kind::stream) {
            visit(path, entry);
        } else if (entry.kind != CompoundEntry::Kind::other && at.depth < max_nesting_depth) {
            pending.push_back({entry.child, at.depth + 1, path.size()});
        }
    }
}

}  // namespace velmora::core
