// Random deck models for the writer's harnesses: random slide sizes, type
// scales, typefaces, colours, texts, tables (ragged and empty ones too),
// picture headers of every format or random bytes, nested columns, fixed
// shapes, notes, backgrounds, embedded font files and document properties.
//
// FuzzedDataProvider takes numbers from the end of the input and bytes from
// its front, so choices and counts sit at the end while literal texts,
// typefaces, picture bytes and font files sit at the front, where dictionary
// words land in texts. fuzz/write_seeds.py encodes decks the same way; a
// change to the order of consumption here changes it there too.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "write/model/model.hpp"

namespace velmora::write::fuzzing {

// Long enough for a word wider than any slide, short enough for many texts.
inline constexpr std::size_t longest_literal = 4096;
// Larger than the small test fonts, which fuzz_font covers in depth.
inline constexpr std::size_t largest_font_file = 4096;

// Bytes from the front up to a backslash and any other byte; "\\" stands
// for one backslash.
inline std::string literal(FuzzedDataProvider& in) { return in.ConsumeRandomLengthString(longest_literal); }

// Texts from pieces that exercise the line counter and XML escaping: words,
// spaces, tabs and line breaks, a no-break space, accented, CJK, Hangul,
// Arabic and astral letters, markup characters, characters XML cannot hold,
// a stray byte; the piece after the last is a literal from the front.
inline std::string text(FuzzedDataProvider& in) {
    static const char* const pieces[] = {"word", " ", "\t", "\n", "\xC2\xA0", "\xC3\xA9", "\xE4\xB8\xAD",
                                         "\xEA\xB0\x80", "\xFF", "W", "iiii", ".", "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85",
                                         "\xF0\x9F\x98\x80", "<&>\"'", "\r", "\x01", "\xEF\xBF\xBE", "\xED\xA0\x80"};
    std::string out;
    const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 24);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t piece = in.ConsumeIntegralInRange<std::size_t>(0, std::size(pieces));
        out += piece < std::size(pieces) ? std::string(pieces[piece]) : literal(in);
        if (in.ConsumeBool()) out += std::string(in.ConsumeIntegralInRange<std::size_t>(0, 200), 'm');
    }
    return out;
}

// A typeface of each metric family, or a literal name from the front.
inline std::string typeface(FuzzedDataProvider& in) {
    static const char* const names[] = {"Calibri", "Carlito", "Cambria", "Caladea", "Arial",
                                        "Georgia", "Gelasio", "Times New Roman", "Consolas", "Courier New",
                                        "Menlo", "Noto Serif", "Noto Sans"};
    const std::size_t name = in.ConsumeIntegralInRange<std::size_t>(0, std::size(names));
    return name < std::size(names) ? names[name] : literal(in);
}

inline Color color(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) return SchemeColor{static_cast<SchemeColor::Slot>(in.ConsumeIntegralInRange(0, 11))};
    const std::uint8_t red = in.ConsumeIntegral<std::uint8_t>(), green = in.ConsumeIntegral<std::uint8_t>();
    return Rgb{red, green, in.ConsumeIntegral<std::uint8_t>()};
}

inline std::uint32_t points(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint32_t>(0, 120) : in.ConsumeIntegral<std::uint32_t>();
}

inline Run run(FuzzedDataProvider& in) {
    Run out;
    out.text = text(in);
    out.bold = in.ConsumeBool();
    out.italic = in.ConsumeBool();
    out.underline = in.ConsumeBool();
    out.strike = in.ConsumeBool();
    if (in.ConsumeBool()) out.size = points(in);
    if (in.ConsumeBool()) out.font = typeface(in);
    if (in.ConsumeBool()) out.link = in.ConsumeBool() ? "https://example.com/" : text(in);
    if (in.ConsumeBool()) out.color = color(in);
    out.code = in.ConsumeBool();
    return out;
}

inline std::vector<Paragraph> paragraphs(FuzzedDataProvider& in, std::size_t most) {
    std::vector<Paragraph> out(in.ConsumeIntegralInRange<std::size_t>(0, most));
    for (Paragraph& paragraph : out) {
        paragraph.level = in.ConsumeIntegral<std::uint8_t>();
        paragraph.bullet = in.ConsumeBool();
        if (in.ConsumeBool()) paragraph.numbered = in.ConsumeIntegral<std::uint32_t>();
        paragraph.align = static_cast<Align>(in.ConsumeIntegralInRange(0, 3));
        if (in.ConsumeBool()) paragraph.space_before = points(in);
        if (in.ConsumeBool()) paragraph.space_after = points(in);
        paragraph.runs.resize(in.ConsumeIntegralInRange<std::size_t>(0, 3));
        for (Run& each : paragraph.runs) each = run(in);
    }
    return out;
}

// Plain text, or paragraphs of formatted runs.
inline Text rich_text(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) return Text(text(in));
    return Text(paragraphs(in, 3));
}

inline Rows rows(FuzzedDataProvider& in) {
    Rows out(in.ConsumeIntegralInRange<std::size_t>(0, 40));
    const std::size_t columns = in.ConsumeIntegralInRange<std::size_t>(0, 6);
    for (auto& row : out) {
        row.resize(in.ConsumeBool() ? columns : in.ConsumeIntegralInRange<std::size_t>(0, 6));
        for (Text& cell : row) cell = rich_text(in);
    }
    return out;
}

// A picture header of a random format and size, or random bytes.
inline SharedBytes picture(FuzzedDataProvider& in) {
    const std::uint32_t w = in.ConsumeIntegral<std::uint32_t>(), h = in.ConsumeIntegral<std::uint32_t>();
    const auto be = [](std::vector<std::uint8_t>& b, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    const auto le = [](std::vector<std::uint8_t>& b, std::uint32_t v, int bytes) {
        for (int shift = 0; shift < 8 * bytes; shift += 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    std::vector<std::uint8_t> bytes;
    switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0:
            bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
            be(bytes, w);
            be(bytes, h);
            break;
        case 1:
            bytes = {0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8};
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h),
                                       static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)});
            break;
        case 2:
            bytes = {'B', 'M'};
            bytes.resize(18);
            le(bytes, w, 4);
            le(bytes, h, 4);
            break;
        case 3:
            bytes = {'G', 'I', 'F', '8', '9', 'a'};
            le(bytes, w, 2);
            le(bytes, h, 2);
            break;
        case 4: bytes = {'I', 'I', 0x2A, 0}; break;  // sizes unknown: laid out at 4:3
        default: bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 64));
    }
    return SharedBytes(std::move(bytes));
}

inline std::optional<std::string> description(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) return text(in);
    return std::nullopt;
}

inline Background background(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return {Background::Solid{color(in)}};
        case 1: {
            const Color start = color(in), end = color(in);
            return Background::linear(start, end, in.ConsumeIntegral<std::uint16_t>());
        }
        case 2: {
            std::vector<Background::Stop> stops(in.ConsumeIntegralInRange<std::size_t>(0, 4));
            for (Background::Stop& stop : stops) {
                stop.percent = in.ConsumeIntegral<std::uint8_t>();
                stop.color = color(in);
            }
            return Background::gradient(std::move(stops), in.ConsumeIntegral<std::uint16_t>());
        }
        default: return {Background::Picture{picture(in)}};
    }
}

// A chart of any kind, with numbers of every sort: gaps, extremes, and
// now and then a count or a value the writer refuses.
inline Chart chart(FuzzedDataProvider& in) {
    Chart out;
    out.kind = static_cast<ChartKind>(in.ConsumeIntegralInRange(0, 12));
    const std::size_t points = in.ConsumeIntegralInRange<std::size_t>(0, 6);
    for (std::size_t i = 0; i < points; ++i) {
        if (out.kind == ChartKind::scatter) {
            out.x_values.push_back(in.ConsumeFloatingPoint<double>());
        } else {
            out.categories.push_back(text(in));
        }
    }
    out.series.resize(in.ConsumeIntegralInRange<std::size_t>(0, 3));
    for (ChartSeries& series : out.series) {
        series.name = text(in);
        const std::size_t count = in.ConsumeBool() ? points : in.ConsumeIntegralInRange<std::size_t>(0, 6);
        for (std::size_t i = 0; i < count; ++i) {
            if (in.ConsumeBool()) series.values.push_back(in.ConsumeFloatingPoint<double>());
            else series.values.emplace_back();
        }
    }
    if (in.ConsumeBool()) out.title = text(in);
    out.legend = in.ConsumeBool();
    out.labels = in.ConsumeBool();
    if (in.ConsumeBool()) out.number_format = literal(in);
    out.colors.resize(in.ConsumeIntegralInRange<std::size_t>(0, 3));
    for (Color& each : out.colors) each = color(in);
    return out;
}

inline Block block(FuzzedDataProvider& in, int depth) {
    switch (in.ConsumeIntegralInRange(0, depth < 6 ? 4 : 3)) {
        case 0: return {paragraphs(in, 12)};
        case 1: {
            SharedBytes data = picture(in);
            return {Picture{std::move(data), description(in)}};
        }
        case 2: {
            Rows cells = rows(in);
            const bool header = in.ConsumeBool();
            std::vector<Align> align(in.ConsumeIntegralInRange<std::size_t>(0, 4));
            for (Align& column : align) column = static_cast<Align>(in.ConsumeIntegralInRange(0, 3));
            return {Table{std::move(cells), header, std::move(align)}};
        }
        case 3: return {chart(in)};
        default: {
            Block::Columns columns;
            columns.blocks.resize(in.ConsumeIntegralInRange<std::size_t>(0, 4));
            for (Block& child : columns.blocks) child = block(in, depth + 1);
            return {std::move(columns)};
        }
    }
}

inline Slide slide(FuzzedDataProvider& in) {
    Slide out;
    if (in.ConsumeBool()) out.title = rich_text(in);
    if (in.ConsumeBool()) out.subtitle = rich_text(in);
    if (in.ConsumeBool()) out.layout = static_cast<Layout>(in.ConsumeIntegralInRange(0, 3));
    if (in.ConsumeBool()) out.notes = rich_text(in);
    out.hidden = in.ConsumeBool();
    out.inverted = in.ConsumeBool();
    if (in.ConsumeBool()) out.background = background(in);
    out.body = paragraphs(in, 40);
    out.blocks.resize(in.ConsumeIntegralInRange<std::size_t>(0, 4));
    for (Block& each : out.blocks) each = block(in, 0);
    if (in.ConsumeBool()) out.shapes.push_back({Shape::Table{{0, 0, 914400, 914400}, rows(in), true}});
    if (in.ConsumeBool()) out.shapes.push_back({Shape::TextBox{{0, 0, 914400, 914400}, paragraphs(in, 4)}});
    if (in.ConsumeBool()) out.shapes.push_back({Shape::Chart{{0, 0, 914400, 914400}, chart(in)}});
    if (in.ConsumeBool()) {
        out.picture(picture(in), {0, 0, 914400, 914400});
        std::get<Shape::Picture>(out.shapes.back().content).description = description(in);
    }
    return out;
}

inline Theme theme(FuzzedDataProvider& in) {
    Theme out = in.ConsumeBool() ? *Theme::preset(Theme::presets()[in.ConsumeIntegralInRange<std::size_t>(0, 11)])
                                 : Theme("custom");
    if (in.ConsumeBool()) out.inverted = !out.inverted;
    if (in.ConsumeBool()) out.background = background(in);
    const std::size_t layout_backgrounds = in.ConsumeIntegralInRange<std::size_t>(0, 4);
    for (std::size_t i = 0; i < layout_backgrounds; ++i) {
        const auto layout = static_cast<Layout>(in.ConsumeIntegralInRange(0, 3));
        Background fill = background(in);
        out.layout_background(layout, std::move(fill), in.ConsumeBool());
    }
    for (std::uint32_t* scale : {&out.display, &out.title, &out.subtitle, &out.body, &out.table, &out.minimum}) {
        if (in.ConsumeBool()) *scale = points(in);
    }
    if (in.ConsumeBool()) {
        std::string major = typeface(in);
        out.fonts(std::move(major), typeface(in));
    }
    const std::size_t font_files = in.ConsumeIntegralInRange<std::size_t>(0, 2);
    for (std::size_t i = 0; i < font_files; ++i) {
        out.embed_fonts.emplace_back(
            in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, largest_font_file)));
    }
    return out;
}

inline Metadata metadata(FuzzedDataProvider& in) {
    Metadata out;
    for (std::optional<std::string>* field : {&out.title, &out.subject, &out.keywords}) {
        if (in.ConsumeBool()) *field = text(in);
    }
    if (in.ConsumeBool()) out.creator = text(in);
    if (in.ConsumeBool()) out.timestamp = literal(in);
    return out;
}

inline Presentation random_deck(FuzzedDataProvider& in) {
    Presentation deck;
    deck.theme = theme(in);
    deck.metadata = metadata(in);
    deck.size = in.ConsumeBool() ? SlideSize{in.ConsumeIntegralInRange<Emu>(900000, 52000000),
                                             in.ConsumeIntegralInRange<Emu>(900000, 52000000)}
                                 : SlideSize{};
    deck.slides.resize(in.ConsumeIntegralInRange<std::size_t>(0, 4));
    for (Slide& each : deck.slides) each = slide(in);
    return deck;
}

}  // namespace velmora::write::fuzzing
