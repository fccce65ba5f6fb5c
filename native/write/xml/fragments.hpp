// The XML fragments of a new deck's parts: colours, backgrounds, level
// styles, paragraphs and runs, placeholders, pictures and tables. Each is a
// pure function of its inputs and of the deck-wide context, so a deck's
// bytes depend on nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "write/error.hpp"
#include "write/model/image.hpp"
#include "write/model/model.hpp"
#include "write/xml/part_out.hpp"

namespace velmora::write {

namespace style {

std::string color_xml(const Color& color, bool inverted);
// The fill of a background; `picture_id` names a picture background's image.
std::string bg_xml(const Background& background, std::string_view picture_id, bool inverted);
// The nine body levels at a text scale in percent.
std::string body_levels_xml(const Theme& theme, std::uint32_t scale);

}  // namespace style

namespace parts {

// State shared by all parts of one deck.
struct Ctx {
    struct Media {
        std::string name;
        SharedBytes bytes;
        ImageFormat format;
    };
    std::vector<Media> media;
    // Pictures met so far, for the number in an unsupported-picture error.
    std::uint64_t pictures = 0;
    bool inverted = false;
    // Indexes into `media` by a hash of their bytes, for finding pictures
    // stored before.
    std::unordered_multimap<std::size_t, std::size_t> media_by_hash{};
    // The charts in the order their slides show them; chart N is
    // ppt/charts/chartN.xml.
    std::vector<const Chart*> charts{};
    // Table and chart text in this colour instead of the slide's text colour.
    std::optional<Color> text{};

    // Numbers a chart's part and returns its target relative to a slide.
    std::string add_chart(const Chart& chart);

    // Stores picture bytes as a media part, once for bytes stored before,
    // and returns its target relative to a slide-level part, or nothing for
    // an unrecognised format.
    std::optional<std::string> add_media(const SharedBytes& bytes);
    // A background element; without a background, the `bg1` reference.
    Result<std::string> background_xml(const std::optional<Background>& background, Rels& rels);
};

// The transform of a shape at `rect`.
std::string transform(const Rect& rect);

// The graphic frame of a chart whose part the relationship `rel_id` names.
std::string chart_frame(std::uint32_t id, std::string_view rel_id, const Rect& rect);

// Where the bullets of a shape's paragraphs come from.
enum class Bullets : std::uint8_t {
    // A body placeholder: the master's body style.
    placeholder,
    // A text box with the body's levels as its own list style. Bullets are
    // also written on each paragraph, for readers that resolve only the
    // master's styles.
    body_box,
    // A free text box, without a list style: bullets and their indents are
    // written on each paragraph.
    free_box,
};

// Paragraphs with their runs; code runs in `code_font`.
std::string paragraphs_xml(std::span<const Paragraph> paragraphs, Bullets bullets, Rels& rels, bool inverted,
                           std::string_view code_font);

std::string placeholder_sp(std::uint32_t id, std::string_view name, std::string_view placeholder,
                           const std::optional<Rect>& rect, std::string_view body_properties,
                           std::string_view paragraphs);

// The text of a title or subtitle: its paragraphs without a list style,
// line ends in runs as line breaks, and runs without a size of their own at
// `size` points when given.
std::string text_xml(const Text& text, std::optional<std::uint32_t> size, Rels& rels, bool inverted,
                     std::string_view code_font);
// The text of notes: each line a paragraph of its own, as pressing Enter
// makes it.
std::string lines_xml(const Text& text, Rels& rels, bool inverted, std::string_view code_font);
// A master's prompt text paragraph.
std::string prompt_paragraph(std::string_view text);

Result<std::string> picture_xml(Ctx& ctx, Rels& rels, std::uint32_t id, std::string_view name,
                                const std::optional<std::string>& description, const SharedBytes& bytes,
                                const Rect& rect);

// What a table's graphic frame shows: cells whose runs without a size of
// their own take `size` points, the header row's runs bold; `align` gives
// the columns' alignments (columns past its end are left) for paragraphs
// left-aligned by default; one height per row and one width per column;
// runs without a colour of their own take `text` when it is set.
struct TableFrame {
    const Rows& rows;
    bool header = true;
    std::span<const Align> align;
    Rect rect;
    std::span<const Emu> row_heights;
    std::span<const Emu> column_widths;
    std::uint32_t size = 0;
    std::optional<Color> text = {};
};

Result<std::string> table_xml(std::uint32_t id, const TableFrame& frame, Rels& rels, bool inverted,
                              std::string_view code_font);

}  // namespace parts

}  // namespace velmora::write
