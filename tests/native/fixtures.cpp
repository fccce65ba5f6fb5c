/*
 * Builds test inputs. build_zip writes zip archives field by field, with switches that bend chosen
 * fields. Raw DEFLATE streams come from zlib or are written by hand through BitWriter, with
 * canonical_codes and dynamic_header supplying the Huffman parts. TempFile puts bytes on disk for
 * path-based readers. BitWriter keeps a partial byte between calls, so finish must come last to
 * flush it.
 */
#include "fixtures.hpp"

#include <fstream>
#include <stdexcept>
#include <unistd.h>
#include <zlib.h>

#include "core/archive/crc32.hpp"

namespace velmora::testing {

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }
std::string text_of(core::ByteView bytes) { return std::string(bytes.begin(), bytes.end()); }

// Window bits -15 make zlib emit raw DEFLATE with no zlib header or trailer. All input and a large
// enough output buffer go into one deflate call. A finishing call must return Z_STREAM_END, while
// a flush-only call returns Z_OK.
Bytes zlib_deflate(core::ByteView data, int level, int strategy, int flush) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) throw std::runtime_error("deflateInit2");
    Bytes out(deflateBound(&stream, data.size()) + 16);  // room for a flush marker
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, flush);
    if (status != (flush == Z_FINISH ? Z_STREAM_END : Z_OK)) throw std::runtime_error("deflate");
    // total_out counts the bytes actually produced, so the buffer shrinks from the bound to the
    // real length.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Output starts at max(expected, 64) bytes and doubles whenever it fills, so a wrong or zero size
// hint still works. For example, with expected 0 and 100 decoded bytes, the first call fills 64,
// the next pass grows the buffer to 128, and the final resize trims it to 100.
bool zlib_inflate(core::ByteView data, std::uint64_t expected, Bytes& out) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) return false;
    out.assign(std::max<std::uint64_t>(expected, 64), 0);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    int status;
    do {
        // Resizing happens before next_out is set, because growing the vector may move its
        // storage.
        if (stream.total_out == out.size()) out.resize(out.size() * 2);
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
    } while (status == Z_OK || (status == Z_BUF_ERROR && stream.avail_out == 0));
    // The output is trimmed to what was decoded even on failure, so a caller can inspect a partial
    // result.
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}

// Zip fields are little-endian: put16(out, 0x1234) appends 34 12.
void put16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}
void put32(Bytes& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}
void put64(Bytes& out, std::uint64_t value) {
    put32(out, static_cast<std::uint32_t>(value));
    put32(out, static_cast<std::uint32_t>(value >> 32));
}

// For each item, the local header, name, extra field, stored data and any descriptor go to body,
// and a central record goes to directory. The output is then prefix, body, directory, optional
// Zip64 end record and locator, end record, comment and appended bytes. Every offset written into
// the records is measured from the start of body, not from the start of the output, so a non-empty
// prefix shifts real positions past the recorded ones.
BuiltZip build_zip(const std::vector<ZipItem>& items, const ZipLayout& layout) {
    Bytes body;
    Bytes directory;
    for (const ZipItem& item : items) {
        const Bytes stored = item.deflate ? zlib_deflate(item.data) : item.data;
        // 0xFFFF means no override, giving 8 (deflate) or 0 (stored). An override changes only the
        // recorded method, not how the data were stored.
        const std::uint16_t method = item.method != 0xFFFF ? item.method : item.deflate ? 8 : 0;
        const std::uint16_t flags = static_cast<std::uint16_t>(item.flags | (item.descriptor ? 8 : 0));
        // The CRC is taken over the uncompressed data.
        const std::uint32_t crc = core::crc32(item.data);
        const auto compressed = static_cast<std::uint32_t>(stored.size());
        const auto uncompressed = static_cast<std::uint32_t>(item.data.size());
        const auto offset = static_cast<std::uint32_t>(body.size());

        Bytes local_extra;
        // Local Zip64 extra: header id 1 and 16 data bytes, holding the uncompressed and then the
        // compressed size. The 32-bit header fields are then saturated to 0xFFFFFFFF.
        if (item.zip64_extra) {
            put16(local_extra, 1);
            put16(local_extra, 16);
            put64(local_extra, uncompressed);
            put64(local_extra, compressed);
        }
        const std::uint32_t local_compressed = item.zip64_extra ? 0xFFFFFFFF : compressed;
        const std::uint32_t local_uncompressed = item.zip64_extra ? 0xFFFFFFFF : uncompressed;
        // Local header: signature, version needed 20, flags, method, and a zero time and date (the
        // put32(0) below).
        put32(body, 0x04034B50);
        put16(body, 20);
        put16(body, flags);
        put16(body, method);
        put32(body, 0);
        // With a descriptor, the CRC and both sizes are zero here and are written after the data
        // instead.
        put32(body, item.descriptor ? 0 : crc);
        put32(body, item.descriptor ? 0 : local_compressed);
        put32(body, item.descriptor ? 0 : local_uncompressed);
        put16(body, static_cast<std::uint16_t>(item.name.size()));
        put16(body, static_cast<std::uint16_t>(local_extra.size()));
        body.insert(body.end(), item.name.begin(), item.name.end());
        body.insert(body.end(), local_extra.begin(), local_extra.end());
        body.insert(body.end(), stored.begin(), stored.end());
        if (item.descriptor) {
            // The descriptor signature is optional, so signed_descriptor false leaves only the
            // three 32-bit values.
            if (item.signed_descriptor) put32(body, 0x08074B50);
            put32(body, crc);
            put32(body, compressed);
            put32(body, uncompressed);
        }

        Bytes extra;
        // The central Zip64 extra holds 24 bytes: uncompressed size, compressed size and local
        // header offset.
        if (item.zip64_extra) {
            put16(extra, 1);
            put16(extra, 24);
            put64(extra, uncompressed);
            put64(extra, compressed);
            put64(extra, offset);
        }
        put32(directory, 0x02014B50);
        put16(directory, 20);
        // Version made by is 20; version needed rises to 45 when Zip64 fields are used.
        put16(directory, item.zip64_extra ? 45 : 20);
        put16(directory, flags);
        put16(directory, method);
        put32(directory, 0);
        put32(directory, crc);
        // defer_central_sizes zeroes only the compressed size; the uncompressed size stays exact.
        put32(directory, item.zip64_extra ? 0xFFFFFFFF : item.defer_central_sizes ? 0 : compressed);
        put32(directory, item.zip64_extra ? 0xFFFFFFFF : uncompressed);
        put16(directory, static_cast<std::uint16_t>(item.name.size()));
        put16(directory, static_cast<std::uint16_t>(extra.size()));
        // Comment length, disk number and internal attributes are all 0, followed by 32-bit
        // external attributes of 0.
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, item.zip64_extra ? 0xFFFFFFFF : offset);
        directory.insert(directory.end(), item.name.begin(), item.name.end());
        directory.insert(directory.end(), extra.begin(), extra.end());
    }

    BuiltZip built;
    // Unlike the offsets inside the archive, these positions include the prefix, so tests can
    // locate the records in the output bytes.
    built.directory_offset = layout.prefix.size() + body.size();
    // declared_count_delta lets the stated entry count differ from the real one. For example, 3
    // items with delta -1 declare 2. A sum below zero wraps to a huge unsigned value, which is
    // then cut to the field width.
    const std::uint64_t count = static_cast<std::uint64_t>(static_cast<std::int64_t>(items.size()) +
                                                           layout.declared_count_delta);
    Bytes out = layout.prefix;
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), directory.begin(), directory.end());
    // The Zip64 end record's size field is 44, the bytes after that field. Both versions are 45,
    // both disk numbers are 0, and then come the two entry counts, the directory size and the
    // directory offset. The locator that follows names disk 0, the record's offset and a total of
    // 1 disk.
    if (layout.zip64) {
        // This offset is counted from body start, the same frame as every other recorded offset.
        const std::uint64_t record_offset = body.size() + directory.size();
        put32(out, 0x06064B50);
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, count);
        put64(out, count);
        put64(out, directory.size());
        put64(out, body.size());
        put32(out, 0x07064B50);
        put32(out, 0);
        put64(out, record_offset);
        put32(out, 1);
    }
    built.end_offset = out.size();
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    // With zip64, the end record's counts saturate to 0xFFFF and its size and offset to
    // 0xFFFFFFFF. Otherwise the count is truncated to 16 bits.
    put16(out, layout.zip64 ? 0xFFFF : static_cast<std::uint16_t>(count));
    put16(out, layout.zip64 ? 0xFFFF : static_cast<std::uint16_t>(count));
    put32(out, layout.zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(directory.size()));
    put32(out, layout.zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(body.size()));
    put16(out, static_cast<std::uint16_t>(layout.comment.size()));
    out.insert(out.end(), layout.comment.begin(), layout.comment.end());
    // The appended bytes come after the comment, so the declared comment length no longer reaches
    // the end of the file.
    out.insert(out.end(), layout.appended.begin(), layout.appended.end());
    built.bytes = std::move(out);
    return built;
}

// Bits collect least significant first: value is shifted above the count_ bits already held, and
// each whole byte is flushed. For example, bits(5, 3) then bits(1, 5) holds 0b1101 in 8 bits and
// emits 0x0D. value must fit in count bits, or its high bits land on later fields.
void BitWriter::bits(std::uint32_t value, unsigned count) {
    buffer_ |= std::uint64_t{value} << count_;
    count_ += count;
    while (count_ >= 8) {
        out_.push_back(static_cast<std::uint8_t>(buffer_));
        buffer_ >>= 8;
        count_ -= 8;
    }
}

// Huffman codes are packed most significant bit first, one bit at a time. For example, code 0b110
// with length 3 emits 1, 1, 0.
void BitWriter::code(std::uint32_t code, unsigned length) {
    for (unsigned i = length; i-- > 0;) bits((code >> i) & 1, 1);
}

// Zero bits fill up to the next byte boundary; nothing is written when already aligned.
void BitWriter::align() {
    if (count_ > 0) bits(0, 8 - count_);
}

void BitWriter::byte(std::uint8_t value) { bits(value, 8); }

// The last partial byte is padded and kept. The returned copy leaves the writer's bytes in place.
Bytes BitWriter::finish() {
    align();
    return out_;
}

// Gives DEFLATE canonical codes. Lengths are counted, the first code of each length is (previous
// first code + count of the previous length) << 1, and codes go out in symbol order. For example,
// lengths {2, 1, 3, 3} give codes 2, 0, 6, 7, that is 10, 0, 110, 111. Lengths must be at most 15,
// the size of counts.
std::vector<std::uint32_t> canonical_codes(const std::vector<std::uint8_t>& lengths) {
    unsigned counts[16] = {};
    for (std::uint8_t length : lengths) ++counts[length];
    // Unused symbols (length 0) are cleared so they do not push the codes of length 1 upward.
    counts[0] = 0;
    std::uint32_t next[16] = {};
    std::uint32_t code = 0;
    for (unsigned length = 1; length < 16; ++length) {
        code = (code + counts[length - 1]) << 1;
        next[length] = code;
    }
    std::vector<std::uint32_t> codes(lengths.size());
    for (std::size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s]) codes[s] = next[lengths[s]]++;
    return codes;
}

void dynamic_header(BitWriter& out, bool final_block, unsigned literal_count, unsigned distance_count,
                    const std::vector<std::pair<unsigned, unsigned>>& symbols) {
    // BFINAL, then BTYPE 2 (dynamic Huffman), then HLIT and HDIST as offsets from 257 and 1. HCLEN
    // 15 announces 15 + 4 = 19 code-length lengths, each written as 5.
    out.bits(final_block, 1);
    out.bits(2, 2);
    out.bits(literal_count - 257, 5);
    out.bits(distance_count - 1, 5);
    out.bits(15, 4);
    for (int i = 0; i < 19; ++i) out.bits(5, 3);
    static const unsigned extra_bits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
    for (auto [symbol, extra] : symbols) {
        out.code(symbol, 5);
        // Only repeat symbols 16, 17 and 18 carry extra bits (2, 3 and 7). A symbol of 19 or more
        // is written as a bare 5-bit code.
        if (symbol < 19) out.bits(extra, extra_bits[symbol]);
    }
}

void dynamic_header(BitWriter& out, bool final_block, const std::vector<std::uint8_t>& literal_lengths,
                    const std::vector<std::uint8_t>& distance_lengths) {
    std::vector<std::pair<unsigned, unsigned>> symbols;
    // Each length becomes its own code-length symbol with no extra bits, so only values 0 to 15
    // give the literal meaning here.
    for (std::uint8_t length : literal_lengths) symbols.emplace_back(length, 0);
    for (std::uint8_t length : distance_lengths) symbols.emplace_back(length, 0);
    dynamic_header(out, final_block, static_cast<unsigned>(literal_lengths.size()),
                   static_cast<unsigned>(distance_lengths.size()), symbols);
}

TempFile::TempFile(core::ByteView contents) {
    // mkstemp rewrites the XXXXXX in place, so the template must be a writable array. The
    // descriptor is closed and the file reopened through ofstream to write the contents.
    char name[] = "/tmp/velmora-test-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp");
    ::close(fd);
    path_ = name;
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(contents.data()),
                                                 static_cast<std::streamsize>(contents.size()));
}

TempFile::~TempFile() { std::filesystem::remove(path_); }

std::filesystem::path corpus_dir() {
    // The VELMORA_CORPUS environment variable, when set, overrides the directory fixed at build
    // time.
    if (const char* dir = std::getenv("VELMORA_CORPUS")) return dir;
    return VELMORA_CORPUS_DIR;
}

}  // namespace velmora::testing
