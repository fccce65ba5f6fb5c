// Prints what the slide parser makes of every slide-family part of a deck, one
// record per line, for slides_against_python_pptx.py to compare:
//   part   <part> <content type> <slide name>
//   shape  <depth> <id> <name> <placeholder or -> <x y cx cy rot, or -> <kind>
//   para   <paragraph text>
//   row    <cell> <cell> ...     each cell "<h><v>:<text>", h/v its merge flags
//   error  <part> <message>
// Fields are tab-separated; backslash, tab, CR, LF, VT and other control
// characters in texts are written as \\ \t \r \n \v \xNN.
//   slide_outline deck.pptx
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/opc/package.hpp"
#include "core/model/content_type.hpp"
#include "core/pptx/slide.hpp"
#include "outline_lines.hpp"

using namespace velmora::core;
using velmora::outline::put_error;
using velmora::outline::put_escaped;

namespace {

void put_frame(std::string& out, const std::optional<Frame>& frame) {
    if (!frame) {
        out += '-';
        return;
    }
    char text[128];
    std::snprintf(text, sizeof text, "%lld %lld %lld %lld %lld", static_cast<long long>(frame->x),
                  static_cast<long long>(frame->y), static_cast<long long>(frame->cx),
                  static_cast<long long>(frame->cy), static_cast<long long>(frame->rotation));
    out += text;
}

void put_shape(std::string& out, const Shape& shape, std::size_t depth) {
    out += "shape\t" + std::to_string(depth) + '\t' + std::to_string(shape.id) + '\t';
    put_escaped(out, shape.name);
    out += '\t';
    out += shape.placeholder ? placeholder_name(*shape.placeholder) : "-";
    out += '\t';
    put_frame(out, shape.frame);
    out += '\t';
    out += content_kind_name(shape.content);
    out += '\n';
    if (const TextBody* body = shape.text_body()) {
        for (const Paragraph& paragraph : body->paragraphs) {
            out += "para\t";
            put_escaped(out, paragraph.text());
            out += '\n';
        }
    } else if (const Table* table = std::get_if<Table>(&shape.content)) {
        for (const Row& row : table->rows) {
            out += "row";
            for (const Cell& cell : row.cells) {
                out += '\t';
                if (cell.h_merge) out += 'h';
                if (cell.v_merge) out += 'v';
                out += ':';
                put_escaped(out, cell.body.text());
            }
            out += '\n';
        }
    }
}

// The walk yields no depths; a stack of the children still to come at each
// open group level gives them.
void put_slide(std::string& out, const SlideContent& slide) {
    std::vector<std::size_t> remaining;
    ShapeWalk walk = slide.walk();
    while (const Shape* shape = walk.next()) {
        while (!remaining.empty() && remaining.back() == 0) remaining.pop_back();
        const std::size_t depth = remaining.size();
        if (!remaining.empty()) --remaining.back();
        put_shape(out, *shape, depth);
        if (const Group* group = std::get_if<Group>(&shape->content); group && !group->shapes.empty())
            remaining.push_back(group->shapes.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: slide_outline deck.pptx\n");
        return 2;
    }
    auto package = velmora::outline::open_package(argv[1]);
    if (!package) return 1;
    std::string out;
    for (const Part& part : package->parts()) {
        const auto content_type = package->content_type_of(part.name);
        if (!content_type || !content_type::is_slide_family(*content_type)) continue;
        out.clear();
        auto bytes = package->read_part(part.name);
        if (!bytes) {
            put_error(out, part.name, bytes.error().to_string());
        } else if (auto parsed = parse_slide(as_chars(**bytes)); !parsed) {
            put_error(out, part.name, parsed.error().to_string());
        } else {
            out += "part\t";
            put_escaped(out, part.name);
            out += '\t';
            put_escaped(out, *content_type);
            out += '\t';
            put_escaped(out, parsed->first.name.value_or(""));
            out += '\n';
            put_slide(out, parsed->first);
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return 0;
}
