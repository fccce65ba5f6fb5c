// Writes every picture of a .ppt file's picture store to a folder, one file
// per reference (1..n) named by it, and prints one record per line for
// legacy_pictures_check.py:
//   ok      <store size>
//   picture <reference> <content type> <file>
//   absent  <reference> <source kind> <record type at the source, hex> <file>
//   absent  <reference> <source kind> - -      no record header at the source
// An absent picture's file holds its record as found: the 8-byte header and
// the data up to the source's end, so the check can tell why it was refused.
//   error   <message>                          when the deck does not open
// Fields are tab-separated, texts escaped as outline_lines.hpp says.
//   ppt_pictures deck.ppt out-folder
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/ppt/legacy_deck.hpp"
#include "outline_lines.hpp"

using namespace velmora::core;
using velmora::outline::put_escaped;

namespace {

bool write_file(const std::filesystem::path& path, ByteView bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// Why a reference gave nothing: the kind of its store entry and the record
// found where it points, written to `file`.
std::string absence(const LegacyDeck& deck, const BlipSource& entry, const std::filesystem::path& file) {
    if (entry.kind == BlipSource::Kind::none) return "none\t-\t-";
    const bool embedded = entry.kind == BlipSource::Kind::embedded;
    const std::string kind = embedded ? "embedded\t" : "pictures_stream\t";
    const ByteView source = embedded ? deck.document_stream() : deck.pictures_stream();
    const auto rec = record_at(source, entry.offset);
    if (!rec) return kind + "-\t-";
    const ByteView record = source.subspan(entry.offset, record_header_size + record_data(source, *rec).size());
    if (!write_file(file, record)) return kind + "unwritable\t-";
    char type[8];
    std::snprintf(type, sizeof type, "%04X", rec->type);
    std::string out = kind + type + '\t';
    put_escaped(out, file.string());
    return out;
}

bool put_pictures(std::string& out, const LegacyDeck& deck, const std::filesystem::path& folder) {
    const auto& store = deck.picture_store();
    out += "ok\t" + std::to_string(store.size()) + '\n';
    for (std::uint32_t reference = 1; reference <= store.size(); ++reference) {
        const auto picture = deck.picture(reference);
        const std::filesystem::path file = folder / std::to_string(reference);
        if (!picture) {
            out += "absent\t" + std::to_string(reference) + '\t' + absence(deck, store[reference - 1], file) + '\n';
            continue;
        }
        if (!write_file(file, picture->bytes)) return false;
        out += "picture\t" + std::to_string(reference) + '\t' + picture->content_type + '\t';
        put_escaped(out, file.string());
        out += '\n';
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ppt_pictures deck.ppt out-folder\n");
        return 2;
    }
    std::string out;
    if (const auto deck = velmora::outline::open_legacy_deck(argv[1])) {
        if (!put_pictures(out, *deck, argv[2])) {
            std::fprintf(stderr, "ppt_pictures: cannot write to %s\n", argv[2]);
            return 1;
        }
    } else {
        out += "error\t";
        put_escaped(out, deck.error().to_string());
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
