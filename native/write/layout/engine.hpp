// The layout engine: turns each slide of a deck into one or more planned
// slides. It chooses layouts, stacks the body and blocks in the content area,
// shares widths between columns, fits pictures at their aspect ratio, shrinks
// text towards the theme's minimum, continues long text and tables on further
// slides, and shrinks long titles. Integer arithmetic only.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "write/error.hpp"
#include "write/layout/metrics.hpp"
#include "write/model/model.hpp"
#include "write/model/units.hpp"

namespace velmora::write {

// The fixed rectangles of a slide size, clipped to the slide.
struct Geometry {
    SlideSize size;
    Emu margin = 0;
    Emu column_gap = 0;
    Rect title;
    Rect body;           // below a title
    Rect centred_title;  // the title layout's
    Rect subtitle;
    Rect untitled_body;  // on a slide without a title

    explicit Geometry(SlideSize size);
};

// The space between stacked items.
inline constexpr Emu item_gap = 228600;
// Columns nest at most this deep; deeper ones are refused.
inline constexpr std::size_t max_column_depth = 4;

// What the engine places: views into a slide's content, so that splitting
// long text or a long table copies nothing.
struct Item {
    // Paragraphs [begin, end) of a paragraph list.
    struct Lines {
        std::span<const Paragraph> all;
        std::size_t begin = 0;
        std::size_t end = 0;
        // Empty, or one for each of `all`: 1 where a paragraph continues the
        // one before it (sentences.hpp).
        std::span<const std::uint8_t> continues = {};
        std::span<const Paragraph> paragraphs() const { return all.subspan(begin, end - begin); }
        Lines range(std::size_t from, std::size_t to) const { return {all, from, to, continues}; }
    };
    struct Picture {
        const write::Picture* picture;
    };
    struct Chart {
        const write::Chart* chart;
    };
    // A table's rows [first, end), after a copy of its header row when it has one.
    struct Table {
        const write::Table* table;
        std::size_t first = 0;
        std::size_t end = 0;
        std::size_t row_count() const { return (table->header ? 1 : 0) + (end - first); }
        const std::vector<Text>& row(std::size_t i) const;
    };
    struct Columns {
        std::vector<Item> items;
    };

    std::variant<Lines, Picture, Table, Columns, Chart> content;

    static Item lines(std::span<const Paragraph> paragraphs) { return {Lines{paragraphs, 0, paragraphs.size()}}; }
    static Item table(const write::Table& table) {
        return {Table{&table, table.header ? std::size_t{1} : 0, table.rows.size()}};
    }
    // The item for a block, or nothing for an empty text block or empty columns.
    static std::optional<Item> from_block(const Block& block);
};

struct Measure {
    Emu preferred = 0;
    Emu minimum = 0;
    bool operator==(const Measure&) const = default;
};

struct Element {
    // The body placeholder; without a rectangle it keeps the layout's.
    struct Body {
        std::optional<Rect> rect;
        std::vector<Paragraph> paragraphs;
        std::uint32_t scale = 100;
    };
    struct TextBox {
        Rect rect;
        std::vector<Paragraph> paragraphs;
        std::uint32_t scale = 100;
    };
    struct Picture {
        SharedBytes data;
        std::optional<std::string> description;
        Rect rect;
    };
    // The rectangle's height is the table's total height.
    struct Table {
        Rows rows;
        std::vector<Emu> row_heights;
        std::vector<Emu> column_widths;
        Rect rect;
        std::uint32_t size = 0;
        bool header = true;
        std::vector<Align> align;
    };
    // One of the slide's fixed shapes, unchanged.
    struct Fixed {
        const write::Shape* shape;
    };
    struct Chart {
        const write::Chart* chart;
        Rect rect;
    };

    std::variant<Body, TextBox, Picture, Table, Fixed, Chart> content;
};

struct TitleSize {
    bool shrunk = false;
    std::uint32_t size = 0;
    bool operator==(const TitleSize&) const = default;
};

// One output slide.
struct Planned {
    std::vector<Element> elements;
    // Set when the slide has a title.
    std::optional<TitleSize> title;
    const Slide* source = nullptr;
    // Only on the first planned slide of a source slide.
    std::optional<Text> notes;
    Layout layout = Layout::blank;
};

// The default size of body text at an outline level, in points.
std::uint32_t level_size(const Theme& theme, std::uint8_t level);

class Heights;

class Engine {
public:
    Engine(const Theme& theme, SlideSize size);
    Engine(const Theme& theme, Geometry geometry);

    const Geometry& geometry() const { return geometry_; }
    // The smallest scale in percent that text shrinks to.
    std::uint32_t minimum_scale() const { return minimum_scale_; }

    Emu paragraph_height(const Paragraph& paragraph, Emu width, std::uint32_t scale) const;
    // The height of a lines item's paragraphs, pieces of one paragraph
    // joined; once past `cap`, some height past it.
    Emu lines_height(const Item::Lines& lines, Emu width, std::uint32_t scale, Heights& heights,
                     Emu cap = std::numeric_limits<Emu>::max()) const;
    // The widths of a table's columns in a table `width` wide, each sized
    // by its cells' text as share_columns shares the width out.
    std::vector<Emu> column_widths(const Rows& rows, bool header, Emu width, std::uint32_t scale) const;
    std::vector<Emu> table_rows(const Rows& rows, bool header, Emu width, std::uint32_t scale) const;
    // One table row whose cells are `widths` wide; a header row's text is bold.
    Emu row_height(std::span<const Text> cells, bool bold, std::span<const Emu> widths, std::uint32_t scale) const;
    Measure measure(const Item& item, Emu width, std::uint32_t scale) const;
    Measure measure(const Item& item, Emu width, std::uint32_t scale, Heights& heights) const;
    std::vector<std::uint32_t> weights(std::span<const Item> items) const;
    // Each column's rectangle within `area`, full height.
    std::vector<Rect> column_rects(std::span<const Item> items, Rect area) const;

    struct Placement {
        std::uint32_t scale = 100;
        std::vector<Measure> measures;
    };
    // The first candidate scale at which `items` fit in width × height.
    // Text shrinks no further than `floor` percent, nor than the minimum scale.
    std::optional<Placement> place(std::span<const Item> items, Emu width, Emu height, Heights& heights,
                                   std::uint32_t floor = 0) const;

    // Appends the elements of one item in its rectangle; the first item of a
    // planned slide, when it is text, becomes the body placeholder.
    void elements(const Item& item, Rect rect, std::uint32_t scale, bool first, Heights& heights,
                  std::vector<Element>& out) const;

    TitleSize title_size(const Text& title, Layout layout) const;

    // Scaling a size or spacing in points.
    static std::uint32_t scaled(std::uint64_t points, std::uint32_t scale);
    // The default size of body text at an outline level.
    std::uint32_t level_size(std::uint8_t level) const { return write::level_size(theme_, level); }

    const Theme& theme() const { return theme_; }
    Face body_face() const { return body_face_; }
    // The metric family a run is measured in.
    Face face_of(const Run& run) const;

private:
    // How a table cell's run is measured.
    RunMetrics cell_metrics(const Run& run, bool bold, std::uint32_t scale) const;

    const Theme& theme_;
    Geometry geometry_;
    Face body_face_;
    std::uint32_t minimum_scale_;
};

// Plans every slide of a deck in order. Fails for a slide size outside what
// the format allows, an empty table, or columns nested too deep.
Result<std::vector<Planned>> plan(const Presentation& deck);
// The same with an engine of the deck's theme.
Result<std::vector<Planned>> plan(const Presentation& deck, const Engine& engine);

}  // namespace velmora::write
