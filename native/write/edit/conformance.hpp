// Conformance classes. A package is written in one of two: ISO/IEC 29500
// Strict or Transitional. They name the same vocabularies by different
// namespace URIs and relationship types, and Strict writes percentages as
// "50%" where Transitional writes thousandths of a percent (50000) or, in
// charts, whole percents (50). Parts an edit brings into a deck (slides
// written anew, slides imported from another deck) are put in the deck's
// class, so that the package keeps one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::write::edit {

enum class Conformance : std::uint8_t { transitional, strict };

// The class an XML part's root element declares: Strict when it declares
// Strict namespaces and no Transitional ones.
Conformance conformance_of(std::string_view xml);

// The part in `target`'s class: namespace declarations and, when the part
// was of the other class, percentages rewritten; every other byte as it
// was. Nothing when there is nothing to rewrite. Markup that cannot be
// read ends the rewriting there.
std::optional<std::string> in_class(std::string_view xml, Conformance target);

// A relationship type of either class in `target`'s; other types as they are.
std::string relationship_type_in(std::string_view type, Conformance target);

}  // namespace velmora::write::edit
