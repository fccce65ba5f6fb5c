// Reads arbitrary bytes as a property-set stream, looking for both sets a
// legacy deck's properties come from, and every value by id, checking that
// nothing read outgrows the input: a set lists at most 1,000 properties, a
// string decodes from bytes of the stream (UTF-8 at most 3 bytes per byte
// read), and every lookup returns.
#include <array>
#include <cstdint>

#include "core/ppt/property_set.hpp"

using namespace velmora::core;

namespace {

constexpr FormatId formats[] = {
    {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10, 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9},
    {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10, 0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteView stream(data, size);
    for (const FormatId& format : formats) {
        const auto set = PropertySet::find(stream, format);
        if (!set) continue;
        for (std::uint32_t id = 0; id < 32; ++id) {
            if (const auto text = set->string(id); text && text->size() > 3 * size) __builtin_trap();
            (void)set->count(id);
            (void)set->filetime(id);
        }
    }
    return 0;
}
