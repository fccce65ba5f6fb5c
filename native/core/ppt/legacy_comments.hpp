// The comments of a legacy slide. PowerPoint 2002 and later keep them among
// the slide's programmable tags: the binary data of the "___PPT10" tag holds
// one RT_Comment10 container per comment, with the author's name, the text
// and the initials as CStrings and an RT_Comment10Atom with the creation time.
#pragma once

#include <vector>

#include "core/base/bytes.hpp"
#include "core/ppt/legacy_records.hpp"
#include "core/pptx/comments.hpp"

namespace velmora::core {

// The comments of the slide container `slide`, in stream order: the text
// (empty when it has none), the author's name and initials (absent when
// missing or empty) and the creation date written like a package comment's
// date, "2007-10-23T09:14:49.723" (absent when it is no valid date). Never
// fails: a cut record ends its list, and a container from which nothing can
// be read gives no comment.
std::vector<Comment> read_legacy_comments(ByteView stream, const Rec& slide);

}  // namespace velmora::core
