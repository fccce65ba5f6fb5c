// Slides as Markdown: a heading from the title, a block per shape in z-order,
// then notes and comments as block quotes; decks as slides between thematic
// breaks, rendered on workers.
#include <algorithm>
#include <unordered_map>
#include <variant>

#include "core/base/utf8.hpp"
#include "core/document/chart_block.hpp"
#include "core/document/document.hpp"
#include "core/document/markdown.hpp"
#include "core/document/text.hpp"

namespace velmora::core {
namespace {

// With no description this gives nothing, so the shape adds no block at all.
std::optional<std::string> italic(const std::optional<std::string>& alternative) {
    if (!alternative) return std::nullopt;
    return "*" + escape_inline(*alternative) + "*";
}

// Only Body and Obj placeholders have their paragraphs rendered with the list flag of
// paragraphs_markdown.
bool is_list_placeholder(const Shape& shape) {
    return shape.placeholder == PlaceholderKind::Body || shape.placeholder == PlaceholderKind::Obj;
}

// A chart's data rows as pipe-table cells, behind a header: its own first
// row when the series share their categories and one has a name, else a
// row of empty cells.
std::optional<std::string> chart_table(const ChartData& chart) {
    // Cells go through table_cell before the header check, so both the own header and the data
    // rows are encoded alike.
    std::vector<std::vector<std::string>> rows = chart.rows();
    if (rows.empty()) return std::nullopt;
    for (auto& row : rows)
        for (std::string& cell : row) cell = table_cell(cell);
    const auto& first = chart.series.front().categories;
    const bool own_header =
        !first.empty() &&
        std::ranges::all_of(chart.series, [&first](const Series& s) { return s.categories == first; }) &&
        std::ranges::any_of(chart.series, [](const Series& s) { return s.name.has_value(); });
    // Without a header of its own, a row of empty cells as wide as the widest row is put first.
    // For example, rows of widths 2 and 3 get a header of 3 empty cells.
    if (!own_header) {
        std::size_t width = 0;
        for (const auto& row : rows) width = std::max(width, row.size());
        rows.insert(rows.begin(), std::vector<std::string>(width));
    }
    return gfm_table(rows);
}

// The title in bold, then the data. A fenced block says it is a chart
// itself, but holds no title, so the title stays a line of its own.
std::optional<std::string> chart_block(const ChartData& chart, ChartForm form) {
    // The fenced form is only tried when asked for; if fenced_chart gives nothing, the chart falls
    // back to a table.
    std::optional<std::string> data = form == ChartForm::fenced ? fenced_chart(chart) : std::nullopt;
    const bool fenced = data.has_value();
    if (!fenced) data = chart_table(chart);
    std::string block;
    // A titled chart gets its title whitespace-collapsed and escaped. An untitled chart with
    // series is labelled "**Chart**" only in table form. A chart with no title and no data gives
    // no block.
    if (chart.title) {
        block = "**Chart: " + escape_inline(collapse_whitespace(*chart.title)) + "**";
    } else if (!chart.series.empty() && !fenced) {
        block = "**Chart**";
    }
    // The blank line between label and data appears only when both are present.
    if (data) block.append(block.empty() ? "" : "\n\n").append(*data);
    if (block.empty()) return std::nullopt;
    return block;
}

std::optional<std::string> diagram_block(const DiagramData& diagram) {
    if (diagram.items.empty()) return std::nullopt;
    std::string block;
    // Items become one list line each, indented two spaces per level: level 2 gives four spaces,
    // then "- ".
    for (const DiagramItem& item : diagram.items) {
        if (!block.empty()) block += '\n';
        block.append(2 * std::size_t{item.level}, ' ').append("- ");
        append_escaped(block, collapse_whitespace(item.text));
    }
    return block;
}

std::optional<std::string> table_block(const Table& table) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(table.rows.size());
    for (const Row& row : table.rows) {
        auto& cells = rows.emplace_back();
        // Cells covered by a merge become empty strings, so every row keeps its column count.
        for (const Cell& cell : row.cells) cells.push_back(cell.is_origin() ? cell_text(cell) : std::string());
    }
    if (rows.empty()) return std::nullopt;
    return gfm_table(rows);
}

std::string object_block(const OleObject& object, const std::optional<std::string>& alternative) {
    // The alternative text wins over the prog_id, and whichever is chosen is escaped whole inside
    // the italics.
    std::string text = alternative   ? *alternative
                       : object.prog_id ? "Embedded object (" + *object.prog_id + ")"
                                        : std::string("Embedded object");
    return "*" + escape_inline(text) + "*";
}

// The blocks of one slide's shapes, with what they need from the slide
// worked out once: the relationships, the image parts by shape, each chart
// and diagram part.
class SlideMarkdown {
public:
    // With the relationships given, or (no `rels`) read when a link or a
    // picture first needs them; unreadable ones only lose targets.
    SlideMarkdown(const Slide& slide, std::optional<const opc::Relationships*> rels, bool images, ChartForm charts,
                  ExtractReport& report)
        : slide_(slide), rels_(rels), images_(images), charts_form_(charts), report_(report) {}

    std::optional<std::string> shape(const Shape& shape) {
        // A description that collapses to nothing counts as no alternative text.
        std::optional<std::string> alternative;
        if (shape.description) {
            std::string collapsed = collapse_whitespace(*shape.description);
            if (!collapsed.empty()) alternative = std::move(collapsed);
        }
        // std::visit picks the block overload for whichever content alternative the shape holds.
        return std::visit([&](const auto& content) { return block(shape, content, alternative); }, shape.content);
    }

private:
    using Alternative = std::optional<std::string>;

    std::optional<std::string> block(const Shape& shape, const TextBody& body, const Alternative&) {
        std::string text = paragraphs_markdown(body, is_list_placeholder(shape), [this](std::string_view id) {
            return external_target(id);
        });
        // Paragraphs of nothing but white space say nothing.
        if (trim_white_space(text).empty()) return std::nullopt;
        return text;
    }
    std::optional<std::string> block(const Shape& shape, const Picture& picture, const Alternative& alternative) {
        // With images off, a picture is reduced to its alternative text in italics, or to nothing.
        if (!images_) return italic(alternative);
        // The label is the alternative text, else the collapsed shape name. Spaces in the target
        // are encoded so the link stays one token.
        const std::string label = escape_inline(alternative ? *alternative : collapse_whitespace(shape.name));
        return "![" + label + "](" + spaces_encoded(image_target(shape, picture)) + ")";
    }
    std::optional<std::string> block(const Shape&, const Table& table, const Alternative&) {
        return table_block(table);
    }
    std::optional<std::string> block(const Shape&, const ChartRef& chart, const Alternative& alternative) {
        // A chart or diagram without a relationship id falls back to its alternative text.
        if (!chart.rel_id) return italic(alternative);
        return frame(charts_, *chart.rel_id, [this](const std::string& id) -> Result<std::optional<std::string>> {
            auto data = slide_.chart(id);
            if (!data) return fail(data.error());
            return chart_block(*data, charts_form_);
        });
    }
    std::optional<std::string> block(const Shape&, const DiagramRef& diagram, const Alternative& alternative) {
        if (!diagram.rel_id) return italic(alternative);
        return frame(diagrams_, *diagram.rel_id, [this](const std::string& id) -> Result<std::optional<std::string>> {
            auto data = slide_.diagram(id);
            if (!data) return fail(data.error());
            return diagram_block(*data);
        });
    }
    std::optional<std::string> block(const Shape&, const OleObject& object, const Alternative& alternative) {
        return object_block(object, alternative);
    }
    // Groups and connectors give no block of their own.
    std::optional<std::string> block(const Shape&, const Group&, const Alternative&) { return std::nullopt; }
    std::optional<std::string> block(const Shape&, const Connector&, const Alternative&) { return std::nullopt; }
    std::optional<std::string> block(const Shape&, const ContentPartRef&, const Alternative& alternative) {
        return italic(alternative);
    }
    std::optional<std::string> block(const Shape&, const UnknownGraphic&, const Alternative& alternative) {
        return italic(alternative);
    }

    const opc::Relationships* rels() {
        // An empty rels_ means not yet read. After a failed read it holds nullptr, so the read is
        // not retried. read_rels_ keeps the shared relationships alive behind the raw pointer. A
        // pointer passed to the constructor, even a null one, means no read happens.
        if (!rels_) {
            read_rels_ = slide_.rels();
            rels_ = read_rels_ ? read_rels_->get() : nullptr;
        }
        return *rels_;
    }

    std::optional<std::string_view> external_target(std::string_view rel_id) {
        const opc::Relationships* relationships = rels();
        const opc::Relationship* relationship = relationships ? relationships->get(rel_id) : nullptr;
        // Internal relationships give no link target; only external ones become links.
        if (!relationship || !relationship->external) return std::nullopt;
        return relationship->target;
    }

    // The picture's relationship target, else the image part Slide::images()
    // gives its shape (legacy pictures have no relationships).
    std::string image_target(const Shape& shape, const Picture& picture) {
        const opc::Relationships* relationships = rels();
        const opc::Relationship* relationship =
            relationships && picture.image() ? relationships->get(*picture.image()) : nullptr;
        if (relationship) {
            // External targets are used as they are. Internal ones are resolved to a part name, or
            // kept raw when resolving fails, and lose leading slashes: "/ppt/media/image1.png"
            // becomes "ppt/media/image1.png".
            std::string target = relationship->external
                                     ? relationship->target
                                     : relationships->resolve(*relationship).value_or(relationship->target);
            if (!relationship->external) target.erase(0, target.find_first_not_of('/'));
            // An empty target falls through to the image parts by shape.
            if (!target.empty()) return target;
        }
        return image_part(shape.id);
    }

    std::string image_part(std::uint32_t shape_id) {
        // The map is built once per slide. try_emplace keeps the first image of a shape, and an
        // image without a part maps to an empty string.
        if (!image_parts_) {
            image_parts_.emplace();
            if (auto images = slide_.images())
                for (ImageRef& image : *images) image_parts_->try_emplace(image.shape_id, image.part.value_or(""));
        }
        const auto found = image_parts_->find(shape_id);
        // A shape with no image part gives an empty link target.
        return found == image_parts_->end() ? std::string() : found->second;
    }

    using Frames = std::unordered_map<std::string, Result<std::optional<std::string>>, SmallHash, std::equal_to<>>;

    // A chart's or diagram's block, its part read once however many frames
    // name it; a failure is recorded for each frame.
    template <class Render>
    std::optional<std::string> frame(Frames& frames, const std::string& rel_id, Render render) {
        auto found = frames.find(rel_id);
        // The result is stored whether it succeeded or failed, so a broken part is read once but
        // reported again for every frame naming it.
        if (found == frames.end()) found = frames.emplace(rel_id, render(rel_id)).first;
        if (found->second) return *found->second;
        report_.failed_frames.emplace_back(slide_.index, found->second.error().to_string());
        return std::nullopt;
    }

    const Slide& slide_;
    std::optional<const opc::Relationships*> rels_;
    Result<std::shared_ptr<const opc::Relationships>> read_rels_ = nullptr;
    bool images_;
    ChartForm charts_form_;
    ExtractReport& report_;
    std::optional<std::unordered_map<std::uint32_t, std::string>> image_parts_;
    Frames charts_;
    Frames diagrams_;
};

// The first title placeholder, which the slide's title comes from, and the
// first title placeholder that holds words.
struct TitleShapes {
    const Shape* first = nullptr;
    const Shape* with_words = nullptr;
};

TitleShapes title_shapes(const SlideContent& content) {
    TitleShapes found;
    ShapeWalk walk = content.walk();
    // The walk stops at the first title placeholder with words, so first is always at or before
    // with_words.
    for (const Shape* shape = walk.next(); shape && !found.with_words; shape = walk.next()) {
        if (!shape->placeholder || !is_title(*shape->placeholder)) continue;
        if (!found.first) found.first = shape;
        const TextBody* body = shape->text_body();
        if (body && has_words(body->paragraphs)) found.with_words = shape;
    }
    return found;
}

void notes_block(const Slide& slide, ExtractReport& report, std::vector<std::string>& blocks) {
    auto notes = slide.notes();
    if (!notes) {
        report.failed_notes.emplace_back(slide.index, notes.error().to_string());
        return;
    }
    // A slide with no notes part, or notes without words, adds no block; failures were recorded
    // above and do not stop the slide.
    if (!*notes || !has_words((*notes)->paragraphs)) return;
    std::string block = "> **Notes:**";
    for (const Paragraph& paragraph : (*notes)->paragraphs) {
        if (!has_words(paragraph)) continue;
        block += "\n> ";
        // Each paragraph with words becomes one quoted line, and paragraphs without words are
        // dropped.
        append_escaped(block, collapse_whitespace(paragraph.text()));
    }
    blocks.push_back(std::move(block));
}

void comment_blocks(const Slide& slide, ExtractReport& report, std::vector<std::string>& blocks) {
    auto comments = slide.comments();
    if (!comments) {
        // A failed read is recorded with the slide index, and the rest of the slide still renders.
        report.failed_comments.emplace_back(slide.index, comments.error().to_string());
        return;
    }
    for (const Comment& comment : *comments) {
        std::string block = "> **";
        // A comment without an author or date renders as "> **unknown (Comment):** text".
        append_escaped(block, comment.author.value_or("unknown"));
        block.append(" (").append(comment.reply ? "Reply" : "Comment");
        if (comment.date) block.append(", ").append(*comment.date);
        block += "):** ";
        append_escaped(block, collapse_whitespace(comment.text));
        blocks.push_back(std::move(block));
    }
}

}  // namespace

std::optional<std::string> Slide::shape_markdown(const Shape& shape, const opc::Relationships* rels, bool images,
                                                 ExtractReport& report) const {
    // Single shapes always get charts as tables and read relationships only through the pointer
    // given.
    return SlideMarkdown(*this, rels, images, ChartForm::table, report).shape(shape);
}

std::string Slide::markdown(const MarkdownOptions& options, ExtractReport& report) const {
    // The parse report is merged before the hidden check, so hidden slides still contribute it.
    merge_parse_report(report);
    if (hidden() && !options.hidden_slides) {
        // A skipped slide renders as an empty string, which markdown_at leaves out.
        add_saturating(report.hidden_slides_skipped, 1);
        return {};
    }
    std::vector<std::string> blocks;
    // The title shape is skipped only when the heading came from it, so no
    // title text is lost.
    const TitleShapes titles = title_shapes(*content);
    const Shape* heading_shape = nullptr;
    if (options.headings) {
        std::string heading;
        // The title becomes the heading only when the first title placeholder has words. If a
        // later one has the words, the heading is "Slide N" (index 0 gives "Slide 1"), and that
        // placeholder is rendered as an ordinary block.
        if (titles.with_words && titles.with_words == titles.first)
            if (const auto title = content->title()) heading = collapse_whitespace(*title);
        if (!heading.empty())
            heading_shape = titles.with_words;
        else
            heading = "Slide " + std::to_string(index + 1);
        blocks.push_back("## " + escape_inline(heading));
    }

    SlideMarkdown shapes(*this, std::nullopt, options.images, options.charts, report);
    ShapeWalk walk = content->walk(options.order);
    for (const Shape* shape = walk.next(); shape; shape = walk.next()) {
        // Only the shape the heading came from is skipped, so no title text appears twice.
        if (shape == heading_shape) continue;
        if (shape->hidden && !options.hidden_shapes) continue;
        // With furniture off, placeholders that is_furniture reports are dropped.
        if (!options.furniture && is_furniture(shape->placeholder)) continue;
        if (auto block = shapes.shape(*shape)) blocks.push_back(std::move(*block));
    }
    if (options.notes) notes_block(*this, report, blocks);
    if (options.comments) comment_blocks(*this, report, blocks);

    std::string out;
    for (const std::string& block : blocks) out.append(out.empty() ? "" : "\n\n").append(block);
    return out;
}

Result<std::pair<std::string, ExtractReport>> Document::markdown_at(std::span<const std::size_t> indexes,
                                                                    const MarkdownOptions& options) const {
    auto slides = render_slides_at(indexes, [&options](const Slide& slide, ExtractReport& report) {
        return slide.markdown(options, report);
    });
    if (!slides) return fail(slides.error());

    std::pair<std::string, ExtractReport> deck{std::string(), std::move(slides->second)};
    for (const std::string& markdown : slides->first) {
        // Empty slides are skipped so no two thematic breaks end up next to each other.
        if (markdown.empty()) continue;
        if (!deck.first.empty()) deck.first += "\n\n---\n\n";
        deck.first += markdown;
    }
    // The trailing newline is added only to a non-empty deck; a deck of empty slides gives an
    // empty string.
    if (!deck.first.empty()) deck.first += '\n';
    return deck;
}

}  // namespace velmora::core
