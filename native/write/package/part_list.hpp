// The parts of a deck as they are generated, with the content type
// overrides of the XML parts in the order they were added.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "write/layout/engine.hpp"
#include "write/xml/fragments.hpp"
#include "write/xml/part_out.hpp"

namespace velmora::write::parts {

class PartList {
public:
    void add_xml(std::string name, std::string_view content_type, std::string_view xml) {
        overrides_.emplace_back("/" + name, std::string(content_type));
        parts_.push_back({std::move(name), {xml.begin(), xml.end()}, true});
    }
    void add_rels(std::string_view source, const Rels& rels) { parts_.push_back(rels_part(source, rels)); }
    void add(PartOut part) { parts_.push_back(std::move(part)); }

    const std::vector<std::pair<std::string, std::string>>& overrides() const { return overrides_; }
    std::vector<PartOut>& parts() { return parts_; }

private:
    std::vector<PartOut> parts_;
    std::vector<std::pair<std::string, std::string>> overrides_;
};

// What the parts of one deck share while they are generated.
struct DeckContext {
    const Presentation& deck;
    const Engine& engine;
    const std::vector<Planned>& planned;
    Ctx ctx;
    // 1 when some planned slide has notes: the notes master exists.
    unsigned notes;
    // The indexes of the body and the title layout's subtitle placeholders,
    // and the type of the title's: set when the layout's title is centred,
    // whatever the layout; by default only on the title layout.
    struct Placeholders {
        std::uint32_t body = 1;
        std::uint32_t subtitle = 1;
        std::optional<bool> centred_title;
    } placeholders{};
};

// The parts shared by every slide: theme, master, layouts and notes master.
Result<void> add_theme_parts(DeckContext& deck, PartList& out);
// The slides and their notes slides.
Result<void> add_slide_parts(DeckContext& deck, PartList& out);

// The nine levels of the presentation's and the master's other text style.
std::string default_levels();

}  // namespace velmora::write::parts
