/*
 * Implements the deck model's few behaviours. It handles alignment names, builds Text from strings
 * or runs and flattens it back, appends a named fixed picture to a slide, and picks a package
 * flavor and its content type from a file extension. It also holds the two named slide sizes.
 */
#include "write/model/model.hpp"

#include "write/model/name_table.hpp"

namespace velmora::write {

namespace {

// Kept in Align's order, because align_name indexes this table by the enumerator's value.
constexpr std::array<std::string_view, 4> align_names = {"left", "center", "right", "justify"};

}  // namespace

std::optional<Align> parse_align(std::string_view name) { return find_name<Align>(align_names, name); }

std::string_view align_name(Align align) { return align_names[static_cast<std::size_t>(align)]; }

Text::Text(std::string plain) {
    Run run;
    run.text = std::move(plain);
    // emplace_back returns the new paragraph, so a Text built from a string always holds exactly
    // one paragraph of one run.
    paragraphs.emplace_back().runs.push_back(std::move(run));
}

Text Text::of_runs(std::vector<Run> runs) {
    Text text;
    text.paragraphs.emplace_back().runs = std::move(runs);
    return text;
}

std::string Text::plain() const {
    std::string out;
    for (const Paragraph& paragraph : paragraphs) {
        // A line feed goes before each paragraph but the first, so paragraphs "a" and "b" give
        // "a\nb". Comparing addresses tells equal paragraphs apart.
        if (&paragraph != &paragraphs.front()) out += '\n';
        for (const Run& run : paragraph.runs) out += run.text;
    }
    return out;
}

Slide& Slide::picture(SharedBytes data, Rect rect) {
    // The number counts the shapes already on the slide, so a slide with two shapes gets "Picture
    // 3".
    shapes.push_back({Shape::Picture{rect, std::move(data), "Picture " + std::to_string(shapes.size() + 1), {}}});
    return *this;
}

Flavor Flavor::of_path(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder name, so "a.b/deck" has no extension and
    // yields a plain presentation.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string extension;
    // The extension is lower-cased so that ".PPTM" and ".pptm" match.
    for (char c : path.substr(dot + 1)) extension += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (extension.size() != 4 || !extension.starts_with("p")) return {};
    Flavor flavor;
    const std::string_view kind = std::string_view(extension).substr(0, 3);
    if (kind == "pot") flavor.kind = Kind::template_deck;
    else if (kind == "pps") flavor.kind = Kind::slideshow;
    else if (kind != "ppt") return {};
    // The fourth letter decides macros: 'm' turns them on and 'x' leaves them off. Any other
    // letter, as in ".pptq", falls back to a plain presentation.
    if (extension[3] == 'm') flavor.macros = true;
    else if (extension[3] != 'x') return {};
    return flavor;
}

std::string_view Flavor::main_content_type() const {
    // Rows are chosen by macros and columns follow Kind's order, so the kind's value indexes its
    // column.
    static constexpr std::string_view types[2][3] = {
        {"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml",
         "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml",
         "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml"},
        {"application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml",
         "application/vnd.ms-powerpoint.template.macroEnabled.main+xml",
         "application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml"}};
    return types[macros ? 1 : 0][static_cast<std::size_t>(kind)];
}

std::optional<SlideSize> named_size(std::string_view name) {
    // These are EMU at 914400 per inch, so widescreen is about 13.33 by 7.5 inches and standard is
    // 10 by 7.5 inches.
    if (name == "widescreen" || name == "16:9") return SlideSize{12192000, 6858000};
    if (name == "standard" || name == "4:3") return SlideSize{9144000, 6858000};
    return std::nullopt;
}

}  // namespace velmora::write
