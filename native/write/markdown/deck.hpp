// Where imported Markdown content lands: headings start slides, a thematic
// break starts a blank one, text before the first heading goes to an
// untitled slide, and body content keeps its order (paragraphs after a
// table or picture continue below it).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "write/model/model.hpp"

namespace velmora::write::markdown {

class DeckBuilder {
public:
    explicit DeckBuilder(Presentation& deck) : deck_(deck) {}

    // A new slide titled with `runs`: level 1 on the title layout, 2 and 3
    // on the layout the engine chooses.
    void heading(unsigned level, std::vector<Run> runs);
    // A new untitled blank slide. When a heading follows with nothing in
    // between, the break only separated two slides and makes none of its own.
    void thematic_break();
    // Whether the next plain paragraph is the subtitle of a title slide.
    bool wants_subtitle() const;
    void subtitle(std::vector<Run> runs);
    void paragraph(Paragraph paragraph);
    void block(Block block);
    // A line of the notes; an empty one adds nothing.
    void note(std::vector<Run> line);
    // Closes the last slide.
    void finish();

private:
    Slide& current();
    void close();
    bool is_empty_break_slide() const;

    Presentation& deck_;
    std::optional<Slide> slide_;
    bool from_break_ = false;
};

}  // namespace velmora::write::markdown
