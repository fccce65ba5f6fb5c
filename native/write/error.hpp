// The writer's errors, each with its message; the Python layer raises every
// kind as PptxError with that message.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>

namespace velmora::write {

// Every error carries a kind, one text and three numbers, and each kind uses only the fields its
// factory sets, which to_string reads back by kind.
class Error {
public:
    enum class Kind : std::uint8_t {
        Io,
        UnsupportedPicture,
        TableShape,
        UnsupportedBackgroundPicture,
        UnsupportedFont,
        FontNotEmbeddable,
        Invalid,
    };

    // An operating-system error's description.
    static Error io(std::string description) { return {Kind::Io, std::move(description)}; }
    // The deck's pictures counted from 1.
    static Error unsupported_picture(std::uint64_t index) { return {Kind::UnsupportedPicture, {}, {index}}; }
    // The numbers are stored as row, cells, columns, and to_string reads them back at indices 0, 1
    // and 2.
    static Error table_shape(std::uint64_t row, std::uint64_t cells, std::uint64_t columns) {
        return {Kind::TableShape, {}, {row, cells, columns}};
    }
    static Error unsupported_background_picture() { return {Kind::UnsupportedBackgroundPicture}; }
    static Error unsupported_font(std::string reason) { return {Kind::UnsupportedFont, std::move(reason)}; }
    static Error font_not_embeddable(std::string family) { return {Kind::FontNotEmbeddable, std::move(family)}; }
    static Error invalid(std::string message) { return {Kind::Invalid, std::move(message)}; }

    Kind kind() const { return kind_; }
    std::string to_string() const;

    // Equality compares kind, text and all three numbers; unused numbers are zero, so two errors
    // of the same kind and text compare equal.
    bool operator==(const Error&) const = default;

private:
    // Being private, the constructor leaves the static factories as the only way to make an error.
    Error(Kind kind, std::string text = {}, std::array<std::uint64_t, 3> numbers = {})
        : kind_(kind), text_(std::move(text)), numbers_(numbers) {}

    Kind kind_;
    std::string text_;
    std::array<std::uint64_t, 3> numbers_;
};

template <class T>
using Result = std::expected<T, Error>;

// This converts into any Result<T>, so the same call returns a failure from functions of any
// result type.
inline std::unexpected<Error> fail(Error error) { return std::unexpected(std::move(error)); }

}  // namespace velmora::write
