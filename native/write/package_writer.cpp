/*
 * Packs parts into a ZIP archive in memory and writes it to a file. write_archive makes two
 * passes. The first deflates each part marked for compression through one shared Deflater, then
 * writes its local header and data and records an Entry with the CRC, stored size and offset. The
 * second writes the central directory from those entries, then the end record. Every size, offset
 * and count must fit the classic 32- and 16-bit fields, or the archive fails; save chains to_bytes
 * into write_file, which replaces the target through a temporary file.
 */
#include "write/package_writer.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/archive/crc32.hpp"
#include "core/base/bytes.hpp"
#include "write/model.hpp"
#include "write/package_parts.hpp"

namespace velmora::write {

namespace {

constexpr std::uint16_t version_needed = 20;
// DOS date with year offset 0, month 1 and day 1: 1 + (1 << 5) = 33. With a time of 0, every entry
// carries the same fixed timestamp.
constexpr std::uint16_t dos_date_1980 = 33;
constexpr std::uint16_t deflated = 8;
// The most a classic 32-bit size or offset field can hold.
constexpr std::uint64_t largest_32 = std::numeric_limits<std::uint32_t>::max();

// Raw DEFLATE at level 6 with a 32 KiB window. One stream, reset between
// parts, and one output buffer serve a whole archive: setting up a stream
// allocates and clears a few hundred KiB, which costs more than deflating
// most parts.
class Deflater {
public:
    // stream_ is declared before ready_, so it is zeroed before deflateInit2 reads it. Window bits
    // of -15 ask for raw deflate, with no zlib header or checksum, which is what ZIP method 8
    // stores. If setup fails, ready_ stays false and every deflate_raw call fails.
    Deflater() : ready_(deflateInit2(&stream_, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK) {}
    ~Deflater() {
        if (ready_) deflateEnd(&stream_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // The deflated bytes, valid until the next call. Parts are below 4 GiB
    // (checked before), so the input goes in at once; the buffer holds
    // zlib's bound for it, handed over in pieces a 32-bit count can give.
    Result<std::span<const std::uint8_t>> deflate_raw(std::span<const std::uint8_t> data) {
        if (!ready_ || deflateReset(&stream_) != Z_OK) return fail(Error::io("corrupt deflate stream"));
        // The buffer only grows, so later, smaller parts reuse it; at zlib's bound, one deflate
        // call normally finishes.
        buffer_.resize(std::max<std::size_t>(buffer_.size(), deflateBound(&stream_, data.size())));
        stream_.next_in = const_cast<Bytef*>(data.data());
        stream_.avail_in = static_cast<uInt>(data.size());
        std::size_t produced = 0;
        int status = Z_OK;
        // Under Z_FINISH, deflate returns Z_OK when output room runs out and Z_STREAM_END when it
        // is done; any other status leaves the loop and fails below.
        while (status == Z_OK) {
            const std::size_t room = std::min<std::size_t>(buffer_.size() - produced, std::numeric_limits<uInt>::max());
            stream_.next_out = buffer_.data() + produced;
            stream_.avail_out = static_cast<uInt>(room);
            status = deflate(&stream_, Z_FINISH);
            produced += room - stream_.avail_out;
        }
        if (status != Z_STREAM_END) return fail(Error::io("corrupt deflate stream"));
        return std::span<const std::uint8_t>(buffer_.data(), produced);
    }

private:
    z_stream stream_{};
    bool ready_;
    std::vector<std::uint8_t> buffer_;
};

// What the central directory needs again for a written part: the CRC of its uncompressed bytes,
// the size stored in the archive, and its local header's offset.
struct Entry {
    const PartOut* part;
    std::uint32_t crc;
    std::uint64_t compressed;
    std::uint64_t offset;
};

// The fields that local and central headers share, in ZIP order, from flags to extra length;
// write_archive checks the 32-bit values before they are narrowed here.
void header_fields(std::vector<std::uint8_t>& out, const Entry& entry) {
    core::append_le16(out, 0);  // flags
    core::append_le16(out, entry.part->compress ? deflated : 0);
    core::append_le16(out, 0);  // time
    core::append_le16(out, dos_date_1980);
    core::append_le32(out, entry.crc);
    core::append_le32(out, entry.compressed);
    core::append_le32(out, entry.part->bytes.size());
    core::append_le16(out, entry.part->name.size());
    core::append_le16(out, 0);  // extra field
}

Error too_large(std::string_view what) {
    return Error::invalid("the deck is too large for a ZIP archive without Zip64: " + std::string(what));
}

std::string system_error(int errnum) {
    char buffer[256];
    return strerror_r(errnum, buffer, sizeof buffer);
}

// Room for the archive: stored parts whole, deflated XML at about a
// quarter, and the headers, so that the output rarely grows by copying.
std::size_t expected_size(std::span<const PartOut> parts) {
    // The end record takes 22 bytes, and each part takes a 30-byte local and a 46-byte central
    // header with its name in each. A 1000-byte deflated part named "a.xml" adds 76 + 10 + 250 =
    // 336.
    std::size_t size = 22;
    for (const PartOut& part : parts) {
        size += 76 + 2 * part.name.size() + (part.compress ? part.bytes.size() / 4 : part.bytes.size());
    }
    return size;
}

}  // namespace

Result<std::vector<std::uint8_t>> write_archive(std::span<const PartOut> parts) {
    if (parts.size() > 0xFFFF) return fail(too_large("more than 65,535 parts"));
    std::vector<std::uint8_t> out;
    out.reserve(expected_size(parts));
    std::vector<Entry> entries;
    entries.reserve(parts.size());
    Deflater deflater;
    for (const PartOut& part : parts) {
        if (part.bytes.size() > largest_32) return fail(too_large("a part or an offset of 4 GiB"));
        // compressed starts as the stored size, and offset is read before the local header goes
        // in, so it points at that header's signature.
        Entry entry{&part, core::crc32(part.bytes), part.bytes.size(), out.size()};
        std::span<const std::uint8_t> data = part.bytes;
        if (part.compress) {
            auto packed = deflater.deflate_raw(part.bytes);
            if (!packed) return std::unexpected(std::move(packed.error()));
            data = *packed;
            entry.compressed = data.size();
        }
        // Checked after deflating, since deflate can make incompressible data larger.
        if (entry.compressed > largest_32 || entry.offset > largest_32) {
            return fail(too_large("a part or an offset of 4 GiB"));
        }
        // No data descriptor or extra field is needed: the CRC and sizes are known before the
        // header is written.
        core::append_le32(out, 0x04034B50);
        core::append_le16(out, version_needed);
        header_fields(out, entry);
        out.insert(out.end(), part.name.begin(), part.name.end());
        out.insert(out.end(), data.begin(), data.end());
        entries.push_back(entry);
    }
    const std::uint64_t directory = out.size();
    for (const Entry& entry : entries) {
        core::append_le32(out, 0x02014B50);
        core::append_le16(out, version_needed);  // made by
        core::append_le16(out, version_needed);
        header_fields(out, entry);
        core::append_le16(out, 0);  // comment
        core::append_le16(out, 0);  // disk
        core::append_le16(out, 0);  // internal attributes
        core::append_le32(out, 0);  // external attributes
        core::append_le32(out, entry.offset);
        out.insert(out.end(), entry.part->name.begin(), entry.part->name.end());
    }
    const std::uint64_t directory_size = out.size() - directory;
    if (directory > largest_32 || directory_size > largest_32) return fail(too_large("a directory past 4 GiB"));
    core::append_le32(out, 0x06054B50);
    core::append_le16(out, 0);
    core::append_le16(out, 0);
    core::append_le16(out, entries.size());
    core::append_le16(out, entries.size());
    core::append_le32(out, directory_size);
    core::append_le32(out, directory);
    core::append_le16(out, 0);
    return out;
}

Result<void> write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    // A new file of its own beside the target, with the usual permissions
    // (the process's umask applies).
    static std::atomic<unsigned> saves{0};
    std::string temporary;
    int fd = -1;
    // O_EXCL makes open fail with EEXIST on a name already taken; the loop then tries the next
    // counter value, up to 100 times, and any other error stops it. The static counter keeps
    // concurrent saves in one process apart.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = path + ".velmora-" + std::to_string(::getpid()) + "-" + std::to_string(saves++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(Error::io(system_error(errno)));
    const auto give_up = [&](int errnum) {
        ::unlink(temporary.c_str());
        return fail(Error::io(system_error(errnum)));
    };
    // Short writes continue from where they stopped, EINTR retries, and a zero return counts as
    // EIO so the loop cannot spin.
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int errnum = n < 0 ? errno : EIO;
            ::close(fd);
            return give_up(errnum);
        }
        written += static_cast<std::size_t>(n);
    }
    // fsync comes first, so the renamed file never names data not yet on disk.
    if (::fsync(fd) != 0) {
        const int errnum = errno;
        ::close(fd);
        return give_up(errnum);
    }
    if (::close(fd) != 0) return give_up(errno);
    // The temporary lies beside the target, so the rename replaces it in one step: readers see
    // either the old file or the new one whole.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) return give_up(errno);
    return {};
}

Result<std::vector<std::uint8_t>> Presentation::to_bytes() const {
    const auto parts = parts::build(*this);
    if (!parts) return std::unexpected(parts.error());
    return write_archive(*parts);
}

Result<void> Presentation::save(const std::string& path) const {
    const auto bytes = to_bytes();
    if (!bytes) return std::unexpected(bytes.error());
    return write_file(path, *bytes);
}

}  // namespace velmora::write
