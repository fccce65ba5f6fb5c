/*
 * Cuts long paragraphs into pieces at sentence ends and joins such pieces back together.
 * cut_at_sentences joins each paragraph's run texts, finds the byte offsets where sentences end,
 * and copies the runs between them into pieces, marking each piece after the first as continuing.
 * joined reverses this for the pieces that share a slide, merging runs of the same format again.
 */
#include "write/layout/sentences.hpp"

#include <string_view>

namespace velmora::write {

namespace {

// Only space, tab and newline count; other white space does not end a sentence.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The offsets in `text` just past each sentence end and the white space
// after it, but the text's end.
std::vector<std::size_t> sentence_ends(std::string_view text) {
    static constexpr std::string_view closers = "\"')]\xE2\x80\x9D\xE2\x80\x99";  // also ” and ’ as bytes
    static constexpr std::string_view ideographic_stop = "\xE3\x80\x82";
    std::vector<std::size_t> ends;
    // Offsets are in bytes. A stop must be followed, after any closers, by white space, so "3.14"
    // or a stop at the very end yields nothing; for "Hi. Yo" the end is 4, just past the space.
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::size_t after;
        if (text[i] == '.' || text[i] == '!' || text[i] == '?') {
            after = i + 1;
            while (after < text.size() && closers.find(text[after]) != std::string_view::npos) ++after;
            if (after == text.size() || !is_space(text[after])) continue;
            while (after < text.size() && is_space(text[after])) ++after;
        } else if (text.substr(i).starts_with(ideographic_stop)) {
            // An ideographic stop ends a sentence with no white space needed after it.
            after = i + ideographic_stop.size();
        } else {
            continue;
        }
        // An end at the text's end is not recorded, so the last piece is never empty.
        if (after < text.size()) ends.push_back(after);
        // Resumes the scan just past the end found.
        i = after - 1;
    }
    return ends;
}

// The paragraph's runs from text offset `begin` to `end` of their joined text.
std::vector<Run> runs_between(const std::vector<Run>& runs, std::size_t begin, std::size_t end) {
    // Runs overlapping [begin, end) are copied with their text trimmed: for runs "ab" and "cde",
    // offsets 1 to 4 give "b" and "cd".
    std::vector<Run> out;
    std::size_t at = 0;
    for (const Run& run : runs) {
        const std::size_t run_end = at + run.text.size();
        if (run_end > begin && at < end) {
            Run piece = run;
            const std::size_t from = std::max(begin, at) - at;
            piece.text = run.text.substr(from, std::min(end, run_end) - at - from);
            out.push_back(std::move(piece));
        }
        at = run_end;
    }
    return out;
}

bool same_format(const Run& a, const Run& b) {
    // Compares every field but the text by clearing the text of copies.
    Run x = a, y = b;
    x.text.clear();
    y.text.clear();
    return x == y;
}

}  // namespace

Pieces cut_at_sentences(std::span<const Paragraph> paragraphs, const std::function<bool(const Paragraph&)>& is_long) {
    Pieces out;
    for (const Paragraph& paragraph : paragraphs) {
        std::string text;
        for (const Run& run : paragraph.runs) text += run.text;
        // Only long paragraphs are searched for ends, and a long one with no sentence end stays
        // whole.
        const std::vector<std::size_t> ends = is_long(paragraph) ? sentence_ends(text) : std::vector<std::size_t>{};
        if (ends.empty()) {
            out.paragraphs.push_back(paragraph);
            out.continues.push_back(0);
            continue;
        }
        std::size_t begin = 0;
        for (std::size_t i = 0; i <= ends.size(); ++i) {
            const std::size_t end = i < ends.size() ? ends[i] : text.size();
            Paragraph piece = paragraph;
            piece.runs = runs_between(paragraph.runs, begin, end);
            // Spacing is split so that joining the pieces gives back the paragraph's own: the
            // first piece keeps the space before, the last keeps the space after.
            if (i > 0) {
                piece.bullet = false;
                piece.numbered.reset();
                piece.space_before = 0;
            }
            if (i < ends.size()) piece.space_after = 0;
            out.paragraphs.push_back(std::move(piece));
            // The first piece starts a paragraph and the rest continue it.
            out.continues.push_back(i > 0 ? 1 : 0);
            begin = end;
        }
    }
    return out;
}

std::vector<Paragraph> joined(std::span<const Paragraph> paragraphs, std::span<const std::uint8_t> continues) {
    std::vector<Paragraph> out;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        // A first paragraph, or one without its flag set or beyond the flags, starts a new
        // paragraph.
        if (out.empty() || i >= continues.size() || !continues[i]) {
            out.push_back(paragraphs[i]);
            continue;
        }
        Paragraph& whole = out.back();
        // The last piece carries the paragraph's space after.
        whole.space_after = paragraphs[i].space_after;
        for (const Run& run : paragraphs[i].runs) {
            // Runs of the same format are merged, so a run cut at a sentence end becomes whole
            // again.
            if (!whole.runs.empty() && same_format(whole.runs.back(), run)) {
                whole.runs.back().text += run.text;
            } else {
                whole.runs.push_back(run);
            }
        }
    }
    return out;
}

}  // namespace velmora::write
