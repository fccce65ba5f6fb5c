// Planning cost against content length: plans one slide of 2,000 and of
// 20,000 body paragraphs, and one of a 2,000- and a 20,000-row table, and
// prints the time per paragraph or row at each length and their ratio. A
// ratio near 1 means planning grows linearly; 10 would mean quadratically.
//   plan_bench [seconds-per-case]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "write/layout/engine.hpp"

using namespace velmora::write;

namespace {

// Paragraphs of one to three lines, so that slides break at varying points.
Slide text_slide(std::size_t paragraphs) {
    Slide slide;
    slide.title = "A long text";
    for (std::size_t i = 0; i < paragraphs; ++i) {
        std::string text = "Paragraph " + std::to_string(i);
        for (std::size_t word = 0; word < i % 40; ++word) text += " lorem ipsum";
        slide.body.push_back({{Run{.text = text}}, static_cast<std::uint8_t>(i % 3), i % 2 == 0});
    }
    return slide;
}

Slide table_slide(std::size_t rows) {
    Slide slide;
    slide.title = "A long table";
    Table table;
    for (std::size_t r = 0; r < rows; ++r) {
        table.rows.push_back({"Row " + std::to_string(r), std::string(r % 90, 'x'), "3.14"});
    }
    slide.blocks.push_back({std::move(table)});
    return slide;
}

struct Timing {
    double seconds_per_unit;
    std::size_t planned;
};

Timing time_planning(Slide slide, std::size_t units, double seconds) {
    Presentation deck;
    deck.slides.push_back(std::move(slide));
    std::size_t runs = 0, planned = 0;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    do {
        const auto out = plan(deck);
        if (!out) {
            std::fprintf(stderr, "%s\n", out.error().to_string().c_str());
            std::exit(1);
        }
        planned = out->size();
        ++runs;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (elapsed < seconds);
    return {elapsed / static_cast<double>(runs * units), planned};
}

void compare(const char* what, Slide (*make)(std::size_t), double seconds) {
    const std::size_t small = 2000, large = 20000;
    const Timing a = time_planning(make(small), small, seconds);
    const Timing b = time_planning(make(large), large, seconds);
    std::printf("%-10s %6zu: %7.3f us each, %5zu slides\n", what, small, a.seconds_per_unit * 1e6, a.planned);
    std::printf("%-10s %6zu: %7.3f us each, %5zu slides\n", what, large, b.seconds_per_unit * 1e6, b.planned);
    std::printf("%-10s cost per %s at %zu / at %zu: %.2f (1 is linear)\n", what, what, large, small,
                b.seconds_per_unit / a.seconds_per_unit);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
    compare("paragraph", text_slide, seconds);
    compare("row", table_slide, seconds);
}
