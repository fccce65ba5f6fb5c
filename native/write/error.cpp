/*
 * Formats each error kind's message from the stored text, or from the numbers in the order its
 * factory stored them.
 */
#include "write/error.hpp"

#include "core/base/quote.hpp"

namespace velmora::write {

std::string Error::to_string() const {
    using std::to_string;
    switch (kind_) {
        case Kind::Io: return "io: " + text_;
        case Kind::UnsupportedPicture: return "unsupported image format for picture " + to_string(numbers_[0]);
        case Kind::TableShape:
            // table_shape(2, 3, 4) reads "table row 2 has 3 cells but the table has 4 columns".
            return "table row " + to_string(numbers_[0]) + " has " + to_string(numbers_[1]) +
                   " cells but the table has " + to_string(numbers_[2]) + " columns";
        case Kind::UnsupportedBackgroundPicture: return "unsupported image format for background picture";
        case Kind::UnsupportedFont: return "unsupported font: " + text_;
        case Kind::FontNotEmbeddable: {
            std::string message = "font ";
            message += core::quoted(text_);
            return message + " does not permit embedding";
        }
        case Kind::Invalid: return text_;
    }
    // Reached only when kind_ holds a value outside the enumerators.
    return text_;
}

}  // namespace velmora::write
