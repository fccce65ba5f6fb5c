// Puts arbitrary bytes, read as an XML part, in each conformance class.
// Only attribute values change, and only to URIs and numbers, so a part
// that was well-formed must stay so; and a part once in a class is then
// left alone.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/xml/xml.hpp"
#include "write/edit/conformance.hpp"

using namespace velmora;
using write::edit::Conformance;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool well_formed = core::xml::well_formed(text).has_value();
    for (Conformance target : {Conformance::strict, Conformance::transitional}) {
        const auto rewritten = write::edit::in_class(text, target);
        if (!rewritten) continue;
        if (well_formed && !core::xml::well_formed(*rewritten)) __builtin_trap();
        if (write::edit::in_class(*rewritten, target)) __builtin_trap();
    }
    (void)write::edit::relationship_type_in(text, Conformance::strict);
    (void)write::edit::relationship_type_in(text, Conformance::transitional);
    return 0;
}
