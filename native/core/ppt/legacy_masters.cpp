#include "core/ppt/legacy_masters.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "core/ppt/legacy_headers_footers.hpp"
#include "core/ppt/legacy_records.hpp"
#include "core/ppt/record_types.hpp"

namespace velmora::core {
namespace {

constexpr std::uint8_t container_version = 0xF;
// Placement ids of the master's footer placeholders.
constexpr std::uint8_t pt_master_date = 0x07;
constexpr std::uint8_t pt_master_slide_number = 0x08;
constexpr std::uint8_t pt_master_footer = 0x09;
constexpr std::uint64_t placement_offset = 4;

std::uint16_t footer_flag(std::uint8_t placement) {
    switch (placement) {
        case pt_master_date: return HeadersFooters::has_date;
        case pt_master_slide_number: return HeadersFooters::has_slide_number;
        case pt_master_footer: return HeadersFooters::has_footer;
        default: return 0;
    }
}

// The footer flags of the placeholder atoms anywhere in the master container
// at `offset` (a main master, or a title master, which is a slide), walking
// its record tree with an explicit stack; nothing when the container is
// missing or the budget runs out.
std::optional<std::uint16_t> footer_placeholders(ByteView stream, std::uint64_t offset, std::uint64_t& budget) {
    const auto master = record_at(stream, offset);
    if (!master || master->version != container_version ||
        (master->type != rt_main_master && master->type != rt_slide))
        return std::nullopt;
    std::uint16_t flags = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pending{{master->offset, master->offset + master->length}};
    while (!pending.empty()) {
        const auto [start, end] = pending.back();
        pending.pop_back();
        RecordCursor cursor(stream, start, end);
        while (const auto rec = cursor.next()) {
            if (budget == 0) return std::nullopt;
            --budget;
            if (rec->version == container_version) {
                pending.emplace_back(rec->offset, rec->offset + rec->length);
            } else if (rec->type == rt_placeholder_atom) {
                const ByteView data = record_data(stream, *rec);
                if (data.size() > placement_offset) flags |= footer_flag(data[placement_offset]);
            }
        }
    }
    return flags;
}

}  // namespace

std::unordered_map<std::uint32_t, std::uint16_t> master_footer_placeholders(
    ByteView stream, const std::unordered_map<std::uint32_t, std::uint64_t>& persist,
    std::span<const SlideEntry> masters) {
    std::unordered_map<std::uint32_t, std::uint16_t> placeholders;
    std::uint64_t budget = stream.size() / record_header_size;
    for (const SlideEntry& master : masters) {
        const auto found = persist.find(master.persist_id);
        if (found == persist.end() || placeholders.contains(master.slide_id)) continue;
        if (const auto flags = footer_placeholders(stream, found->second, budget))
            placeholders.emplace(master.slide_id, *flags);
    }
    return placeholders;
}

}  // namespace velmora::core
