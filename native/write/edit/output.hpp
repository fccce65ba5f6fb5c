// The parts of an edited package as they are assembled.
#pragma once

#include <string>
#include <vector>

#include "write/edit/source.hpp"
#include "write/model/shared_bytes.hpp"

namespace velmora::write::edit {

struct OutPart {
    std::string name;  // "/ppt/slides/slide1.xml"
    SharedBytes bytes;
    std::string content_type;
    std::vector<Relation> rels;
    // The source's relationships part, written as it was when the part kept
    // its name and every target; otherwise the relationships are written anew.
    SharedBytes carried_rels;
    // From another package or written anew: put in the deck's conformance
    // class when the package is assembled.
    bool foreign = false;
};

}  // namespace velmora::write::edit
