// Prints every stream of a compound file, one record per line, for
// compounds_against_olefile.py to compare:
//   stream <path> <declared size> <bytes read> <CRC-32 of the bytes, hex>
//   error  <file> <message>        (when the file does not open)
// Fields are tab-separated and escaped as outline_lines.hpp says.
//   compound_outline deck.ppt
#include <cstdio>
#include <string>

#include "core/archive/crc32.hpp"
#include "core/ppt/compound.hpp"
#include "outline_lines.hpp"

using namespace velmora::core;
using velmora::outline::put_error;
using velmora::outline::put_escaped;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: compound_outline file\n");
        return 2;
    }
    std::string out;
    auto source = FileSource::open(argv[1]);
    auto compound = source ? Compound::open(**source) : Result<Compound>(fail(source.error()));
    if (!compound) {
        put_error(out, argv[1], compound.error().to_string());
    } else {
        compound->for_each_stream([&](std::string_view path, const CompoundEntry& entry) {
            const Bytes bytes = compound->stream(path).value_or(Bytes{});
            char numbers[64];
            std::snprintf(numbers, sizeof numbers, "\t%llu\t%zu\t%08x\n", static_cast<unsigned long long>(entry.size),
                          bytes.size(), crc32(bytes));
            out += "stream\t";
            put_escaped(out, path);
            out += numbers;
        });
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
