#include "write/markdown/inline.hpp"

namespace velmora::write::markdown {

namespace {

Run formatted(const SpanState& spans) {
    Run run;
    run.bold = spans.strong > 0;
    run.italic = spans.emphasis > 0;
    run.strike = spans.strike > 0;
    run.code = spans.code > 0;
    if (!spans.links.empty() && !spans.links.front().empty()) run.link = spans.links.front();
    return run;
}

bool same_format(const Run& a, const Run& b) {
    return a.bold == b.bold && a.italic == b.italic && a.strike == b.strike && a.code == b.code && a.link == b.link;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// Drops the spaces and tabs that end the text, outside code, as CommonMark
// does at a line's end: they are no part of what the line says.
void trim_end(std::vector<Run>& runs, std::string& plain) {
    while (!plain.empty() && blank(plain.back())) plain.pop_back();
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

void InlineText::soft_break(const SpanState& spans) {
    trim_end(runs_, plain_);
    plain_ += '\n';
    append_run_text(" ", spans);
}

void InlineText::append_run_text(std::string_view text, const SpanState& spans) {
    Run run = formatted(spans);
    if (!runs_.empty() && same_format(runs_.back(), run)) {
        runs_.back().text += text;
        return;
    }
    run.text = text;
    runs_.push_back(std::move(run));
}

std::string InlineText::joined() const {
    std::string out;
    for (const Run& run : runs_) out += run.text;
    return out;
}

std::vector<Run> InlineText::take_runs() {
    trim_end(runs_, plain_);
    std::vector<Run> runs = std::move(runs_);
    clear();
    return runs;
}

std::string InlineText::cut(std::size_t offset) {
    if (offset >= plain_.size()) return {};
    std::string tail = plain_.substr(offset);
    plain_.resize(offset);
    // The runs hold the plain text's characters one for one (a soft break
    // is a line feed in one and a space in the other).
    std::size_t at = 0;
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        if (at + runs_[i].text.size() > offset) {
            runs_[i].text.resize(offset - at);
            runs_.resize(runs_[i].text.empty() ? i : i + 1);
            break;
        }
        at += runs_[i].text.size();
    }
    return tail;
}

void InlineText::clear() {
    runs_.clear();
    plain_.clear();
}

}  // namespace velmora::write::markdown
