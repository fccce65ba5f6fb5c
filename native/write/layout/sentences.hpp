// Long paragraphs continued across slides at their sentence ends. A long
// paragraph is cut into pieces there, which the engine places and continues
// like paragraphs; the pieces that end up on one slide are joined again, so
// that a paragraph is only ever broken where a slide ends.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "write/model/model.hpp"

namespace velmora::write {

struct Pieces {
    std::vector<Paragraph> paragraphs;
    // One for each paragraph: 1 where it continues the paragraph before it.
    std::vector<std::uint8_t> continues;
};

// `paragraphs`, each one for which `is_long` holds cut after each sentence
// end (".", "!" or "?", closing quotes and brackets, then white space; or
// an ideographic full stop). A piece after the first has no bullet, number
// or space before it, as the rest of its paragraph.
Pieces cut_at_sentences(std::span<const Paragraph> paragraphs, const std::function<bool(const Paragraph&)>& is_long);

// The paragraphs with each one that continues the one before joined to it.
std::vector<Paragraph> joined(std::span<const Paragraph> paragraphs, std::span<const std::uint8_t> continues);

}  // namespace velmora::write
