/*
 * Reads one headers-and-footers container. It scans the container's direct children, taking the
 * flags from the atom and the date, header and footer texts from CStrings told apart by instance.
 */
#include "core/ppt/legacy_headers_footers.hpp"

#include "core/ppt/record_types.hpp"

namespace velmora::core {
namespace {

// RT_CString instances inside the container.
constexpr std::uint16_t user_date_instance = 0;
constexpr std::uint16_t header_instance = 1;
constexpr std::uint16_t footer_instance = 2;

// The atom is a 16-bit format id, then the 16-bit flags.
constexpr std::uint64_t flags_offset = 2;
constexpr std::uint64_t atom_size = 4;

}  // namespace

HeadersFooters read_headers_footers(ByteView stream, const Rec& container) {
    HeadersFooters settings;
    for (const Rec& child : children(stream, container)) {
        const ByteView data = record_data(stream, child);
        if (child.type == rt_headers_footers_atom) {
            settings.flags = data.size() >= atom_size ? field16(data, flags_offset) : 0;
        } else if (child.type == rt_cstring) {
            // CStrings with any other instance are ignored; each text ends at its first NUL.
            if (child.instance == user_date_instance) settings.user_date = utf16_string(data);
            if (child.instance == header_instance) settings.header = utf16_string(data);
            if (child.instance == footer_instance) settings.footer = utf16_string(data);
        }
    }
    return settings;
}

}  // namespace velmora::core
