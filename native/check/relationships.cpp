// Relationship and package rules: not yet checked.
#include "groups.hpp"

namespace velmora::check {

void check_relationships(core::Package&, Sink&) {}

}  // namespace velmora::check
