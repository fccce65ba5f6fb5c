// Writes seed decks for the legacy harnesses (fuzz_compound, fuzz_legacy_deck,
// fuzz_legacy_slide, fuzz_document), built record by record with the native
// tests' builders, so that fuzzing reaches the slide, notes, comments and
// master code without a corpus of real decks:
//
//   legacy_seeds seeds-dir/
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compound_builder.hpp"
#include "legacy_slide_builder.hpp"

using namespace velmora::testing;
using namespace velmora::testing::ppt;

namespace {

// A slide's drawing: a title placeholder, a text box and a group holding a
// text box, a shape whose text is the slide's outline text, and a field;
// then its footer settings and a comment.
void slide_shapes(RecordStream& s) {
    slide_atom(s, first_master_id);
    drawing(s, [](RecordStream& d) {
        sp(d, 1025, 0, [](RecordStream& shape) {
            placeholder(shape, 0, 13);
            outline_ref(shape, 0);
        });
        sp(d, 1026, 0, [](RecordStream& shape) { textbox(shape, 4, "A text box\rwith two paragraphs"); });
        group(d, [](RecordStream& g) { sp(g, 1027, group_flag); },
              [](RecordStream& g) { sp(g, 1028, 0, [](RecordStream& shape) { textbox(shape, 4, "In a group"); }); });
        sp(d, 1029, 0, [](RecordStream& shape) {
            field_textbox(shape, 4, "Slide * of the deck", {{art::slide_number_meta_char_atom, 6}});
        });
    });
    headers_footers(s, hf::for_slides, hf::footer | hf::slide_number, {{hf::footer_text, "Footer"}});
    comments(s, {{"Ann", "A comment", "AN", CommentTime{2007, 10, 2, 23, 9, 14, 49, 723}}});
}

void notes_shapes(RecordStream& s) {
    drawing(s, [](RecordStream& d) {
        sp(d, 1025, 0, [](RecordStream& shape) { textbox(shape, 2, "Speaker notes"); });
    });
}

void master_shapes(RecordStream& s) {
    drawing(s, [](RecordStream& d) {
        sp(d, 1025, 0, [](RecordStream& shape) { textbox(shape, 0, "Master title"); });
    });
}

void write(const std::filesystem::path& path, const std::vector<Page>& pages, const std::vector<Write>& masters) {
    const Bytes bytes = build_compound(deck_streams(pages, {}, masters));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: legacy_seeds SEEDS-DIR\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    write(folder / "outline.ppt", {{.texts = {{0, "Title"}, {1, "Body\rSecond"}}}, {.texts = {{0, "Two"}}}}, {});
    write(folder / "shapes.ppt",
          {{.slide = slide_shapes, .texts = {{0, "Shapes"}}, .notes = notes_shapes}, {.slide = slide_shapes}},
          {master_shapes});
    return 0;
}
