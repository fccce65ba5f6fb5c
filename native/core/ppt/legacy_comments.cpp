#include "core/ppt/legacy_comments.hpp"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/ppt/record_types.hpp"

namespace velmora::core {
namespace {

// The programmable tag whose binary data holds the comments.
constexpr std::string_view comments_tag = "___PPT10";
// CString instances inside an RT_Comment10 container.
constexpr std::uint16_t author_instance = 0;
constexpr std::uint16_t text_instance = 1;
constexpr std::uint16_t initials_instance = 2;
// The RT_Comment10Atom: a 4-byte index, then the creation time as eight
// 16-bit fields (year, month, day of the week, day, hour, minute, second,
// millisecond), then the anchor.
constexpr std::uint64_t date_offset = 4;
constexpr std::uint64_t date_fields = 8;
constexpr unsigned last_year = 9999;

std::optional<std::string> unless_empty(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

// The creation time as written in packages: local time, no zone, milliseconds.
std::optional<std::string> creation_date(ByteView atom) {
    if (atom.size() < date_offset + 2 * date_fields) return std::nullopt;
    const auto field = [atom](unsigned n) -> unsigned { return field16(atom, date_offset + 2 * n); };
    const unsigned year = field(0);
    const unsigned hour = field(4), minute = field(5), second = field(6), millisecond = field(7);
    const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(year)}, std::chrono::month{field(1)},
                                           std::chrono::day{field(3)}};
    if (year == 0 || year > last_year || !date.ok() || hour > 23 || minute > 59 || second > 59 || millisecond > 999)
        return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03u", year, field(1), field(3), hour, minute,
                  second, millisecond);
    return std::string(text);
}

// One RT_Comment10 container; a later atom of a kind replaces an earlier.
// Nothing when it holds none of the comment's records.
std::optional<Comment> comment_of(ByteView stream, const Rec& container) {
    Comment comment;
    bool found = false;
    for (const Rec& child : children(stream, container)) {
        const ByteView data = record_data(stream, child);
        if (child.type == rt_comment10_atom) {
            comment.date = creation_date(data);
        } else if (child.type == rt_cstring && child.instance == author_instance) {
            comment.author = unless_empty(utf16_string(data));
        } else if (child.type == rt_cstring && child.instance == text_instance) {
            comment.text = utf16_string(data);
        } else if (child.type == rt_cstring && child.instance == initials_instance) {
            comment.initials = unless_empty(utf16_string(data));
        } else {
            continue;
        }
        found = true;
    }
    if (!found) return std::nullopt;
    return comment;
}

// A SlideProgBinaryTagContainer holds a CString with the tag's name, then
// the RT_BinaryTagDataBlob of its data.
void read_binary_tag(ByteView stream, const Rec& tag, std::vector<Comment>& comments) {
    const std::vector<Rec> records = children(stream, tag);
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        const Rec& name = records[i];
        const Rec& blob = records[i + 1];
        if (name.type != rt_cstring || blob.type != rt_binary_tag_data_blob ||
            utf16_string(record_data(stream, name)) != comments_tag)
            continue;
        for (const Rec& item : children(stream, blob))
            if (item.type == rt_comment10)
                if (auto comment = comment_of(stream, item)) comments.push_back(std::move(*comment));
    }
}

}  // namespace

std::vector<Comment> read_legacy_comments(ByteView stream, const Rec& slide) {
    std::vector<Comment> comments;
    for (const Rec& tags : children(stream, slide)) {
        if (tags.type != rt_prog_tags) continue;
        for (const Rec& tag : children(stream, tags))
            if (tag.type == rt_prog_binary_tag) read_binary_tag(stream, tag, comments);
    }
    return comments;
}

}  // namespace velmora::core
