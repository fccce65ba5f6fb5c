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

}  // namespace

void InlineText::append(std::string_view text, const SpanState& spans) {
    if (text.empty()) return;
    plain_ += text;
    append_run_text(text, spans);
}

void InlineText::soft_break(const SpanState& spans) {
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
    std::vector<Run> runs = std::move(runs_);
    clear();
    return runs;
}

void InlineText::clear() {
    runs_.clear();
    plain_.clear();
}

}  // namespace velmora::write::markdown
