// What the reading classes Document, Slide and SlideIter share: the deck's
// state they hold, slide snapshots, index resolution and the text options.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "closing.hpp"
#include "core/document/document.hpp"

namespace velmora::py {

inline constexpr char document_closed[] = "the Document is closed";

// An opened deck as the Python objects hold it: the shared state and the
// worker cap, from which every call makes a core document of its own.
struct Deck {
    using State = std::shared_ptr<const core::Document::Shared>;

    explicit Deck(State state, std::uint64_t threads = 0)
        : opened(std::make_shared<State>(std::move(state))), threads(threads) {}

    // One holder for a document and every slide and iterator made from it,
    // so that closing the document closes the deck for all of them. A call
    // already running keeps the state it took until it returns.
    std::shared_ptr<State> opened;
    std::uint64_t threads = 0;

    // Both throw ClosedError once closed.
    const core::Document::Shared& shared() const { return *state(); }
    core::Document document() const { return core::Document(state(), threads); }
    void close() const { opened->reset(); }
    bool closed() const { return !*opened; }

private:
    const State& state() const {
        if (!*opened) throw ClosedError(document_closed);
        return *opened;
    }
};

// A slide as loaded, independent of the document it came from.
struct SlideSnapshot {
    std::string part;
    std::shared_ptr<const core::SlideContent> content;
    core::SlideReport report;
    std::size_t index = 0;
};
SlideSnapshot snapshot_of(core::Slide slide);

// `order=` of the text and Markdown methods: "document" or "visual", else
// ValueError naming the function.
std::optional<core::ShapeOrder> shape_order_argument(const char* order, const char* function);

// `charts=` of the Markdown methods: "table" or "fenced", else ValueError
// naming the function.
std::optional<core::ChartForm> chart_form_argument(const char* charts, const char* function);

// A new Slide object; a new SlideIter at position 0.
PyObject* wrap_slide(SlideSnapshot snapshot, const Deck& deck);
PyObject* new_slide_iter(const Deck& deck, std::size_t count);

bool add_document_type(PyObject* module);
bool add_slide_types(PyObject* module);

// `index` against `count` slides, negatives counting from the end; nothing,
// with IndexError set, when out of range.
std::optional<std::size_t> resolve_index(long long index, std::size_t count);
// `indexes` (None: every slide; else a non-str sequence of ints) resolved in order.
std::optional<std::vector<std::size_t>> resolve_indexes(PyObject* indexes, std::size_t count);

}  // namespace velmora::py
