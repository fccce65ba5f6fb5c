// Decks from Markdown: CommonMark with GitHub's tables and strikethrough,
// parsed by md4c. Headings start slides (one number sign a title slide whose
// first paragraph is the subtitle), a thematic break starts a blank slide,
// "Notes:" paragraphs become speaker notes; lists become bullets (numbered
// when ordered), block quotes indented italic text, code verbatim lines in
// the code font, pipe tables tables, and inline emphasis, code and links
// formatted runs. Local pictures are embedded; every other character of the
// text outside the Markdown syntax reaches the deck. Time is linear in the
// text's length.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "write/model/model.hpp"

namespace velmora::write::markdown {

struct Imported {
    Presentation deck;
    // One line per picture left out, naming its path and why.
    std::vector<std::string> warnings;
};

// The deck the text outlines, with the given size and theme; pictures with
// local paths are read relative to the folder `base`, and only from below
// it while `confined`; none from a network. Fails only for text of 4 GiB or
// more.
Result<Imported> from_markdown(std::string_view text, SlideSize size, const Theme& theme, std::string_view base = ".",
                               bool confined = true);

}  // namespace velmora::write::markdown
