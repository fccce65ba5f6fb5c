// The in-memory form of one slide-family part: a tree of shapes in z-order,
// each with its non-visual properties, an optional transform and one kind of
// content. It records what the part states and nothing it inherits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora::core {

enum class PlaceholderKind : std::uint8_t {
    Title, Body, CtrTitle, SubTitle, Dt, SldNum, Ftr, Hdr, Obj, Chart, Tbl, ClipArt, Dgm, Media, Pic, SldImg, Other,
};

// The kind named by a `p:ph` type attribute, compared exactly.
PlaceholderKind parse_placeholder_kind(std::string_view value);
// The name the Python classes show: the attribute value, or "other".
std::string_view placeholder_name(PlaceholderKind kind);
inline bool is_title(PlaceholderKind kind) { return kind == PlaceholderKind::Title || kind == PlaceholderKind::CtrTitle; }

struct RunProps {
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strike;
    std::optional<std::uint32_t> size;  // hundredths of a point
    std::optional<std::string> lang;
    std::optional<std::string> typeface;
    std::optional<std::string> hyperlink;  // relationship id

    bool operator==(const RunProps&) const = default;
};

enum class RunKind : std::uint8_t { Text, LineBreak, Field };
std::string_view run_kind_name(RunKind kind);

struct Run {
    RunKind kind = RunKind::Text;
    std::string text;
    RunProps props;
    std::string field_type;  // a field's `type`

    bool operator==(const Run&) const = default;
};

struct Bullet {
    enum class Kind : std::uint8_t { Inherited, None, Char, AutoNumber, Picture };
    Kind kind = Kind::Inherited;
    std::string text;         // Char: the character(s); AutoNumber: the scheme
    std::uint32_t start = 1;  // AutoNumber

    bool operator==(const Bullet&) const = default;
};
std::string_view bullet_kind_name(Bullet::Kind kind);

struct Paragraph {
    std::vector<Run> runs;
    Bullet bullet;
    std::uint8_t level = 0;  // 0 to 8

    // The runs' text in order, a line break as "\n".
    std::string text() const;
    void write_text(std::string& out) const;

    bool operator==(const Paragraph&) const = default;
};

struct TextBody {
    std::vector<Paragraph> paragraphs;

    // Appends the paragraphs' texts separated by "\n".
    void write_text(std::string& out) const;
    std::string text() const;

    bool operator==(const TextBody&) const = default;
};

struct Frame {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t cx = 0;
    std::int64_t cy = 0;
    std::int64_t rotation = 0;  // 60000ths of a degree

    bool operator==(const Frame&) const = default;
};

struct Picture {
    std::optional<std::string> embed;
    std::optional<std::string> link;
    std::optional<std::string> media;

    // The image relationship: `embed`, else `link`.
    const std::optional<std::string>& image() const { return embed ? embed : link; }
    bool operator==(const Picture&) const = default;
};

struct OleObject {
    std::optional<std::string> prog_id;
    std::optional<std::string> rel_id;
    std::optional<Picture> preview;

    bool operator==(const OleObject&) const = default;
};

struct Cell {
    TextBody body;
    std::uint32_t grid_span = 1;
    std::uint32_t row_span = 1;
    bool h_merge = false;
    bool v_merge = false;

    bool is_origin() const { return !h_merge && !v_merge; }
    bool operator==(const Cell&) const = default;
};

struct Row {
    std::int64_t height = 0;
    std::vector<Cell> cells;

    bool operator==(const Row&) const = default;
};

struct Table {
    std::vector<std::int64_t> column_widths;
    std::vector<Row> rows;

    // Each row's cell texts, without the cells merged into others.
    std::vector<std::vector<std::string>> text_rows() const;
    bool operator==(const Table&) const = default;
};

struct Shape;

// The alternatives of `Content` besides the records above.
struct Group {
    std::vector<Shape> shapes;
    bool operator==(const Group&) const;
};
struct ChartRef {
    std::optional<std::string> rel_id;
    bool operator==(const ChartRef&) const = default;
};
struct DiagramRef {
    std::optional<std::string> rel_id;  // the data-model part
    bool operator==(const DiagramRef&) const = default;
};
struct Connector {
    bool operator==(const Connector&) const = default;
};
struct ContentPartRef {
    std::optional<std::string> rel_id;
    bool operator==(const ContentPartRef&) const = default;
};
struct UnknownGraphic {
    std::string uri;
    bool operator==(const UnknownGraphic&) const = default;
};

// In the order of the kind strings "text", "picture", "group", "table",
// "chart", "diagram", "ole", "connector", "content_part", "unknown".
using Content = std::variant<TextBody, Picture, Group, Table, ChartRef, DiagramRef, OleObject, Connector,
                             ContentPartRef, UnknownGraphic>;
std::string_view content_kind_name(const Content& content);

struct Shape {
    std::uint32_t id = 0;
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> hyperlink;
    bool hidden = false;
    std::optional<PlaceholderKind> placeholder;
    std::uint32_t placeholder_index = 0;
    std::optional<Frame> frame;
    Content content;

    Shape() = default;
    Shape(const Shape&) = default;
    Shape(Shape&&) noexcept = default;
    Shape& operator=(const Shape&) = default;
    Shape& operator=(Shape&&) noexcept = default;
    // Takes a group's descendants apart one by one, so a deep tree does not
    // recurse on destruction.
    ~Shape();

    const TextBody* text_body() const { return std::get_if<TextBody>(&content); }
    bool operator==(const Shape&) const = default;
};

class ShapeWalk;

// The order shapes are taken in: as the document lists them (z-order), or
// as a reader's eye takes them on the slide (see reading_order.hpp).
enum class ShapeOrder { document, visual };

struct SlideContent {
    std::vector<Shape> shapes;
    std::optional<std::string> name;
    bool show = true;

    // Every shape, depth first in pre-order; each group's members in `order`.
    ShapeWalk walk(ShapeOrder order = ShapeOrder::document) const;
    // The first title placeholder's text.
    std::optional<std::string> title() const;

    bool operator==(const SlideContent&) const = default;
};

// A walk over a shape tree with an explicit stack: no recursion.
// In visual order the top level puts title placeholders first.
class ShapeWalk {
public:
    explicit ShapeWalk(std::span<const Shape> shapes, ShapeOrder order = ShapeOrder::document);
    // The next shape, or null at the end.
    const Shape* next();

private:
    void push_reversed(std::span<const Shape> shapes, bool top_level);
    std::vector<const Shape*> stack_;
    ShapeOrder order_;
};

}  // namespace velmora::core
