// PowerPoint Document and Current User streams built in the tests, record by
// record: containers opened and closed around their children, and the atoms
// of the deck structure ([MS-PPT]) from their fields.
//
//   RecordStream doc;
//   doc.open(rt::slide);
//   doc.atom(rt::slide_atom, Bytes(24));
//   doc.close();
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "core/base/bytes.hpp"
#include "fixtures.hpp"

namespace velmora::testing {

namespace rt {
inline constexpr std::uint16_t document = 0x03E8;
inline constexpr std::uint16_t document_atom = 0x03E9;
inline constexpr std::uint16_t slide = 0x03EE;
inline constexpr std::uint16_t slide_atom = 0x03EF;
inline constexpr std::uint16_t notes = 0x03F0;
inline constexpr std::uint16_t notes_atom = 0x03F1;
inline constexpr std::uint16_t slide_persist_atom = 0x03F3;
inline constexpr std::uint16_t main_master = 0x03F8;
inline constexpr std::uint16_t drawing_group = 0x040B;
inline constexpr std::uint16_t text_header_atom = 0x0F9F;
inline constexpr std::uint16_t text_chars_atom = 0x0FA0;
inline constexpr std::uint16_t text_bytes_atom = 0x0FA8;
inline constexpr std::uint16_t slide_list_with_text = 0x0FF0;
inline constexpr std::uint16_t user_edit_atom = 0x0FF5;
inline constexpr std::uint16_t current_user_atom = 0x0FF6;
inline constexpr std::uint16_t persist_directory_atom = 0x1772;
inline constexpr std::uint16_t crypt_session_10_container = 0x2F14;
inline constexpr std::uint16_t dgg_container = 0xF000;
inline constexpr std::uint16_t bstore_container = 0xF001;
inline constexpr std::uint16_t fbse = 0xF007;
inline constexpr std::uint16_t blip_png = 0xF01E;
}  // namespace rt

inline constexpr std::uint32_t plain_token = 0xE391C05F;
inline constexpr std::uint32_t encrypted_token = 0xF3D1C4DF;

class RecordStream {
public:
    Bytes bytes;

    std::uint32_t size() const { return static_cast<std::uint32_t>(bytes.size()); }

    // Appends an atom; returns the offset of its header.
    std::uint32_t atom(std::uint16_t type, core::ByteView data, std::uint16_t instance = 0, std::uint8_t version = 0) {
        const std::uint32_t at = header(type, instance, version, static_cast<std::uint32_t>(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        return at;
    }
    // Opens a container; `close` sets its length to what was appended since.
    std::uint32_t open(std::uint16_t type, std::uint16_t instance = 0, std::uint8_t version = 0xF) {
        const std::uint32_t at = header(type, instance, version, 0);
        open_.push_back(at);
        return at;
    }
    void close() {
        const std::uint32_t at = open_.back();
        open_.pop_back();
        set32(at + 4, size() - at - 8);
    }
    void set32(std::uint32_t offset, std::uint32_t value) { std::memcpy(&bytes[offset], &value, 4); }

private:
    std::uint32_t header(std::uint16_t type, std::uint16_t instance, std::uint8_t version, std::uint32_t length) {
        const std::uint32_t at = size();
        put16(bytes, static_cast<std::uint16_t>(instance << 4 | version));
        put16(bytes, type);
        put32(bytes, length);
        return at;
    }

    std::vector<std::uint32_t> open_;
};

inline Bytes words(std::initializer_list<std::uint32_t> values) {
    Bytes out;
    for (const std::uint32_t value : values) put32(out, value);
    return out;
}

// SlidePersistAtom: persistIdRef, flags, cTexts, slideId, reserved.
inline Bytes slide_persist(std::uint32_t persist_id, std::uint32_t slide_id) {
    return words({persist_id, 0, 0, slide_id, 0});
}

// DocumentAtom: slideSize, notesSize, serverZoom, notesMasterPersistIdRef,
// handoutMasterPersistIdRef, firstSlideNumber, slideSizeType, then flags.
inline Bytes document_atom(std::int32_t slide_x, std::int32_t slide_y, std::int32_t notes_x, std::int32_t notes_y,
                           std::uint16_t first_slide_number = 1, std::uint16_t slide_size_type = 0) {
    Bytes out = words({static_cast<std::uint32_t>(slide_x), static_cast<std::uint32_t>(slide_y),
                       static_cast<std::uint32_t>(notes_x), static_cast<std::uint32_t>(notes_y), 1, 2, 0, 0});
    put16(out, first_slide_number);
    put16(out, slide_size_type);
    put32(out, 0);
    return out;
}

// UserEditAtom: lastSlideIdRef, version, minor and major version,
// offsetLastEdit, offsetPersistDirectory, docPersistIdRef, persistIdSeed,
// lastView and unused, then encryptSessionPersistIdRef when given.
inline Bytes user_edit(std::uint32_t last_edit, std::uint32_t directory, std::uint32_t document_ref,
                       std::optional<std::uint32_t> encrypt_session = std::nullopt) {
    Bytes out = words({256, 0x03000000, last_edit, directory, document_ref, 100, 1});
    if (encrypt_session) put32(out, *encrypt_session);
    return out;
}

// PersistDirectoryAtom: runs of offsets for consecutive ids from `first`.
struct PersistRun {
    std::uint32_t first;
    std::vector<std::uint32_t> offsets;
};
inline Bytes persist_directory(const std::vector<PersistRun>& runs) {
    Bytes out;
    for (const PersistRun& run : runs) {
        put32(out, static_cast<std::uint32_t>(run.offsets.size()) << 20 | run.first);
        for (const std::uint32_t offset : run.offsets) put32(out, offset);
    }
    return out;
}

// The Current User stream: a CurrentUserAtom (size, headerToken,
// offsetToCurrentEdit, lenUserName, docFileVersion, versions) and a user name.
inline Bytes current_user(std::uint32_t current_edit, std::uint32_t token = plain_token) {
    RecordStream stream;
    Bytes atom = words({20, token, current_edit});
    put16(atom, 1);
    put16(atom, 0x03F4);
    put32(atom, 3);
    atom.push_back('u');
    stream.atom(rt::current_user_atom, atom);
    return stream.bytes;
}

// A TextBytesAtom for ASCII text.
inline Bytes ascii(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace velmora::testing
