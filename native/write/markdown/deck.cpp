/*
 * Builds the deck one slide at a time: at most one slide is open in `slide_`. `heading` and
 * `thematic_break` close it into the deck and open another. `paragraph`, `block`, `note` and
 * `subtitle` fill the open slide, and `current` opens an untitled one if none is open. `finish`
 * must come last, or the open slide never reaches the deck.
 */
#include "write/markdown/deck.hpp"

namespace velmora::write::markdown {

void DeckBuilder::heading(unsigned level, std::vector<Run> runs) {
    // Resetting first makes `close` push nothing, so a break slide left empty disappears.
    if (is_empty_break_slide()) slide_.reset();
    close();
    slide_.emplace();
    if (!runs.empty()) slide_->title = Text::of_runs(std::move(runs));
    // Other levels keep the slide's default layout.
    if (level == 1) slide_->layout = Layout::title;
}

void DeckBuilder::thematic_break() {
    close();
    slide_.emplace();
    slide_->layout = Layout::blank;
    from_break_ = true;
}

bool DeckBuilder::wants_subtitle() const {
    return slide_ && slide_->layout == Layout::title && !slide_->subtitle && slide_->body.empty() &&
           slide_->blocks.empty();
}

void DeckBuilder::subtitle(std::vector<Run> runs) { current().subtitle = Text::of_runs(std::move(runs)); }

void DeckBuilder::paragraph(Paragraph paragraph) {
    Slide& slide = current();
    // Paragraph, table, paragraph yields body [p1] and blocks [table, Lines[p2]], which keeps the
    // source order.
    if (slide.blocks.empty()) {
        slide.body.push_back(std::move(paragraph));
        return;
    }
    if (auto* lines = std::get_if<Block::Lines>(&slide.blocks.back().content)) {
        lines->push_back(std::move(paragraph));
        return;
    }
    Block lines;
    lines.content.emplace<Block::Lines>().push_back(std::move(paragraph));
    slide.blocks.push_back(std::move(lines));
}

void DeckBuilder::block(Block block) { current().blocks.push_back(std::move(block)); }

void DeckBuilder::note(std::vector<Run> line) {
    if (line.empty()) return;
    Slide& slide = current();
    if (!slide.notes) slide.notes.emplace();
    slide.notes->paragraphs.emplace_back().runs = std::move(line);
}

void DeckBuilder::finish() { close(); }

Slide& DeckBuilder::current() {
    if (!slide_) slide_.emplace();
    return *slide_;
}

void DeckBuilder::close() {
    if (slide_) deck_.slides.push_back(std::move(*slide_));
    slide_.reset();
    // Clearing the flag means only a slide opened by the latest break counts as a break slide.
    from_break_ = false;
}

bool DeckBuilder::is_empty_break_slide() const {
    return from_break_ && slide_ && slide_->body.empty() && slide_->blocks.empty() && !slide_->notes;
}

}  // namespace velmora::write::markdown
