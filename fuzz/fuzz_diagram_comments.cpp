// Parses arbitrary bytes as a SmartArt data model, its outline written out,
// and as a comment authors part and a comments part, the comments resolved
// against the authors the same bytes gave (a root may hold both kinds).
#include <string>
#include <vector>

#include "core/pptx/comments.hpp"
#include "core/pptx/diagram.hpp"

using namespace velmora::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto diagram = parse_diagram(bytes)) {
        for (const DiagramItem& item : diagram->items)
            if (item.text.empty()) __builtin_trap();
        std::string text;
        diagram->write_text(text);
    }
    const auto authors = parse_authors(bytes);
    const auto comments = parse_comments(bytes, authors ? *authors : std::vector<CommentAuthor>{});
    // A reply always follows the comment it answers.
    if (comments && !comments->empty() && comments->front().reply) __builtin_trap();
    return 0;
}
