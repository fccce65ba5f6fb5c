// Builds a random deck model from the input and writes it as a package.
// Checks that writing either refuses the deck with a message or gives an
// archive the project's own package reader opens, with every part it
// lists readable, and that writing twice gives the same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "core/opc/package.hpp"
#include "random_deck.hpp"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const write::Presentation deck = write::fuzzing::random_deck(in);
    const auto bytes = deck.to_bytes();
    if (!bytes) {
        if (bytes.error().to_string().empty()) __builtin_trap();
        return 0;
    }
    if (deck.to_bytes() != bytes) __builtin_trap();
    auto package = core::Package::from_bytes(*bytes);
    if (!package) __builtin_trap();
    std::vector<std::string> names;
    for (const auto& part : package->parts()) names.push_back(part.name);
    for (const std::string& name : names) {
        if (!package->read_part(name)) __builtin_trap();
    }
    return 0;
}
