// Opens arbitrary bytes as a legacy deck and reads every slide, notes page,
// comment and picture, checking that a slide holds no more shapes than its
// records can make (an empty group container of 8 bytes is the smallest
// shape) and no more comments (a comment container of 16 bytes, holding one
// empty record, is the smallest comment).
#include <cstdint>

#include "core/ppt/compound.hpp"
#include "core/ppt/legacy_deck.hpp"

using namespace velmora::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto compound = Compound::from_bytes(Bytes(data, data + size));
    if (!compound) return 0;
    auto deck = LegacyDeck::open(*compound);
    if (!deck) return 0;
    const std::uint64_t stream_size = deck->document_stream().size();
    for (std::size_t index = 0; index < deck->slides().size(); ++index) {
        if (const auto slide = deck->slide(index)) {
            std::uint64_t shapes = 0;
            ShapeWalk walk = slide->walk();
            for (const Shape* shape = walk.next(); shape; shape = walk.next()) {
                if (const TextBody* body = shape->text_body()) (void)body->text();
                ++shapes;
            }
            if (shapes > stream_size / 8) __builtin_trap();
        }
        (void)deck->notes(index);
        if (const auto comments = deck->comments(index); comments && comments->size() > stream_size / 16)
            __builtin_trap();
    }
    for (std::uint32_t reference = 1; reference <= deck->picture_store().size(); ++reference)
        (void)deck->picture(reference);
    return 0;
}
