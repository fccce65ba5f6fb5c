/*
 * Tests how legacy slide header and footer settings are read from their record container and
 * turned into what a page shows. read_headers_footers parses a container that the RecordStream
 * helpers lay at offset 0. page_fields turns the parsed settings and a slide number into field
 * texts. fill_fields writes those texts into field runs, including runs inside groups.
 * add_footer_placeholders appends date, footer and slide-number placeholders for settings the
 * slide does not already cover. The last test runs a whole built deck through Document to check
 * when text and Markdown include those added placeholders.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "compound_builder.hpp"
#include "core/archive/source.hpp"
#include "core/document/document.hpp"
#include "core/ppt/legacy_fields.hpp"
#include "core/ppt/legacy_headers_footers.hpp"
#include "core/ppt/legacy_records.hpp"
#include "core/ppt/legacy_text.hpp"
#include "legacy_slide_builder.hpp"
#include "legacy_streams.hpp"

namespace velmora::core {
namespace {

using testing::RecordStream;
using testing::words;
using namespace testing::ppt;

// -- reading the container ---------------------------------------------------------

HeadersFooters read_first(const RecordStream& s) { return read_headers_footers(s.bytes, *record_at(s.bytes, 0)); }

// One reading case: a writer that lays the container at offset 0, and the settings expected back,
// compared whole with operator==.
struct ContainerCase {
    std::string name;
    Write write;  // the container at offset 0
    HeadersFooters expected;
};

TEST(LegacyHeadersFooters, FromTheirContainer) {
    // The cases cover the flag word and each text atom picked by its instance, an empty container,
    // an atom too short to read, repeated and foreign instances, and record lengths that run past
    // the bytes written.
    const std::vector<ContainerCase> cases = {
        {"flags and texts by instance", [](RecordStream& s) {
             headers_footers(s, hf::for_slides, hf::date | hf::user_date | hf::footer,
                             {{hf::user_date_text, "1 May"}, {hf::header_text, "Head"}, {hf::footer_text, "Foot"}});
         }, {0x25, "1 May", "Head", "Foot"}},
        {"no atom, no texts", [](RecordStream& s) { s.open(art::headers_footers, 3); s.close(); }, {}},
        {"an atom cut short shows nothing", [](RecordStream& s) {
             // A 3-byte atom is rejected whole, so every expected field is at its default even
             // though the atom's bytes are not zero.
             s.open(art::headers_footers, 3);
             s.atom(art::headers_footers_atom, Bytes{0, 0, 0x3F});
             s.close();
         }, {}},
        {"a later text replaces, other instances are ignored", [](RecordStream& s) {
             // Two footer texts arrive in order and the later one is kept; the text with instance
             // 7 matches no field and is dropped.
             headers_footers(s, 0, hf::footer, {{hf::footer_text, "Old"}, {hf::footer_text, "New"}, {7, "Other"}});
         }, {hf::footer, std::nullopt, std::nullopt, "New"}},
        {"a container running past the stream keeps the records inside it", [](RecordStream& s) {
             headers_footers(s, 3, hf::slide_number, {{hf::footer_text, "Foot"}});
             // Offset 4 is the container header's 32-bit length field, so the container now claims
             // far more bytes than exist; the reader must stop at the stream's end yet still use
             // the atom and text inside it.
             s.set32(4, 0xFFFF);
         }, {hf::slide_number, std::nullopt, std::nullopt, "Foot"}},
        {"a text running past the stream is not read", [](RecordStream& s) {
             headers_footers(s, 3, hf::footer, {{hf::footer_text, "Foot"}});
             s.set32(4, 0xFFFF);
             // This puts the last record's length field 12 bytes before the end, which holds when
             // the footer text's data is 8 bytes long; overstating that length drops the text
             // while the flags survive.
             s.set32(s.size() - 8 - 4, 0xFFFF);
         }, {hf::footer, std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const ContainerCase& c : cases) {
        RecordStream s;
        c.write(s);
        EXPECT_EQ(read_first(s), c.expected) << c.name;
    }
}

TEST(LegacyHeadersFooters, FixedDate) {
    // A date is fixed only with both the date and user_date flags and a date text; today_date
    // makes it automatic, and user_date alone, with no date flag and no text, gives nothing.
    const HeadersFooters fixed{hf::date | hf::user_date, "1 May", std::nullopt, std::nullopt};
    const HeadersFooters automatic{hf::date | hf::today_date, "1 May", std::nullopt, std::nullopt};
    EXPECT_EQ(fixed.fixed_date(), "1 May");
    EXPECT_EQ(automatic.fixed_date(), std::nullopt);
    EXPECT_EQ((HeadersFooters{hf::user_date, std::nullopt, std::nullopt, std::nullopt}.fixed_date()), std::nullopt);
}

// -- what a page shows ----------------------------------------------------------------

TEST(LegacyFields, PageFields) {
    // The footer's CR LF pair comes back as one space, so the footer reads as a single line.
    const HeadersFooters settings{hf::user_date, "1 May", "Head", "Two\r\nlines"};
    const PageFields with = page_fields(&settings, 7);
    EXPECT_EQ(with.slide_number, "7");
    EXPECT_EQ(with.date, "1 May");
    EXPECT_EQ(with.header, "Head");
    EXPECT_EQ(with.footer, "Two lines");
    const HeadersFooters automatic{hf::today_date, "1 May", std::nullopt, std::nullopt};
    // An automatic date yields an empty string rather than the stored date text.
    EXPECT_EQ(page_fields(&automatic, 1).date, "");
    // Without settings only the slide number is filled; joining the other three fields checks at
    // once that each is an empty string.
    const PageFields without = page_fields(nullptr, 12);
    EXPECT_EQ(without.slide_number, "12");
    EXPECT_EQ(without.date + without.header + without.footer, "");
}

// The field run's text is left empty for fill_fields to supply, after a plain text run holding
// `before`.
Paragraph field_paragraph(std::string_view before, std::string_view type) {
    Paragraph paragraph;
    paragraph.runs.push_back({.kind = RunKind::Text, .text = std::string(before)});
    paragraph.runs.push_back({.kind = RunKind::Field, .field_type = std::string(type)});
    return paragraph;
}

// Wraps the paragraphs in the shape's TextBody and tags the shape as a placeholder when a kind is
// given.
Shape text_shape(std::vector<Paragraph> paragraphs, std::optional<PlaceholderKind> placeholder = std::nullopt) {
    Shape shape;
    shape.placeholder = placeholder;
    shape.content = TextBody{std::move(paragraphs)};
    return shape;
}

TEST(LegacyFields, FilledThroughGroups) {
    Shape group;
    Group members;
    // The slide-number field sits inside a group, so the test also checks that fill_fields walks
    // into group members.
    members.shapes.push_back(text_shape({field_paragraph("No. ", field_slide_number)}));
    group.content = std::move(members);
    std::vector<Shape> shapes{text_shape({field_paragraph("", field_footer), field_paragraph("", field_date),
                                          field_paragraph("", field_header), field_paragraph("", "other")}),
                              std::move(group)};
    // Each field type takes its own text, the date is empty and the unknown "other" field gets
    // nothing, so the first shape reads Foot, an empty line, Head, then an empty line.
    fill_fields(shapes, {.slide_number = "3", .date = "", .header = "Head", .footer = "Foot"});
    EXPECT_EQ(shapes[0].text_body()->text(), "Foot\n\nHead\n");
    EXPECT_EQ(std::get<Group>(shapes[1].content).shapes[0].text_body()->text(), "No. 3");
}

// Shapes as "kind#index 'name' text" with the field runs' types.
std::vector<std::string> describe(const std::vector<Shape>& shapes) {
    std::vector<std::string> out;
    for (const Shape& shape : shapes) {
        // A shape that is not a placeholder prints as a dash; text runs print in brackets, field
        // runs in braces as type:text, and a shape without a text body prints no runs.
        std::string line = shape.placeholder ? std::string(placeholder_name(*shape.placeholder)) : "-";
        line += "#" + std::to_string(shape.placeholder_index) + " '" + shape.name + "' ";
        const TextBody* body = shape.text_body();
        for (const Paragraph& paragraph : body ? body->paragraphs : std::vector<Paragraph>{})
            for (const Run& run : paragraph.runs)
                line += run.kind == RunKind::Field ? "{" + run.field_type + ":" + run.text + "}" : "[" + run.text + "]";
        out.push_back(line);
    }
    return out;
}

// Default master flags for the cases: the master offers date, slide-number and footer
// placeholders.
constexpr std::uint16_t every_footer = hf::date | hf::slide_number | hf::footer;

struct FooterCase {
    std::string name;
    HeadersFooters settings;
    std::vector<Shape> own;
    std::vector<std::string> expected;  // after the own shapes
    // Flags for the placeholders the master offers; a case that leaves this out gets every_footer.
    std::uint16_t master = every_footer;
};

TEST(LegacyFields, FooterPlaceholders) {
    constexpr std::uint16_t all = hf::date | hf::user_date | hf::slide_number | hf::footer | hf::header;
    // Each added placeholder has a fixed index and name: 10 for the date, 11 for the footer, and
    // 12 for the slide number, which stays a slidenum field holding 4. In these cases the header
    // flag adds no placeholder.
    const std::vector<std::string> three = {"dt#10 'Date Placeholder' [1 May]", "ftr#11 'Footer Placeholder' [Foot]",
                                            "sldNum#12 'Slide Number Placeholder' {slidenum:4}"};
    const auto own_text = [](std::string text, PlaceholderKind kind) {
        return text_shape(plain_paragraphs(text), kind);
    };
    Shape grouped;
    Group members;
    members.shapes.push_back(own_text("Mine", PlaceholderKind::Ftr));
    grouped.content = std::move(members);
    // An own footer with text suppresses only the footer; an own placeholder without text is
    // ignored; one nested in a group suppresses the footer even though the group prints as a dash;
    // and the master's flags limit what may be added.
    const std::vector<FooterCase> cases = {
        {"every flag on", {all, "1 May", "Head", "Foot"}, {}, three},
        {"every flag off", {0, "1 May", "Head", "Foot"}, {}, {}},
        {"flags without texts: only the number", {all, std::nullopt, std::nullopt, std::nullopt}, {},
         {"sldNum#12 'Slide Number Placeholder' {slidenum:4}"}},
        {"an automatic date shows nothing", {hf::date | hf::today_date, "1 May", std::nullopt, std::nullopt}, {}, {}},
        {"a blank footer shows nothing", {hf::footer, std::nullopt, std::nullopt, "\r\n"}, {}, {}},
        {"the slide's own footer with text stays alone", {all, "1 May", "Head", "Foot"},
         {own_text("Mine", PlaceholderKind::Ftr)},
         {"ftr#0 '' [Mine]", "dt#10 'Date Placeholder' [1 May]",
          "sldNum#12 'Slide Number Placeholder' {slidenum:4}"}},
        {"an own placeholder without text does not count", {hf::footer, std::nullopt, std::nullopt, "Foot"},
         {own_text("", PlaceholderKind::Ftr)}, {"ftr#0 '' ", "ftr#11 'Footer Placeholder' [Foot]"}},
        {"an own placeholder in a group counts", {hf::footer, std::nullopt, std::nullopt, "Foot"}, {grouped},
         {"-#0 '' "}},
        {"only what the master holds placeholders for", {all, "1 May", "Head", "Foot"}, {},
         {"sldNum#12 'Slide Number Placeholder' {slidenum:4}"}, hf::slide_number},
        {"a master without footer placeholders", {all, "1 May", "Head", "Foot"}, {}, {}, 0},
    };
    for (const FooterCase& c : cases) {
        std::vector<Shape> shapes = c.own;
        // Page fields are built with slide number 4, which is why the slide-number runs read
        // slidenum:4.
        add_footer_placeholders(shapes, c.settings, page_fields(&c.settings, 4), c.master);
        EXPECT_EQ(describe(shapes), c.expected) << c.name;
    }
}

// The placeholders a deck's settings add are furniture: text and Markdown
// show them only when asked to.
TEST(LegacyFields, FurnitureThroughTheDocument) {
    // The slide holds a single drawing shape with the text Body, so any further output comes from
    // the added placeholders.
    const Write slide = [](RecordStream& s) {
        drawing(s, [](RecordStream& g) { sp(g, 2, 0, [](RecordStream& c) { textbox(c, 1, "Body"); }); });
    };
    const Write settings = [](RecordStream& s) {
        headers_footers(s, hf::for_slides, hf::date | hf::user_date | hf::slide_number | hf::footer,
                        {{hf::user_date_text, "1 May"}, {hf::footer_text, "Deck footer"}});
    };
    auto document = Document::from_source(
        std::make_shared<MemorySource>(testing::build_compound(deck_streams({{.slide = slide}}, settings))));
    ASSERT_TRUE(document) << document.error().to_string();
    // With furniture on, the added placeholders follow the body, one per line: the date, the
    // footer, then slide number 1.
    const std::vector<std::pair<bool, std::string>> cases = {{false, "Body"}, {true, "Body\n1 May\nDeck footer\n1"}};
    for (const auto& [furniture, text] : cases) {
        EXPECT_EQ(document->text_reporting({.furniture = furniture})->first, text) << furniture;
        // markdown_at takes a span of slide indices; here it holds only the first slide.
        const std::size_t first = 0;
        const auto markdown = document->markdown_at(std::span(&first, 1), {.furniture = furniture});
        ASSERT_TRUE(markdown);
        EXPECT_EQ(markdown->first.find("Deck footer") != std::string::npos, furniture) << markdown->first;
    }
}

}  // namespace
}  // namespace velmora::core
