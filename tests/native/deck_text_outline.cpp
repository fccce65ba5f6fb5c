// Prints what the document layer makes of a deck file of any kind, one record
// per line, for deck_texts_against_python_pptx.py to compare:
//   opened   <located by> <slide count> <unresolved entries> <recovered 0|1>
//   slide    <index> <part> <slide text>    furniture and hidden shapes included
//   warning  <line>                          the extract report's warnings
//   error    <message>                       when the deck does not open
// Fields are tab-separated, texts escaped as outline_lines.hpp says. Slides
// are spread over every core, as whole-deck calls do by default.
//   deck_text_outline deck.pptx
#include <cstdio>
#include <numeric>
#include <string>

#include "core/document/document.hpp"
#include "outline_lines.hpp"

using namespace velmora::core;
using velmora::outline::put_escaped;

namespace {

void put_document(std::string& out, const Document& document) {
    const DocumentDefects& defects = document.defects();
    out.append("opened\t").append(located_by_name(defects.located)).append("\t");
    out.append(std::to_string(document.slide_count())).append("\t");
    out.append(std::to_string(defects.unresolved_slides.size())).append("\t");
    out.append(defects.slides_recovered_from_rels ? "1\n" : "0\n");

    std::vector<std::size_t> every(document.slide_count());
    std::iota(every.begin(), every.end(), std::size_t{0});
    const auto texts = document.slide_texts_at(every, {.furniture = true, .hidden_shapes = true});
    if (!texts) {
        out += "error\t";
        put_escaped(out, texts.error().to_string());
        out += '\n';
        return;
    }
    for (std::size_t index = 0; index < every.size(); ++index) {
        out.append("slide\t").append(std::to_string(index)).append("\t");
        put_escaped(out, document.slide_refs()[index].part);
        out += '\t';
        put_escaped(out, texts->first[index]);
        out += '\n';
    }
    for (const std::string& warning : texts->second.warnings()) {
        out += "warning\t";
        put_escaped(out, warning);
        out += '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: deck_text_outline deck\n");
        return 2;
    }
    std::string out;
    auto source = FileSource::open(argv[1]);
    auto document = source ? Document::from_source(std::move(*source)) : Result<Document>(fail(source.error()));
    if (document) {
        document->set_threads(0);
        put_document(out, *document);
    } else {
        out += "error\t";
        put_escaped(out, document.error().to_string());
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
