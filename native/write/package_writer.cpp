#include "write/package_writer.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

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
constexpr std::uint16_t dos_date_1980 = 33;
constexpr std::uint16_t deflated = 8;
constexpr std::uint64_t largest_32 = std::numeric_limits<std::uint32_t>::max();

// Raw DEFLATE at level 6 with a 32 KiB window, through 32 KiB chunks.
Result<std::vector<std::uint8_t>> deflate_raw(std::span<const std::uint8_t> data) {
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return fail(Error::io("corrupt deflate stream"));
    }
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[32768];
    std::size_t fed = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0 && fed < data.size()) {
            const std::size_t piece = std::min<std::size_t>(data.size() - fed, std::numeric_limits<uInt>::max());
            stream.next_in = const_cast<Bytef*>(data.data() + fed);
            stream.avail_in = static_cast<uInt>(piece);
            fed += piece;
        }
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = deflate(&stream, fed == data.size() ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_ERROR) break;
        out.insert(out.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
    }
    deflateEnd(&stream);
    if (status != Z_STREAM_END) return fail(Error::io("corrupt deflate stream"));
    return out;
}

struct Entry {
    const PartOut* part;
    std::uint32_t crc;
    std::uint64_t compressed;
    std::uint64_t offset;
};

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

}  // namespace

Result<std::vector<std::uint8_t>> write_archive(std::span<const PartOut> parts) {
    if (parts.size() > 0xFFFF) return fail(too_large("more than 65,535 parts"));
    std::vector<std::uint8_t> out;
    std::vector<Entry> entries;
    entries.reserve(parts.size());
    for (const PartOut& part : parts) {
        Entry entry{&part, core::crc32(part.bytes), part.bytes.size(), out.size()};
        std::vector<std::uint8_t> deflated_bytes;
        if (part.compress) {
            auto packed = deflate_raw(part.bytes);
            if (!packed) return std::unexpected(std::move(packed.error()));
            deflated_bytes = std::move(*packed);
            entry.compressed = deflated_bytes.size();
        }
        if (part.bytes.size() > largest_32 || entry.compressed > largest_32 || entry.offset > largest_32) {
            return fail(too_large("a part or an offset of 4 GiB"));
        }
        core::append_le32(out, 0x04034B50);
        core::append_le16(out, version_needed);
        header_fields(out, entry);
        out.insert(out.end(), part.name.begin(), part.name.end());
        const auto& data = part.compress ? deflated_bytes : part.bytes;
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
    if (::fsync(fd) != 0) {
        const int errnum = errno;
        ::close(fd);
        return give_up(errnum);
    }
    if (::close(fd) != 0) return give_up(errno);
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
