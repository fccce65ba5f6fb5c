/*
 * Checks, case by case, the exact text that to_string gives for each kind of Error. It also checks
 * that an error built with io_errno keeps its errno as number(), and that an io error built from
 * text alone reports 0.
 */
#include <gtest/gtest.h>

#include "core/base/error.hpp"

namespace velmora::core {
namespace {

TEST(Error, EveryKindHasItsTextForm) {
    // Each case pairs a constructed Error with its exact expected text. Kinds that take a detail
    // put it after a fixed prefix, and zip adds the offset as "at offset N".
    const struct {
        Error error;
        const char* text;
    } cases[] = {
        {Error::io("read past end of archive"), "io: read past end of archive"},
        {Error::not_zip(), "not a zip archive"},
        {Error::compound_file(), "compound file: a legacy .ppt or an encrypted package, not an ECMA-376 package"},
        {Error::no_powerpoint_stream(), "compound file holds no PowerPoint Document stream"},
        {Error::encrypted("agile encryption"), "encrypted: agile encryption"},
        {Error::zip("bad local header signature", 1234), "zip: bad local header signature at offset 1234"},
        {Error::unsupported("zip compression method 12 for a"), "unsupported: zip compression method 12 for a"},
        {Error::inflate("invalid huffman code"), "inflate: invalid huffman code"},
        {Error::xml("/ppt/slides/slide1.xml", 17, "mismatched end tag"),
         "xml in /ppt/slides/slide1.xml at byte 17: mismatched end tag"},
        {Error::missing_part("/ppt/presentation.xml"), "missing part: /ppt/presentation.xml"},
        {Error::missing_relationship("rId7", "/ppt/slides/slide2.xml"),
         "missing relationship rId7 in /ppt/slides/slide2.xml"},
        {Error::not_presentation(), "not a presentation package"},
        {Error::not_presentation("the package's main part is /word/document.xml (a word-processing document)"),
         "not a presentation: the package's main part is /word/document.xml (a word-processing document)"},
        {Error::slide_not_found(42), "slide 42 not found"},
        {Error::message("ppt: persist directory is empty"), "ppt: persist directory is empty"},
    };
    // EXPECT_EQ rather than ASSERT_EQ, so one mismatched case is reported and the remaining cases
    // still run.
    for (const auto& c : cases) EXPECT_EQ(c.error.to_string(), c.text);
    // The expected text is the system message for errno 2 (ENOENT), so this line depends on the
    // platform's strerror wording.
    EXPECT_EQ(Error::io_errno(2).to_string(), "io: No such file or directory");
    // The errno travels with the text, so that callers can tell the failures apart.
    EXPECT_EQ(Error::io_errno(2).number(), 2u);
    // Without an errno the number is 0, which keeps text-only io failures apart from io_errno
    // ones.
    EXPECT_EQ(Error::io("read past end of archive").number(), 0u);
}

}  // namespace
}  // namespace velmora::core
