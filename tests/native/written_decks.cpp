// Builds the decks written_decks_check.py examines and writes them, with a
// manifest of what each planned slide should show:
//   written_decks OUT-DIR IMAGES-DIR
// IMAGES-DIR holds picture.png, .jpeg, .gif, .bmp and .tiff. Each deck is
// built twice and must give the same bytes, and the project's verifier must
// find no error in it; both are checked here and reported on stderr.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "check/check.hpp"
#include "write/layout/engine.hpp"
#include "write/package/parts.hpp"

using namespace velmora::write;
namespace fs = std::filesystem;

namespace {

// The order here is shared. Index i means the same format in main's file lookup, in the picture
// decks and in expected(), which matches picture_names[i] against formats[i].
const char* const formats[] = {"png", "jpeg", "gif", "bmp", "tiff"};

SharedBytes read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The whole file is read. A path that cannot be opened gives empty bytes, not an error.
    return SharedBytes({std::istreambuf_iterator<char>(in), {}});
}

// Unlike the helper in write_deck.hpp, bullet defaults to true and comes before level.
Paragraph paragraph(std::string text, bool bullet = true, std::uint8_t level = 0) {
    return {{Run{.text = std::move(text)}}, level, bullet};
}

std::string json(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The items must already be JSON text. They are joined with ", " and not quoted again, which lets
// nested lists be built from json_list results.
std::string json_list(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
    return out + "]";
}

std::string text_of(const Paragraph& paragraph) {
    std::string out;
    // Run texts are joined with no separator, and their formatting is dropped.
    for (const Run& run : paragraph.runs) out += run.text;
    return out;
}

// What python-pptx should read on a planned slide.
std::string expected(const Planned& planned, const std::vector<std::string>& picture_names) {
    // Texts are collected in the order of the planned elements, each already JSON-encoded, and
    // then written out as one JSON object.
    std::vector<std::string> paragraphs, tables, pictures;
    const auto add_paragraphs = [&](const std::vector<Paragraph>& list) {
        for (const Paragraph& p : list) paragraphs.push_back(json(text_of(p)));
    };
    const auto add_table = [&](const Rows& rows) {
        std::vector<std::string> cells;
        for (const auto& row : rows) {
            std::vector<std::string> quoted;
            for (const Text& cell : row) quoted.push_back(json(cell.plain()));
            cells.push_back(json_list(quoted));
        }
        tables.push_back(json_list(cells));
    };
    const auto add_picture = [&](const SharedBytes& data) {
        for (std::size_t i = 0; i < std::size(formats); ++i) {
            // A picture is named by comparing its bytes with each format's file, reading the file
            // again each time. Data that matches no file adds nothing.
            if (picture_names.size() > i && read(picture_names[i]) == data) pictures.push_back(json(formats[i]));
        }
    };
    for (const Element& element : planned.elements) {
        if (const auto* body = std::get_if<Element::Body>(&element.content)) add_paragraphs(body->paragraphs);
        if (const auto* box = std::get_if<Element::TextBox>(&element.content)) add_paragraphs(box->paragraphs);
        if (const auto* table = std::get_if<Element::Table>(&element.content)) add_table(table->rows);
        if (const auto* picture = std::get_if<Element::Picture>(&element.content)) add_picture(picture->data);
        // A fixed element wraps a shape. Its text box, table or picture is read the same way as
        // placed content.
        if (const auto* fixed = std::get_if<Element::Fixed>(&element.content)) {
            if (const auto* box = std::get_if<Shape::TextBox>(&fixed->shape->content)) add_paragraphs(box->paragraphs);
            if (const auto* table = std::get_if<Shape::Table>(&fixed->shape->content)) add_table(table->rows);
            if (const auto* picture = std::get_if<Shape::Picture>(&fixed->shape->content)) add_picture(picture->data);
        }
    }
    // Title, subtitle and hidden come from the source slide the plan points at, but notes come
    // from the planned slide itself.
    const Slide& slide = *planned.source;
    // A missing title, subtitle or notes becomes JSON null, while hidden is always written as true
    // or false.
    return "{\"title\": " + (slide.title ? json(slide.title->plain()) : "null") +
           ", \"subtitle\": " + (slide.subtitle ? json(slide.subtitle->plain()) : "null") +
           ", \"paragraphs\": " + json_list(paragraphs) + ", \"tables\": " + json_list(tables) +
           ", \"pictures\": " + json_list(pictures) + ", \"notes\": " + (planned.notes ? json(planned.notes->plain()) : "null") +
           ", \"hidden\": " + (slide.hidden ? "true" : "false") + "}";
}

Slide titled(std::string title, std::vector<Paragraph> body = {}) {
    Slide slide;
    slide.title = std::move(title);
    slide.body = std::move(body);
    return slide;
}

// Each pair's name becomes the file name "<name>.pptx". Decks that need the images are added only
// when pictures is non-empty.
std::vector<std::pair<std::string, Presentation>> decks(const std::vector<std::string>& pictures) {
    std::vector<std::pair<std::string, Presentation>> out;
    // Every layout, chosen and explicit, with subtitles, backgrounds,
    // hidden and inverted slides.
    {
        Presentation deck;
        // The ampersand, angle brackets and quotes are characters that must be escaped when the
        // text is written into XML parts.
        Slide cover = titled("Quarterly review & <outlook>");
        cover.subtitle = "Prepared for the \"board\"";
        deck.slides.push_back(cover);
        deck.slides.push_back(titled("Agenda", {paragraph("Results"), paragraph("Plans", true, 1), paragraph("Risks")}));
        Slide all_three = titled("With a subtitle too", {paragraph("Body text")});
        all_three.subtitle = "A subtitle beside a body";
        deck.slides.push_back(all_three);
        deck.slides.push_back(titled("Only a title"));
        Slide untitled;
        // This slide has no title and a paragraph without a bullet.
        untitled.body = {paragraph("No title on this slide", false)};
        deck.slides.push_back(untitled);
        Slide explicit_blank = titled("Blank layout, explicit", {paragraph("On a blank layout")});
        // This is the only slide in the deck with an explicit layout. The others leave the layout
        // to be chosen.
        explicit_blank.layout = Layout::blank;
        deck.slides.push_back(explicit_blank);
        Slide hidden = titled("Hidden slide");
        hidden.hidden = true;
        // Hidden, inverted and a solid background are combined on one slide.
        hidden.inverted = true;
        hidden.background = Background{Background::Solid{Rgb{0x20, 0x20, 0x40}}};
        deck.slides.push_back(hidden);
        Slide gradient = titled("Gradient background", {paragraph("Over a gradient")});
        gradient.background = Background::linear(SchemeColor{SchemeColor::accent1}, Rgb{0xFF, 0xFF, 0xFF}, 45);
        deck.slides.push_back(gradient);
        // This is guarded because main clears pictures unless all five image files exist.
        if (!pictures.empty()) {
            Slide picture_background = titled("Picture background");
            picture_background.background = Background{Background::Picture{read(pictures[0])}};
            deck.slides.push_back(picture_background);
        }
        deck.metadata.title = "Layouts";
        deck.metadata.subject = "Every layout";
        deck.metadata.keywords = "layouts, backgrounds";
        out.emplace_back("layouts", deck);
    }
    // Every preset, with a layout background on one of them.
    for (const std::string_view name : Theme::presets()) {
        Presentation deck;
        // The name comes from presets(), so the result is dereferenced without a check.
        deck.theme = *Theme::preset(name);
        // Only the mono deck gets a title-layout background, so one deck covers layout backgrounds
        // and the other presets keep their defaults.
        if (name == "mono") {
            deck.theme.layout_background(Layout::title, Background{Background::Solid{SchemeColor{SchemeColor::dark2}}}, true);
        }
        Slide cover = titled("Theme " + std::string(name));
        cover.subtitle = "A title slide";
        deck.slides.push_back(cover);
        deck.slides.push_back(titled("Content", {paragraph("First point"), paragraph("Second point", true, 1)}));
        Slide table = titled("A table");
        // The second member is true, so {"Region", "Sales"} is the header row.
        table.blocks.push_back({Table{{{"Region", "Sales"}, {"North", "12"}, {"South", "9"}}, true}});
        deck.slides.push_back(table);
        out.emplace_back("preset_" + std::string(name), deck);
    }
    // Pictures of each format, placed and fixed, and columns.
    if (!pictures.empty()) {
        Presentation deck;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            // formats[i] names pictures[i] correctly because main keeps the list only when every
            // format's file was found, in formats order.
            Slide slide = titled(std::string("A ") + formats[i] + " picture", {paragraph("Beside the picture")});
            slide.blocks.push_back({Picture{read(pictures[i]), std::string("A ") + formats[i] + " image"}});
            deck.slides.push_back(slide);
        }
        Slide columns = titled("Columns");
        // This is a Columns block with two columns: one holds a picture and the other a line of
        // text.
        columns.blocks.push_back({Block::Columns{{{Picture{read(pictures[0]), {}}},
                                                  {Block::Lines{paragraph("Text in a column")}}}}});
        deck.slides.push_back(columns);
        Slide fixed = titled("Fixed picture");
        // The rectangle is in EMU, where 914400 is one inch. That places the picture one inch
        // across and two inches down, two inches wide and one and a half inches tall.
        fixed.picture(read(pictures[1]), {914400, 1828800, 1828800, 1371600});
        deck.slides.push_back(fixed);
        out.emplace_back("pictures", deck);
    }
    // Long tables continue on further slides; a fixed table and text box.
    {
        Presentation deck;
        Rows rows = {{"Item", "Count", "Note"}};
        // There are sixty data rows under one header row. Counts are r * 7, so the last row reads
        // "420".
        for (int r = 1; r <= 60; ++r) rows.push_back({"Item " + std::to_string(r), std::to_string(r * 7), "note"});
        Slide with_header = titled("Sixty rows");
        with_header.blocks.push_back({Table{rows, true}});
        deck.slides.push_back(with_header);
        Slide without_header = titled("Sixty rows, no header");
        // The same rows without a header, so "Item", "Count", "Note" becomes an ordinary data row.
        without_header.blocks.push_back({Table{rows, false}});
        deck.slides.push_back(without_header);
        Slide fixed = titled("Fixed shapes");
        fixed.shapes.push_back({Shape::Table{{914400, 1828800, 4572000, 1371600}, {{"a", "b"}, {"c", "d"}}, true}});
        fixed.shapes.push_back({Shape::TextBox{{6096000, 1828800, 4572000, 1371600},
                                               {paragraph("Fixed text", true), paragraph("Second line", false, 1)}}});
        deck.slides.push_back(fixed);
        std::vector<Paragraph> long_text;
        for (int i = 1; i <= 40; ++i) long_text.push_back(paragraph("Point number " + std::to_string(i)));
        // Forty bullet paragraphs on one source slide; the manifest records whatever slides the
        // plan makes of them.
        deck.slides.push_back(titled("Forty points", long_text));
        out.emplace_back("tables", deck);
    }
    // Notes, hyperlinks, run formatting and colours.
    {
        Presentation deck;
        deck.theme = *Theme::preset("dark");
        Paragraph linked;
        // Both links use the same URL, and it contains "&" and "?", which must survive escaping in
        // the written parts.
        linked.runs = {Run{.text = "Visit "},
                       Run{.text = "the site", .bold = true, .color = SchemeColor{SchemeColor::dark1},
                           .link = "https://example.com/a?b=1&c=2"},
                       Run{.text = " and "},
                       Run{.text = "again", .italic = true, .underline = true, .size = 20,
                           .color = Rgb{0x12, 0x34, 0x56}, .font = "Georgia", .link = "https://example.com/a?b=1&c=2"}};
        linked.align = Align::center;
        linked.space_before = 6;
        Slide slide = titled("Links and notes", {linked, paragraph("Struck", false)});
        // Strike is set after construction because paragraph() has no parameter for it.
        slide.body[1].runs[0].strike = true;
        // The notes include a CRLF line break and an ampersand.
        slide.notes = "First line of the notes\r\nSecond line & more";
        deck.slides.push_back(slide);
        Slide second = titled("More notes");
        second.notes = "Only one line";
        deck.slides.push_back(second);
        deck.size = {9144000, 6858000};
        out.emplace_back("notes_links", deck);
    }
    // A deck with no slides at all, and one of a custom size.
    out.emplace_back("empty", Presentation{});
    {
        Presentation deck;
        deck.size = {inches_to_emu(10), inches_to_emu(10)};
        deck.slides.push_back(titled("A square slide", {paragraph("Custom size")}));
        out.emplace_back("custom_size", deck);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 means too few arguments, and nothing is written in that case.
    if (argc < 3) return 2;
    const fs::path out_dir = argv[1], images = argv[2];
    std::vector<std::string> pictures;
    for (const char* format : formats) {
        const fs::path path = images / (std::string("picture.") + format);
        if (fs::exists(path)) pictures.push_back(path.string());
    }
    // The images are all or nothing. If any file is missing, the list is cleared, so picture decks
    // are skipped and expected() names no pictures.
    if (pictures.size() != std::size(formats)) pictures.clear();
    int failures = 0;
    std::vector<std::string> manifest;
    for (const auto& [name, deck] : decks(pictures)) {
        // This first build supplies the bytes that are compared, verified and described in the
        // manifest.
        const auto bytes = deck.to_bytes();
        if (!bytes) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), bytes.error().to_string().c_str());
            ++failures;
            continue;
        }
        // A second build that differs counts as a failure, but the deck is still saved and
        // checked.
        if (deck.to_bytes() != bytes) {
            std::fprintf(stderr, "%s: a second build gave other bytes\n", name.c_str());
            ++failures;
        }
        const fs::path file = out_dir / (name + ".pptx");
        // A save failure skips the rest of this deck, so it gets no manifest entry.
        if (const auto saved = deck.save(file.string()); !saved) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), saved.error().to_string().c_str());
            ++failures;
            continue;
        }
        // The built bytes are reopened as a package and checked with default options. Only
        // error-severity findings count, and each one adds a failure.
        auto package = velmora::core::Package::from_bytes(*bytes);
        if (!package) {
            std::fprintf(stderr, "%s: does not open: %s\n", name.c_str(), package.error().to_string().c_str());
            ++failures;
            continue;
        }
        for (const auto& finding : velmora::check::check(*package, {}).findings) {
            if (finding.rule->severity != velmora::check::Severity::error) continue;
            std::fprintf(stderr, "%s: %s %s in %s\n", name.c_str(), std::string(finding.rule->code).c_str(),
                         finding.message.c_str(), finding.part.value_or("the package").c_str());
            ++failures;
        }
        std::vector<std::string> slides, parts;
        // This point is reached only after to_bytes succeeded for this deck, and the plan and
        // build results are dereferenced directly.
        const auto planned_slides = plan(deck);
        const auto built = parts::build(deck);
        for (const Planned& planned : *planned_slides) slides.push_back(expected(planned, pictures));
        // Part names are listed in the order build returns them.
        for (const PartOut& part : *built) parts.push_back(json(part.name));
        // There is one entry per deck that was built, saved and reopened. Decks skipped earlier
        // are absent from the manifest.
        manifest.push_back("{\"file\": " + json(file.string()) + ", \"slides\": " + json_list(slides) +
                           ", \"parts\": " + json_list(parts) + "}");
    }
    // The manifest is written even when there were failures. The exit code alone reports them.
    std::ofstream(out_dir / "manifest.json") << json_list(manifest) << "\n";
    return failures == 0 ? 0 : 1;
}
