// Random deck models for the writer's harnesses: random slide sizes, type
// scales, texts, tables (ragged and empty ones too), picture headers of
// every format or random bytes, nested columns, fixed tables, notes and
// backgrounds.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "write/model.hpp"

namespace velmora::write::fuzzing {


// Texts from pieces that exercise the line counter: words, spaces, tabs and
// line feeds, a no-break space, accented, CJK and Hangul letters, a stray byte.
inline std::string text(FuzzedDataProvider& in) {
    static const char* const pieces[] = {"word", " ", "\t", "\n", "\xC2\xA0", "\xC3\xA9", "\xE4\xB8\xAD",
                                         "\xEA\xB0\x80", "\xFF", "W", "iiii", "."};
    std::string out;
    const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 24);
    for (std::size_t i = 0; i < count; ++i) {
        out += pieces[in.ConsumeIntegralInRange<std::size_t>(0, std::size(pieces) - 1)];
        if (in.ConsumeBool()) out += std::string(in.ConsumeIntegralInRange<std::size_t>(0, 200), 'm');
    }
    return out;
}

inline std::uint32_t points(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint32_t>(0, 120) : in.ConsumeIntegral<std::uint32_t>();
}

inline std::vector<Paragraph> paragraphs(FuzzedDataProvider& in, std::size_t most) {
    static const char* const fonts[] = {"Calibri", "Georgia", "Consolas", "Times New Roman", "Arial", "Cambria"};
    std::vector<Paragraph> out(in.ConsumeIntegralInRange<std::size_t>(0, most));
    for (Paragraph& paragraph : out) {
        paragraph.level = in.ConsumeIntegral<std::uint8_t>();
        paragraph.bullet = in.ConsumeBool();
        if (in.ConsumeBool()) paragraph.space_before = points(in);
        if (in.ConsumeBool()) paragraph.space_after = points(in);
        paragraph.runs.resize(in.ConsumeIntegralInRange<std::size_t>(0, 3));
        for (Run& run : paragraph.runs) {
            run.text = text(in);
            run.bold = in.ConsumeBool();
            if (in.ConsumeBool()) run.size = points(in);
            if (in.ConsumeBool()) run.font = fonts[in.ConsumeIntegralInRange<std::size_t>(0, std::size(fonts) - 1)];
            if (in.ConsumeBool()) run.link = in.ConsumeBool() ? "https://example.com/" : text(in);
            if (in.ConsumeBool()) run.color = SchemeColor{static_cast<SchemeColor::Slot>(in.ConsumeIntegralInRange(0, 11))};
        }
    }
    return out;
}

inline Rows rows(FuzzedDataProvider& in) {
    Rows out(in.ConsumeIntegralInRange<std::size_t>(0, 40));
    const std::size_t columns = in.ConsumeIntegralInRange<std::size_t>(0, 6);
    for (auto& row : out) {
        row.resize(in.ConsumeBool() ? columns : in.ConsumeIntegralInRange<std::size_t>(0, 6));
        for (std::string& cell : row) cell = text(in);
    }
    return out;
}

// A picture header of a random format and size, or random bytes.
inline SharedBytes picture(FuzzedDataProvider& in) {
    const std::uint32_t w = in.ConsumeIntegral<std::uint32_t>(), h = in.ConsumeIntegral<std::uint32_t>();
    const auto be = [](std::vector<std::uint8_t>& b, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    std::vector<std::uint8_t> bytes;
    switch (in.ConsumeIntegralInRange(0, 3)) {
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
            for (const std::uint32_t v : {w, h}) {
                for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(v >> shift));
            }
            break;
        default: bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 32));
    }
    return SharedBytes(std::move(bytes));
}

inline Background background(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0: return {Background::Solid{Rgb{1, 2, 3}}};
        case 1: return Background::linear(SchemeColor{SchemeColor::accent2}, Rgb{9, 9, 9}, in.ConsumeIntegral<std::uint16_t>());
        default: return {Background::Picture{picture(in)}};
    }
}

inline Block block(FuzzedDataProvider& in, int depth) {
    switch (in.ConsumeIntegralInRange(0, depth < 6 ? 3 : 2)) {
        case 0: return {paragraphs(in, 12)};
        case 1: return {Picture{picture(in), {}}};
        case 2: return {Table{rows(in), in.ConsumeBool()}};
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
    if (in.ConsumeBool()) out.title = text(in);
    if (in.ConsumeBool()) out.subtitle = text(in);
    if (in.ConsumeBool()) out.layout = static_cast<Layout>(in.ConsumeIntegralInRange(0, 3));
    if (in.ConsumeBool()) out.notes = text(in);
    out.hidden = in.ConsumeBool();
    out.inverted = in.ConsumeBool();
    if (in.ConsumeBool()) out.background = background(in);
    out.body = paragraphs(in, 40);
    out.blocks.resize(in.ConsumeIntegralInRange<std::size_t>(0, 4));
    for (Block& each : out.blocks) each = block(in, 0);
    if (in.ConsumeBool()) out.shapes.push_back({Shape::Table{{0, 0, 914400, 914400}, rows(in), true}});
    if (in.ConsumeBool()) out.shapes.push_back({Shape::TextBox{{0, 0, 914400, 914400}, paragraphs(in, 4)}});
    if (in.ConsumeBool()) out.picture(picture(in), {0, 0, 914400, 914400});
    return out;
}

inline Presentation random_deck(FuzzedDataProvider& in) {
    Presentation deck;
    if (in.ConsumeBool()) deck.theme = *Theme::preset(Theme::presets()[in.ConsumeIntegralInRange<std::size_t>(0, 11)]);
    if (in.ConsumeBool()) deck.theme.layout_background(Layout::title, background(in), in.ConsumeBool());
    deck.size = in.ConsumeBool() ? SlideSize{in.ConsumeIntegralInRange<Emu>(900000, 52000000),
                                             in.ConsumeIntegralInRange<Emu>(900000, 52000000)}
                                 : SlideSize{};
    for (std::uint32_t* scale : {&deck.theme.display, &deck.theme.title, &deck.theme.body, &deck.theme.table,
                                 &deck.theme.minimum}) {
        if (in.ConsumeBool()) *scale = points(in);
    }
    if (in.ConsumeBool()) deck.theme.fonts("Georgia", "Consolas");
    deck.slides.resize(in.ConsumeIntegralInRange<std::size_t>(0, 4));
    for (Slide& each : deck.slides) each = slide(in);
    return deck;
}

}  // namespace velmora::write::fuzzing
