// PresentationML rules: the presentation part first, then every typed part.
#include "groups.hpp"
#include "presentationml.hpp"

namespace velmora::check {

void check_presentationml(core::Package& package, Sink& sink) {
    check_presentation_part(package, sink);
    check_typed_parts(package, sink);
}

}  // namespace velmora::check
