// PresentationML rules: not yet checked.
#include "groups.hpp"

namespace velmora::check {

void check_presentationml(core::Package&, Sink&) {}

}  // namespace velmora::check
