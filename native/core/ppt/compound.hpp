// Compound files (the OLE2 structured storage of legacy decks): the whole
// file in memory, its allocation tables and directory, and streams by path.
// Forgiving: chains are followed while they stay inside the file, and no
// chain yields more sectors than the file holds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/archive/source.hpp"
#include "core/base/bytes.hpp"
#include "core/base/error.hpp"
#include "core/base/function_ref.hpp"

namespace velmora::core {

struct CompoundEntry {
    enum class Kind : std::uint8_t { storage, stream, root, other };

    std::string name;  // UTF-8
    Kind kind = Kind::other;
    std::uint32_t left = 0xFFFFFFFF;
    std::uint32_t right = 0xFFFFFFFF;
    std::uint32_t child = 0xFFFFFFFF;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
};

class Compound {
public:
    // Reads the whole source, then parses it.
    static Result<Compound> open(const Source& source);
    // Fails with a Message error "compound file: ..." for a bad header or an
    // empty directory; nothing else fails.
    static Result<Compound> from_bytes(Bytes bytes);

    // The entry at a "/"-separated path, names compared ignoring ASCII case.
    const CompoundEntry* entry(std::string_view path) const;
    // The bytes of the stream at `path`; nothing when it names no stream.
    std::optional<Bytes> stream(std::string_view path) const;

    // Calls `visit` with the path and entry of every stream reachable from the
    // root, each directory entry once, in tree order. Storages nested deeper
    // than max_nesting_depth are not entered.
    void for_each_stream(FunctionRef<void(std::string_view path, const CompoundEntry& entry)> visit) const;

    const std::vector<CompoundEntry>& directory() const { return directory_; }
    std::uint32_t sector_size() const { return sector_size_; }
    // The allocation tables as loaded: at most one FAT entry per sector of the
    // file (plus the rest of the last FAT sector), the mini FAT as its chain
    // gave it.
    std::span<const std::uint32_t> fat() const { return fat_; }
    std::span<const std::uint32_t> mini_fat() const { return mini_fat_; }

private:
    Compound() = default;

    Bytes bytes_;
    std::uint32_t sector_size_ = 512;
    std::uint32_t mini_stream_cutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> mini_fat_;
    std::vector<CompoundEntry> directory_;
    Bytes mini_stream_;
};

// Follows a sector chain from `start` through `table`, appending each
// sector's bytes (fewer where the file ends inside one) until `limit` bytes
// are collected (then cut to it), the chain ends or leaves the file or the
// table, or `max_steps` sectors were visited.
Bytes read_chain(ByteView file, std::uint32_t sector_size, std::span<const std::uint32_t> table, std::uint32_t start,
                 std::optional<std::uint64_t> limit, std::uint64_t max_steps);

}  // namespace velmora::core
