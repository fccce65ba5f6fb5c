// The deck model the writer builds packages from: plain data, separate from
// the reading side's model. Positions and sizes are EMU (units.hpp); font
// sizes and paragraph spacing are whole points.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "write/error.hpp"
#include "write/model/background.hpp"
#include "write/model/color.hpp"
#include "write/model/layouts.hpp"
#include "write/model/shared_bytes.hpp"
#include "write/model/theme.hpp"
#include "write/model/units.hpp"

namespace velmora::write {

namespace edit {
class Deck;
}

enum class Align : std::uint8_t { left, center, right, justify };

std::optional<Align> parse_align(std::string_view name);
std::string_view align_name(Align align);

struct Run {
    std::string text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<std::uint32_t> size;
    std::optional<Color> color;
    std::optional<std::string> font;
    std::optional<std::string> link;
    // Set in the theme's code font (unless `font` names another) and
    // measured as monospace.
    bool code = false;

    bool operator==(const Run&) const = default;
};

struct Paragraph {
    std::vector<Run> runs;
    std::uint8_t level = 0;
    bool bullet = false;
    // Numbered instead of bulleted (1., 2., ...), counting from this number
    // over the run of numbered paragraphs it starts.
    std::optional<std::uint32_t> numbered;
    Align align = Align::left;
    std::optional<std::uint32_t> space_before;
    std::optional<std::uint32_t> space_after;

    bool operator==(const Paragraph&) const = default;
};

// The text of a title, subtitle, table cell or speaker notes: paragraphs of
// runs. A plain string is one paragraph of one run without formatting; its
// line ends stay in the run, and a title writes them as line breaks, a cell
// and notes as paragraphs of their own.
struct Text {
    std::vector<Paragraph> paragraphs;

    Text() = default;
    Text(std::string plain);
    Text(const char* plain) : Text(std::string(plain)) {}
    explicit Text(std::vector<Paragraph> paragraphs) : paragraphs(std::move(paragraphs)) {}
    // One paragraph of `runs`.
    static Text of_runs(std::vector<Run> runs);

    // The runs' texts, paragraphs joined by line feeds.
    std::string plain() const;

    bool operator==(const Text&) const = default;
};

using Rows = std::vector<std::vector<Text>>;

struct Table {
    Rows rows;
    bool header = true;
    // The alignment of each column's cells; columns past the end are left.
    std::vector<Align> align;

    bool operator==(const Table&) const = default;
};

struct Picture {
    SharedBytes data;
    std::optional<std::string> description;

    bool operator==(const Picture&) const = default;
};

// The kinds of chart a deck can hold: the stacked and percent forms stack
// their series, the percent forms to 100%.
enum class ChartKind : std::uint8_t {
    column, bar, line, area, pie, doughnut, scatter,
    column_stacked, bar_stacked, area_stacked,
    column_stacked_percent, bar_stacked_percent, area_stacked_percent,
};

// "column", "bar_stacked", "area_stacked_percent", ...
std::optional<ChartKind> parse_chart_kind(std::string_view name);
std::string_view chart_kind_name(ChartKind kind);
// Every kind's name, joined by ", ", as messages list them.
std::string chart_kind_list();

struct ChartSeries {
    std::string name;
    // Absent values are gaps.
    std::vector<std::optional<double>> values;

    bool operator==(const ChartSeries&) const = default;
};

// A chart of data, written with its data as an embedded workbook.
struct Chart {
    ChartKind kind = ChartKind::column;
    // The category of each point; a scatter chart has x values instead.
    std::vector<std::string> categories;
    std::vector<double> x_values;
    std::vector<ChartSeries> series;
    std::optional<std::string> title;
    bool legend = true;
    // Each point's value shown beside it.
    bool labels = false;
    // The values' Excel number format; General without one.
    std::optional<std::string> number_format;
    // The series' colours (a pie's: its points'); the theme's accents in turn without them.
    std::vector<Color> colors;

    bool operator==(const Chart&) const = default;
};

// Content the layout engine places below the body.
struct Block {
    using Lines = std::vector<Paragraph>;
    // Blocks set side by side; they may nest.
    struct Columns {
        std::vector<Block> blocks;
        bool operator==(const Columns&) const = default;
    };

    std::variant<Lines, Picture, Table, Columns, Chart> content;

    bool operator==(const Block&) const = default;
};

// Content at a fixed position.
struct Shape {
    struct TextBox {
        Rect rect;
        std::vector<Paragraph> paragraphs;
        bool operator==(const TextBox&) const = default;
    };
    struct Picture {
        Rect rect;
        SharedBytes data;
        std::string name;
        std::optional<std::string> description;
        bool operator==(const Picture&) const = default;
    };
    struct Table {
        Rect rect;
        Rows rows;
        bool header = true;
        bool operator==(const Table&) const = default;
    };
    struct Chart {
        Rect rect;
        write::Chart chart;
        bool operator==(const Chart&) const = default;
    };

    std::variant<TextBox, Picture, Table, Chart> content;

    bool operator==(const Shape&) const = default;
};

// Whose look a slide imported from another deck takes: the deck it joins
// (it goes on that deck's layout of the same name and type) or its own
// deck (it keeps its layout, master and theme, brought along).
enum class Formatting : std::uint8_t { destination, source };

// A slide of an opened deck, carried over unchanged with what it uses.
struct CarriedSlide {
    std::shared_ptr<const edit::Deck> deck;
    std::string part;  // "/ppt/slides/slide1.xml"
    Formatting formatting = Formatting::destination;

    bool operator==(const CarriedSlide&) const = default;
};

struct Slide {
    std::optional<Text> title;
    std::optional<Text> subtitle;
    std::optional<Layout> layout;
    std::optional<Text> notes;
    bool hidden = false;
    std::optional<Background> background;
    bool inverted = false;
    std::vector<Paragraph> body;
    std::vector<Block> blocks;
    std::vector<Shape> shapes;
    // A layout of the opened deck this slide is added to, by name or by one
    // of the layout keys; it takes the place of `layout`.
    std::optional<std::string> layout_name;
    // Set for a slide of an opened deck; the fields above are then unused.
    std::optional<CarriedSlide> carried;

    // Appends a fixed picture named "Picture N", N counting the shapes
    // already on the slide plus one.
    Slide& picture(SharedBytes data, Rect rect);

    bool operator==(const Slide&) const = default;
};

struct Metadata {
    std::optional<std::string> title;
    std::string creator = "velmora";
    std::optional<std::string> subject;
    std::optional<std::string> keywords;
    // W3C date-time for both created and modified; fixed so that two saves
    // of one deck give the same bytes.
    std::string timestamp = "2000-01-01T00:00:00Z";

    bool operator==(const Metadata&) const = default;
};

// What a saved package is: its main part's content type, and whether it
// keeps macros.
struct Flavor {
    enum class Kind : std::uint8_t { presentation, template_deck, slideshow };
    Kind kind = Kind::presentation;
    bool macros = false;

    // From a file name's extension: .potx and .potm templates, .ppsx and
    // .ppsm slide shows, the "m" forms with macros; anything else a presentation.
    static Flavor of_path(std::string_view path);
    std::string_view main_content_type() const;
};

struct Presentation {
    SlideSize size;
    Metadata metadata;
    Theme theme = *Theme::preset("office");
    std::vector<Slide> slides;
    // The deck this one was opened from: its parts are carried over, and
    // new slides go onto its layouts.
    std::shared_ptr<const edit::Deck> opened;

    // The package bytes.
    Result<std::vector<std::uint8_t>> to_bytes(Flavor flavor = {}) const;
    // How many slides saving writes for each slide, in order: more than one
    // where the layout engine continues a slide's content on further slides.
    Result<std::vector<std::size_t>> written_slide_counts() const;
    // Writes the deck to `path`, as the flavor its extension names,
    // replacing any file there only once the new one is complete.
    Result<void> save(const std::string& path) const;
};

// "widescreen" or "16:9", "standard" or "4:3".
std::optional<SlideSize> named_size(std::string_view name);

}  // namespace velmora::write
