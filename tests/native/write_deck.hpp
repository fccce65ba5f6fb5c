// Small deck-model values for the writer's tests.
#pragma once

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "write/layout/engine.hpp"
#include "write/model/model.hpp"

namespace velmora::write {

// gtest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of Rect
// rather than in testing; a failed Rect comparison then prints its four fields instead of raw
// bytes.
inline void PrintTo(const Rect& r, std::ostream* out) {
    *out << "Rect{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}

}  // namespace velmora::write

namespace velmora::write::testing {

// One run with no formatting; with the defaults this is a top-level line without a bullet.
inline Paragraph paragraph(std::string text, std::uint8_t level = 0, bool bullet = false) {
    Paragraph out;
    out.runs.push_back(Run{.text = std::move(text)});
    out.level = level;
    out.bullet = bullet;
    return out;
}

// `count` one-line paragraphs "Line 1", "Line 2", …
inline std::vector<Paragraph> lines(std::size_t count) {
    std::vector<Paragraph> out;
    for (std::size_t i = 1; i <= count; ++i) out.push_back(paragraph("Line " + std::to_string(i)));
    return out;
}

// A PNG header (signature and IHDR) of the given pixel size; enough for
// sniffing and measuring.
inline SharedBytes png(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (const std::uint32_t value : {width, height}) {
        // Each size is written as four bytes, most significant first: width 64 appends 0, 0, 0,
        // 64, and height follows width.
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    }
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0});
    return SharedBytes(std::move(bytes));
}

// Each cell names its own position. For example, numbered_rows(2) gives the rows {"r0c0", "r0c1"}
// and {"r1c0", "r1c1"}.
inline Rows numbered_rows(std::size_t count, std::size_t columns = 2) {
    Rows rows;
    for (std::size_t r = 0; r < count; ++r) {
        std::vector<Text> row;
        for (std::size_t c = 0; c < columns; ++c) {
            std::string cell = "r";
            cell.append(std::to_string(r)).append("c").append(std::to_string(c));
            row.push_back(std::move(cell));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

inline Block table_block(Rows rows, bool header = true) { return {Table{std::move(rows), header}}; }
// The Picture's second member is left empty.
inline Block picture_block(SharedBytes data) { return {Picture{std::move(data), {}}}; }

// A planning error becomes an exception that carries its message, so a test fails loudly instead
// of reading an empty result.
inline std::vector<Planned> planned(const Presentation& deck) {
    auto out = plan(deck);
    if (!out) throw std::runtime_error(out.error().to_string());
    return std::move(*out);
}

inline Presentation deck_of(std::vector<Slide> slides) {
    Presentation deck;
    deck.slides = std::move(slides);
    return deck;
}

template <class T>
const T* element(const Planned& slide, std::size_t index) {
    // This returns null both for an index past the end and for an element of another content type,
    // so one comparison checks both presence and kind.
    if (index >= slide.elements.size()) return nullptr;
    return std::get_if<T>(&slide.elements[index].content);
}

inline std::vector<std::uint8_t> ascii(std::string_view text) { return {text.begin(), text.end()}; }

// Bytes that do not compress, from a fixed linear congruential sequence.
inline std::vector<std::uint8_t> noise(std::size_t size) {
    std::vector<std::uint8_t> out(size);
    // With a fixed seed, every call with the same size returns the same bytes, so tests built on
    // it are repeatable.
    std::uint32_t state = 12345;
    for (auto& byte : out) {
        state = state * 1103515245u + 12345u;
        // Only the top byte of each new state is kept as the output byte.
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return out;
}

// Two slides: a title slide, and one with bullets, a picture, a table and notes.
inline Presentation sample_deck() {
    Slide opening;
    opening.title = "Velmora";
    opening.subtitle = "A deck";
    Slide content;
    content.title = "Content";
    content.body = {paragraph("First", 0, true), paragraph("Second", 1, true)};
    // The content slide carries a 64 by 48 picture header and then a table of four rows and three
    // columns.
    content.blocks.push_back(picture_block(png(64, 48)));
    content.blocks.push_back(table_block(numbered_rows(4, 3)));
    content.notes = "Speaker notes";
    Presentation deck = deck_of({opening, content});
    deck.metadata.title = "Sample";
    return deck;
}

}  // namespace velmora::write::testing
