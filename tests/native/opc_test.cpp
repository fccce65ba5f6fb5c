/*
 * Tests the package-name helpers and the two package XML readers: part-name validation, extension
 * extraction, mapping between parts and their relationships parts, target resolution, and parsing
 * of relationships parts and the content types stream. Each test feeds literal inputs and compares
 * the returned values, error strings, problem messages and byte offsets. The parse tests check
 * that faulty entries are recorded as problems while parsing goes on, and that ill-formed XML
 * makes parse return an error.
 */
#include <gtest/gtest.h>

#include "core/opc/opc.hpp"

namespace velmora::core::opc {
namespace {

// Turns the success-or-error result into one string, "ok" on success, so each table row can check
// both valid names and exact error messages with a single EXPECT_EQ.
std::string validation(std::string_view name) {
    auto valid = validate_part_name(name);
    return valid ? "ok" : valid.error().to_string();
}

TEST(PartNames, Validation) {
    const struct {
        std::string name;
        std::string expected;
    } cases[] = {
        {"/ppt/slides/slide1.xml", "ok"},
        {"/ppt/m\xC3\xA9\x64ia/\xE5\x9B\xBE.png", "ok"},
        {"/a/!$&'()*+,;=@:_~-.x/%20", "ok"},
        {"", "empty part name"},
        {"ppt/a.xml", "part name does not start with '/'"},
        {"/ppt/slides/", "trailing '/'"},
        {"/", "trailing '/'"},
        {"/ppt//a.xml", "empty segment"},
        {"/ppt/a.", "segment ends with '.'"},
        {"/ppt/./a", "segment ends with '.'"},
        {"/ppt/Slide 1.xml", "character ' ' must be percent-encoded"},
        {"/a\\b", "character '\\\\' must be percent-encoded"},
        {"/a\"b", "character '\"' must be percent-encoded"},
        {"/a\tb", "character '\\t' must be percent-encoded"},
        {"/a\x01" "b", "character '\\u{1}' must be percent-encoded"},
        {"/a?b", "character '?' must be percent-encoded"},
        {"/ppt/%2Fx.xml", "percent-encoded slash"},
        {"/ppt/%5cx.xml", "percent-encoded slash"},
        {"/ppt/%41.xml", "percent-encoded unreserved character"},
        {"/ppt/%7e.xml", "percent-encoded unreserved character"},
        {"/ppt/%4.xml", "'%' not followed by two hex digits"},
        {"/ppt/a%", "'%' not followed by two hex digits"},
        {"/ppt/a%2", "'%' not followed by two hex digits"},
    };
    // Streaming the input name into the failure message identifies which row failed.
    for (const auto& c : cases) EXPECT_EQ(validation(c.name), c.expected) << c.name;
}

// The extension comes only from the last segment: a dot in an earlier segment gives nullopt, a
// trailing dot gives an empty string, case is kept, and a name without a leading slash still
// works.
TEST(PartNames, Extensions) {
    EXPECT_EQ(extension("/ppt/slides/slide1.xml"), "xml");
    EXPECT_EQ(extension("/a.b/c"), std::nullopt);
    EXPECT_EQ(extension("/a/b."), "");
    EXPECT_EQ(extension("/a/b.tar.GZ"), "GZ");
    EXPECT_EQ(extension("[Content_Types].xml"), "xml");
}

// rels_part_name puts "_rels/" before the last segment and appends ".rels". "/", "" and slash-less
// names all map under the root. source_of_rels undoes this and gives nullopt unless the name sits
// in a _rels folder and ends in ".rels". A bare ".rels" outside the root also gives nullopt.
TEST(PartNames, RelationshipsParts) {
    EXPECT_EQ(rels_part_name("/"), "/_rels/.rels");
    EXPECT_EQ(rels_part_name(""), "/_rels/.rels");
    EXPECT_EQ(rels_part_name("/ppt/slides/slide1.xml"), "/ppt/slides/_rels/slide1.xml.rels");
    EXPECT_EQ(rels_part_name("/presentation.xml"), "/_rels/presentation.xml.rels");
    EXPECT_EQ(rels_part_name("loose.xml"), "/_rels/loose.xml.rels");

    EXPECT_EQ(source_of_rels("/_rels/.rels"), "/");
    EXPECT_EQ(source_of_rels("/ppt/_rels/presentation.xml.rels"), "/ppt/presentation.xml");
    EXPECT_EQ(source_of_rels("/_rels/a.xml.rels"), "/a.xml");
    EXPECT_EQ(source_of_rels("/ppt/_rels/.rels"), std::nullopt);
    EXPECT_EQ(source_of_rels("/ppt/rels/a.xml.rels"), std::nullopt);
    EXPECT_EQ(source_of_rels("/ppt/_rels/a.xml"), std::nullopt);
    EXPECT_EQ(source_of_rels("a.rels"), std::nullopt);
}

// Targets resolve against the source's folder. Backslashes count as slashes, query and fragment
// are dropped, and "." and empty segments vanish. Each ".." above the root stays at the root: from
// /ppt/slides, three steps go to /ppt, /, /, giving /x.xml. An empty, query-only or fragment-only
// target yields the source itself, and percent escapes are kept.
TEST(PartNames, TargetResolution) {
    const struct {
        std::string source;
        std::string target;
        std::string expected;
    } cases[] = {
        {"/ppt/slides/slide1.xml", "../media/image1.png", "/ppt/media/image1.png"},
        {"/ppt/slides/slide1.xml", "..\\..\\..\\x.xml", "/x.xml"},
        {"/ppt/slides/slide1.xml", "slide2.xml#frag", "/ppt/slides/slide2.xml"},
        {"/ppt/slides/slide1.xml", "slide2.xml?q=1#f", "/ppt/slides/slide2.xml"},
        {"/ppt/slides/slide1.xml", "/ppt/./a//b.xml", "/ppt/a/b.xml"},
        {"/ppt/slides/slide1.xml", "\\root.xml", "/root.xml"},
        {"/", "ppt/presentation.xml", "/ppt/presentation.xml"},
        {"/ppt/slides/slide1.xml", "#_ftn1", "/ppt/slides/slide1.xml"},
        {"/ppt/slides/slide1.xml", "#slide=3", "/ppt/slides/slide1.xml"},
        {"/ppt/slides/slide1.xml", "?page=2", "/ppt/slides/slide1.xml"},
        {"/ppt/presentation.xml", "", "/ppt/presentation.xml"},
        {"/", "#top", "/"},
        {"/ppt/presentation.xml", "..", "/"},
        {"/a.xml", "%20b.xml", "/%20b.xml"},
    };
    // The target is printed on failure because several rows share a source.
    for (const auto& c : cases) EXPECT_EQ(resolve_target(c.source, c.target), c.expected) << c.target;
}

// The header's length is also the expected offset of the first Relationship element.
constexpr std::string_view rels_header =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";

// The rId3 entry lacks Target and is dropped, leaving four relationships. The second rId1 is kept
// and its index (2) is listed in duplicate_ids. TargetMode "external" is not accepted in
// lowercase, so that entry counts as internal. The &amp; in the target is decoded.
TEST(RelationshipsPart, Parse) {
    const std::string input = std::string(rels_header) +
                              "<Relationship Id=\"rId1\" Type=\"t/slide\" Target=\"slides/slide1.xml\"/>"
                              "<Relationship Id=\"rId2\" Type=\"t/link\" Target=\"http://x.org/?a=1&amp;b=2\" TargetMode=\"External\"/>"
                              "<Relationship Id=\"rId1\" Type=\"t/dup\" Target=\"dup.xml\"/>"
                              "<Relationship Id=\"rId3\" Type=\"t/x\"/>"
                              "<Relationship Id=\"rId4\" Type=\"t/m\" Target=\"m.xml\" TargetMode=\"external\"><child/></Relationship>"
                              "<Other/>"
                              "</Relationships>";
    auto parsed = Relationships::parse("/ppt/presentation.xml", input);
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->wrong_root);
    ASSERT_EQ(parsed->relationships.size(), 4u);
    EXPECT_EQ(parsed->relationships[1].target, "http://x.org/?a=1&b=2");
    EXPECT_TRUE(parsed->relationships[1].external);
    EXPECT_FALSE(parsed->relationships[3].external);
    EXPECT_EQ(parsed->duplicate_ids, std::vector<std::size_t>{2});
    // Lookup by Id is case-sensitive and returns the first entry with a duplicated Id.
    EXPECT_EQ(parsed->get("rId1")->type, "t/slide");
    EXPECT_EQ(parsed->get("RID1"), nullptr);
    EXPECT_EQ(parsed->resolve(*parsed->get("rId1")), "/ppt/slides/slide1.xml");
    // External targets are not resolved to part names.
    EXPECT_EQ(parsed->resolve(*parsed->get("rId2")), std::nullopt);
    // Problem offsets are byte positions of the offending element's '<' in the input.
    const std::size_t missing = input.find("<Relationship Id=\"rId3\"");
    const std::size_t bad_mode = input.find("<Relationship Id=\"rId4\"");
    const std::size_t other = input.find("<Other/>");
    EXPECT_EQ(parsed->problems, (std::vector<Problem>{{"Relationship without Id, Type or Target", missing},
                                                      {"TargetMode is neither Internal nor External", bad_mode},
                                                      {"unexpected element in a Relationships part", other}}));
    EXPECT_EQ(parsed->relationships[0].offset, rels_header.size());
}

// A root in another namespace sets wrong_root, yet its Relationship children are still read by
// local name.
TEST(RelationshipsPart, WrongRootStillYieldsRelationships) {
    const std::string input = "<r:Relationships xmlns:r=\"urn:other\"><r:Relationship Id=\"a\" Type=\"t\" Target=\"x\"/></r:Relationships>";
    auto parsed = Relationships::parse("/", input);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->wrong_root);
    ASSERT_EQ(parsed->relationships.size(), 1u);
    EXPECT_EQ(parsed->resolve(parsed->relationships[0]), "/x");
}

// The unclosed Relationship makes the end tag mismatch, so the whole parse fails instead of adding
// a problem.
TEST(RelationshipsPart, BrokenXmlFails) {
    const std::string input = std::string(rels_header) + "<Relationship Id=\"a\" Type=\"t\" Target=\"x\"></Relationships>";
    auto parsed = Relationships::parse("/", input);
    ASSERT_FALSE(parsed);
    EXPECT_STREQ(parsed.error().message, "end tag does not match the open element");
}

// Extensions and part names match case-insensitively. "XML" duplicates "xml" and "/PPT/A.XML"
// duplicates "/ppt/a.xml", but both duplicates are stored with their original case and flagged by
// index. On lookup, the override wins over the default, and the first of the duplicates is used.
// The png Default has no ContentType and is dropped, so .png has no type.
TEST(ContentTypesStream, ParseAndLookUp) {
    const std::string input =
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"XML\" ContentType=\"text/xml\"/>"
        "<Default Extension=\"png\"/>"
        "<Override PartName=\"/ppt/a.xml\" ContentType=\"type/a\"/>"
        "<Override PartName=\"/PPT/A.XML\" ContentType=\"type/upper\"/>"
        "<Override ContentType=\"type/none\"/>"
        "<Bogus/>"
        "</Types>";
    auto parsed = ContentTypes::parse(input);
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed->wrong_root);
    EXPECT_EQ(parsed->defaults.size(), 2u);
    EXPECT_EQ(parsed->overrides.size(), 2u);
    EXPECT_EQ(parsed->duplicate_defaults, std::vector<std::size_t>{1});
    EXPECT_EQ(parsed->duplicate_overrides, std::vector<std::size_t>{1});
    EXPECT_EQ(parsed->overrides[1].first, "/PPT/A.XML");
    EXPECT_EQ(parsed->content_type_of("/Ppt/A.xml"), "type/a");
    EXPECT_EQ(parsed->content_type_of("/x.XML"), "application/xml");
    EXPECT_EQ(parsed->content_type_of("/x.png"), std::nullopt);
    EXPECT_EQ(parsed->content_type_of("/noext"), std::nullopt);
    ASSERT_EQ(parsed->problems.size(), 3u);
    EXPECT_STREQ(parsed->problems[0].message, "Default element without Extension or ContentType");
    EXPECT_STREQ(parsed->problems[1].message, "Override element without PartName or ContentType");
    EXPECT_STREQ(parsed->problems[2].message, "unexpected element in the content types stream");
}

// A Types root with no namespace sets wrong_root, but its Default entries still serve lookups.
TEST(ContentTypesStream, WrongRoot) {
    auto parsed = ContentTypes::parse("<Types><Default Extension=\"a\" ContentType=\"b\"/></Types>");
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->wrong_root);
    EXPECT_EQ(parsed->content_type_of("/x.a"), "b");
}

}  // namespace
}  // namespace velmora::core::opc
