// Rebuilding the entry list of an archive whose central directory is lost,
// from the local headers found in its bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/archive/zip.hpp"
#include "core/base/bytes.hpp"

namespace velmora::core {

struct RecoveredEntries {
    std::vector<Entry> entries;  // in the order of their local headers
    // The entry inside whose data the bytes end, when they were cut short.
    std::optional<std::string> cut_entry;
};

// Takes each local header outside the data of the entries already taken.
// The data of an entry with its sizes in the local header runs as declared
// when a record or the end of the bytes follows it; a deferred-size entry
// ends where its data descriptor fits.
RecoveredEntries recover_entries(ByteView all);

}  // namespace velmora::core
