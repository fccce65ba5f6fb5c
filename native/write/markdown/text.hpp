// Text helpers of Markdown import: the input made safe for the parser,
// character references decoded, HTML reduced to its text, and link targets
// as a reader would follow them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora::write::markdown {

// `text` as valid UTF-8 without a leading byte order mark, with every
// character a slide cannot hold (control characters but tab, line feed and
// carriage return; U+FFFE, U+FFFF) and every invalid sequence replaced by
// U+FFFD, so that every character the parser reports can be written.
std::string sanitized(std::string_view text);

// The lines of `text`, split at line feeds (the parser's line ends); text
// without one is one line.
std::vector<std::string_view> lines_of(std::string_view text);

// Appends the character a reference such as "&amp;", "&#8212;" or "&#x2014;"
// stands for; a name this table does not know, or a number that is no
// character, is appended as written.
void append_entity(std::string& out, std::string_view reference);

// The text of raw HTML: tags, comments and script and style elements
// removed, references decoded; a block-level tag or a line break tag ends
// a line.
std::string html_text(std::string_view html);

// Whether an inline HTML fragment is a line break tag (<br>, <br/>, <br />).
bool is_line_break_tag(std::string_view html);

// Whether `target` names a resource by a URL scheme ("https:", "mailto:") or
// a network path ("//host/..."), rather than a local file.
bool has_scheme(std::string_view target);

// A link target as a reader follows it: bare "www." hosts get "http://" and
// bare e-mail addresses "mailto:", as GitHub shows such autolinks.
std::string link_target(std::string_view href);

// A local image reference as a file path: percent escapes decoded.
std::string local_path(std::string_view src);

}  // namespace velmora::write::markdown
