/*
 * InlineText builds the inline content of one block in two parallel forms: `plain_`, where soft
 * breaks are line feeds, and `runs_`, the same text split by format, where soft breaks are spaces.
 * `append` and `soft_break` grow both forms together. `cut` and `drop_front` split or shorten both
 * at a byte offset of the plain text, and `lines` reads line ends from the plain text at each
 * run's offset. All of these rely on the two forms lining up byte for byte.
 */
#include "write/markdown/inline.hpp"

#include <algorithm>

#include "core/base/utf8.hpp"

namespace velmora::write::markdown {

namespace {

// A counter above zero turns its format on, so nested spans (strong = 2) are still just bold. Only
// the outermost link counts, and its empty target leaves the run unlinked.
Run formatted(const SpanState& spans) {
    Run run;
    run.bold = spans.strong > 0;
    run.italic = spans.emphasis > 0;
    run.strike = spans.strike > 0;
    run.code = spans.code > 0;
    if (!spans.links.empty() && !spans.links.front().empty()) run.link = spans.links.front();
    return run;
}

// Compares everything but the text; equal formats let a new piece extend the last run.
bool same_format(const Run& a, const Run& b) {
    return a.bold == b.bold && a.italic == b.italic && a.strike == b.strike && a.code == b.code && a.link == b.link;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// Drops the spaces and tabs that end the text, outside code, as CommonMark
// does at a line's end: they are no part of what the line says.
void trim_end(std::vector<Run>& runs, std::string& plain) {
    while (!plain.empty() && blank(plain.back())) plain.pop_back();
    // Stops at the first code run, so spaces inside code survive. Runs left empty are dropped and
    // the run before them is trimmed too: "a", " " becomes "a".
    while (!runs.empty() && !runs.back().code) {
        std::string& text = runs.back().text;
        while (!text.empty() && blank(text.back())) text.pop_back();
        if (!text.empty()) return;
        runs.pop_back();
    }
}

}  // namespace

void InlineText::append(std::string_view text, const SpanState& spans) {
    if (text.empty()) return;
    plain_ += text;
    append_run_text(text, spans);
}

// Trimming first drops the blanks that ended the line before the break. "foo  ", break, "bar"
// gives plain "foo\nbar" and runs "foo bar".
void InlineText::soft_break(const SpanState& spans) {
    trim_end(runs_, plain_);
    plain_ += '\n';
    append_run_text(" ", spans);
}

// A new run starts only where the format changes.
void InlineText::append_run_text(std::string_view text, const SpanState& spans) {
    Run run = formatted(spans);
    if (!runs_.empty() && same_format(runs_.back(), run)) {
        runs_.back().text += text;
        return;
    }
    run.text = text;
    runs_.push_back(std::move(run));
}

// `clear` also empties the plain text, so the object is ready for the next block.
std::vector<Run> InlineText::take_runs() {
    trim_end(runs_, plain_);
    std::vector<Run> runs = std::move(runs_);
    clear();
    return runs;
}

// The runs hold the plain text's characters one for one (a soft break is a
// line feed in one and a space in the other).
InlineText InlineText::cut(std::size_t offset) {
    InlineText tail;
    // An offset at or past the end leaves this text whole and gives an empty tail.
    if (offset >= plain_.size()) return tail;
    tail.plain_ = plain_.substr(offset);
    plain_.resize(offset);
    std::size_t at = 0;
    // `at` is the offset in the plain text where run `i` starts.
    for (std::size_t i = 0; i < runs_.size(); at += runs_[i].text.size(), ++i) {
        // Runs that end at or before the offset stay whole.
        if (at + runs_[i].text.size() <= offset) continue;
        // `keep` is how many bytes of run `i` lie before the offset. With runs "ab", "cde" and
        // offset 3: at = 2, keep = 1, so "c" stays and "de" moves.
        const std::size_t keep = offset - std::min(offset, at);
        Run& moved = tail.runs_.emplace_back(runs_[i]);
        moved.text.erase(0, keep);
        runs_[i].text.resize(keep);
        for (std::size_t j = i + 1; j < runs_.size(); ++j) tail.runs_.push_back(std::move(runs_[j]));
        // With keep 0 (offset 2 above) the head's part of the run would be empty, so it is
        // dropped.
        runs_.resize(keep == 0 ? i : i + 1);
        break;
    }
    return tail;
}

void InlineText::drop_front(std::size_t count) {
    // Runs are eaten from the front until the clamped count is spent. Dropping 3 from "ab", "cde"
    // leaves "de".
    count = std::min(count, plain_.size());
    plain_.erase(0, count);
    while (count > 0 && !runs_.empty()) {
        std::string& text = runs_.front().text;
        const std::size_t dropped = std::min(count, text.size());
        text.erase(0, dropped);
        count -= dropped;
        if (text.empty()) runs_.erase(runs_.begin());
    }
}

std::vector<std::vector<Run>> InlineText::lines() const {
    // Starts with one line, so text without line feeds gives exactly one line.
    std::vector<std::vector<Run>> out(1);
    std::size_t at = 0;
    for (const Run& run : runs_) {
        // The plain text's characters, where soft breaks are line feeds.
        const std::string_view text = std::string_view(plain_).substr(std::min(at, plain_.size()), run.text.size());
        at += run.text.size();
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            // Empty pieces are skipped, so a run that starts with a break adds nothing to the line
            // before it.
            if (end > start) {
                Run& piece = out.back().emplace_back(run);
                piece.text = text.substr(start, end - start);
            }
            // A line feed at the very end still opens a further line, which stays empty.
            if (end == text.size()) break;
            out.emplace_back();
            start = end + 1;
        }
    }
    for (std::vector<Run>& line : out) line = trimmed(std::move(line));
    return out;
}

void InlineText::clear() {
    runs_.clear();
    plain_.clear();
}

// Each cut is measured from where the kept view starts or ends inside the run's own string.
std::vector<Run> trimmed(std::vector<Run> runs) {
    // Leading white space first, then trailing; a run of white space alone goes.
    while (!runs.empty()) {
        const std::string& text = runs.front().text;
        const std::string_view kept = core::trim_white_space(text);
        if (kept.empty()) {
            runs.erase(runs.begin());
            continue;
        }
        runs.front().text.erase(0, static_cast<std::size_t>(kept.data() - text.data()));
        break;
    }
    while (!runs.empty()) {
        std::string& text = runs.back().text;
        const std::string_view kept = core::trim_white_space(text);
        if (kept.empty()) {
            runs.pop_back();
            continue;
        }
        text.resize(static_cast<std::size_t>(kept.data() - text.data()) + kept.size());
        break;
    }
    return runs;
}

}  // namespace velmora::write::markdown
