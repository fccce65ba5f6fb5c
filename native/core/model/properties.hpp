// The document properties parts: Core Properties (Dublin Core and the OPC
// core properties) and Extended Properties (the application's statistics).
// Values are the elements' trimmed texts, absent when blank; dates stay the
// strings written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.hpp"

namespace velmora::core {

struct CoreProperties {
    std::optional<std::string> title;
    std::optional<std::string> subject;
    std::optional<std::string> creator;
    std::optional<std::string> keywords;
    std::optional<std::string> description;
    std::optional<std::string> last_modified_by;
    std::optional<std::string> revision;
    std::optional<std::string> created;
    std::optional<std::string> modified;
    std::optional<std::string> last_printed;
    std::optional<std::string> category;
    std::optional<std::string> content_status;
    std::optional<std::string> language;
    std::optional<std::string> identifier;
    std::optional<std::string> version;

    // Lenient like the presentation part: a repeated element's last
    // occurrence wins, unknown elements are skipped.
    static Result<CoreProperties> parse(std::string_view bytes);

    bool operator==(const CoreProperties&) const = default;
};

struct AppProperties {
    std::optional<std::string> application;
    std::optional<std::string> app_version;
    std::optional<std::string> company;
    std::optional<std::string> manager;
    std::optional<std::string> template_;  // Template (a keyword in C++)
    std::optional<std::string> presentation_format;
    std::optional<std::uint64_t> slides;
    std::optional<std::uint64_t> notes;
    std::optional<std::uint64_t> hidden_slides;
    std::optional<std::uint64_t> words;
    std::optional<std::uint64_t> paragraphs;
    std::optional<std::uint64_t> total_time;  // minutes of editing
    std::vector<std::string> titles_of_parts;

    static Result<AppProperties> parse(std::string_view bytes);

    bool operator==(const AppProperties&) const = default;
};

}  // namespace velmora::core
