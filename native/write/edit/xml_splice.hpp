// Editing XML text in place: finding elements by the local names of their
// path, and replacing byte ranges, so that everything around an edit stays
// exactly as it was written.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::write::edit {

struct ElementSpan {
    std::size_t begin = 0;  // its '<'
    std::size_t end = 0;    // just past its end tag
    std::string_view qualified;  // the element's name as written
    std::string_view attributes;  // the start tag's attribute text

    // The namespace prefix with its colon ("p:"), or "".
    std::string_view prefix() const;
};

// Elements whose path of local names, from the root, ends with `path`, in
// document order. Markup that cannot be read ends the search.
std::vector<ElementSpan> find_elements(std::string_view xml, std::initializer_list<std::string_view> path);

// An attribute's raw value in a start tag's attribute text, by its name as written.
std::string_view attribute_value(std::string_view attributes, std::string_view qualified);

class Splice {
public:
    // Replaces [begin, end) with `text`; edits must not overlap.
    void replace(std::size_t begin, std::size_t end, std::string text) { edits_.push_back({begin, end, std::move(text)}); }
    void insert(std::size_t at, std::string text) { replace(at, at, std::move(text)); }
    bool empty() const { return edits_.empty(); }
    std::string apply(std::string_view xml) const;

private:
    struct Edit {
        std::size_t begin;
        std::size_t end;
        std::string text;
    };
    std::vector<Edit> edits_;
};

}  // namespace velmora::write::edit
