// The text of slides and decks with their extract reports: the shape tree,
// then notes and comments, each slide on whichever worker takes it.
#include <unordered_map>

#include "core/base/utf8.hpp"
#include "core/document/document.hpp"

namespace velmora::core {
namespace {

// The text of each chart or diagram part a slide's frames name, worked out
// once however many frames name it, failures included.
class FrameTexts {
public:
    // Holds references to the slide, options and report, so it must not outlive the call that
    // makes it.
    FrameTexts(const Slide& slide, const TextOptions& options, ExtractReport& report)
        : slide_(slide), options_(options), report_(report) {}

    // Charts and diagrams are each skipped when their option is off or the frame has no
    // relationship id.
    void write(const Shape& frame, std::string& out) {
        if (const auto* chart = std::get_if<ChartRef>(&frame.content); chart && chart->rel_id && options_.charts)
            put(charts_, *chart->rel_id, out, [&](const std::string& id) { return chart_text(id); });
        if (const auto* diagram = std::get_if<DiagramRef>(&frame.content);
            diagram && diagram->rel_id && options_.diagrams)
            put(diagrams_, *diagram->rel_id, out, [&](const std::string& id) { return diagram_text(id); });
    }

private:
    using Texts = std::unordered_map<std::string, Result<std::string>, SmallHash, std::equal_to<>>;

    template <class Compute>
    void put(Texts& texts, const std::string& rel_id, std::string& out, Compute compute) {
        auto found = texts.find(rel_id);
        if (found == texts.end()) found = texts.emplace(rel_id, compute(rel_id)).first;
        if (found->second)
            out.append(*found->second);
        else
            report_.failed_frames.emplace_back(slide_.index, found->second.error().to_string());
    }

    // Chart rows use the same cell separator as tables.
    Result<std::string> chart_text(const std::string& rel_id) const {
        auto chart = slide_.chart(rel_id);
        if (!chart) return fail(chart.error());
        std::string text;
        chart->write_text(options_.cell_separator, text);
        return text;
    }

    Result<std::string> diagram_text(const std::string& rel_id) const {
        auto diagram = slide_.diagram(rel_id);
        if (!diagram) return fail(diagram.error());
        std::string text;
        diagram->write_text(text);
        return text;
    }

    const Slide& slide_;
    const TextOptions& options_;
    ExtractReport& report_;
    Texts charts_;
    Texts diagrams_;
};

// A notes failure is recorded against the slide and the slide's other text is kept.
void write_notes(const Slide& slide, ExtractReport& report, std::string& out) {
    auto notes = slide.notes();
    if (!notes) {
        report.failed_notes.emplace_back(slide.index, notes.error().to_string());
        return;
    }
    if (!*notes || !has_words((*notes)->paragraphs)) return;
    // A single line break separates notes from shape text; notes alone start with no break.
    if (!out.empty()) out.push_back('\n');
    (*notes)->write_text(out);
}

// A comments failure is recorded like a notes failure. Both prefixes are ten characters, so reply
// and comment text line up, the reply label sitting indented by two spaces.
void write_comments(const Slide& slide, ExtractReport& report, std::string& out) {
    auto comments = slide.comments();
    if (!comments) {
        report.failed_comments.emplace_back(slide.index, comments.error().to_string());
        return;
    }
    for (const Comment& comment : *comments) {
        if (!out.empty()) out.push_back('\n');
        out.append(comment.reply ? "  [reply] " : "[comment] ");
        if (comment.author) out.append(*comment.author).append(": ");
        out.append(trim_white_space(comment.text));
    }
}

}  // namespace

// The parse report is merged even for a hidden slide that is skipped, so its parse problems are
// still counted.
std::string Slide::text_reporting(const TextOptions& options, ExtractReport& report) const {
    merge_parse_report(report);
    if (hidden() && !options.hidden_slides) {
        add_saturating(report.hidden_slides_skipped, 1);
        return {};
    }
    std::string out;
    FrameTexts frames(*this, options, report);
    write_content_text(content->shapes, options, [&frames](const Shape& frame, std::string& text) {
        frames.write(frame, text);
    }, out);
    if (options.notes) write_notes(*this, report, out);
    if (options.comments) write_comments(*this, report, out);
    return out;
}

// Hidden-slide checks, notes and comments are left out here. Each span cuts its shape's text out
// of the single output.
std::vector<std::pair<const Shape*, std::string>> Slide::shape_texts(const TextOptions& options,
                                                                     ExtractReport& report) const {
    merge_parse_report(report);
    std::string out;
    std::vector<ShapeSpan> spans;
    FrameTexts frames(*this, options, report);
    write_content_text(content->shapes, options, [&frames](const Shape& frame, std::string& text) {
        frames.write(frame, text);
    }, out, &spans);
    std::vector<std::pair<const Shape*, std::string>> texts;
    texts.reserve(spans.size());
    for (const ShapeSpan& span : spans) texts.emplace_back(span.shape, out.substr(span.begin, span.end - span.begin));
    return texts;
}

Result<std::pair<std::vector<std::string>, ExtractReport>> Document::slide_texts_at(
    std::span<const std::size_t> indexes, const TextOptions& options) const {
    return render_slides_at(indexes, [&options](const Slide& slide, ExtractReport& report) {
        return slide.text_reporting(options, report);
    });
}

// Every slide is rendered, and non-empty texts are joined by a blank line, so empty slides add no
// extra breaks.
Result<std::pair<std::string, ExtractReport>> Document::text_reporting(const TextOptions& options) const {
    std::vector<std::size_t> every(slide_count());
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = i;
    auto texts = slide_texts_at(every, options);
    if (!texts) return fail(texts.error());

    std::pair<std::string, ExtractReport> result{std::string(), std::move(texts->second)};
    std::size_t size = 0;
    // Two bytes per text covers the "\n\n" that may precede it, so the reserve is an upper bound.
    for (const std::string& text : texts->first) size += text.size() + 2;
    result.first.reserve(size);
    for (const std::string& text : texts->first) {
        if (text.empty()) continue;
        if (!result.first.empty()) result.first.append("\n\n");
        result.first.append(text);
    }
    return result;
}

}  // namespace velmora::core
