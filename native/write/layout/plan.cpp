/*
 * Turns each source slide of a deck into one or more planned slides. plan checks the slide size,
 * then runs the refusal checks and a SlidePlanner for each slide in order. The planner gathers the
 * slide's body and blocks into items and asks the engine to place them all in the body area. When
 * they do not fit, it splits them at the minimum scale and carries the rest on to further planned
 * slides: tables by rows with the header repeated, text by paragraphs or, for long paragraphs, by
 * sentence pieces. Fixed shapes and notes go only on a slide's first planned slide.
 */
#include <algorithm>
#include <deque>

#include "write/layout/engine.hpp"
#include "write/layout/heights.hpp"
#include "write/layout/sentences.hpp"
#include "write/model/chart_checks.hpp"

namespace velmora::write {

namespace {

// Taken off the room left for a text item before its paragraphs are fitted in divide; tables are
// fitted without it.
constexpr Emu vertical_insets = 91440;

// Prefixes a message with the slide's number, which plan counts from 1, as in "slide 3: ...".
std::string on_slide(std::size_t number, std::string_view message) {
    return "slide " + std::to_string(number) + ": " + std::string(message);
}

// A table counts as empty when it has no rows or its first row has no cells; later rows are not
// looked at.
bool is_empty(const Rows& rows) { return rows.empty() || rows.front().empty(); }

// Tables are divided into their columns and rows, so each needs a cell; and
// columns nest only so deep. Descends no deeper than the limit.
std::optional<std::string> refusal(std::span<const Block> blocks, std::size_t depth) {
    // Returns the first problem in block order. Columns are searched with the depth one more, and
    // a Columns block met when the depth already equals max_column_depth is refused, so with a
    // limit of 2 and a top-level call at 0 the third level of nesting is refused.
    for (const Block& block : blocks) {
        if (const auto* table = std::get_if<Table>(&block.content); table && is_empty(table->rows)) {
            return "a table needs at least one row of at least one cell";
        }
        if (const auto* chart = std::get_if<Chart>(&block.content)) {
            if (auto refused = charts::refusal(*chart)) return refused;
        }
        if (const auto* columns = std::get_if<Block::Columns>(&block.content)) {
            if (depth == max_column_depth) {
                return "columns nest more than " + std::to_string(max_column_depth) + " deep";
            }
            if (auto found = refusal(columns->blocks, depth + 1)) return found;
        }
    }
    return std::nullopt;
}

// Shapes are checked before blocks, so a shape's problem is reported first; charts are judged by
// charts::refusal.
std::optional<std::string> refusal(const Slide& slide) {
    for (const Shape& shape : slide.shapes) {
        if (const auto* table = std::get_if<Shape::Table>(&shape.content); table && is_empty(table->rows)) {
            return "a table needs at least one row of at least one cell";
        }
        if (const auto* chart = std::get_if<Shape::Chart>(&shape.content)) {
            if (auto refused = charts::refusal(chart->chart)) return refused;
        }
    }
    return refusal(slide.blocks, 0);
}

// Otherwise a title with text first gives title_and_content, a title and subtitle give title, a
// title alone gives title_only, and no title gives blank. A slide with no items is passed false,
// so it never gets title_and_content this way.
Layout choose_layout(const Slide& slide, bool starts_with_text) {
    if (slide.layout) return *slide.layout;
    if (starts_with_text && slide.title) return Layout::title_and_content;
    if (slide.title && slide.subtitle) return Layout::title;
    if (slide.title) return Layout::title_only;
    return Layout::blank;
}

bool is_lines(const Item& item) { return std::holds_alternative<Item::Lines>(item.content); }

// What one planned slide takes of the remaining items, and what moves on.
struct Split {
    // Items placed on this planned slide, in order.
    std::vector<Item> kept;
    // Items, or the remainder of a divided item, still to place on later planned slides.
    std::vector<Item> next;
};

// Plans one source slide into one or more planned slides.
class SlidePlanner {
public:
    // The body area depends only on whether the slide has a title, so every planned slide of one
    // source slide uses the same area.
    SlidePlanner(const Engine& engine, const Slide& slide)
        : engine_(engine), slide_(slide), heights_(engine),
          area_(slide.title ? engine.geometry().body : engine.geometry().untitled_body) {}

    // Appends this source slide's planned slides to `out`; a slide with no items still yields one
    // planned slide carrying its shapes and notes.
    Result<void> plan(std::size_t number, std::vector<Planned>& out) {
        std::vector<Item> remaining = items();
        if (remaining.empty()) {
            out.push_back(planned(choose_layout(slide_, false), true));
            return {};
        }
        // Each planned slide takes at least a paragraph, a row or an item.
        const std::size_t most = units(remaining);
        // units gives the loop one more try than there are items, paragraphs and rows: one text
        // item of 3 paragraphs and a table of 4 rows allow 1 + 1 + 3 + 1 + 4 = 10 slides before it
        // fails.
        for (std::size_t made = 0; !remaining.empty(); ++made) {
            if (made == most) return fail(Error::invalid(on_slide(number, "its content could not be laid out")));
            Split split;
            // Everything remaining is tried first; the items are split at the minimum scale, and
            // the kept part is placed again, only when the engine finds no placement.
            auto placement = engine_.place(remaining, area_.w, area_.h, heights_, floor_);
            if (placement) {
                split.kept = std::move(remaining);
            } else {
                split = split_at_minimum(remaining);
                placement = engine_.place(split.kept, area_.w, area_.h, heights_, floor_);
                // When even the kept part cannot be placed, each kept item is measured at the
                // floor scale and stacked as it is.
                if (!placement) placement = at_minimum(split.kept);
            }
            // Only the first planned slide of the source slide gets its shapes and notes.
            out.push_back(stacked(split.kept, *placement, made == 0));
            remaining = std::move(split.next);
        }
        return {};
    }

private:
    // The body text comes first as one item, then each block in order. Non-empty text blocks go
    // through lines_of, so long paragraphs may be cut, and blocks that from_block turns into
    // nothing are dropped.
    std::vector<Item> items() {
        std::vector<Item> items;
        if (!slide_.body.empty()) items.push_back(lines_of(slide_.body));
        for (const Block& block : slide_.blocks) {
            const auto* lines = std::get_if<Block::Lines>(&block.content);
            if (lines && !lines->empty()) {
                items.push_back(lines_of(*lines));
            } else if (auto item = Item::from_block(block)) {
                items.push_back(std::move(*item));
            }
        }
        return items;
    }

    // A paragraph taller than half the area is long: a slide holding one
    // continues its text at full size, cut at sentence ends, rather than
    // shrink it.
    Item lines_of(std::span<const Paragraph> paragraphs) {
        // Measured at full scale across the area's width.
        const auto is_long = [&](const Paragraph& paragraph) {
            return engine_.paragraph_height(paragraph, area_.w, 100) > area_.h / 2;
        };
        if (std::ranges::none_of(paragraphs, is_long)) return Item::lines(paragraphs);
        // Once any paragraph is long, the floor is full scale for every later placement on this
        // slide, not only for this item.
        floor_ = 100;
        // The item refers into pieces_, and its continues flags let fitting_joined measure the
        // pieces as joined.
        const Pieces& pieces = pieces_.emplace_back(cut_at_sentences(paragraphs, is_long));
        return {Item::Lines{pieces.paragraphs, 0, pieces.paragraphs.size(), pieces.continues}};
    }

    // A floor raised by lines_of overrides a smaller engine minimum.
    std::uint32_t floor_scale() const { return std::max(engine_.minimum_scale(), floor_); }

    // One, plus one for each item, plus each text item's paragraph count and each table's row
    // count.
    static std::size_t units(std::span<const Item> items) {
        std::size_t count = 1;
        for (const Item& item : items) {
            count += 1;
            if (const auto* lines = std::get_if<Item::Lines>(&item.content)) count += lines->end - lines->begin;
            if (const auto* table = std::get_if<Item::Table>(&item.content)) count += table->row_count();
        }
        return count;
    }

    Measure at_minimum(const Item& item) { return engine_.measure(item, area_.w, floor_scale(), heights_); }

    // A placement at the floor scale built from each item's own measure, used when the engine
    // finds none.
    Engine::Placement at_minimum(std::span<const Item> items) {
        Engine::Placement placement{floor_scale(), {}};
        for (const Item& item : items) placement.measures.push_back(at_minimum(item));
        return placement;
    }

    // At the minimum scale, takes items from the front while they fit; the
    // first that does not is split or moved on. When nothing fits at all,
    // that first item is balanced and forced onto this slide.
    Split split_at_minimum(std::span<const Item> remaining) {
        Split split;
        std::size_t taken = 0;
        Emu used = 0;
        // The first item is checked against the whole area, and later ones against what is left
        // after the gap before them. For an area of 1000 and a gap of 50, items of minimum 600 and
        // 400 keep only the first, since 400 > 1000 - 600 - 50.
        for (; taken < remaining.size(); ++taken) {
            const Emu height = at_minimum(remaining[taken]).minimum;
            if (taken == 0 ? height > area_.h : height > area_.h - used - item_gap) break;
            used = taken == 0 ? height : saturating_add(used, saturating_add(item_gap, height));
        }
        split.kept.assign(remaining.begin(), remaining.begin() + static_cast<std::ptrdiff_t>(taken));
        if (taken == remaining.size()) return split;
        // Nothing fit, so the first item must go on this slide and is given the whole area.
        const bool forced = taken == 0;
        const Emu room = forced ? area_.h : area_.h - used - item_gap;
        const Item& item = remaining[taken];
        // Text and tables are divided at the room left. Any other item cannot be divided, so it is
        // kept when forced and otherwise moved on whole.
        if (const auto* lines = std::get_if<Item::Lines>(&item.content)) {
            divide(*lines, room, forced, split);
        } else if (const auto* table = std::get_if<Item::Table>(&item.content)) {
            divide(*table, room, forced, split);
        } else {
            (forced ? split.kept : split.next).push_back(item);
        }
        // Every item after the divided one moves on unchanged, behind that item's remainder.
        split.next.insert(split.next.end(), remaining.begin() + static_cast<std::ptrdiff_t>(taken) + 1,
                          remaining.end());
        return split;
    }

    // Spreads `total` evenly over the pages it needs at `budget` each.
    static Emu balanced(Emu budget, Emu total) {
        // Callers pass the total less one, so an exact multiple does not count an extra page. With
        // a budget of 100, a total of 250 becomes 249, giving 3 pages of 84; 200 becomes 199,
        // giving 2 pages of 100; a total within one budget keeps the budget. The budget must be
        // above zero.
        const Emu pages = total / budget + 1;
        return pages >= 2 ? std::min(budget, total / pages + 1) : budget;
    }

    // How many of `count` heights, from the first, stay within `budget`.
    template <class HeightOf>
    static std::size_t fitting(std::size_t count, Emu budget, HeightOf height_of) {
        // Heights are summed with saturation, so an overflowing sum stops the count rather than
        // wrapping.
        Emu running = 0;
        std::size_t taken = 0;
        while (taken < count) {
            running = saturating_add(running, height_of(taken));
            if (running > budget) break;
            ++taken;
        }
        return taken;
    }

    // How many paragraphs of `lines`, from the first, stay within `budget`
    // with the pieces among them joined.
    std::size_t fitting_joined(const Item::Lines& lines, Emu budget, std::uint32_t scale) {
        // Each longer prefix is measured again as a whole, since joined pieces wrap differently
        // from separate ones.
        std::size_t taken = 0;
        while (lines.begin + taken < lines.end &&
               engine_.lines_height(lines.range(lines.begin, lines.begin + taken + 1), area_.w, scale, heights_, budget) <=
                   budget)
            ++taken;
        return taken;
    }

    void divide(const Item::Lines& lines, Emu room, bool forced, Split& split) {
        const std::uint32_t scale = floor_scale();
        // Keeping at least 1 means balanced never divides by zero.
        Emu budget = std::max<Emu>(room - vertical_insets, 1);
        // A forced item is spread evenly over the slides it needs, so its last slide is not left
        // nearly empty.
        if (forced) budget = balanced(budget, heights_.paragraphs(lines, area_.w, scale) - 1);
        const std::size_t count = lines.end - lines.begin;
        // Plain text, with no continues flags, is fitted paragraph by paragraph; text cut into
        // pieces is fitted with the pieces joined.
        std::size_t taken = lines.continues.empty()
            ? fitting(count, budget, [&](std::size_t i) { return heights_.paragraph(lines, i, area_.w, scale); })
            : fitting_joined(lines, budget, scale);
        // A forced item keeps at least one paragraph, so the planning loop always advances.
        if (forced) taken = std::max<std::size_t>(taken, 1);
        // When nothing fits and the item is not forced, the whole text moves on.
        if (taken > 0) split.kept.push_back({lines.range(lines.begin, lines.begin + taken)});
        if (taken < count) split.next.push_back({lines.range(lines.begin + taken, lines.end)});
    }

    void divide(const Item::Table& table, Emu room, bool forced, Split& split) {
        const std::uint32_t scale = floor_scale();
        // Row indices follow Item::Table::row: with a header, index 0 is the header and the count
        // includes it.
        const std::size_t header = table.table->header ? 1 : 0;
        const std::size_t count = table.row_count();
        const Emu header_height = header ? heights_.row(table, 0, area_.w, scale) : 0;
        Emu budget = room;
        if (forced) {
            const Emu body = heights_.rows(table, header, count, area_.w, scale);
            // Only the body rows are balanced; the header's height is added back because it
            // repeats on every slide.
            budget = saturating_add(balanced(std::max<Emu>(room - header_height, 1), body - 1), header_height);
        }
        std::size_t taken = fitting(count, budget, [&](std::size_t i) { return heights_.row(table, i, area_.w, scale); });
        if (forced) {
            // A forced table keeps at least the header and one data row, or every row of a shorter
            // table.
            taken = std::max(taken, std::min(header + 1, count));
        } else if (taken <= header) {
            taken = 0;  // only the header would stay: the whole table moves on
        }
        if (taken == 0) {
            split.next.push_back({table});
            return;
        }
        // taken counts the header row, so the data rows kept number taken - header. With a header,
        // first at 1 and 4 rows taken, the piece ends before row 4 and the continuation starts
        // there.
        const std::size_t split_at = table.first + (taken - header);
        split.kept.push_back({Item::Table{table.table, table.first, split_at}});
        // A continuation only when rows remain; it repeats the header.
        if (split_at < table.end) split.next.push_back({Item::Table{table.table, split_at, table.end}});
    }

    // Every planned slide gets the source, the layout, and, when the slide has a title, a title
    // size worked out for that layout.
    Planned planned(Layout layout, bool first) const {
        Planned planned;
        planned.source = &slide_;
        planned.layout = layout;
        if (first) {
            for (const Shape& shape : slide_.shapes) planned.elements.emplace_back(Element::Fixed{&shape});
            planned.notes = slide_.notes;
        }
        if (slide_.title) planned.title = engine_.title_size(*slide_.title, layout);
        return planned;
    }

    // Stacks the kept items top to bottom, sharing out the room left over in
    // favour of the items that prefer more than their minimum.
    Planned stacked(std::span<const Item> kept, const Engine::Placement& placement, bool first) {
        // The layout follows whether the first kept item is text, so the planned slides of one
        // source slide may differ in layout.
        const Layout layout = choose_layout(slide_, is_lines(kept.front()));
        Planned out = planned(layout, first);
        std::vector<Element> elements;
        // The slack is the area less the gaps between items and the sum of their minimums, never
        // below zero.
        Emu slack = area_.h - item_gap * (static_cast<Emu>(kept.size()) - 1);
        for (const Measure& measure : placement.measures) slack = saturating_add(slack, -measure.minimum);
        slack = std::max<Emu>(slack, 0);
        const Emu bottom = area_.y + area_.h;
        Emu y = area_.y;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const Measure& measure = placement.measures[i];
            // Extra height goes to the items in order, each up to its preferred height, until the
            // slack runs out, so earlier items are served first.
            const Emu granted = std::min(measure.preferred - measure.minimum, slack);
            slack -= granted;
            const Emu height = measure.minimum + granted;
            // An item forced onto a slide it overflows keeps to the area.
            const Emu top = std::min(y, bottom);
            // The height is cut to what is left of the area below the top; only the first item is
            // passed true.
            engine_.elements(kept[i], {area_.x, top, area_.w, std::min(height, bottom - top)}, placement.scale,
                             i == 0, heights_, elements);
            y = saturating_add(saturating_add(y, height), item_gap);
        }
        // Text alone on a title-and-content slide at full size takes the
        // layout's body position.
        if (slide_.title && kept.size() == 1 && placement.scale == 100 && layout == Layout::title_and_content) {
            if (auto* body = std::get_if<Element::Body>(&elements.front().content)) body->rect.reset();
        }
        // The stacked items' elements come first, followed by the fixed shapes that planned added.
        elements.insert(elements.end(), std::make_move_iterator(out.elements.begin()),
                        std::make_move_iterator(out.elements.end()));
        out.elements = std::move(elements);
        return out;
    }

    const Engine& engine_;
    const Slide& slide_;
    // Passed to every engine call that measures or places this slide's items.
    Heights heights_;
    // The body area, chosen once from whether the slide has a title.
    Rect area_;
    // Long paragraphs cut at their sentence ends; a deque, so that items
    // keep viewing them as more are added.
    std::deque<Pieces> pieces_;
    // The smallest scale the slide's text may shrink to, besides the theme's minimum.
    std::uint32_t floor_ = 0;
};

}  // namespace

// With a header, index 0 is always rows[0] and index i above it is rows[first + i - 1], so every
// piece of a split table starts with the header; without one, index i is rows[first + i].
const std::vector<Text>& Item::Table::row(std::size_t i) const {
    if (table->header) return table->rows[i == 0 ? 0 : first + i - 1];
    return table->rows[first + i];
}

// Gives nothing for empty text and for columns whose children all give nothing. Columns convert
// their children recursively, so text inside columns never passes through lines_of and is never
// cut at sentences.
std::optional<Item> Item::from_block(const Block& block) {
    struct Visitor {
        std::optional<Item> operator()(const Block::Lines& lines) const {
            if (lines.empty()) return std::nullopt;
            return Item::lines(lines);
        }
        // Pictures and charts are held by pointer, so the block must outlive the item.
        std::optional<Item> operator()(const write::Picture& picture) const { return Item{Picture{&picture}}; }
        std::optional<Item> operator()(const write::Chart& chart) const { return Item{Chart{&chart}}; }
        std::optional<Item> operator()(const write::Table& table) const { return Item::table(table); }
        std::optional<Item> operator()(const Block::Columns& columns) const {
            Columns out;
            for (const Block& child : columns.blocks) {
                if (auto item = from_block(child)) out.items.push_back(std::move(*item));
            }
            if (out.items.empty()) return std::nullopt;
            return Item{std::move(out)};
        }
    };
    return std::visit(Visitor{}, block.content);
}

// Uses an engine made from the deck's own theme and size.
Result<std::vector<Planned>> plan(const Presentation& deck) { return plan(deck, Engine(deck.theme, deck.size)); }

Result<std::vector<Planned>> plan(const Presentation& deck, const Engine& engine) {
    // Both sides are checked inclusively against the smallest and largest side allowed.
    const auto allowed = [](Emu side) { return side >= smallest_slide_side && side <= largest_slide_side; };
    if (!allowed(deck.size.cx) || !allowed(deck.size.cy)) {
        return fail(Error::invalid("slide size " + std::to_string(deck.size.cx) + " by " +
                                   std::to_string(deck.size.cy) +
                                   " EMU is outside the 914400 to 51206400 EMU (1 to 56 inches) a deck allows"));
    }
    std::vector<Planned> out;
    for (std::size_t i = 0; i < deck.slides.size(); ++i) {
        // Slides are checked and planned one by one, numbered from 1 in messages; the first
        // refusal or planning failure ends the whole plan with no slides returned.
        if (auto refused = refusal(deck.slides[i])) return fail(Error::invalid(on_slide(i + 1, *refused)));
        if (auto planned = SlidePlanner(engine, deck.slides[i]).plan(i + 1, out); !planned) {
            return std::unexpected(std::move(planned.error()));
        }
    }
    return out;
}

}  // namespace velmora::write
