// Presentation packages built in the tests: the parts of a small deck as
// XML text, with shape snippets for the slides, zipped on request.
//
//   Deck deck = basic_deck({text_shape(2, "Hello"), picture_shape(3, "rId2")});
//   deck.set("/ppt/slides/_rels/slide2.xml.rels", rels_xml({{"rId2", "image", "../media/a.png"}}));
//   Bytes file = deck.zip();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/base/bytes.hpp"

namespace velmora::testing::pptx {

using core::Bytes;

// A relationship; a type without "://" is short for the officeDocument one.
struct Rel {
    std::string id;
    std::string type;
    std::string target;
    bool external = false;
};
std::string rels_xml(const std::vector<Rel>& rels);

// A presentation listing one p:sldId per relationship id, ids from 256;
// `extra` goes after the slide list.
std::string presentation_xml(const std::vector<std::string>& slide_rel_ids, std::string_view extra = "");
// A slide (or notes slide, with `root` "notes") around shape elements.
std::string slide_xml(std::string_view shapes, bool show = true, std::string_view root = "sld");

struct ShapeOptions {
    std::optional<std::string> placeholder;  // the p:ph type
    bool hidden = false;
    std::optional<std::string> description;
};
// A text shape whose paragraphs are the lines of `text` ("" gives one empty paragraph).
std::string text_shape(std::uint32_t id, std::string_view text, const ShapeOptions& options = {});
std::string picture_shape(std::uint32_t id, std::string_view embed, const ShapeOptions& options = {});
std::string group_shape(std::uint32_t id, std::string_view members, const ShapeOptions& options = {});
std::string chart_frame(std::uint32_t id, std::string_view rel_id);
std::string diagram_frame(std::uint32_t id, std::string_view rel_id);
std::string unknown_frame(std::uint32_t id, std::string_view uri);
// An embedded object's p:oleObj; `preview` follows its p:embed (normally the
// p:pic shown in the object's place).
std::string ole_object(std::string_view rel_id, std::string_view preview = "");
// The graphic frame of an embedded object around `object` (a p:oleObj, or
// an mc:AlternateContent of them).
std::string ole_frame(std::uint32_t id, std::string_view object);
// A table of text cells; a cell written "<h>" or "<v>" is a merged continuation.
std::string table_frame(std::uint32_t id, const std::vector<std::vector<std::string>>& rows);

// A chart part with a title; a diagram data model with one node per item.
std::string chart_xml(std::string_view title);
std::string diagram_xml(const std::vector<std::string>& items);

class Deck {
public:
    // Adds or replaces a part; an empty text removes it.
    void set(const std::string& name, std::string xml);
    const std::string* get(std::string_view name) const;
    Bytes zip() const;

private:
    std::vector<std::pair<std::string, std::string>> parts_;
    std::unordered_map<std::string, std::size_t> index_;
};

// Content types, package relationships, a presentation listing slide 1..n
// as rId1..rIdn, and the slides around the given shapes.
Deck basic_deck(const std::vector<std::string>& slide_shapes);
std::string slide_name(std::size_t number);  // "/ppt/slides/slideN.xml"
std::string slide_rels_name(std::size_t number);

}  // namespace velmora::testing::pptx
