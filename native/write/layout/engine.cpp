#include "write/layout/engine.hpp"

#include <algorithm>

#include "write/layout/heights.hpp"
#include "write/layout/sentences.hpp"
#include "write/layout/table_columns.hpp"
#include "write/model/image.hpp"

namespace velmora::write {

namespace {

// Left and right insets of a text box, and top and bottom.
constexpr Emu horizontal_insets = 182880;
constexpr Emu vertical_insets = 91440;
constexpr Emu level_indent = 457200;
// A picture may shrink to one inch; a chart only to two and a half, below
// which its axes, labels and legend leave no room for the plot.
constexpr Emu smallest_picture = 914400;
constexpr Emu smallest_chart = 2286000;

std::uint32_t minimum_scale_of(const Theme& theme) {
    const std::uint64_t scale = std::uint64_t{theme.minimum} * 100 / std::max<std::uint32_t>(theme.body, 1);
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(scale, 1, 100));
}

// The candidate scales from 100 down in steps of 5 while above the minimum,
// then the minimum.
std::vector<std::uint32_t> candidate_scales(std::uint32_t minimum) {
    std::vector<std::uint32_t> scales{100};
    if (minimum >= 100) return scales;
    for (std::uint32_t scale = 95; scale > minimum; scale -= 5) scales.push_back(scale);
    scales.push_back(minimum);
    return scales;
}

}  // namespace

Engine::Engine(const Theme& theme, SlideSize size) : Engine(theme, Geometry(size)) {}

Engine::Engine(const Theme& theme, Geometry geometry)
    : theme_(theme), geometry_(geometry), body_face_(Face::for_font(theme.minor_font)),
      minimum_scale_(minimum_scale_of(theme)) {}

std::uint32_t Engine::scaled(std::uint64_t points, std::uint32_t scale) {
    const std::uint64_t value = (points * scale + 50) / 100;
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(value, 1, UINT32_MAX));
}

std::uint32_t level_size(const Theme& theme, std::uint8_t level) {
    const auto less = [&](std::uint32_t by) { return theme.body > by ? theme.body - by : 0; };
    return std::max({less(4u * level), less(10), 1u});
}

// Code is set in the theme's code font, which is measured as monospace
// whatever its name.
Face Engine::face_of(const Run& run) const {
    if (run.font) return Face::for_font(*run.font);
    return run.code ? Face{Face::monospace} : body_face_;
}

Emu Engine::paragraph_height(const Paragraph& paragraph, Emu width, std::uint32_t scale) const {
    Emu text_width = width - horizontal_insets - level_indent * paragraph.level;
    if (paragraph.numbered) {
        text_width -= number_indent;
    } else if (paragraph.bullet) {
        text_width -= bullet_indent;
    }
    const std::uint32_t default_size = level_size(paragraph.level);
    const auto metrics = [&](const Run& run) {
        return RunMetrics{scaled(run.size.value_or(default_size), scale), face_of(run), run.bold};
    };
    const auto lines = static_cast<Emu>(std::min<std::uint64_t>(line_count(paragraph.runs, text_width, metrics), INT64_MAX));
    Emu line = paragraph.runs.empty() ? line_height(body_face_, scaled(default_size, scale)) : 0;
    for (const Run& run : paragraph.runs) {
        const RunMetrics measured = metrics(run);
        line = std::max(line, line_height(measured.face, measured.size));
    }
    const std::uint64_t spacing = std::uint64_t{paragraph.space_before.value_or(paragraph.level == 0 ? 10 : 5)} +
                                  paragraph.space_after.value_or(0);
    return saturating_add(saturating_mul(line, lines), Emu{scaled(spacing, scale)} * emu_per_point);
}

RunMetrics Engine::cell_metrics(const Run& run, bool bold, std::uint32_t scale) const {
    return {scaled(run.size.value_or(theme_.table), scale), face_of(run), run.bold || bold};
}

// Columns are measured over all the table's rows, so that a table continued
// on further slides keeps its columns.
std::vector<Emu> Engine::column_widths(const Rows& rows, bool header, Emu width, std::uint32_t scale) const {
    std::size_t columns = 0;
    for (const auto& row : rows) columns = std::max(columns, row.size());
    std::vector<ColumnExtent> extents(columns, {horizontal_insets, horizontal_insets});
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const bool bold = header && r == 0;
        const auto metrics = [&](const Run& run) { return cell_metrics(run, bold, scale); };
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            for (const Paragraph& paragraph : rows[r][c].paragraphs) {
                const TextExtent extent = text_extent(paragraph.runs, metrics);
                extents[c].minimum = std::max(extents[c].minimum, saturating_add(extent.word, horizontal_insets));
                extents[c].maximum = std::max(extents[c].maximum, saturating_add(extent.line, horizontal_insets));
            }
        }
    }
    return share_columns(extents, width);
}

Emu Engine::row_height(std::span<const Text> cells, bool bold, std::span<const Emu> widths,
                       std::uint32_t scale) const {
    const auto metrics = [&](const Run& run) { return cell_metrics(run, bold, scale); };
    const RunMetrics empty{scaled(theme_.table, scale), body_face_, bold};
    Emu tallest = table_line_height(body_face_, empty.size);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const Emu width = (c < widths.size() ? widths[c] : 0) - horizontal_insets;
        tallest = std::max(tallest, text_height(cells[c].paragraphs, width, metrics, table_line_height, empty));
    }
    return saturating_add(tallest, vertical_insets);
}

std::vector<Emu> Engine::table_rows(const Rows& rows, bool header, Emu width, std::uint32_t scale) const {
    const std::vector<Emu> widths = column_widths(rows, header, width, scale);
    std::vector<Emu> heights;
    heights.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        heights.push_back(row_height(rows[i], header && i == 0, widths, scale));
    }
    return heights;
}

Emu Engine::lines_height(const Item::Lines& lines, Emu width, std::uint32_t scale, Heights& heights, Emu cap) const {
    if (lines.continues.empty()) return heights.paragraphs(lines, width, scale);
    // Pieces of a paragraph set together take the lines of the paragraph
    // they join into, fewer than each piece would alone. Past `cap` the
    // rest is not measured, so that measuring what remains of a very long
    // text on each slide stays linear in what one slide holds.
    Emu total = 0;
    for (std::size_t begin = lines.begin; begin < lines.end && total <= cap;) {
        std::size_t end = begin + 1;
        while (end < lines.end && lines.continues[end]) ++end;
        for (const Paragraph& paragraph : joined(lines.all.subspan(begin, end - begin), lines.continues.subspan(begin, end - begin)))
            total = saturating_add(total, paragraph_height(paragraph, width, scale));
        begin = end;
    }
    return total;
}

Measure Engine::measure(const Item& item, Emu width, std::uint32_t scale) const {
    Heights heights(*this);
    return measure(item, width, scale, heights);
}

Measure Engine::measure(const Item& item, Emu width, std::uint32_t scale, Heights& heights) const {
    struct Visitor {
        const Engine& engine;
        Emu width;
        std::uint32_t scale;
        Heights& heights;

        Measure operator()(const Item::Lines& lines) const {
            // Nothing taller than the slide fits on it, so measuring stops there.
            const Emu height = saturating_add(
                engine.lines_height(lines, width, scale, heights, engine.geometry().size.cy), vertical_insets);
            return {height, height};
        }
        Measure operator()(const Item::Picture& picture) const {
            const auto size = image::dimensions(picture.picture->data.bytes());
            const Emu natural = size ? saturating_mul(width, size->height) / size->width : width * 3 / 4;
            return {natural, std::min(natural, smallest_picture)};
        }
        // A chart takes a 4:3 box, and shrinks no further than it stays readable.
        Measure operator()(const Item::Chart&) const {
            const Emu natural = width * 3 / 4;
            return {natural, std::min(natural, smallest_chart)};
        }
        Measure operator()(const Item::Table& table) const {
            const Emu height = heights.rows(table, 0, table.row_count(), width, scale);
            return {height, height};
        }
        Measure operator()(const Item::Columns& columns) const {
            const std::vector<Rect> rects = engine.column_rects(columns.items, {0, 0, width, 0});
            Measure largest;
            for (std::size_t i = 0; i < columns.items.size(); ++i) {
                const Measure child = engine.measure(columns.items[i], rects[i].w, scale, heights);
                largest = {std::max(largest.preferred, child.preferred), std::max(largest.minimum, child.minimum)};
            }
            return largest;
        }
    };
    return std::visit(Visitor{*this, width, scale, heights}, item.content);
}

std::vector<std::uint32_t> Engine::weights(std::span<const Item> items) const {
    // Pictures and charts beside text take the narrower column.
    const auto is_picture = [](const Item& item) {
        return std::holds_alternative<Item::Picture>(item.content) || std::holds_alternative<Item::Chart>(item.content);
    };
    std::vector<std::uint32_t> weights(items.size(), 1);
    if (items.size() == 2 && std::ranges::count_if(items, is_picture) == 1) {
        for (std::size_t i = 0; i < 2; ++i) weights[i] = is_picture(items[i]) ? 5 : 7;
    }
    return weights;
}

// Columns share the width less the gaps between them by weight. When the
// gaps alone would be wider than the area they narrow to fit, so that no
// column is ever less than zero wide.
std::vector<Rect> Engine::column_rects(std::span<const Item> items, Rect area) const {
    const std::vector<std::uint32_t> weights = this->weights(items);
    const auto count = static_cast<Emu>(items.size());
    Emu gap = geometry_.column_gap;
    if (count > 1 && gap > area.w / (count - 1)) gap = std::max<Emu>(area.w, 0) / (count - 1);
    const Emu shared = std::max<Emu>(area.w - gap * std::max<Emu>(count - 1, 0), 0);
    Emu total = 0;
    for (const std::uint32_t weight : weights) total += weight;
    total = std::max<Emu>(total, 1);
    std::vector<Rect> rects;
    rects.reserve(items.size());
    Emu x = area.x;
    for (const std::uint32_t weight : weights) {
        const Emu width = static_cast<Emu>(static_cast<__int128>(shared) * weight / total);
        rects.push_back({x, area.y, width, area.h});
        x += width + gap;
    }
    return rects;
}

std::optional<Engine::Placement> Engine::place(std::span<const Item> items, Emu width, Emu height,
                                               Heights& heights, std::uint32_t floor) const {
    for (const std::uint32_t scale : candidate_scales(std::max(minimum_scale_, floor))) {
        Placement placement{scale, {}};
        Emu used = item_gap * (static_cast<Emu>(items.size()) - 1);
        for (const Item& item : items) {
            placement.measures.push_back(measure(item, width, scale, heights));
            used = saturating_add(used, placement.measures.back().minimum);
        }
        if (used <= height) return placement;
    }
    return std::nullopt;
}

TitleSize Engine::title_size(const Text& title, Layout layout) const {
    const bool title_slide = layout == Layout::title;
    const Rect& rect = title_slide ? geometry_.centred_title : geometry_.title;
    const std::uint32_t start = title_slide ? theme_.display : theme_.title;
    const Face face = Face::for_font(theme_.major_font);
    const auto fits = [&](std::uint32_t size) {
        const auto metrics = [&](const Run& run) {
            return RunMetrics{run.size.value_or(size), run.font || run.code ? face_of(run) : face, run.bold};
        };
        const Emu height = text_height(title.paragraphs, rect.w - horizontal_insets, metrics, line_height,
                                       {size, face, false});
        return rect.h >= saturating_add(height, vertical_insets);
    };
    if (fits(start)) return {false, start};
    const std::uint32_t minimum = std::max<std::uint32_t>(theme_.minimum, 1);
    std::uint32_t size = start;
    // A size whose single line is taller than the rectangle cannot fit, so
    // the steps start below the largest size whose one line could.
    const Emu room = rect.h - vertical_insets;
    const Emu tallest = room < 0 ? 0 : ((room + 1) * 100000 - 1) / (Emu{face.line_height_factor()} * 1143000);
    if (size > tallest) size -= static_cast<std::uint32_t>((size - tallest - 1) / 2 * 2);
    while (size > std::uint64_t{minimum} + 2) {
        size -= 2;
        if (fits(size)) return {true, size};
    }
    // Never larger than the starting size, even when that is below the minimum.
    return {true, std::min(minimum, start)};
}

}  // namespace velmora::write
