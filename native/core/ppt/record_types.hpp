// Record types of legacy decks: [MS-PPT] records, and the [MS-ODRAW]
// OfficeArt records that hold their drawings and pictures.
#pragma once

#include <cstdint>

namespace velmora::core {

// [MS-PPT]
inline constexpr std::uint16_t rt_document = 0x03E8;
inline constexpr std::uint16_t rt_document_atom = 0x03E9;
inline constexpr std::uint16_t rt_slide = 0x03EE;
inline constexpr std::uint16_t rt_slide_atom = 0x03EF;
inline constexpr std::uint16_t rt_notes = 0x03F0;
inline constexpr std::uint16_t rt_notes_atom = 0x03F1;
inline constexpr std::uint16_t rt_slide_persist_atom = 0x03F3;
inline constexpr std::uint16_t rt_main_master = 0x03F8;
inline constexpr std::uint16_t rt_slide_show_slide_info_atom = 0x03F9;
inline constexpr std::uint16_t rt_drawing_group = 0x040B;
inline constexpr std::uint16_t rt_drawing = 0x040C;
inline constexpr std::uint16_t rt_placeholder_atom = 0x0BC3;
inline constexpr std::uint16_t rt_outline_text_ref_atom = 0x0F9E;
// The records that follow an atom of this type make up one text body for parse_text_body.
inline constexpr std::uint16_t rt_text_header_atom = 0x0F9F;
// A body's characters come either from this atom, as UTF-16 units, or from rt_text_bytes_atom, as
// one byte per character, in the way [MS-PPT] defines the two.
inline constexpr std::uint16_t rt_text_chars_atom = 0x0FA0;
inline constexpr std::uint16_t rt_style_text_prop_atom = 0x0FA1;
inline constexpr std::uint16_t rt_master_text_prop_atom = 0x0FA2;
inline constexpr std::uint16_t rt_text_bytes_atom = 0x0FA8;
inline constexpr std::uint16_t rt_cstring = 0x0FBA;
// This atom and the date, header and footer meta-character atoms below mark the "*" positions of
// the text that become the field runs named in legacy_text.hpp: slidenum, datetime, header and
// footer.
inline constexpr std::uint16_t rt_slide_number_meta_char_atom = 0x0FD8;
inline constexpr std::uint16_t rt_headers_footers = 0x0FD9;
inline constexpr std::uint16_t rt_headers_footers_atom = 0x0FDA;
inline constexpr std::uint16_t rt_slide_list_with_text = 0x0FF0;
inline constexpr std::uint16_t rt_user_edit_atom = 0x0FF5;
inline constexpr std::uint16_t rt_current_user_atom = 0x0FF6;
inline constexpr std::uint16_t rt_date_time_meta_char_atom = 0x0FF7;
inline constexpr std::uint16_t rt_generic_date_meta_char_atom = 0x0FF8;
inline constexpr std::uint16_t rt_header_meta_char_atom = 0x0FF9;
inline constexpr std::uint16_t rt_footer_meta_char_atom = 0x0FFA;
inline constexpr std::uint16_t rt_rtf_date_time_meta_char_atom = 0x1015;
inline constexpr std::uint16_t rt_prog_tags = 0x1388;
inline constexpr std::uint16_t rt_prog_binary_tag = 0x138A;
inline constexpr std::uint16_t rt_binary_tag_data_blob = 0x138B;
inline constexpr std::uint16_t rt_persist_directory_atom = 0x1772;
inline constexpr std::uint16_t rt_comment10 = 0x2EE0;
inline constexpr std::uint16_t rt_comment10_atom = 0x2EE1;
// Under [MS-PPT], a document that holds this container is encrypted.
inline constexpr std::uint16_t rt_crypt_session_10_container = 0x2F14;

// [MS-ODRAW]
inline constexpr std::uint16_t art_dgg_container = 0xF000;
inline constexpr std::uint16_t art_bstore_container = 0xF001;
inline constexpr std::uint16_t art_dg_container = 0xF002;
inline constexpr std::uint16_t art_spgr_container = 0xF003;
inline constexpr std::uint16_t art_sp_container = 0xF004;
inline constexpr std::uint16_t art_fbse = 0xF007;
inline constexpr std::uint16_t art_fsp = 0xF00A;
inline constexpr std::uint16_t art_fopt = 0xF00B;
inline constexpr std::uint16_t art_client_textbox = 0xF00D;
inline constexpr std::uint16_t art_child_anchor = 0xF00F;
inline constexpr std::uint16_t art_client_anchor = 0xF010;
inline constexpr std::uint16_t art_client_data = 0xF011;
// art_blip_first and art_blip_last bound an inclusive range. Any OfficeArt record type from the
// first to the last is a picture (BLIP) record, rather than a single fixed type.
inline constexpr std::uint16_t art_blip_first = 0xF018;
inline constexpr std::uint16_t art_blip_last = 0xF117;
inline constexpr std::uint16_t art_secondary_fopt = 0xF121;
inline constexpr std::uint16_t art_tertiary_fopt = 0xF122;

}  // namespace velmora::core
