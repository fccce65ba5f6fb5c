#include "write/markdown/import.hpp"

#include <md4c.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <new>
#include <optional>

#include "core/base/utf8.hpp"
#include "core/opc/opc.hpp"
#include "write/markdown/chart.hpp"
#include "write/markdown/deck.hpp"
#include "write/markdown/inline.hpp"
#include "write/markdown/table_row.hpp"
#include "write/markdown/text.hpp"
#include "write/model/local_image.hpp"

namespace velmora::write::markdown {

namespace {

constexpr std::uint8_t max_level = 8;
constexpr std::string_view notes_marker = "Notes:";
// The most of a remote picture's URL a warning shows.
constexpr std::size_t longest_shown_url = 200;
constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

std::string_view trim(std::string_view text) { return core::trim_white_space(text); }

// An attribute of a span (a link or picture target) as text, references decoded.
std::string attribute_text(const MD_ATTRIBUTE& attribute) {
    std::string out;
    for (std::size_t i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
        const std::string_view piece(attribute.text + attribute.substr_offsets[i],
                                     attribute.substr_offsets[i + 1] - attribute.substr_offsets[i]);
        switch (attribute.substr_types[i]) {
            case MD_TEXT_ENTITY: append_entity(out, piece); break;
            case MD_TEXT_NULLCHAR: out += replacement_character; break;
            default: out += piece; break;
        }
    }
    return out;
}

Align alignment(MD_ALIGN align) {
    switch (align) {
        case MD_ALIGN_CENTER: return Align::center;
        case MD_ALIGN_RIGHT: return Align::right;
        default: return Align::left;
    }
}

bool has_blank_line(std::string_view text) {
    bool blank = false;
    for (const char c : text) {
        if (c == '\n') {
            if (blank) return true;
            blank = true;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            blank = false;
        }
    }
    return false;
}

class Importer {
public:
    Importer(Presentation& deck, std::string_view source, std::string_view base, bool confined)
        : deck_(deck), source_(source), base_(base), confined_(confined) {}

    int enter_block(MD_BLOCKTYPE type, void* detail) {
        switch (type) {
            case MD_BLOCK_QUOTE: finish_item_text(); ++quote_depth_; break;
            case MD_BLOCK_UL:
                finish_item_text();
                lists_.push_back({.start = std::nullopt,
                                  .next_number = 0,
                                  .mark = std::string(1, static_cast<MD_BLOCK_UL_DETAIL*>(detail)->mark) + " "});
                break;
            case MD_BLOCK_OL: {
                finish_item_text();
                const auto* list = static_cast<MD_BLOCK_OL_DETAIL*>(detail);
                lists_.push_back({.start = list->start,
                                  .next_number = list->start,
                                  .mark = std::string(1, list->mark_delimiter) + " "});
                break;
            }
            case MD_BLOCK_LI:
                finish_item_text();
                lists_.back().bullet_due = true;
                ++lists_.back().next_number;
                break;
            case MD_BLOCK_HR:
                if (at_top_level()) deck_.thematic_break();
                notes_end_.reset();
                break;
            case MD_BLOCK_H: open_leaf(Leaf::heading); heading_level_ = static_cast<MD_BLOCK_H_DETAIL*>(detail)->level; break;
            case MD_BLOCK_CODE: {
                open_leaf(Leaf::code);
                const MD_ATTRIBUTE& info = static_cast<MD_BLOCK_CODE_DETAIL*>(detail)->info;
                chart_block_ = info.text && std::string_view(info.text, info.size) == "chart";
                break;
            }
            case MD_BLOCK_HTML: open_leaf(Leaf::html); break;
            case MD_BLOCK_P: open_leaf(Leaf::paragraph); break;
            case MD_BLOCK_TABLE:
                finish_item_text();
                table_.emplace();
                previous_row_end_.reset();
                break;
            case MD_BLOCK_TR:
                table_->rows.emplace_back();
                row_anchor_.reset();
                break;
            case MD_BLOCK_TH: case MD_BLOCK_TD: {
                open_leaf(Leaf::cell);
                if (type == MD_BLOCK_TH) table_->align.push_back(alignment(static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align));
                break;
            }
            default: break;
        }
        return 0;
    }

    int leave_block(MD_BLOCKTYPE type, void*) {
        switch (type) {
            case MD_BLOCK_QUOTE: finish_item_text(); --quote_depth_; break;
            case MD_BLOCK_UL: case MD_BLOCK_OL: finish_item_text(); lists_.pop_back(); break;
            case MD_BLOCK_LI: finish_item_text(); lists_.back().bullet_due = false; break;
            case MD_BLOCK_H: finish_heading(); break;
            case MD_BLOCK_CODE: finish_code(); break;
            case MD_BLOCK_HTML: finish_html(); break;
            case MD_BLOCK_P: finish_paragraph(); break;
            case MD_BLOCK_TH: case MD_BLOCK_TD: finish_cell(); break;
            case MD_BLOCK_TR: finish_row(); break;
            case MD_BLOCK_TABLE: finish_table(); break;
            default: break;
        }
        return 0;
    }

    int enter_span(MD_SPANTYPE type, void* detail) {
        switch (type) {
            case MD_SPAN_EM: ++spans_.emphasis; break;
            case MD_SPAN_STRONG: ++spans_.strong; break;
            case MD_SPAN_DEL: ++spans_.strike; break;
            case MD_SPAN_CODE: ++spans_.code; break;
            case MD_SPAN_A: spans_.links.push_back(link_target(attribute_text(static_cast<MD_SPAN_A_DETAIL*>(detail)->href))); break;
            case MD_SPAN_IMG:
                if (image_depth_++ == 0) {
                    image_source_ = attribute_text(static_cast<MD_SPAN_IMG_DETAIL*>(detail)->src);
                    alt_.clear();
                }
                break;
            default: break;
        }
        return 0;
    }

    int leave_span(MD_SPANTYPE type, void*) {
        switch (type) {
            case MD_SPAN_EM: --spans_.emphasis; break;
            case MD_SPAN_STRONG: --spans_.strong; break;
            case MD_SPAN_DEL: --spans_.strike; break;
            case MD_SPAN_CODE: --spans_.code; break;
            case MD_SPAN_A: spans_.links.pop_back(); break;
            case MD_SPAN_IMG:
                if (--image_depth_ == 0) finish_image();
                break;
            default: break;
        }
        return 0;
    }

    int text(MD_TEXTTYPE type, std::string_view text) {
        if (leaf_ == Leaf::code || leaf_ == Leaf::html) {
            verbatim_ += type == MD_TEXT_NULLCHAR ? replacement_character : text;
            return 0;
        }
        note_position(text);
        if (leaf_ == Leaf::cell && first_text_) row_anchor_ = {last_text_end_, table_->rows.back().size()};
        std::string entity;
        std::string_view piece = text;
        switch (type) {
            case MD_TEXT_NULLCHAR: piece = replacement_character; break;
            case MD_TEXT_ENTITY:
                append_entity(entity, text);
                piece = entity;
                break;
            case MD_TEXT_BR: piece = "\n"; break;
            case MD_TEXT_SOFTBR:
                if (image_depth_ > 0) {
                    alt_ += ' ';
                } else {
                    text_.soft_break(spans_);
                }
                return 0;
            case MD_TEXT_HTML:
                if (!is_line_break_tag(text)) return 0;
                piece = "\n";
                break;
            default: break;
        }
        if (image_depth_ > 0) {
            alt_ += piece;
        } else {
            text_.append(piece, spans_);
        }
        return 0;
    }

    void finish() {
        finish_item_text();
        deck_.finish();
    }

    std::vector<std::string> take_warnings() { return std::move(warnings_); }

private:
    enum class Leaf { none, paragraph, heading, cell, code, html };

    struct List {
        std::optional<std::uint32_t> start;  // numbered lists only
        // The number of the next item of a numbered list, as written.
        std::uint64_t next_number = 0;
        // The bullet character, or the delimiter after the number, and a space.
        std::string mark;
        // The item's first text is its bullet; later paragraphs are indented.
        bool bullet_due = false;

        // The item's marker as written in the source, for notes, which are
        // plain text.
        std::string marker() const {
            return start ? std::to_string(next_number - 1) + mark : mark;
        }
    };

    bool at_top_level() const { return lists_.empty() && quote_depth_ == 0; }

    std::uint8_t level(std::size_t depth) const {
        return static_cast<std::uint8_t>(std::min<std::size_t>(depth + quote_depth_, max_level));
    }

    void open_leaf(Leaf leaf) {
        finish_item_text();
        leaf_ = leaf;
        verbatim_.clear();
        first_text_.reset();
    }

    // Where the block's text lies in the source, so that notes can tell
    // whether a blank line came between.
    void note_position(std::string_view text) {
        if (text.data() < source_.data() || text.data() > source_.data() + source_.size()) return;
        const auto offset = static_cast<std::size_t>(text.data() - source_.data());
        if (!first_text_) first_text_ = offset;
        last_text_end_ = offset + text.size();
    }

    // A tight list item's text, which md4c gives outside any paragraph.
    void finish_item_text() {
        if (leaf_ != Leaf::none || (text_.empty() && pending_pictures_.empty())) return;
        std::optional<InlineText> notes = notes_lines();
        add_text_block();
        text_.clear();
        first_text_.reset();
        if (notes) add_notes(*notes);
    }

    void add_pictures() {
        for (Picture& picture : pending_pictures_) deck_.block({std::move(picture)});
        pending_pictures_.clear();
    }

    // Text that directly follows a notes paragraph, without a blank line,
    // belongs to the notes.
    bool continues_notes() const {
        if (!notes_end_ || !first_text_ || *first_text_ < *notes_end_) return false;
        return !has_blank_line(source_.substr(*notes_end_, *first_text_ - *notes_end_));
    }

    // Each line of `text` a line of the notes, the first after `marker`.
    void add_notes(const InlineText& text, std::string_view marker = {}) {
        bool first = true;
        for (std::vector<Run>& line : text.lines()) {
            if (std::exchange(first, false) && !marker.empty()) {
                Run plain;
                plain.text = marker;
                line.insert(line.begin(), std::move(plain));
            }
            deck_.note(std::move(line));
        }
        notes_end_ = last_text_end_;
    }

    // A list item among notes keeps its marker, as notes have no bullets.
    void add_continued_notes() {
        const bool item = !lists_.empty() && lists_.back().bullet_due;
        add_notes(text_, item ? lists_.back().marker() : std::string());
        if (item) lists_.back().bullet_due = false;
    }

    // A line that starts with the notes marker starts the notes wherever it
    // stands, even where the lines above it run on into it (a list item's
    // lazy continuation): the text from that line on, without the marker.
    std::optional<InlineText> notes_lines() {
        const std::string& plain = text_.plain();
        for (std::size_t at = plain.find(notes_marker, 1); at != std::string::npos; at = plain.find(notes_marker, at + 1)) {
            if (plain[at - 1] != '\n') continue;
            InlineText notes = text_.cut(at - 1);
            notes.drop_front(1 + notes_marker.size());
            return notes;
        }
        return std::nullopt;
    }

    void finish_paragraph() {
        leaf_ = Leaf::none;
        std::optional<InlineText> notes = notes_lines();
        const std::string_view plain = trim(text_.plain());
        if (continues_notes()) {
            add_continued_notes();
            add_pictures();
        } else if (lists_.empty() && plain.starts_with(notes_marker)) {
            text_.drop_front(static_cast<std::size_t>(plain.data() - text_.plain().data()) + notes_marker.size());
            add_notes(text_);
            add_pictures();
        } else if (at_top_level() && deck_.wants_subtitle() && pending_pictures_.empty()) {
            notes_end_.reset();
            deck_.subtitle(trimmed(text_.take_runs()));
        } else {
            add_text_block();
        }
        text_.clear();
        first_text_.reset();
        if (notes) add_notes(*notes);
    }

    void add_text_block() {
        if (continues_notes()) {
            add_continued_notes();
        } else {
            notes_end_.reset();
            if (!trim(text_.plain()).empty()) {
                Paragraph paragraph;
                paragraph.runs = text_.take_runs();
                place(std::move(paragraph));
            }
        }
        add_pictures();
    }

    // A paragraph at the depth of its lists and quotes: the first of a list
    // item is its bullet, later ones are indented below it.
    void place(Paragraph paragraph) {
        if (!lists_.empty() && lists_.back().bullet_due) {
            paragraph.bullet = true;
            paragraph.numbered = lists_.back().start;
            paragraph.level = level(lists_.size() - 1);
            lists_.back().bullet_due = false;
        } else {
            paragraph.level = level(lists_.size());
        }
        if (quote_depth_ > 0) {
            for (Run& run : paragraph.runs) run.italic = true;
        }
        deck_.paragraph(std::move(paragraph));
    }

    void finish_heading() {
        leaf_ = Leaf::none;
        notes_end_.reset();
        if (heading_level_ <= 3 && at_top_level()) {
            deck_.heading(heading_level_, trimmed(text_.take_runs()));
        } else if (!trim(text_.plain()).empty()) {
            Paragraph paragraph;
            paragraph.runs = text_.take_runs();
            for (Run& run : paragraph.runs) run.bold = true;
            place(std::move(paragraph));
        }
        add_pictures();
        text_.clear();
        first_text_.reset();
    }

    void finish_code() {
        leaf_ = Leaf::none;
        notes_end_.reset();
        std::string_view code = verbatim_;
        if (code.ends_with('\n')) code.remove_suffix(1);
        if (std::exchange(chart_block_, false)) {
            auto chart = parse_chart(code);
            if (chart) {
                deck_.block({std::move(*chart)});
                return;
            }
            warnings_.push_back("chart block kept as code: " + chart.error());
        }
        bool first = true;
        for (std::string_view line : lines_of(code)) {
            if (line.ends_with('\r')) line.remove_suffix(1);
            Paragraph paragraph;
            Run& run = paragraph.runs.emplace_back();
            run.text = line;
            run.code = true;
            paragraph.level = level(lists_.size());
            // A block's lines follow each other without paragraph spacing.
            if (!first) paragraph.space_before = 0;
            first = false;
            deck_.paragraph(std::move(paragraph));
        }
    }

    void finish_html() {
        leaf_ = Leaf::none;
        const std::string text = html_text(verbatim_);
        for (const std::string_view line : lines_of(text)) {
            text_.append(trim(line), {});
            add_text_block();
            text_.clear();
        }
    }

    // A cell keeps its text's formatting and links; a line break in it
    // starts a new paragraph there.
    void finish_cell() {
        std::vector<Run> runs = trimmed(text_.take_runs());
        table_->rows.back().push_back(runs.empty() ? Text("") : Text::of_runs(std::move(runs)));
        leaf_ = Leaf::none;
    }

    // Cells past the table's columns, which md4c leaves out, are read from
    // the row's source line: after the row's last text, or, in a row
    // without text, the whole line after the previous row's (the header's
    // is followed by the delimiter row).
    void finish_row() {
        auto& row = table_->rows.back();
        std::size_t start;
        std::size_t later_cells;
        if (row_anchor_) {
            start = row_anchor_->first;
            later_cells = row.size() - 1 - row_anchor_->second;
        } else if (previous_row_end_) {
            start = *previous_row_end_ + 1;
            if (table_->rows.size() == 2) start = std::min(source_.find('\n', start), source_.size() - 1) + 1;
            // Before the line's first pipe is its container prefix.
            later_cells = row.size();
        } else {
            return;
        }
        const std::size_t end = std::min(source_.find('\n', start), source_.size());
        previous_row_end_ = end;
        if (start >= end) return;
        for (std::string& extra : cells_past(source_.substr(start, end - start), later_cells)) {
            row.push_back(std::move(extra));
        }
    }

    void finish_table() {
        Table table = std::move(*table_);
        table_.reset();
        notes_end_.reset();
        std::size_t width = table.align.size();
        for (const auto& row : table.rows) width = std::max(width, row.size());
        for (auto& row : table.rows) row.resize(width, Text(""));
        if (width > 0) deck_.block({std::move(table)});
    }

    // A local picture is embedded below its block; a remote one, one in a
    // table cell (which holds text only) or one that cannot be read leaves
    // its alt text in the text, a remote one's linked to it.
    void finish_image() {
        const std::string alt(trim(alt_));
        if (has_scheme(image_source_)) {
            // An inline data URL would make a link, and a message, of the picture's bytes.
            const bool data = core::opc::ascii_lowercase(std::string_view(image_source_).substr(0, 5)) == "data:";
            std::string warning = "picture \"";
            warning += data ? std::string("data:...") : image_source_.substr(0, longest_shown_url);
            warning += "\" is not on this machine and left out; its alt text ";
            warning += data ? "is used instead" : "links to it";
            warnings_.push_back(std::move(warning));
            SpanState linked = spans_;
            if (linked.links.empty() && !data) linked.links.push_back(link_target(image_source_));
            text_.append(alt.empty() && !data ? image_source_ : alt, linked);
            return;
        }
        if (!image_source_.empty() && leaf_ != Leaf::cell) {
            const std::string path = local_path(image_source_);
            auto bytes = read_local_image(base_, path, confined_);
            if (bytes) {
                Picture picture{std::move(*bytes), alt.empty() ? std::nullopt : std::optional(alt)};
                pending_pictures_.push_back(std::move(picture));
                return;
            }
            warnings_.push_back("picture \"" + path + "\" left out (" + bytes.error() + "); its alt text is used instead");
        }
        text_.append(alt, spans_);
    }

    DeckBuilder deck_;
    std::string_view source_;
    std::string_view base_;
    bool confined_;
    std::vector<List> lists_;
    unsigned quote_depth_ = 0;
    Leaf leaf_ = Leaf::none;
    unsigned heading_level_ = 0;
    SpanState spans_;
    InlineText text_;
    std::string verbatim_;
    std::optional<Table> table_;
    // Where the current row's last text ends, and the index of its cell.
    std::optional<std::pair<std::size_t, std::size_t>> row_anchor_;
    // Where the previous row's source line ends.
    std::optional<std::size_t> previous_row_end_;
    unsigned image_depth_ = 0;
    std::string image_source_;
    std::string alt_;
    std::vector<Picture> pending_pictures_;
    std::optional<std::size_t> first_text_;
    std::size_t last_text_end_ = 0;
    std::optional<std::size_t> notes_end_;
    std::vector<std::string> warnings_;
    // The code block being read is fenced as `chart`.
    bool chart_block_ = false;
};

// Runs one event on the importer. An exception (only std::bad_alloc can
// arise) must not unwind through md4c's C frames: it is kept, the parse is
// stopped, and it is thrown again once md4c has returned.
struct Session {
    Importer& importer;
    std::exception_ptr failure;
};

template <class Event>
int forward(void* user, Event event) {
    Session& session = *static_cast<Session*>(user);
    try {
        return event(session.importer);
    } catch (...) {
        session.failure = std::current_exception();
        return 1;
    }
}

}  // namespace

Result<Imported> from_markdown(std::string_view text, SlideSize size, const Theme& theme, std::string_view base,
                               bool confined) {
    const std::string source = sanitized(text);
    if (source.size() >= std::numeric_limits<MD_SIZE>::max()) {
        return fail(Error::invalid("Markdown text of 4 GiB or more cannot be imported"));
    }
    Imported out;
    out.deck.size = size;
    out.deck.theme = theme;
    Importer importer(out.deck, source, base, confined);
    Session session{importer, nullptr};
    MD_PARSER parser{};
    parser.flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_PERMISSIVEAUTOLINKS;
    parser.enter_block = [](MD_BLOCKTYPE type, void* detail, void* user) {
        return forward(user, [&](Importer& on) { return on.enter_block(type, detail); });
    };
    parser.leave_block = [](MD_BLOCKTYPE type, void* detail, void* user) {
        return forward(user, [&](Importer& on) { return on.leave_block(type, detail); });
    };
    parser.enter_span = [](MD_SPANTYPE type, void* detail, void* user) {
        return forward(user, [&](Importer& on) { return on.enter_span(type, detail); });
    };
    parser.leave_span = [](MD_SPANTYPE type, void* detail, void* user) {
        return forward(user, [&](Importer& on) { return on.leave_span(type, detail); });
    };
    parser.text = [](MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE length, void* user) {
        return forward(user, [&](Importer& on) { return on.text(type, std::string_view(text, length)); });
    };
    const int status = md_parse(source.data(), static_cast<MD_SIZE>(source.size()), &parser, &session);
    if (session.failure) std::rethrow_exception(session.failure);
    // md4c fails on its own only when it cannot allocate.
    if (status != 0) throw std::bad_alloc();
    importer.finish();
    out.warnings = importer.take_warnings();
    return out;
}

}  // namespace velmora::write::markdown
