// XML-part rules: not yet checked.
#include "groups.hpp"

namespace velmora::check {

void check_xml_parts(core::Package&, Sink&) {}

}  // namespace velmora::check
