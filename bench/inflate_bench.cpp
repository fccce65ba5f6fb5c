// Decompresses every deflated entry of the corpus with velmora's decoder,
// zlib and libdeflate in the same run, and prints MB/s of output and ratios,
// after counting the entries velmora decodes to other bytes than zlib.
//   inflate_bench [corpus-dir] [seconds-per-decoder]
#include <libdeflate.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "core/archive/inflate.hpp"
#include "throughput.hpp"
#include "core/archive/zip.hpp"

using namespace velmora::core;
namespace fs = std::filesystem;

namespace {

// Each kept stream pairs the raw deflate bytes stored in a zip entry with the decoded length the
// archive's own read produced, so every decoder below can size its output before decoding.
struct Stream {
    Bytes compressed;
    std::size_t size;
};

// Walks every regular file under root as an archive and keeps only method 8 entries whose raw and
// decoded reads both succeed, which gives each stream an output size checked against the entry
// header.
std::vector<Stream> corpus_streams(const fs::path& root) {
    std::vector<Stream> streams;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_regular_file()) continue;
        auto archive = Archive::open_path(item.path().string());
        if (!archive || archive->reconstructed()) continue;
        for (const Entry& entry : archive->entries()) {
            Bytes raw, plain;
            if (entry.method != 8 || !archive->read_raw(entry, raw) || !archive->read(entry, plain)) continue;
            // Entries whose decoded length differs from the recorded uncompressed size are
            // dropped, because zlib and libdeflate below get exactly s.size bytes of output room
            // and no more.
            if (plain.size() != entry.uncompressed_size) continue;
            streams.push_back({std::move(raw), plain.size()});
        }
    }
    return streams;
}

using Decoder = std::function<bool(const Stream&, Bytes&)>;

// MB/s of output.
double measure(const std::vector<Stream>& streams, const Decoder& decode, double seconds) {
    Bytes out;
    // Each stream is credited with s.size, so the rate is MB/s of decompressed output; one buffer
    // is reused and cleared before each call.
    return throughput(
        streams, seconds, [](const Stream& s) { return s.size; },
        [&](const Stream& s) {
            out.clear();
            // A failed decode is only reported, and its time still counts toward the rate.
            if (!decode(s, out)) std::fprintf(stderr, "decoder failed\n");
        });
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path root = argc > 1 ? argv[1] : VELMORA_CORPUS_DIR;
    const double seconds = argc > 2 ? std::stod(argv[2]) : 3.0;
    const auto streams = corpus_streams(root);
    std::size_t in = 0, out_total = 0;
    for (const auto& s : streams) in += s.compressed.size(), out_total += s.size;
    std::printf("%zu deflated entries, %.1f MB compressed, %.1f MB decompressed\n", streams.size(), in / 1e6,
                out_total / 1e6);

    // The velmora decoder is told the expected size up front, as the other two are through their
    // buffer size.
    const Decoder velmora = [](const Stream& s, Bytes& out) { return inflate(s.compressed, s.size, out).has_value(); };
    const Decoder zlib = [](const Stream& s, Bytes& out) {
        out.resize(s.size);
        z_stream z{};
        // Window bits of -15 select raw deflate with no zlib header or checksum, which is how zip
        // stores method 8 data.
        inflateInit2(&z, -15);
        z.next_in = const_cast<Bytef*>(s.compressed.data());
        z.avail_in = static_cast<uInt>(s.compressed.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        const int status = ::inflate(&z, Z_FINISH);
        inflateEnd(&z);
        // An empty stream counts as success whatever status inflate gives, since with zero output
        // room it need not report Z_STREAM_END.
        return status == Z_STREAM_END || s.size == 0;
    };
    // Run once before any timing, this counts an entry when either decoder fails or the two
    // outputs differ.
    std::size_t mismatches = 0;
    for (const auto& s : streams) {
        Bytes ours, reference;
        if (!velmora(s, ours) || !zlib(s, reference) || ours != reference) ++mismatches;
    }
    std::printf("%zu entries decoded differently from zlib\n", mismatches);

    // One decompressor is shared by every libdeflate call and is freed only after all three
    // measurements finish.
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    const Decoder libdeflate = [decompressor](const Stream& s, Bytes& out) {
        out.resize(s.size);
        return libdeflate_deflate_decompress(decompressor, s.compressed.data(), s.compressed.size(), out.data(),
                                             out.size(), nullptr) == LIBDEFLATE_SUCCESS;
    };

    // The decoders are timed one after another, each for `seconds`.
    const double ours = measure(streams, velmora, seconds);
    const double theirs = measure(streams, zlib, seconds);
    const double fastest = measure(streams, libdeflate, seconds);
    libdeflate_free_decompressor(decompressor);
    std::printf("velmora     %8.1f MB/s\n", ours);
    std::printf("zlib        %8.1f MB/s   velmora/zlib       %.2f\n", theirs, ours / theirs);
    std::printf("libdeflate  %8.1f MB/s   velmora/libdeflate %.2f\n", fastest, ours / fastest);
}
