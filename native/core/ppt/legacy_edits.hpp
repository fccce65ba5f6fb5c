// The saved edits of a legacy deck's document stream, followed from the
// newest, and the persist directory they make together.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "core/base/bytes.hpp"
#include "core/base/error.hpp"

namespace velmora::core {

struct LegacyEdits {
    std::unordered_map<std::uint32_t, std::uint64_t> persist;  // persist id to record header offset
    std::uint32_t document_ref = 0;         // the newest edit's docPersistIdRef
    std::uint32_t encrypt_session_ref = 0;  // its encryptSessionPersistIdRef, 0 when absent
};

// Follows the UserEditAtom chain from `current_edit` (no edits when 0) and
// merges the persist directories, newer entries winning. Fails with a Message
// error when an edit or persist directory atom is not where an edit says.
Result<LegacyEdits> read_edits(ByteView document, std::uint32_t current_edit);

}  // namespace velmora::core
