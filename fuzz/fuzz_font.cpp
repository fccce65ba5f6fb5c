// Treats the input as a font file to embed: inspects it, packs it with
// MicroType Express and wraps it, then lists it beside itself as a family.
// Checks that a refusal carries its reason, that the wrapped part holds the
// font's own bytes when packing gives up, and that nothing the packer makes
// outgrows the limits of its container.
#include <cstdint>
#include <span>

#include "fonts/embedding.hpp"

using namespace velmora::fonts;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> font(data, size);
    auto part = font_part(font);
    if (!part) {
        if (part.error().kind == Refusal::Kind::unsupported && part.error().text.empty()) __builtin_trap();
        return 0;
    }
    // The header (EOTSize) gives the whole size; uncompressed, the file ends the part.
    const auto& bytes = part->bytes;
    if (bytes.size() < 4 || (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24) != bytes.size()) {
        __builtin_trap();
    }
    if (!part->compressed && !std::equal(font.begin(), font.end(), bytes.end() - static_cast<std::ptrdiff_t>(size))) {
        __builtin_trap();
    }
    // The first two blocks end before a 24-bit offset; the third codes at
    // most the font's own programs; the names come from the font.
    if (part->compressed && bytes.size() > 0x1000000 + 3 * size + 4096) __builtin_trap();

    const FontPart twice[] = {*part, *part};
    if (embedded_families(twice).has_value()) __builtin_trap();  // one slot filled twice
    return 0;
}
