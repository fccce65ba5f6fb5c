// Prints what the legacy deck reader makes of a .ppt file, one record per
// line, for ppts_against_libreoffice.py to compare:
//   ok     <slide count>
//   recovered                                when lost slides were re-attached
//   slide  <persist id> <slide id>
//   text   <text type> <paragraph text>     one per paragraph of each outline text
//   page   <index>                           then what slide(index) gives:
//   title  <text>                            its title, when it has one
//   para   <paragraph text>                  every text shape's paragraphs, in walk order
//   page_error <index> <message>             instead, when slide(index) fails
//   error  <message>
// Fields are tab-separated, texts escaped as outline_lines.hpp says.
//   ppt_outline deck.ppt
#include <cstdio>
#include <string>

#include "core/ppt/legacy_deck.hpp"
#include "outline_lines.hpp"

using namespace velmora::core;
using velmora::outline::put_escaped;

namespace {

void put_deck(std::string& out, const LegacyDeck& deck) {
    out += "ok\t" + std::to_string(deck.slides().size()) + '\n';
    if (deck.recovered()) out += "recovered\n";
    for (const SlideEntry& slide : deck.slides()) {
        out += "slide\t" + std::to_string(slide.persist_id) + '\t' + std::to_string(slide.slide_id) + '\n';
        for (const OutlineText& text : slide.texts) {
            for (const Paragraph& paragraph : text.paragraphs) {
                out += "text\t" + std::to_string(text.text_type) + '\t';
                put_escaped(out, paragraph.text());
                out += '\n';
            }
        }
    }
}

void put_line(std::string& out, const char* record, const std::string& text) {
    out += record;
    out += '\t';
    put_escaped(out, text);
    out += '\n';
}

void put_slides(std::string& out, const LegacyDeck& deck) {
    for (std::size_t index = 0; index < deck.slides().size(); ++index) {
        const auto slide = deck.slide(index);
        if (!slide) {
            put_line(out, ("page_error\t" + std::to_string(index)).c_str(), slide.error().to_string());
            continue;
        }
        out += "page\t" + std::to_string(index) + '\n';
        if (const auto title = slide->title()) put_line(out, "title", *title);
        ShapeWalk walk = slide->walk();
        for (const Shape* shape = walk.next(); shape; shape = walk.next())
            if (const TextBody* body = shape->text_body())
                for (const Paragraph& paragraph : body->paragraphs) put_line(out, "para", paragraph.text());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ppt_outline deck.ppt\n");
        return 2;
    }
    std::string out;
    if (const auto deck = velmora::outline::open_legacy_deck(argv[1])) {
        put_deck(out, *deck);
        put_slides(out, *deck);
    } else {
        out += "error\t";
        put_escaped(out, deck.error().to_string());
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
