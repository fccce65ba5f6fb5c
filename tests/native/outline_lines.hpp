// The line format the outline tools print for the corpus comparisons: records
// of tab-separated fields, one per line, texts escaped so that a field holds
// no tab or line break.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/opc/package.hpp"
#include "core/ppt/legacy_deck.hpp"

namespace velmora::outline {

// Appends `text` with backslash, tab, CR, LF, VT and other control
// characters written as \\ \t \r \n \v \xNN.
void put_escaped(std::string& out, std::string_view text);

// Appends the record "error <part> <message>".
void put_error(std::string& out, std::string_view part, std::string_view message);

// The package at `path`; when it does not open, prints its error record and
// gives nothing.
std::optional<core::Package> open_package(const char* path);

// The legacy deck in the compound file at `path`.
core::Result<core::LegacyDeck> open_legacy_deck(const char* path);

}  // namespace velmora::outline
