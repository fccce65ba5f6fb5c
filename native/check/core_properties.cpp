// Core-property rules: not yet checked.
#include "groups.hpp"

namespace velmora::check {

void check_core_properties(core::Package&, Sink&) {}

}  // namespace velmora::check
