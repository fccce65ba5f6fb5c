// The inline content of one Markdown block: runs in the formats of the spans
// open around each piece of text (adjacent pieces of one format share a
// run), and the plain text, where soft line breaks stay line feeds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "write/model/model.hpp"

namespace velmora::write::markdown {

// The spans open at a point of the text.
struct SpanState {
    unsigned strong = 0;
    unsigned emphasis = 0;
    unsigned strike = 0;
    unsigned code = 0;
    // Links open, outermost first: a link cannot hold another, so a bare
    // URL recognised inside a link's text takes the link's target. An empty
    // target is no link.
    std::vector<std::string> links;
};

class InlineText {
public:
    void append(std::string_view text, const SpanState& spans);
    // CommonMark joins soft-wrapped lines with a space, dropping the spaces
    // and tabs that ended the line; the plain text keeps the line feed, for
    // notes, which keep their lines.
    void soft_break(const SpanState& spans);

    bool empty() const { return plain_.empty(); }
    const std::string& plain() const { return plain_; }
    // Removes the text from `offset` of the plain text on, and gives it.
    InlineText cut(std::size_t offset);
    // Removes the first `count` characters of the plain text.
    void drop_front(std::size_t count);
    // The runs, without the spaces and tabs that end the block.
    std::vector<Run> take_runs();
    // The runs of each line of the plain text, soft breaks ending lines,
    // each without the white space at its ends.
    std::vector<std::vector<Run>> lines() const;
    void clear();

private:
    void append_run_text(std::string_view text, const SpanState& spans);

    std::vector<Run> runs_;
    std::string plain_;
};

// `runs` without the white space at their ends; runs left empty are dropped.
std::vector<Run> trimmed(std::vector<Run> runs);

}  // namespace velmora::write::markdown
