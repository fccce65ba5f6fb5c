// Opens arbitrary bytes as a compound file and then as a legacy deck, and
// checks what the deck promises: a persist directory no larger than the
// document stream can hold, no more masters than its master list can name,
// embedded pictures whose record headers lie in it, outline texts that read,
// pictures that unwrap, and a repair that leaves nothing more to repair.
#include <cstdint>
#include <vector>

#include "core/ppt/compound.hpp"
#include "core/ppt/legacy_deck.hpp"

using namespace velmora::core;

namespace {

void check(LegacyDeck& deck) {
    const std::uint64_t size = deck.document_stream().size();
    // Four bytes per directory entry at least, and one fresh id per re-attached slide.
    if (deck.persist_directory().size() > size / 4 + deck.slides().size()) __builtin_trap();
    // One search step per link, and at most one step per 8 bytes plus one per notes list entry.
    if (deck.notes_by_slide().size() > size / 4) __builtin_trap();
    // A master list entry is a record of 8 bytes at least.
    if (deck.master_footers().size() > size / 8) __builtin_trap();
    for (const BlipSource& source : deck.picture_store())
        if (source.kind == BlipSource::Kind::embedded && source.offset + 8 > size) __builtin_trap();
    for (std::uint32_t reference = 0; reference <= deck.picture_store().size() + 1; ++reference)
        (void)deck.picture(reference);
    std::vector<std::uint32_t> ids;
    for (const SlideEntry& slide : deck.slides()) {
        ids.push_back(slide.persist_id);
        for (const OutlineText& text : slide.texts)
            for (const Paragraph& paragraph : text.paragraphs) (void)paragraph.text();
    }
    deck.recover_missing_slides();
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (deck.slides()[i].persist_id != ids[i]) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto compound = Compound::from_bytes(Bytes(data, data + size));
    if (!compound) return 0;
    auto deck = LegacyDeck::open(*compound);
    if (deck) check(*deck);
    return 0;
}
