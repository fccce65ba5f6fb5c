/*
 * Builds the I/O error from errno and gives each error kind its fixed text form, filling in the
 * text, detail and number fields that kind uses. For example, a Zip error with text "bad header"
 * and number 42 reads "zip: bad header at offset 42".
 */
#include "core/base/error.hpp"

#include <cstring>

namespace velmora::core {

Error Error::io_errno(int errnum) {
    char buffer[256];
    // GNU strerror_r returns the description, which may or may not live in the buffer.
    return {Kind::Io, strerror_r(errnum, buffer, sizeof buffer), {}, static_cast<std::uint64_t>(errnum)};
}

std::string Error::to_string() const {
    switch (kind_) {
        case Kind::Io: return "io: " + text_;
        case Kind::NotZip: return "not a zip archive";
        case Kind::CompoundFile:
            return "compound file: a legacy .ppt or an encrypted package, not an ECMA-376 package";
        case Kind::NoPowerPointStream: return "compound file holds no PowerPoint Document stream";
        case Kind::Encrypted: return "encrypted: " + text_;
        case Kind::Zip: return "zip: " + text_ + " at offset " + std::to_string(number_);
        case Kind::Unsupported: return "unsupported: " + text_;
        case Kind::Inflate: return "inflate: " + text_;
        case Kind::Xml:
            return "xml in " + detail_ + " at byte " + std::to_string(number_) + ": " + text_;
        case Kind::MissingPart: return "missing part: " + text_;
        case Kind::MissingRelationship: return "missing relationship " + text_ + " in " + detail_;
        case Kind::NotPresentation:
            // An empty text gives the general message rather than one ending in a colon.
            return text_.empty() ? "not a presentation package" : "not a presentation: " + text_;
        case Kind::SlideNotFound: return "slide " + std::to_string(number_) + " not found";
        case Kind::OutOfMemory: return "out of memory";
        case Kind::Message: return text_;
    }
    // Reached only when kind_ holds a value outside the named kinds, since each of them returns
    // above.
    return text_;
}

}  // namespace velmora::core
