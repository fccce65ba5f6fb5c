// Opens arbitrary bytes as a compound file, looks up the streams the legacy
// readers ask for, reads every stream of the directory and the document
// properties: nothing read may outgrow the input.
#include <string_view>

#include "core/ppt/compound.hpp"
#include "core/ppt/legacy_properties.hpp"

using namespace velmora::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto compound = Compound::from_bytes(Bytes(data, data + size));
    if (!compound) return 0;
    if (compound->directory().size() * 128 > size || compound->fat().size() * 4 > size ||
        compound->mini_fat().size() * 4 > size)
        __builtin_trap();
    for (const std::string_view path : {"PowerPoint Document", "Current User", "Pictures",
                                        "PP97_DUALSTORAGE/PowerPoint Document", "EncryptedPackage"})
        (void)compound->stream(path);
    compound->for_each_stream([&](std::string_view path, const CompoundEntry&) {
        if (compound->stream(path).value_or(Bytes{}).size() > size) __builtin_trap();
    });
    const LegacyProperties properties = read_legacy_properties(*compound);
    if (properties.core && properties.core->title && properties.core->title->size() > 3 * size) __builtin_trap();
    return 0;
}
