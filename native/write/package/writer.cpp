#include "write/package/writer.hpp"

#include <zlib.h>

#include <limits>

#include "core/archive/crc32.hpp"
#include "write/package/zip_headers.hpp"

namespace velmora::write {

namespace {

// Raw DEFLATE at level 6 with a 32 KiB window. One stream, reset between
// parts, and one output buffer serve a whole archive: setting up a stream
// allocates and clears a few hundred KiB, which costs more than deflating
// most parts.
class Deflater {
public:
    Deflater() : ready_(deflateInit2(&stream_, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK) {}
    ~Deflater() {
        if (ready_) deflateEnd(&stream_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // The deflated bytes, valid until the next call. The buffer holds
    // zlib's bound for the whole input; input and output are handed over in
    // pieces a 32-bit count can give, so parts of 4 GiB and more go too.
    Result<std::span<const std::uint8_t>> deflate_raw(std::span<const std::uint8_t> data) {
        if (!ready_ || deflateReset(&stream_) != Z_OK) return fail(Error::io("corrupt deflate stream"));
        buffer_.resize(std::max<std::size_t>(buffer_.size(), deflateBound(&stream_, data.size())));
        constexpr std::size_t largest_piece = std::numeric_limits<uInt>::max();
        std::size_t consumed = 0;
        std::size_t produced = 0;
        int status = Z_OK;
        while (status == Z_OK) {
            if (stream_.avail_in == 0) {
                const std::size_t piece = std::min(data.size() - consumed, largest_piece);
                stream_.next_in = const_cast<Bytef*>(data.data() + consumed);
                stream_.avail_in = static_cast<uInt>(piece);
                consumed += piece;
            }
            const std::size_t room = std::min(buffer_.size() - produced, largest_piece);
            stream_.next_out = buffer_.data() + produced;
            stream_.avail_out = static_cast<uInt>(room);
            status = deflate(&stream_, consumed == data.size() ? Z_FINISH : Z_NO_FLUSH);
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

// Room for the archive: stored parts whole, deflated XML at about a
// quarter, and the headers, so that the output rarely grows by copying.
std::size_t expected_size(std::span<const PartOut> parts) {
    std::size_t size = 22;
    for (const PartOut& part : parts) {
        size += 76 + 2 * part.name.size() + (part.compress ? part.bytes.size() / 4 : part.bytes.size());
    }
    return size;
}

}  // namespace

Result<std::vector<std::uint8_t>> write_archive(std::span<const PartOut> parts) {
    std::vector<std::uint8_t> out;
    out.reserve(expected_size(parts));
    std::vector<zip::EntryRecord> entries;
    entries.reserve(parts.size());
    Deflater deflater;
    for (const PartOut& part : parts) {
        zip::EntryRecord entry{part.name, core::crc32(part.bytes), part.bytes.size(), part.bytes.size(), out.size(),
                               part.compress};
        std::span<const std::uint8_t> data = part.bytes;
        if (part.compress) {
            auto packed = deflater.deflate_raw(part.bytes);
            if (!packed) return std::unexpected(std::move(packed.error()));
            data = *packed;
            entry.compressed_size = data.size();
        }
        zip::append_local_header(out, entry);
        out.insert(out.end(), data.begin(), data.end());
        entries.push_back(entry);
    }
    const std::uint64_t directory = out.size();
    for (const zip::EntryRecord& entry : entries) zip::append_central_header(out, entry);
    zip::append_end_records(out, entries.size(), directory, out.size() - directory);
    return out;
}

}  // namespace velmora::write
