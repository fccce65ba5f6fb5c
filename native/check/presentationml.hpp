// The two stages of the PresentationML rules.
#pragma once

#include "core/opc/package.hpp"
#include "report.hpp"

namespace velmora::check {

// PML001-PML013, PML021 and PML022: the presentation part and its lists.
void check_presentation_part(core::Package& package, Sink& sink);
// PML008 and PML014-PML020, PML023: every part typed as a PresentationML or
// DrawingML part, by its root element, identifiers and relationships.
void check_typed_parts(core::Package& package, Sink& sink);

}  // namespace velmora::check
