#include "core/ppt/legacy_edits.hpp"

#include <algorithm>
#include <unordered_set>

#include "core/ppt/legacy_records.hpp"
#include "core/ppt/record_types.hpp"

namespace velmora::core {
namespace {

// Edits followed after the newest one.
constexpr int max_older_edits = 4096;

// Adds the entries of one PersistDirectoryAtom whose ids are not mapped yet:
// with the edits read from the newest back, the first mapping of an id is
// the one that stands. Each entry is a word of persistId (low 20 bits) and
// cPersist (high 12 bits), then cPersist offsets for consecutive ids.
void merge_directory(ByteView entries, std::unordered_map<std::uint32_t, std::uint64_t>& persist) {
    std::uint64_t at = 0;
    while (entries.size() - at >= 4) {
        const std::uint32_t word = le32(entries.data() + at);
        at += 4;
        const std::uint32_t first = word & 0xFFFFF;
        const std::uint32_t count = word >> 20;
        if (count == 0) break;
        for (std::uint32_t i = 0; i < count && entries.size() - at >= 4; ++i, at += 4)
            persist.try_emplace(first + i, le32(entries.data() + at));
    }
}

}  // namespace

Result<LegacyEdits> read_edits(ByteView document, std::uint32_t current_edit) {
    LegacyEdits edits;
    if (current_edit == 0) return edits;
    // Many edits may name one directory atom; merged again it adds nothing.
    std::unordered_set<std::uint64_t> merged;
    // Directory atoms at distinct offsets do not overlap in a sound stream, so
    // together they hold fewer bytes than it. Only crafted atoms overlapping
    // one another reach this bound; they are cut there.
    std::uint64_t budget = document.size();
    std::uint64_t at = current_edit;
    for (int older = 0;; ++older) {
        const auto edit = record_at(document, at);
        if (!edit || edit->type != rt_user_edit_atom) return fail(Error::message("ppt: user edit atom missing"));
        const ByteView fields = record_data(document, *edit);
        const std::uint32_t last_edit = field32(fields, 8);
        const std::uint32_t directory_offset = field32(fields, 12);
        if (older == 0) {
            edits.document_ref = field32(fields, 16);
            if (edit->length >= 32) edits.encrypt_session_ref = field32(fields, 28);
        }
        const auto directory = record_at(document, directory_offset);
        if (!directory || directory->type != rt_persist_directory_atom)
            return fail(Error::message("ppt: persist directory missing"));
        if (merged.insert(directory_offset).second) {
            const ByteView entries = record_data(document, *directory);
            const std::uint64_t taken = std::min<std::uint64_t>(entries.size(), budget);
            budget -= taken;
            merge_directory(entries.first(taken), edits.persist);
        }
        // Older edits lie before newer ones; a pointer forward or to itself ends the chain.
        if (last_edit == 0 || last_edit >= at || older == max_older_edits) break;
        at = last_edit;
    }
    return edits;
}

}  // namespace velmora::core
