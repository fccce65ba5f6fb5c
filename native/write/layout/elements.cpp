/*
 * Turns one layout item and its rectangle into drawable elements, scaling explicit text sizes and
 * spacing by a percentage. Engine::elements dispatches on the item's variant. Text lines become a
 * body when first is set and a text box otherwise, and pictures are fitted to their aspect ratio.
 * Tables take column widths and row heights from Heights, and columns recurse into each column's
 * rectangle with first false. Elements are appended to out in that order.
 */
#include <algorithm>

#include "write/layout/engine.hpp"
#include "write/layout/heights.hpp"
#include "write/layout/sentences.hpp"
#include "write/model/image.hpp"

namespace velmora::write {

namespace {

// Explicit spacing and run sizes at `scale`; unset values stay unset.
std::vector<Paragraph> scaled_paragraphs(std::vector<Paragraph> out, std::uint32_t scale) {
    // At 100 nothing changes, and the copy is returned as given.
    if (scale == 100) return out;
    const auto scale_points = [&](std::optional<std::uint32_t>& points) {
        if (points) points = Engine::scaled(*points, scale);
    };
    for (Paragraph& paragraph : out) {
        scale_points(paragraph.space_before);
        scale_points(paragraph.space_after);
        for (Run& run : paragraph.runs) scale_points(run.size);
    }
    return out;
}

// The largest rectangle of the picture's aspect ratio (4:3 when unknown)
// inside `rect`, top-aligned and centred across.
Rect fit_picture(std::span<const std::uint8_t> bytes, Rect rect) {
    const auto natural = image::dimensions(bytes);
    // When the dimensions cannot be read, a 4:3 ratio is used.
    const Emu natural_width = natural ? natural->width : 4, natural_height = natural ? natural->height : 3;
    Emu width = rect.w;
    // The width fills the rectangle first: for a 1000×600 rect and an 800×600 image, height is
    // 750, over 600, so height becomes 600 and width 800, and x is offset by (1000 − 800) / 2 =
    // 100.
    Emu height = saturating_mul(width, natural_height) / natural_width;
    if (height > rect.h) {
        height = rect.h;
        width = saturating_mul(natural_width, height) / natural_height;
    }
    return {rect.x + (rect.w - width) / 2, rect.y, width, height};
}

}  // namespace

void Engine::elements(const Item& item, Rect rect, std::uint32_t scale, bool first, Heights& heights,
                      std::vector<Element>& out) const {
    struct Visitor {
        const Engine& engine;
        Rect rect;
        std::uint32_t scale;
        bool first;
        Heights& heights;
        std::vector<Element>& out;

        void operator()(const Item::Lines& lines) const {
            std::vector<Paragraph> paragraphs = scaled_paragraphs(
                joined(lines.paragraphs(), lines.continues.empty() ? lines.continues
                                                                   : lines.continues.subspan(lines.begin, lines.end - lines.begin)),
                scale);
            if (first) {
                out.push_back({Element::Body{rect, std::move(paragraphs), scale}});
            } else {
                out.push_back({Element::TextBox{rect, std::move(paragraphs), scale}});
            }
        }
        void operator()(const Item::Picture& picture) const {
            const write::Picture& source = *picture.picture;
            out.push_back({Element::Picture{source.data, source.description, fit_picture(source.data.bytes(), rect)}});
        }
        void operator()(const Item::Chart& chart) const { out.push_back({Element::Chart{chart.chart, rect}}); }
        void operator()(const Item::Table& table) const {
            Element::Table element{{}, {}, heights.column_widths(table, rect.w, scale), rect,
                                   Engine::scaled(engine.theme().table, scale), table.table->header, table.table->align};
            Emu total = 0;
            for (std::size_t i = 0; i < table.row_count(); ++i) {
                auto& row = element.rows.emplace_back();
                for (const Text& cell : table.row(i)) row.emplace_back(scaled_paragraphs(cell.paragraphs, scale));
                element.row_heights.push_back(heights.row(table, i, rect.w, scale));
                total = saturating_add(total, element.row_heights.back());
            }
            // A table forced onto a slide it overflows keeps to its rectangle;
            // its rows keep their heights.
            element.rect.h = std::min(total, rect.h);
            out.push_back({std::move(element)});
        }
        void operator()(const Item::Columns& columns) const {
            const std::vector<Rect> rects = engine.column_rects(columns.items, rect);
            for (std::size_t i = 0; i < columns.items.size(); ++i) {
                // first is false, so a column never produces a body.
                engine.elements(columns.items[i], rects[i], scale, false, heights, out);
            }
        }
    };
    std::visit(Visitor{*this, rect, scale, first, heights, out}, item.content);
}

}  // namespace velmora::write
