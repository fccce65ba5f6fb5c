/*
 * Tests the reader of legacy slide records by building small record streams with the slide
 * builder, parsing them, and comparing one-line shape descriptions or extracted texts with
 * expected strings. The shape cases parse a single record through shape_of or drawing_shapes. The
 * slide, footer and notes cases build a whole compound file through open_deck and read it back
 * through LegacyDeck. Several tests use very large inputs to check that nesting, outline text
 * copies and master scans stay bounded by the limits or by the stream's size.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "compound_builder.hpp"
#include "core/base/limits.hpp"
#include "core/ppt/legacy_deck.hpp"
#include "core/ppt/legacy_shapes.hpp"
#include "fixtures.hpp"
#include "legacy_slide_builder.hpp"
#include "legacy_streams.hpp"

namespace velmora::core {
namespace {

using testing::ascii;
using testing::put16;
using testing::put32;
using testing::RecordStream;
using testing::words;
namespace rt = testing::rt;
using namespace testing::ppt;

// Stores each signed value as its 16-bit two's-complement pattern, so -1 becomes 0xFFFF; the
// 8-byte anchors are built from these.
Bytes halves(std::initializer_list<std::int16_t> values) {
    Bytes out;
    for (const std::int16_t value : values) put16(out, static_cast<std::uint16_t>(value));
    return out;
}

// Shapes as one line each: id, name, description, placeholder, frame and
// content, a group's members nested in brackets.
std::string describe(const Shape& shape) {
    // A shape with no FSP name shows its reader-given default, such as 'Shape 1025', so the
    // expected strings check naming too.
    std::string out = std::to_string(shape.id) + " '" + shape.name + "'";
    if (shape.description) out += " desc='" + *shape.description + "'";
    // The index printed after '#' is the placeholder atom's position, or 0 for a placeholder that
    // comes only from the text type.
    if (shape.placeholder)
        out += " ph=" + std::string(placeholder_name(*shape.placeholder)) + "#" +
               std::to_string(shape.placeholder_index);
    if (const auto& f = shape.frame)
        out += " frame=" + std::to_string(f->x) + "," + std::to_string(f->y) + "," + std::to_string(f->cx) + "," +
               std::to_string(f->cy);
    // The text body is checked first, so a shape with an empty body still prints " text:" with
    // nothing after it, which most plain shapes in the cases do.
    if (const TextBody* body = shape.text_body()) {
        out += " text:";
        for (const Paragraph& paragraph : body->paragraphs) out.append("[").append(paragraph.text()).append("]");
    } else if (const auto* picture = std::get_if<Picture>(&shape.content)) {
        // An absent embed prints "-", which keeps a picture with no reference apart from a missing
        // picture.
        out += " picture:" + picture->embed.value_or("-");
    } else if (const auto* ole = std::get_if<OleObject>(&shape.content)) {
        out += " ole";
        if (ole->preview) out += ":" + ole->preview->embed.value_or("-");
    } else if (std::holds_alternative<Connector>(shape.content)) {
        out += " connector";
    } else if (const auto* members = std::get_if<Group>(&shape.content)) {
        out += " group{";
        // Each member, nested groups included, ends with ';' inside the braces, so an empty group
        // reads "group{}".
        for (const Shape& member : members->shapes) out += describe(member) + ";";
        out += "}";
    }
    return out;
}

std::vector<std::string> describe(const std::vector<Shape>& shapes) {
    std::vector<std::string> out;
    for (const Shape& shape : shapes) out.push_back(describe(shape));
    return out;
}

// Builds one outline text of one paragraph holding a single text run, as shape_of resolves outline
// references against.
OutlineText outline_text(std::uint32_t type, std::string text) {
    Paragraph paragraph;
    paragraph.runs.push_back({.kind = RunKind::Text, .text = std::move(text)});
    return {type, {paragraph}};
}

// -- shapes -----------------------------------------------------------------------

struct ShapeCase {
    // Printed with a failing expectation, so the case can be found in the table.
    std::string name;
    Write write;  // one record at offset 0
    // nullopt means shape_of must yield no shape at all.
    std::optional<std::string> shape;
};

TEST(LegacySlideShapes, FromTheirRecords) {
    // Index 0 has text type 0 and index 1 type 1, so a reference to 0 also makes a title
    // placeholder and a reference to 1 does not.
    const std::vector<OutlineText> texts = {outline_text(0, "Outline title"), outline_text(1, "Outline body")};
    const std::vector<ShapeCase> cases = {
        {"no FSP is no shape", [](RecordStream& s) { s.open(art::sp_container); s.close(); }, std::nullopt},
        {"deleted", [](RecordStream& s) { sp(s, 5, deleted); }, std::nullopt},
        {"patriarch", [](RecordStream& s) { sp(s, 5, patriarch); }, std::nullopt},
        {"other record", [](RecordStream& s) { s.atom(art::fsp, words({5, 0})); }, std::nullopt},
        {"default name", [](RecordStream& s) { sp(s, 1025); }, "1025 'Shape 1025' text:"},
        {"FSP cut short", [](RecordStream& s) {
             s.open(art::sp_container);
             // A three-byte FSP still gives a shape, read as id 0 and not deleted, although its
             // bytes are all 0xFF.
             s.atom(art::fsp, Bytes(3, 0xFF));
             s.close();
         }, "0 'Shape 0' text:"},
        // Properties.
        {"name and description", [](RecordStream& s) {
             sp(s, 7, 0, [](RecordStream& c) { fopt(c, {{wz_name, 0, utf16("Box")}, {wz_description, 0, utf16("Alt")}}); });
         }, "7 'Box' desc='Alt' text:"},
        {"empty name kept, empty description absent", [](RecordStream& s) {
             // A complex name of zero bytes stays an empty name, but a zero-byte description is
             // treated as none.
             sp(s, 7, 0, [](RecordStream& c) { fopt(c, {{wz_name, 0, Bytes{}}, {wz_description, 0, Bytes{}}}); });
         }, "7 '' text:"},
        {"simple name ignored", [](RecordStream& s) {
             sp(s, 7, 0, [](RecordStream& c) { fopt(c, {{wz_name, 5}}); });
         }, "7 'Shape 7' text:"},
        {"later description decides anew, across tables", [](RecordStream& s) {
             sp(s, 7, 0, [](RecordStream& c) {
                 fopt(c, {{wz_description, 0, utf16("Alt")}});
                 // The simple description in the tertiary table comes later and clears the complex
                 // one from the first table.
                 fopt(c, {{wz_description, 9}}, art::tertiary_fopt);
             });
         }, "7 'Shape 7' text:"},
        {"complex data past the end stops the assignment", [](RecordStream& s) {
             sp(s, 7, 0, [](RecordStream& c) {
                 // The description claims 400 bytes of complex data that are not there, so neither
                 // it nor the name after it is taken.
                 fopt(c, {{wz_description, 400, utf16("Alt")}, {wz_name, 0, utf16("Box")}});
             });
         }, "7 'Shape 7' text:"},
        {"table cut at its count", [](RecordStream& s) {
             sp(s, 7, 0, [](RecordStream& c) {
                 Bytes table;
                 put16(table, pib);
                 put32(table, 4);
                 put16(table, wz_name);
                 // The instance says two entries but only the pib entry and two bytes follow, so
                 // only pib 4 is read and the shape becomes picture 4.
                 c.atom(art::fopt, table, 2, 3);
             });
         }, "7 'Shape 7' picture:4"},
        // Anchors.
        {"8-byte anchor", [](RecordStream& s) {
             // The 8-byte order is top, left, right, bottom in master units, each 1587.5 EMU: x =
             // 200 × 1587.5 = 317500, y = 100 × 1587.5 = 158750, cx = (300 − 200) × 1587.5 =
             // 158750, cy = (400 − 100) × 1587.5 = 476250.
             sp(s, 2, 0, [](RecordStream& c) { c.atom(art::client_anchor, halves({100, 200, 300, 400})); });
         }, "2 'Shape 2' frame=317500,158750,158750,476250 text:"},
        {"negative left", [](RecordStream& s) {
             // An 8-byte child anchor uses the same order; left −1 gives x = −1587.5, truncated to
             // −1587, and width (0 − (−1)) × 1587.5 = 1587.
             sp(s, 2, 0, [](RecordStream& c) { c.atom(art::child_anchor, halves({0, -1, 0, 0})); });
         }, "2 'Shape 2' frame=-1587,0,1587,0 text:"},
        {"16-byte client anchor: top, left, right, bottom", [](RecordStream& s) {
             sp(s, 2, 0, [](RecordStream& c) { c.atom(art::client_anchor, words({100, 200, 300, 400})); });
         }, "2 'Shape 2' frame=317500,158750,158750,476250 text:"},
        {"16-byte child anchor: left, top, right, bottom", [](RecordStream& s) {
             // The 16-byte child anchor orders left before top, so swapping the first two words
             // yields the same frame as the client anchor case.
             sp(s, 2, 0, [](RecordStream& c) { c.atom(art::child_anchor, words({200, 100, 300, 400})); });
         }, "2 'Shape 2' frame=317500,158750,158750,476250 text:"},
        {"client anchor after child anchor wins", [](RecordStream& s) {
             sp(s, 2, 0, [](RecordStream& c) {
                 // The child anchor of 2 × 2 units would give a frame of 3175 × 3175, so the
                 // expected frame shows the client anchor was taken in both orders.
                 c.atom(art::child_anchor, words({0, 0, 2, 2}));
                 c.atom(art::client_anchor, halves({100, 200, 300, 400}));
             });
         }, "2 'Shape 2' frame=317500,158750,158750,476250 text:"},
        {"client anchor before child anchor wins", [](RecordStream& s) {
             sp(s, 2, 0, [](RecordStream& c) {
                 c.atom(art::client_anchor, halves({100, 200, 300, 400}));
                 c.atom(art::child_anchor, words({0, 0, 2, 2}));
             });
         }, "2 'Shape 2' frame=317500,158750,158750,476250 text:"},
        {"anchor of another length ignored", [](RecordStream& s) {
             // Only 8 and 16 bytes are read as anchors; 12 bytes leave the shape without a frame.
             sp(s, 2, 0, [](RecordStream& c) { c.atom(art::client_anchor, Bytes(12)); });
         }, "2 'Shape 2' text:"},
        // Placeholders.
        {"placeholder position -1 ignored", [](RecordStream& s) {
             // Position −1 disables the placeholder even though 0x0D is a real placement.
             sp(s, 3, 0, [](RecordStream& c) { placeholder(c, -1, 0x0D); });
         }, "3 'Shape 3' text:"},
        {"center title", [](RecordStream& s) {
             sp(s, 3, 0, [](RecordStream& c) { placeholder(c, 0, 0x0F); });
         }, "3 'Shape 3' ph=ctrTitle#0 text:"},
        {"unknown placement id", [](RecordStream& s) {
             sp(s, 3, 0, [](RecordStream& c) { placeholder(c, 4, 0x1B); });
         }, "3 'Shape 3' ph=other#4 text:"},
        {"last placeholder atom wins", [](RecordStream& s) {
             sp(s, 3, 0, [](RecordStream& c) {
                 placeholder(c, 1, 0x0E);
                 placeholder(c, 2, 0x1A);
                 // The last atom, with position −1, is ignored rather than clearing, so the pic
                 // placeholder at position 2 from the atom before it remains.
                 placeholder(c, -1, 0x0D);
             });
         }, "3 'Shape 3' ph=pic#2 text:"},
        {"placeholder atom cut short ignored", [](RecordStream& s) {
             sp(s, 3, 0, [](RecordStream& c) {
                 c.open(art::client_data);
                 // Three bytes cannot hold the position and placement, so the atom is skipped.
                 c.atom(art::placeholder_atom, Bytes(3));
                 c.close();
             });
         }, "3 'Shape 3' text:"},
        // Text and titles.
        {"text type 0 makes a title", [](RecordStream& s) {
             // Carriage returns split the text into paragraphs, and type 0 alone yields a title
             // placeholder at index 0.
             sp(s, 4, 0, [](RecordStream& c) { textbox(c, 0, "Hello\rWorld"); });
         }, "4 'Shape 4' ph=title#0 text:[Hello][World]"},
        {"text type 6 makes a center title", [](RecordStream& s) {
             sp(s, 4, 0, [](RecordStream& c) { textbox(c, 6, "Hello"); });
         }, "4 'Shape 4' ph=ctrTitle#0 text:[Hello]"},
        {"other text types make no placeholder", [](RecordStream& s) {
             sp(s, 4, 0, [](RecordStream& c) { textbox(c, 1, "Hello"); });
         }, "4 'Shape 4' text:[Hello]"},
        {"placeholder atom beats the text type", [](RecordStream& s) {
             sp(s, 4, 0, [](RecordStream& c) {
                 textbox(c, 0, "Hello");
                 // The placeholder atom comes after the text box and overrides the title from type
                 // 0 with a body placeholder at position 1.
                 placeholder(c, 1, 0x0E);
             });
         }, "4 'Shape 4' ph=body#1 text:[Hello]"},
        {"text header cut short is type 4", [](RecordStream& s) {
             sp(s, 4, 0, [](RecordStream& c) {
                 c.open(art::client_textbox);
                 // Two bytes cannot hold the text type, so the reader falls back to type 4, which
                 // makes no placeholder.
                 c.atom(rt::text_header_atom, Bytes(2));
                 c.atom(rt::text_bytes_atom, ascii("Hi"));
                 c.close();
             });
         }, "4 'Shape 4' text:[Hi]"},
        {"a later text box with text replaces", [](RecordStream& s) {
             sp(s, 4, 0, [](RecordStream& c) {
                 textbox(c, 1, "First");
                 // An empty client text box in between leaves "First" in place; only the later box
                 // with text replaces it, together with its type-0 title.
                 c.open(art::client_textbox);
                 c.close();
                 textbox(c, 0, "Second");
             });
         }, "4 'Shape 4' ph=title#0 text:[Second]"},
        {"a later text box without text keeps", [](RecordStream& s) {
             sp(s, 4, 0, [](RecordStream& c) {
                 textbox(c, 1, "First");
                 // Reference 9 is past the two outline texts, so it yields no text and the box's
                 // earlier text stays.
                 outline_ref(c, 9);
             });
         }, "4 'Shape 4' text:[First]"},
        {"a field alone is text, filled in by its page", [](RecordStream& s) {
             sp(s, 4, 0, [](RecordStream& c) {
                 fopt(c, {{pib, 3}});
                 // The footer field alone counts as text even with a picture reference; with no
                 // page settings it is filled with nothing, leaving one empty paragraph.
                 field_textbox(c, 4, "*", {{art::footer_meta_char_atom, 0}});
             });
         }, "4 'Shape 4' text:[]"},
        // WordArt.
        {"WordArt text, a paragraph per line", [](RecordStream& s) {
             // WordArt text splits at both "\n" and "\r\n", and the trailing break adds no empty
             // paragraph.
             sp(s, 4, 0, [](RecordStream& c) { fopt(c, {{gtext_unicode, 0, utf16("Big\nWords\r\n")}}); });
         }, "4 'Shape 4' text:[Big][Words]"},
        {"WordArt over an empty text box", [](RecordStream& s) {
             sp(s, 4, 0, [](RecordStream& c) {
                 // The empty text box still gives the title placeholder from type 0, while its
                 // text comes from the WordArt.
                 textbox(c, 0, "");
                 fopt(c, {{gtext_unicode, 0, utf16("Art")}});
             });
         }, "4 'Shape 4' ph=title#0 text:[Art]"},
        {"a text box with text wins over WordArt", [](RecordStream& s) {
             sp(s, 4, 0, [](RecordStream& c) {
                 fopt(c, {{gtext_unicode, 0, utf16("Art")}});
                 textbox(c, 1, "Box");
             });
         }, "4 'Shape 4' text:[Box]"},
        {"empty or simple WordArt text is none", [](RecordStream& s) {
             // A zero-length complex string and a simple gtext property both give no paragraphs.
             sp(s, 4, 0, [](RecordStream& c) { fopt(c, {{gtext_unicode, 0, Bytes{}}, {gtext_unicode, 8}}); });
         }, "4 'Shape 4' text:"},
        {"WordArt text with a picture is text", [](RecordStream& s) {
             // WordArt text outranks the picture reference, so the shape is text rather than a
             // picture.
             sp(s, 4, 0, [](RecordStream& c) { fopt(c, {{pib, 2}, {gtext_unicode, 0, utf16("Art")}}); });
         }, "4 'Shape 4' text:[Art]"},
        // Outline text references.
        {"outline text in range", [](RecordStream& s) {
             sp(s, 4, 0, [](RecordStream& c) { outline_ref(c, 0); });
         }, "4 'Shape 4' ph=title#0 text:[Outline title]"},
        {"outline text type 1", [](RecordStream& s) {
             sp(s, 4, 0, [](RecordStream& c) { outline_ref(c, 1); });
         }, "4 'Shape 4' text:[Outline body]"},
        {"outline text out of range", [](RecordStream& s) {
             sp(s, 4, 0, [](RecordStream& c) { outline_ref(c, 2); });
         }, "4 'Shape 4' text:"},
        {"negative outline index", [](RecordStream& s) {
             sp(s, 4, 0, [](RecordStream& c) { outline_ref(c, -1); });
         }, "4 'Shape 4' text:"},
        {"a reference hides the box's own text", [](RecordStream& s) {
             sp(s, 4, 0, [](RecordStream& c) {
                 c.open(art::client_textbox);
                 c.atom(rt::text_header_atom, words({0}));
                 c.atom(rt::text_bytes_atom, ascii("Own"));
                 // The reference comes after the box's own text and type 0; it points past the
                 // outline texts, and the result has neither the own text nor a title placeholder.
                 c.atom(art::outline_text_ref_atom, words({7}));
                 c.close();
             });
         }, "4 'Shape 4' text:"},
        // Pictures, OLE objects and connectors.
        {"empty text with a picture is a picture", [](RecordStream& s) {
             sp(s, 6, 0, [](RecordStream& c) {
                 fopt(c, {{pib, 3}});
                 // Text that is only a paragraph break counts as empty, so the picture reference
                 // decides the content.
                 textbox(c, 1, "\r");
             });
         }, "6 'Shape 6' picture:3"},
        {"text with a picture is text", [](RecordStream& s) {
             sp(s, 6, 0, [](RecordStream& c) {
                 fopt(c, {{pib, 3}});
                 textbox(c, 1, "Caption");
             });
         }, "6 'Shape 6' text:[Caption]"},
        {"picture reference 0 is none", [](RecordStream& s) {
             sp(s, 6, 0, [](RecordStream& c) { fopt(c, {{pib, 0}}); });
         }, "6 'Shape 6' text:"},
        {"complex pib ignored", [](RecordStream& s) {
             // A complex pib is not a picture reference, so the shape stays plain text.
             sp(s, 6, 0, [](RecordStream& c) { fopt(c, {{pib, 0, Bytes{1, 2}}}); });
         }, "6 'Shape 6' text:"},
        {"OLE shape with a picture", [](RecordStream& s) {
             // The OLE flag wins over the picture, and the pib becomes the OLE object's preview.
             sp(s, 6, ole_shape, [](RecordStream& c) { fopt(c, {{pib, 5}}); });
         }, "6 'Shape 6' ole:5"},
        {"OLE shape", [](RecordStream& s) { sp(s, 6, ole_shape); }, "6 'Shape 6' ole"},
        {"connector", [](RecordStream& s) { sp(s, 6, connector); }, "6 'Shape 6' connector"},
        {"connector with text is text", [](RecordStream& s) {
             // Text outranks the connector flag.
             sp(s, 6, connector, [](RecordStream& c) { textbox(c, 4, "Label"); });
         }, "6 'Shape 6' text:[Label]"},
        // Groups.
        {"empty group", [](RecordStream& s) { group(s, {}); }, "0 'Shape 0' group{}"},
        {"group with its own shape and members", [](RecordStream& s) {
             group(s, [](RecordStream& g) {
                 sp(g, 10, group_flag, [](RecordStream& c) { c.atom(art::client_anchor, halves({0, 0, 2, 2})); });
             }, [](RecordStream& g) {
                 sp(g, 11);
                 // Deleted members are dropped, while the nested group keeps its own shape id 13
                 // and its connector member.
                 sp(g, 12, deleted);
                 group(g, [](RecordStream& inner) { sp(inner, 13, group_flag); },
                       [](RecordStream& inner) { sp(inner, 14, connector); });
             });
         }, "10 'Shape 10' frame=0,0,3175,3175 group{11 'Shape 11' text:;13 'Shape 13' group{14 'Shape 14' connector;};}"},
        {"group whose own shape is deleted", [](RecordStream& s) {
             // A deleted own shape leaves the group at id 0 but its members are still read.
             group(s, [](RecordStream& g) { sp(g, 10, deleted); }, [](RecordStream& g) { sp(g, 11); });
         }, "0 'Shape 0' group{11 'Shape 11' text:;}"},
        {"group of one record has no members", [](RecordStream& s) {
             group(s, [](RecordStream& g) { sp(g, 10, group_flag); });
         }, "10 'Shape 10' group{}"},
    };
    // Each case writes exactly one record at offset 0 and shape_of parses just that record.
    for (const ShapeCase& c : cases) {
        RecordStream s;
        c.write(s);
        OutlineTexts outline(texts, s.bytes.size());
        // Dereferences the record header read at offset 0, so every case must write at least one
        // whole record header.
        const auto shape = shape_of(s.bytes, *record_at(s.bytes, 0), outline);
        EXPECT_EQ(shape ? std::optional(describe(*shape)) : std::nullopt, c.shape) << c.name;
    }
}

TEST(LegacySlideShapes, RecordsCutAtTheStreamEnd) {
    RecordStream s;
    sp(s, 9, 0, [](RecordStream& c) {
        c.atom(art::client_anchor, halves({100, 200, 300, 400}));
        textbox(c, 0, "Title");
    });
    // The header is read from the full stream and reused on each shortened copy, so it always
    // claims more bytes than remain.
    const Rec container = *record_at(s.bytes, 0);
    // Sizes run from the bare container header up to one byte short of the whole stream.
    for (std::size_t size = 8; size < s.bytes.size(); ++size) {
        const Bytes cut(s.bytes.begin(), s.bytes.begin() + static_cast<std::ptrdiff_t>(size));
        OutlineTexts none;
        // A shape appears only once 24 bytes are present: the 8-byte container header, plus the
        // FSP's 8-byte header and 8-byte body.
        EXPECT_EQ(shape_of(cut, container, none).has_value(), size >= 8 + 16) << size;  // once the FSP fits
    }
}

// -- drawings ---------------------------------------------------------------------

struct DrawingCase {
    std::string name;
    Write write;
    std::vector<std::string> shapes;
};

TEST(LegacySlideShapes, Drawings) {
    const std::vector<DrawingCase> cases = {
        {"only the patriarch", [](RecordStream& s) { drawing(s, {}); }, {}},
        {"deleted shapes left out", [](RecordStream& s) {
             drawing(s, [](RecordStream& g) {
                 sp(g, 2, deleted);
                 sp(g, 3);
             });
         }, {"3 'Shape 3' text:"}},
        {"background shape, group members, second drawing container", [](RecordStream& s) {
             s.open(art::drawing);
             s.open(art::dg_container);
             // A record type that drawing_shapes does not read as a shape, placed before the top
             // group.
             s.atom(0xF008, words({2, 1025}));
             group(s, [](RecordStream& g) { sp(g, 1024, patriarch); }, [](RecordStream& g) { sp(g, 1026); });
             // A shape after the top group inside the same drawing container comes after the
             // group's members in the result.
             sp(s, 1025);
             s.close();
             // A stray FSP between the two drawing containers yields no shape.
             s.atom(art::fsp, words({7, 0}));
             s.open(art::dg_container);
             group(s, [](RecordStream& g) { sp(g, 2048, patriarch); }, [](RecordStream& g) { sp(g, 2049); });
             s.close();
             s.close();
         }, {"1026 'Shape 1026' text:", "1025 'Shape 1025' text:", "2049 'Shape 2049' text:"}},
        {"no drawing container", [](RecordStream& s) {
             s.open(art::drawing);
             // A group straight under the drawing, without a drawing container, yields nothing.
             group(s, [](RecordStream& g) { sp(g, 1024, patriarch); }, [](RecordStream& g) { sp(g, 1026); });
             s.close();
         }, {}},
    };
    for (const DrawingCase& c : cases) {
        RecordStream s;
        c.write(s);
        OutlineTexts none;
        // Offset 8 skips the RT_Drawing header and the length covers its body; the patriarch
        // itself never appears among the results.
        EXPECT_EQ(describe(drawing_shapes(s.bytes, 8, s.bytes.size() - 8, none)), c.shapes) << c.name;
    }
}

// Groups nested 100,000 deep are read down to the nesting limit, without
// recursing further; deeper groups are skipped.
TEST(LegacySlideShapes, DeepGroupsStopAtTheNestingLimit) {
    constexpr std::size_t levels = 100'000;
    RecordStream s;
    s.open(art::drawing);
    s.open(art::dg_container);
    s.open(art::spgr_container);
    sp(s, 1024, patriarch);
    // Each level opens a group and writes its own shape, leaving the group open so the next level
    // nests inside it.
    for (std::size_t i = 0; i < levels; ++i) {
        s.open(art::spgr_container);
        sp(s, 2, group_flag);
    }
    // Three extra closes end the top group, the drawing container and the drawing.
    for (std::size_t i = 0; i < levels + 3; ++i) s.close();

    OutlineTexts none;
    const std::vector<Shape> shapes = drawing_shapes(s.bytes, 8, s.bytes.size() - 8, none);
    SlideContent slide;
    slide.shapes = shapes;
    std::size_t count = 0;
    ShapeWalk walk = slide.walk();
    while (walk.next()) ++count;
    // The walk visits one shape per nesting level that was read, so the count equals the limit
    // exactly rather than 100,000.
    EXPECT_EQ(count, max_nesting_depth);
}

// -- slides -----------------------------------------------------------------------

LegacyDeck open_deck(const std::vector<Page>& pages, const Write& document_extra = {},
                     const std::vector<Write>& masters = {}) {
    // Builds the compound file from the deck's two streams and opens it; any failure throws with
    // the error's text so the test stops at once.
    auto compound = Compound::from_bytes(testing::build_compound(deck_streams(pages, document_extra, masters)));
    if (!compound) throw std::runtime_error(compound.error().text());
    auto deck = LegacyDeck::open(*compound);
    if (!deck) throw std::runtime_error(deck.error().text());
    return std::move(*deck);
}

// Leaves every byte zero except byte 10, which is set only when the atom is long enough to hold
// it.
Bytes slide_show_info(std::size_t size, std::uint8_t byte10) {
    Bytes out(size);
    if (size > 10) out[10] = byte10;
    return out;
}

struct SlideCase {
    std::string name;
    Page page;
    std::vector<std::string> shapes;
    std::optional<std::string> slide_name;
    // Whether the slide is expected to be shown in a slide show.
    bool show;
};

TEST(LegacySlide, FromTheSlideContainer) {
    // Shapes 2 and 3 are title and body placeholders that refer to outline texts 0 and 1; shape 4
    // refers to index 2, which the case gives no text.
    const Write title_and_body = [](RecordStream& s) {
        drawing(s, [](RecordStream& g) {
            sp(g, 2, 0, [](RecordStream& c) {
                placeholder(c, 0, 0x0D);
                outline_ref(c, 0);
            });
            sp(g, 3, 0, [](RecordStream& c) {
                placeholder(c, 1, 0x0E);
                outline_ref(c, 1);
            });
            sp(g, 4, 0, [](RecordStream& c) { outline_ref(c, 2); });
        });
    };
    const std::vector<SlideCase> cases = {
        {"empty container", {}, {}, std::nullopt, true},
        {"outline texts in and out of range", {.slide = title_and_body, .texts = {{0, "Title"}, {1, "A\rB"}}},
         {"2 'Shape 2' ph=title#0 text:[Title]", "3 'Shape 3' ph=body#1 text:[A][B]", "4 'Shape 4' text:"},
         std::nullopt, true},
        {"hidden", {.slide = [](RecordStream& s) { s.atom(art::slide_show_slide_info_atom, slide_show_info(16, 0x04)); }},
         {}, std::nullopt, false},
        {"other bits of byte 10", {.slide = [](RecordStream& s) {
             // Every other bit of byte 10 set leaves the slide shown.
             s.atom(art::slide_show_slide_info_atom, slide_show_info(16, 0xFB));
         }}, {}, std::nullopt, true},
        {"info atom too short", {.slide = [](RecordStream& s) {
             // An 11-byte atom holds byte 10 yet is still too short to be read, so the slide stays
             // shown.
             s.atom(art::slide_show_slide_info_atom, slide_show_info(11, 0x04));
         }}, {}, std::nullopt, true},
        {"a later info atom replaces", {.slide = [](RecordStream& s) {
             s.atom(art::slide_show_slide_info_atom, slide_show_info(16, 0x04));
             s.atom(art::slide_show_slide_info_atom, slide_show_info(16, 0));
         }}, {}, std::nullopt, true},
        {"slide name", {.slide = [](RecordStream& s) {
             // Only the CString of instance 3 names the slide; the one of instance 0 is ignored.
             s.atom(art::cstring, utf16("Other"), 0);
             s.atom(art::cstring, utf16("Intro"), 3);
         }}, {}, "Intro", true},
        {"empty slide name", {.slide = [](RecordStream& s) { s.atom(art::cstring, Bytes{}, 3); }}, {}, "", true},
        {"a later drawing replaces", {.slide = [](RecordStream& s) {
             drawing(s, [](RecordStream& g) { sp(g, 2); });
             // The second drawing replaces the first entirely, so only the connector remains.
             drawing(s, [](RecordStream& g) { sp(g, 3, connector); });
         }}, {"3 'Shape 3' connector"}, std::nullopt, true},
    };
    for (const SlideCase& c : cases) {
        // Each case gets its own deck of one slide.
        const LegacyDeck deck = open_deck({c.page});
        const auto slide = deck.slide(0);
        ASSERT_TRUE(slide) << c.name << ": " << slide.error().text();
        EXPECT_EQ(describe(slide->shapes), c.shapes) << c.name;
        EXPECT_EQ(slide->name, c.slide_name) << c.name;
        EXPECT_EQ(slide->show, c.show) << c.name;
    }
}

TEST(LegacySlide, TitleFromTextType) {
    const LegacyDeck deck = open_deck({{.slide = [](RecordStream& s) {
        drawing(s, [](RecordStream& g) {
            sp(g, 2, 0, [](RecordStream& c) { textbox(c, 1, "Body"); });
            // The title comes from the type-0 text even though that shape follows the body.
            sp(g, 3, 0, [](RecordStream& c) { textbox(c, 0, "Heading"); });
        });
    }}});
    EXPECT_EQ(deck.slide(0)->title(), "Heading");
}

TEST(LegacySlide, Errors) {
    // Page 1 is given the unknown persist id 999, page 2 is a notes container in the slide's
    // place, and page 3 has version 0 instead of 0xF; index 4 is past the four pages.
    const LegacyDeck deck = open_deck({{}, {.in_directory = false}, {.container = rt::notes}, {.version = 0}});
    const std::vector<std::pair<std::size_t, Error>> cases = {
        {4, Error::slide_not_found(4)},
        {1, Error::message("ppt: slide persist id not in the directory")},
        {2, Error::message("ppt: slide container missing")},
        {3, Error::message("ppt: slide container missing")},
    };
    EXPECT_TRUE(deck.slide(0));
    for (const auto& [index, error] : cases) {
        const auto slide = deck.slide(index);
        ASSERT_FALSE(slide) << index;
        EXPECT_EQ(slide.error(), error) << index;
    }
}

// 100,000 shapes naming one 1 MB outline text: what the slide copies stays
// within a few times the stream's size, and the shapes past that get no text.
TEST(LegacySlide, OutlineCopiesBoundedByTheStream) {
    // Every shape refers to outline index 0, a 1 MiB text.
    constexpr std::size_t shapes = 100'000;
    const LegacyDeck deck = open_deck({{.slide = [](RecordStream& s) {
                                            drawing(s, [](RecordStream& g) {
                                                for (std::size_t i = 0; i < shapes; ++i)
                                                    sp(g, 2, 0, [](RecordStream& c) { outline_ref(c, 0); });
                                            });
                                        },
                                        .texts = {{1, std::string(1 << 20, 'x')}}}});
    const auto slide = deck.slide(0);
    ASSERT_TRUE(slide);
    // All shapes are still produced; only their copied text is limited.
    ASSERT_EQ(slide->shapes.size(), shapes);
    std::uint64_t copied = 0;
    for (const Shape& shape : slide->shapes) copied += shape.text_body()->text().size();
    // The stream holds the text once plus 44 bytes per shape, about 5.4 MB, so this allows roughly
    // twenty full copies of the 1 MiB text.
    EXPECT_LE(copied, 4 * deck.document_stream().size() + 4096);
    // More than one stream's worth must still be copied, which means at least six shapes get the
    // full text.
    EXPECT_GT(copied, deck.document_stream().size());
    EXPECT_EQ(slide->shapes.front().text_body()->text().size(), 1u << 20);
    // Once the limit is reached, later shapes get no paragraphs at all.
    EXPECT_TRUE(slide->shapes.back().text_body()->paragraphs.empty());
}

// -- fields and footers --------------------------------------------------------------

// The document's settings show a fixed date, the footer and the number on
// every slide, and a header on notes pages.
void document_settings(RecordStream& s) {
    // Slides show a fixed user date "1 May", the slide number and "Deck footer".
    headers_footers(s, hf::for_slides, hf::date | hf::user_date | hf::slide_number | hf::footer,
                    {{hf::user_date_text, "1 May"}, {hf::footer_text, "Deck footer"}});
    // Notes pages show only the header "Notes header".
    headers_footers(s, hf::for_notes, hf::header, {{hf::header_text, "Notes header"}});
}

Write one_shape(const Write& records) {
    // The outer lambda copies `records`, so the returned writer stays valid after the caller's
    // argument is gone; the inner one captures by reference only during the call.
    return [=](RecordStream& s) { drawing(s, [&](RecordStream& g) { sp(g, 2, 0, records); }); };
}

TEST(LegacySlide, FieldsAndFooters) {
    // Positions 5 and 8 are the two '*' characters of "Page * (*)".
    const std::vector<FieldAt> number_and_date = {{art::slide_number_meta_char_atom, 5},
                                                    {art::generic_date_meta_char_atom, 8}};
    const Write own_settings = [](RecordStream& s) {
        // Settings of the slide's own container replace the document's; with today's date in place
        // of a user date, the date field and the date placeholder are left empty or out.
        headers_footers(s, 0, hf::footer | hf::date | hf::today_date, {{hf::footer_text, "Own footer"}});
    };
    const Write own_footer = [](RecordStream& c) {
        // The slide's own footer placeholder at position 2; its footer field takes the footer text
        // of the settings in use.
        placeholder(c, 2, 0x09);
        field_textbox(c, 4, "*", {{art::footer_meta_char_atom, 0}});
    };
    const std::vector<Page> pages = {
        {.slide = one_shape([&](RecordStream& c) { field_textbox(c, 4, "Page * (*)", number_and_date); })},
        {.slide = [&](RecordStream& s) {
             own_settings(s);
             // Calls the writer at once, so the slide's settings come before its drawing in the
             // container.
             one_shape([&](RecordStream& c) { field_textbox(c, 4, "Page * (*)", number_and_date); })(s);
         }},
        {.slide = one_shape(own_footer)},
        {.slide = [](RecordStream& s) { headers_footers(s, 0, 0); }},
    };
    // Footer placeholders added by the reader have id 0, fixed names and indexes 10, 11 and 12,
    // and the slide number counts from 1.
    const std::vector<std::vector<std::string>> expected = {
        {"2 'Shape 2' text:[Page 1 (1 May)]", "0 'Date Placeholder' ph=dt#10 text:[1 May]",
         "0 'Footer Placeholder' ph=ftr#11 text:[Deck footer]", "0 'Slide Number Placeholder' ph=sldNum#12 text:[1]"},
        {"2 'Shape 2' text:[Page 2 ()]", "0 'Footer Placeholder' ph=ftr#11 text:[Own footer]"},
        {"2 'Shape 2' ph=ftr#2 text:[Deck footer]", "0 'Date Placeholder' ph=dt#10 text:[1 May]",
         "0 'Slide Number Placeholder' ph=sldNum#12 text:[3]"},
        {},
    };
    const LegacyDeck deck = open_deck(pages, document_settings);
    for (std::size_t index = 0; index < pages.size(); ++index) {
        const auto slide = deck.slide(index);
        ASSERT_TRUE(slide) << index;
        EXPECT_EQ(describe(slide->shapes), expected[index]) << index;
    }
}

// A slide shows the settings' footers through its master's placeholders.
TEST(LegacySlide, FootersThroughTheMaster) {
    // Writes a master whose shapes 10, 11, … are placeholders at positions 0, 1, … with the given
    // placements.
    const auto master_with = [](std::vector<std::uint8_t> placements) -> Write {
        return [=](RecordStream& s) {
            drawing(s, [&](RecordStream& g) {
                for (std::size_t i = 0; i < placements.size(); ++i)
                    sp(g, 10 + static_cast<std::uint32_t>(i), 0,
                       [&](RecordStream& c) { placeholder(c, static_cast<std::int32_t>(i), placements[i]); });
            });
        };
    };
    const auto on = [](std::uint32_t master_id) -> Write {
        // A SlideAtom that points the slide at the master with this slide id.
        return [=](RecordStream& s) { slide_atom(s, master_id); };
    };
    const std::vector<Page> pages = {
        {.slide = on(first_master_id)},
        {.slide = on(first_master_id + 1)},
        {.slide = on(first_master_id + 2)},
        {.slide = on(first_master_id + 3)},
        {},
    };
    // Masters receive slide ids first_master_id, first_master_id + 1 and first_master_id + 2 in
    // this order.
    const std::vector<Write> masters = {
        master_with({0x01, 0x02, 0x08}),
        master_with({0x07, 0x09, 0x08}),
        [](RecordStream& s) {
            // The footer placeholder is a group member, and it is still found through the group.
            group(s, {}, [](RecordStream& g) { sp(g, 2, 0, [](RecordStream& c) { placeholder(c, 0, 0x09); }); });
        },
    };
    const std::vector<std::vector<std::string>> expected = {
        {"0 'Slide Number Placeholder' ph=sldNum#12 text:[1]"},
        {"0 'Date Placeholder' ph=dt#10 text:[1 May]", "0 'Footer Placeholder' ph=ftr#11 text:[Deck footer]",
         "0 'Slide Number Placeholder' ph=sldNum#12 text:[2]"},
        {"0 'Footer Placeholder' ph=ftr#11 text:[Deck footer]"},
        // Unknown masters, or none named, may show every footer.
        {"0 'Date Placeholder' ph=dt#10 text:[1 May]", "0 'Footer Placeholder' ph=ftr#11 text:[Deck footer]",
         "0 'Slide Number Placeholder' ph=sldNum#12 text:[4]"},
        {"0 'Date Placeholder' ph=dt#10 text:[1 May]", "0 'Footer Placeholder' ph=ftr#11 text:[Deck footer]",
         "0 'Slide Number Placeholder' ph=sldNum#12 text:[5]"},
    };
    // Page 3 names a master id that no master has, and page 4 names none; both get every footer.
    const LegacyDeck deck = open_deck(pages, document_settings, masters);
    for (std::size_t index = 0; index < pages.size(); ++index) {
        const auto slide = deck.slide(index);
        ASSERT_TRUE(slide) << index;
        EXPECT_EQ(describe(slide->shapes), expected[index]) << index;
    }
}

// Thousands of master-list entries naming one large master: the records
// looked at stay within one per 8 bytes of the stream, so only the first few
// masters are read and the rest are left out.
TEST(LegacySlide, MasterScanBoundedByTheStream) {
    constexpr std::uint32_t entries = 5000;
    const Write big_master = [](RecordStream& s) {
        drawing(s, [](RecordStream& g) {
            for (int i = 0; i < 1000; ++i) sp(g, 2, 0, [](RecordStream& c) { placeholder(c, 0, 0x09); });
        });
    };
    // A second slide list of instance 1, ahead of the one deck_streams writes, with 5,000 entries
    // that all point to persist id 2, the one master of a deck with no pages.
    const Write many_entries = [](RecordStream& s) {
        s.open(rt::slide_list_with_text, 1);
        for (std::uint32_t i = 0; i < entries; ++i) s.atom(rt::slide_persist_atom, testing::slide_persist(2, 7 + i));
        s.close();
    };
    const LegacyDeck deck = open_deck({}, many_entries, {big_master});
    // Each of the master's 1,000 shapes costs four records, so reading the master once looks at
    // about 4,000 records.
    const std::uint64_t master_records = 1000 * 4;  // a shape, its FSP, client data and placeholder atom
    EXPECT_GE(deck.master_footers().size(), 1u);
    // With at most one record per 8 bytes of stream, the number of master reads can be no more
    // than the stream size divided by 8 and by 4,000, plus one.
    EXPECT_LE(deck.master_footers().size(), deck.document_stream().size() / 8 / master_records + 1);
    // The master holds only footer placeholders, so its footer flags are exactly the footer bit.
    EXPECT_EQ(deck.master_footers().begin()->second, hf::footer);
}

TEST(LegacySlide, FootersWithoutSettings) {
    const LegacyDeck deck = open_deck(
        {{.slide = one_shape([](RecordStream& c) { field_textbox(c, 4, "*", {{art::footer_meta_char_atom, 0}}); })}});
    // Without any settings, the footer field is left empty and no footer placeholders are added.
    EXPECT_EQ(describe(deck.slide(0)->shapes), std::vector<std::string>{"2 'Shape 2' text:[]"});
}

// -- notes ------------------------------------------------------------------------

void text_shape(RecordStream& g, std::uint32_t id, std::optional<std::uint8_t> placement, std::string_view text) {
    // The placeholder's position is set to the shape id, and the text type 4 makes no placeholder
    // by itself.
    sp(g, id, 0, [&](RecordStream& c) {
        if (placement) placeholder(c, static_cast<std::int32_t>(id), *placement);
        textbox(c, 4, text);
    });
}

struct NotesCase {
    std::string name;
    // nullopt writes no notes page for the slide.
    std::optional<Write> notes;
    // nullopt expects notes(0) to succeed with no text, which differs from an empty list of
    // paragraphs.
    std::optional<std::vector<std::string>> paragraphs;
};

TEST(LegacySlideNotes, BodyOrOtherText) {
    // Wraps the given shapes in a drawing that fills the notes page.
    const auto page = [](const Write& shapes) -> Write { return [=](RecordStream& s) { drawing(s, shapes); }; };
    const std::vector<NotesCase> cases = {
        {"no notes page", std::nullopt, std::nullopt},
        {"no drawing", [](RecordStream&) {}, std::nullopt},
        {"body placeholder", page([](RecordStream& g) {
             text_shape(g, 2, 0x0B, "Slide image");
             text_shape(g, 3, std::nullopt, "Other");
             // Text of the body placeholder 0x0C is taken alone; the slide image and the unplaced
             // text are skipped.
             text_shape(g, 4, 0x0C, "Say this\rand that");
         }), std::vector<std::string>{"Say this", "and that"}},
        {"empty body placeholder", page([](RecordStream& g) {
             text_shape(g, 3, std::nullopt, "Other");
             // An empty body still decides the result: no paragraphs, without falling back to the
             // other text.
             sp(g, 4, 0, [](RecordStream& c) { placeholder(c, 1, 0x0C); });
         }), std::vector<std::string>{}},
        {"body inside a group, found in walk order", page([](RecordStream& g) {
             group(g, [](RecordStream& inner) { sp(inner, 5, group_flag); },
                   [](RecordStream& inner) { text_shape(inner, 6, 0x06, "Grouped"); });
             text_shape(g, 7, 0x0C, "Later");
         }), std::vector<std::string>{"Grouped"}},
        {"no body: other text shapes without furniture", page([](RecordStream& g) {
             text_shape(g, 2, 0x07, "Date");
             text_shape(g, 3, 0x08, "1");
             text_shape(g, 4, 0x09, "Footer");
             text_shape(g, 5, 0x0A, "Header");
             text_shape(g, 6, 0x05, "Image");
             text_shape(g, 7, std::nullopt, "One");
             // With no body, texts from placements 0x05 and 0x07 to 0x0A are left out, while
             // unplaced text and text of 0x0D are joined in order.
             text_shape(g, 8, 0x0D, "Two\rThree");
         }), std::vector<std::string>{"One", "Two", "Three"}},
        {"body that is a picture", page([](RecordStream& g) {
             sp(g, 2, 0, [](RecordStream& c) {
                 placeholder(c, 1, 0x0C);
                 // A body that holds a picture has no text, so the other text shapes are used
                 // instead.
                 fopt(c, {{pib, 1}});
             });
             text_shape(g, 3, std::nullopt, "Text");
         }), std::vector<std::string>{"Text"}},
        {"outline references give nothing on a notes page", page([](RecordStream& g) {
             // The notes page does not resolve outline references, even though the slide has
             // outline text 0.
             sp(g, 2, 0, [](RecordStream& c) { outline_ref(c, 0); });
         }), std::vector<std::string>{}},
    };
    for (const NotesCase& c : cases) {
        // Each case is a deck of one slide with one type-0 outline text.
        const LegacyDeck deck = open_deck({{.texts = {{0, "Outline"}}, .notes = c.notes}});
        const auto notes = deck.notes(0);
        ASSERT_TRUE(notes) << c.name;
        std::optional<std::vector<std::string>> texts;
        // The result is an optional list of paragraphs; only when present are its paragraph texts
        // compared.
        if (*notes) {
            texts.emplace();
            for (const Paragraph& paragraph : **notes) texts->push_back(paragraph.text());
        }
        EXPECT_EQ(texts, c.paragraphs) << c.name;
    }
}

TEST(LegacySlideNotes, Fields) {
    const Write body = [](RecordStream& s) {
        drawing(s, [](RecordStream& g) {
            sp(g, 2, 0, [](RecordStream& c) {
                placeholder(c, 1, 0x0C);
                // Positions 0 and 10 are the two '*' characters of "* on page *".
                field_textbox(c, 4, "* on page *",
                              {{art::header_meta_char_atom, 0}, {art::slide_number_meta_char_atom, 10}});
            });
        });
    };
    const Write own = [&](RecordStream& s) {
        // Settings in the notes container itself replace the document's header for notes pages.
        headers_footers(s, 0, hf::header, {{hf::header_text, "Own header"}});
        body(s);
    };
    // Slide 0 has no notes page, so the notes pages checked belong to slides 1 and 2, numbered 2
    // and 3.
    const LegacyDeck deck = open_deck({{}, {.notes = body}, {.notes = own}}, document_settings);
    const std::vector<std::string> expected = {"Notes header on page 2", "Own header on page 3"};
    for (std::size_t index = 1; index <= 2; ++index) {
        const auto notes = deck.notes(index);
        // Requires both a successful call and a notes page with text.
        ASSERT_TRUE(notes && *notes) << index;
        ASSERT_EQ((*notes)->size(), 1u);
        EXPECT_EQ((**notes)[0].text(), expected[index - 1]);
    }
}

TEST(LegacySlideNotes, BadIndex) {
    // A notes page exists but its writer adds no drawing.
    const LegacyDeck deck = open_deck({{.notes = [](RecordStream&) {}}});
    // Index 1 is past the single slide, so the error names that index.
    EXPECT_EQ(deck.notes(1).error(), Error::slide_not_found(1));
    ASSERT_TRUE(deck.notes(0));
    // Reading succeeds but yields no text, since the page has no drawing.
    EXPECT_EQ(*deck.notes(0), std::nullopt);
}

}  // namespace
}  // namespace velmora::core
