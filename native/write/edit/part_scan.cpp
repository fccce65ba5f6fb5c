/*
 * Pulls a few facts from template XML with the pull reader, without building a tree. each_start
 * walks the events while keeping a stack of the local names of open elements. Each scanner is a
 * visitor that judges a start tag by that stack, keeps the first value found for each fact and
 * ignores later ones. A reader error ends the walk just as the end of input does, so the result
 * holds whatever was gathered before the bad markup.
 */
#include "write/edit/part_scan.hpp"

#include <charconv>

#include "core/xml/xml.hpp"

namespace velmora::write::edit {

namespace {

using core::xml::Event;
using core::xml::Reader;

std::optional<std::string_view> attribute(const Reader& reader, const Event& start, std::string_view local_name) {
    for (const core::xml::Attr& attr : reader.attrs(start)) {
        // Unprefixed attributes only: `r:id` is not `id`.
        if (!attr.name.has_colon() && attr.name.raw() == local_name) return attr.value;
    }
    return std::nullopt;
}

// Takes only a whole unsigned decimal that fits in 32 bits: "1800" gives 1800, while "", "-1",
// "18pt" and values above 4294967295 give nothing.
std::optional<std::uint32_t> number(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

// Calls `visit(start, path)` for every start tag, with the local names of
// the open elements above it.
template <class Visit>
void each_start(std::string_view xml, Visit&& visit) {
    Reader reader(xml);
    std::vector<std::string_view> path;
    for (;;) {
        const Event event = reader.next();
        // Stops on an error just as at the end of input, so the callers keep what they found up to
        // that point.
        if (event.kind == Event::Kind::eof || event.kind == Event::Kind::error) return;
        if (event.kind == Event::Kind::end) {
            // The check keeps an end tag with no open element from popping an empty stack.
            if (!path.empty()) path.pop_back();
        } else if (event.kind == Event::Kind::start) {
            // The visitor sees the path before this element is pushed, so path.back() is its
            // parent.
            visit(reader, event, path);
            // A self-closing element has its end event too.
            path.push_back(event.name.local());
        }
    }
}

bool under(const std::vector<std::string_view>& path, std::string_view a, std::string_view b) {
    // True when the element's parent is `b` and its grandparent is `a`, as for a defRPr inside
    // titleStyle/lvl1pPr.
    return path.size() >= 2 && path[path.size() - 2] == a && path.back() == b;
}

// The colour of a `schemeClr` or `srgbClr` start tag that fills the text of
// a first level under `style` ("lstStyle", "bodyStyle"); "" for any other tag.
std::string first_level_color(const Reader& reader, const Event& start, const std::vector<std::string_view>& path,
                              std::string_view style) {
    const std::string_view name = start.name.local();
    // The four innermost open elements must be style/lvl1pPr/defRPr/solidFill; the size check
    // guards the indexing below.
    if ((name != "schemeClr" && name != "srgbClr") || path.size() < 4) return {};
    const std::size_t n = path.size();
    if (path[n - 4] != style || path[n - 3] != "lvl1pPr" || path[n - 2] != "defRPr" || path[n - 1] != "solidFill")
        return {};
    const std::string value(attribute(reader, start, "val").value_or(""));
    // An RGB value "1F3864" comes back as "#1F3864" so that it can be told apart from a scheme
    // name such as "tx2". A colour tag without `val` gives "".
    return name == "srgbClr" && !value.empty() ? "#" + value : value;
}

}  // namespace

std::string root_attribute(std::string_view xml, std::string_view local_name) {
    Reader reader(xml);
    for (;;) {
        const Event event = reader.next();
        // Only the first start tag is read; any other events before it are skipped.
        if (event.kind == Event::Kind::start) return std::string(attribute(reader, event, local_name).value_or(""));
        if (event.kind == Event::Kind::eof || event.kind == Event::Kind::error) return {};
    }
}

MasterFacts scan_master(std::string_view xml) {
    MasterFacts facts;
    each_start(xml, [&](const Reader& reader, const Event& start, const std::vector<std::string_view>& path) {
        const std::string_view name = start.name.local();
        // Takes only the prefixed id (the relationship id), not the entry's numeric `id`.
        if (name == "sldLayoutId" && !path.empty() && path.back() == "sldLayoutIdLst") {
            for (const core::xml::Attr& attr : reader.attrs(start)) {
                if (attr.name.local() == "id" && attr.name.has_colon()) facts.layout_rel_ids.emplace_back(attr.value);
            }
        } else if (name == "defRPr") {
            // Each size is set once, so a later matching defRPr does not replace it.
            if (under(path, "titleStyle", "lvl1pPr") && !facts.title_size)
                facts.title_size = number(attribute(reader, start, "sz"));
            if (under(path, "bodyStyle", "lvl1pPr") && !facts.body_size)
                facts.body_size = number(attribute(reader, start, "sz"));
        } else if (name == "clrMap") {
            static constexpr std::array<std::string_view, 4> mapped = {"bg1", "tx1", "bg2", "tx2"};
            for (std::size_t i = 0; i < mapped.size(); ++i) {
                // Any of the four that the clrMap leaves out keeps its default mapping from
                // MasterFacts.
                if (auto value = attribute(reader, start, mapped[i])) facts.color_map[i] = std::string(*value);
            }
        } else if (facts.body_color.empty()) {
            facts.body_color = first_level_color(reader, start, path, "bodyStyle");
        }
    });
    return facts;
}

std::vector<PlaceholderSize> scan_placeholder_sizes(std::string_view xml) {
    std::vector<PlaceholderSize> out;
    // This is set only just after a push and cleared at each `sp` start. That way out.back() below
    // always exists, and sizes and colours go to the placeholder of the shape being read.
    bool in_placeholder_shape = false;
    each_start(xml, [&](const Reader& reader, const Event& start, const std::vector<std::string_view>& path) {
        const std::string_view name = start.name.local();
        if (name == "sp") {
            in_placeholder_shape = false;
        } else if (name == "ph" && !path.empty() && path.back() == "nvPr") {
            // A ph without `type` gives ""; one without a readable `idx` gets index 0.
            out.push_back({std::string(attribute(reader, start, "type").value_or("")),
                           number(attribute(reader, start, "idx")).value_or(0), std::nullopt, {}});
            in_placeholder_shape = true;
        } else if (name == "defRPr" && in_placeholder_shape && under(path, "lstStyle", "lvl1pPr") && !out.back().size) {
            out.back().size = number(attribute(reader, start, "sz"));
        } else if (in_placeholder_shape && out.back().color.empty()) {
            out.back().color = first_level_color(reader, start, path, "lstStyle");
        }
    });
    return out;
}

ThemeFacts scan_theme(std::string_view xml) {
    ThemeFacts facts;
    each_start(xml, [&](const Reader& reader, const Event& start, const std::vector<std::string_view>& path) {
        const std::string_view name = start.name.local();
        // The typeface of the `latin` element directly under majorFont or minorFont; the first one
        // of each is kept.
        if (name == "latin" && !path.empty()) {
            const auto typeface = attribute(reader, start, "typeface");
            if (path.back() == "majorFont" && facts.major_font.empty()) facts.major_font = typeface.value_or("");
            if (path.back() == "minorFont" && facts.minor_font.empty()) facts.minor_font = typeface.value_or("");
        } else if ((name == "srgbClr" || name == "sysClr") && path.size() >= 2 && path[path.size() - 2] == "clrScheme") {
            static constexpr std::array<std::string_view, SchemeColor::count> slots = {
                "dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6",
                "hlink", "folHlink"};
            for (std::size_t i = 0; i < slots.size(); ++i) {
                if (path.back() != slots[i] || facts.colors[i]) continue;
                // An sRGB colour gives its `val` and a system colour its `lastClr`. When the
                // attribute is missing or Rgb::hex gives nothing, the slot stays empty and a later
                // element may still fill it.
                const auto value = attribute(reader, start, name == "srgbClr" ? "val" : "lastClr");
                if (value) facts.colors[i] = Rgb::hex(*value);
            }
        }
    });
    return facts;
}

}  // namespace velmora::write::edit
