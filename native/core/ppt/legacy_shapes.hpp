// The shapes of a legacy slide or notes page: the OfficeArt drawing
// ([MS-ODRAW]) of an RT_Drawing record as shapes of the content model, with
// the [MS-PPT] client records that give them placeholders and text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/base/bytes.hpp"
#include "core/model/content.hpp"
#include "core/ppt/legacy_deck.hpp"
#include "core/ppt/legacy_records.hpp"

namespace velmora::core {

// The outline texts of a slide entry, which any number of shapes may name
// through an outline text reference. Each copy is charged its paragraphs,
// runs and text bytes against a budget of four times the stream's size (and
// a little more), so a crafted deck whose shapes all name one large text
// cannot make a slide many times larger than its file; a copy that would
// pass the budget is refused and that shape gets no text from the outline.
class OutlineTexts {
public:
    // None, as for a notes page.
    OutlineTexts() = default;
    OutlineTexts(std::span<const OutlineText> texts, std::uint64_t stream_size);

    // The text at `index` when it exists and its copy fits the budget, which
    // it is then charged; null otherwise.
    const OutlineText* take(std::int64_t index);

private:
    std::span<const OutlineText> texts_;
    std::vector<std::uint64_t> costs_;
    std::uint64_t budget_ = 0;
};

// The top-level shapes of the RT_Drawing whose data lies at `offset` with
// `length` bytes in `stream`.
std::vector<Shape> drawing_shapes(ByteView stream, std::uint64_t offset, std::uint64_t length,
                                  OutlineTexts& outline);

// One shape from an OfficeArtSpContainer or OfficeArtSpgrContainer record;
// nothing for other records and for deleted or patriarch shapes.
std::optional<Shape> shape_of(ByteView stream, const Rec& record, OutlineTexts& outline);

}  // namespace velmora::core
