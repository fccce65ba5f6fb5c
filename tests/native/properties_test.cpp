/*
 * Table-driven tests for CoreProperties::parse and AppProperties::parse. Each case builds a part
 * around an XML body, parses it, and compares every optional field through tables of member
 * pointers, so a mismatch names the field. The cases fix the reading rules: trimming, the last
 * occurrence winning, namespaces matched by URI rather than prefix, lookup of top-level children
 * only, number syntax, the TitlesOfParts walk and its nesting limit. A last test gives the same
 * malformed inputs to both parsers and expects the same XML error, byte offset included.
 */
#include <gtest/gtest.h>

#include "core/base/limits.hpp"
#include "core/model/properties.hpp"

namespace velmora::core {
namespace {

// Wraps `body` in a core-properties root that binds cp, dc, dcterms and xsi to their URIs and x to
// an unrelated namespace. Cases can then put an element in the right or the wrong namespace just
// by its prefix.
std::string core_part(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<cp:coreProperties"
           " xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
           " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\""
           " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:x=\"urn:example:other\">" +
           body + "</cp:coreProperties>";
}

// The two URIs are parameters so one body can also be read under the Strict namespaces. The
// default namespace carries the extended-properties fields, vt carries the variant types, and x is
// a foreign namespace.
std::string app_part(const std::string& body,
                     const char* ns = "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties",
                     const char* vt = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes") {
    return std::string("<Properties xmlns=\"") + ns + "\" xmlns:vt=\"" + vt + "\" xmlns:x=\"urn:example:other\">" +
           body + "</Properties>";
}

using Text = std::optional<std::string>;
using Number = std::optional<std::uint64_t>;

// The fields by name, so a failure says which one differs.
const struct {
    const char* name;
    // Applied with .* to both the parsed and the expected object, so one loop compares every
    // field.
    Text CoreProperties::*member;
} core_members[] = {
    {"title", &CoreProperties::title},
    {"subject", &CoreProperties::subject},
    {"creator", &CoreProperties::creator},
    {"keywords", &CoreProperties::keywords},
    {"description", &CoreProperties::description},
    {"last_modified_by", &CoreProperties::last_modified_by},
    {"revision", &CoreProperties::revision},
    {"created", &CoreProperties::created},
    {"modified", &CoreProperties::modified},
    {"last_printed", &CoreProperties::last_printed},
    {"category", &CoreProperties::category},
    {"content_status", &CoreProperties::content_status},
    {"language", &CoreProperties::language},
    {"identifier", &CoreProperties::identifier},
    {"version", &CoreProperties::version},
};

// Fields a case leaves out of its designated initializer keep their defaults, and the loop still
// compares them. So each case also asserts that nothing beyond the named fields was set.
TEST(CoreProperties, Fields) {
    const struct {
        const char* what;
        std::string input;
        CoreProperties expected;
    } cases[] = {
        {"every field in its namespace",
         core_part("<dc:title>Quarterly review</dc:title><dc:subject>Sales</dc:subject><dc:creator>Ann</dc:creator>"
                   "<cp:keywords>q3; sales</cp:keywords><dc:description>Numbers</dc:description>"
                   "<cp:lastModifiedBy>Bob</cp:lastModifiedBy><cp:revision>7</cp:revision>"
                   "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-01-02T03:04:05Z</dcterms:created>"
                   "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2024-02-03T04:05:06.7+01:00</dcterms:modified>"
                   "<cp:lastPrinted>2023-12-31T23:59:59Z</cp:lastPrinted><cp:category>Reports</cp:category>"
                   "<cp:contentStatus>Final</cp:contentStatus><dc:language>en-GB</dc:language>"
                   "<dc:identifier>urn:isbn:0</dc:identifier><cp:version>1.2</cp:version>"),
         {.title = "Quarterly review", .subject = "Sales", .creator = "Ann", .keywords = "q3; sales",
          .description = "Numbers", .last_modified_by = "Bob", .revision = "7", .created = "2024-01-02T03:04:05Z",
          .modified = "2024-02-03T04:05:06.7+01:00", .last_printed = "2023-12-31T23:59:59Z",
          .category = "Reports", .content_status = "Final", .language = "en-GB", .identifier = "urn:isbn:0",
          .version = "1.2"}},
        {"empty part root", core_part(""), {}},
        {"text trimmed; blank and empty elements absent",
         core_part("<dc:title>\n\t Deck \r\n</dc:title><dc:subject> \n\t</dc:subject><dc:creator/>"
                   "<cp:keywords></cp:keywords>"),
         {.title = "Deck"}},
        {"the last occurrence wins",
         core_part("<dc:title>First</dc:title><dc:title>Second</dc:title>"
                   "<dc:creator>Ann</dc:creator><dc:creator>  </dc:creator>"),
         {.title = "Second"}},
        {"text of descendants, references and CDATA",
         core_part("<dc:title>A <x:b>B<x:c>C</x:c></x:b> &amp; &#x44;<![CDATA[<E>]]></dc:title>"),
         {.title = "A BC & D<E>"}},
        {"elements in the wrong namespace",
         core_part("<cp:title>t</cp:title><dc:keywords>k</dc:keywords><dcterms:title>t</dcterms:title>"
                   "<dc:created>c</dc:created><x:subject>s</x:subject><title>t</title>"),
         {}},
        {"nested fields are not looked for",
         core_part("<x:wrap><dc:title>Nested</dc:title></x:wrap><dc:subject>Top</dc:subject>"),
         {.subject = "Top"}},
        {"the root's name is not examined",
         "<x:whatever xmlns:x=\"urn:example:other\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
         "<dc:title>Still read</dc:title></x:whatever>",
         {.title = "Still read"}},
    };
    for (const auto& c : cases) {
        auto parsed = CoreProperties::parse(c.input);
        // ASSERT leaves the test on the first case that fails to parse, so the dereferences below
        // only run on a parsed value.
        ASSERT_TRUE(parsed) << c.what << ": " << parsed.error().to_string();
        // Comparing field by field, rather than whole structs, lets the failure message carry the
        // field's name.
        for (const auto& field : core_members)
            EXPECT_EQ((*parsed).*field.member, c.expected.*field.member) << c.what << ": " << field.name;
    }
}

// Text and number fields need separate tables because their member-pointer types differ.
const struct {
    const char* name;
    Text AppProperties::*member;
} app_text_members[] = {
    {"application", &AppProperties::application},
    {"app_version", &AppProperties::app_version},
    {"company", &AppProperties::company},
    {"manager", &AppProperties::manager},
    {"template", &AppProperties::template_},
    {"presentation_format", &AppProperties::presentation_format},
};

// Number is std::optional<std::uint64_t>, so a field that fails to parse is compared as empty
// rather than as zero.
const struct {
    const char* name;
    Number AppProperties::*member;
} app_number_members[] = {
    {"slides", &AppProperties::slides},
    {"notes", &AppProperties::notes},
    {"hidden_slides", &AppProperties::hidden_slides},
    {"words", &AppProperties::words},
    {"paragraphs", &AppProperties::paragraphs},
    {"total_time", &AppProperties::total_time},
};

using Titles = std::vector<std::string>;

// Nested vt:vector elements around one title.
std::string nested_vectors(std::size_t depth) {
    // Depth 2, for example, gives
    // <TitlesOfParts><vt:vector><vt:vector><vt:lpstr>deep</vt:lpstr></vt:vector></vt:vector></TitlesOfParts>.
    std::string body = "<TitlesOfParts>";
    for (std::size_t i = 0; i < depth; ++i) body += "<vt:vector>";
    body += "<vt:lpstr>deep</vt:lpstr>";
    for (std::size_t i = 0; i < depth; ++i) body += "</vt:vector>";
    return body + "</TitlesOfParts>";
}

TEST(AppProperties, Fields) {
    // The root is at depth 1 and TitlesOfParts at 2, so the title inside
    // this many vectors sits exactly at the nesting limit.
    const std::size_t deepest_read = max_nesting_depth - 3;
    // The number cases fix the accepted syntax: an optional leading plus, surrounding white space
    // trimmed, then digits only, up to 18446744073709551615. Anything else leaves the field empty,
    // including that maximum plus one, a sign alone, a fraction, hex and trailing words. An
    // unreadable later occurrence clears an earlier good one. The title cases show that blank
    // entries are dropped, vt vectors and variants are descended into, and any other element's
    // whole text is one title. The 100000-deep input still parses without error and yields no
    // titles.
    const struct {
        const char* what;
        std::string input;
        AppProperties expected;
    } cases[] = {
        {"strings and numbers",
         app_part("<TotalTime>42</TotalTime><Words>1234</Words><Application>Microsoft Office PowerPoint</Application>"
                  "<PresentationFormat>On-screen Show (16:9)</PresentationFormat><Paragraphs>56</Paragraphs>"
                  "<Slides>12</Slides><Notes>3</Notes><HiddenSlides>0</HiddenSlides><Company> Acme </Company>"
                  "<Manager>Eve</Manager><Template>Office Theme</Template><AppVersion>16.0000</AppVersion>"),
         {.application = "Microsoft Office PowerPoint", .app_version = "16.0000", .company = "Acme",
          .manager = "Eve", .template_ = "Office Theme", .presentation_format = "On-screen Show (16:9)",
          .slides = 12, .notes = 3, .hidden_slides = 0, .words = 1234, .paragraphs = 56, .total_time = 42}},
        {"Strict namespaces",
         app_part("<Slides>2</Slides><Company>Acme</Company><TitlesOfParts><vt:vector><vt:lpstr>T</vt:lpstr>"
                  "</vt:vector></TitlesOfParts>",
                  "http://purl.oclc.org/ooxml/officeDocument/extendedProperties",
                  "http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes"),
         {.company = "Acme", .slides = 2, .titles_of_parts = {"T"}}},
        {"number syntax",
         app_part("<Slides>+12</Slides><Notes> 7\n</Notes><HiddenSlides>12 slides</HiddenSlides><Words>-1</Words>"
                  "<Paragraphs>+</Paragraphs><TotalTime>18446744073709551615</TotalTime>"),
         {.slides = 12, .notes = 7, .total_time = 18446744073709551615u}},
        {"numbers that do not parse",
         app_part("<Slides>18446744073709551616</Slides><Notes>-</Notes><HiddenSlides>1.5</HiddenSlides>"
                  "<Words>0x10</Words><Paragraphs>++1</Paragraphs><TotalTime></TotalTime>"),
         {}},
        {"a later unreadable number replaces an earlier one", app_part("<Slides>4</Slides><Slides>four</Slides>"),
         {}},
        {"blank strings absent, last occurrence wins",
         app_part("<Company>  </Company><Manager>Old</Manager><Manager>New</Manager><Template/>"), {.manager = "New"}},
        {"elements in the wrong namespace", app_part("<vt:Slides>3</vt:Slides><x:Company>X</x:Company>"), {}},
        {"titles of parts in a vector",
         app_part("<HeadingPairs><vt:vector size=\"2\" baseType=\"variant\"><vt:variant><vt:lpstr>Fonts</vt:lpstr>"
                  "</vt:variant><vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>"
                  "<TitlesOfParts><vt:vector size=\"4\" baseType=\"lpstr\"><vt:lpstr>Arial</vt:lpstr>"
                  "<vt:lpstr> Office Theme </vt:lpstr><vt:lpstr>  </vt:lpstr><vt:lpstr/><vt:lpstr>Slide 1</vt:lpstr>"
                  "</vt:vector></TitlesOfParts>"),
         {.titles_of_parts = {"Arial", "Office Theme", "Slide 1"}}},
        {"variants descended into, any other element is a title",
         app_part("<TitlesOfParts><vt:vector baseType=\"variant\"><vt:variant><vt:lpstr>A</vt:lpstr></vt:variant>"
                  "<vt:variant><vt:i4>2</vt:i4></vt:variant><vt:variant><vt:vector><vt:lpwstr>B</vt:lpwstr>"
                  "</vt:vector></vt:variant></vt:vector><vt:lpstr>direct</vt:lpstr><x:other>x &amp; y</x:other>"
                  "</TitlesOfParts>"),
         {.titles_of_parts = {"A", "2", "B", "direct", "x & y"}}},
        {"a vector outside the variant types is one title",
         app_part("<TitlesOfParts><x:vector><vt:lpstr>a</vt:lpstr><vt:lpstr>b</vt:lpstr></x:vector>"
                  "<vt:lpstr>c<vt:vector>d</vt:vector></vt:lpstr></TitlesOfParts>"),
         {.titles_of_parts = {"ab", "cd"}}},
        {"a later TitlesOfParts replaces the earlier one",
         app_part("<TitlesOfParts><vt:lpstr>first</vt:lpstr></TitlesOfParts>"
                  "<TitlesOfParts><vt:lpstr>second</vt:lpstr></TitlesOfParts>"),
         {.titles_of_parts = {"second"}}},
        {"nesting up to the limit is read", app_part(nested_vectors(deepest_read)), {.titles_of_parts = {"deep"}}},
        {"nesting past the limit is skipped", app_part(nested_vectors(deepest_read + 1)), {}},
        {"hostile nesting", app_part(nested_vectors(100000)), {}},
        {"the root's name is not examined",
         "<x:props xmlns:x=\"urn:example:other\""
         " xmlns:ep=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
         "<ep:Slides>5</ep:Slides></x:props>",
         {.slides = 5}},
    };
    for (const auto& c : cases) {
        auto parsed = AppProperties::parse(c.input);
        // The dereferences and member accesses below run only when the parse succeeded.
        ASSERT_TRUE(parsed) << c.what << ": " << parsed.error().to_string();
        for (const auto& field : app_text_members)
            EXPECT_EQ((*parsed).*field.member, c.expected.*field.member) << c.what << ": " << field.name;
        for (const auto& field : app_number_members)
            EXPECT_EQ((*parsed).*field.member, c.expected.*field.member) << c.what << ": " << field.name;
        // The titles are compared as a whole vector, so order and count both matter.
        EXPECT_EQ(parsed->titles_of_parts, c.expected.titles_of_parts) << c.what;
    }
}

// Each offset is where the parser notices the problem. For " \n" it is 2, the end of input, and
// for the declaration-only input it is 21, that input's full length. Text before the root is
// reported at 0.
TEST(DocumentProperties, Errors) {
    // The input ends inside the title's text, so the expected offset is the input's length.
    const std::string unclosed = "<r xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>open";
    // <b> is still open when </dc:title> arrives, so the error points at that end tag even though
    // it falls inside a field being read as text.
    const std::string mismatched = "<r><dc:title>a<b></dc:title></r>";
    // The vt:lpstr is still open at </vt:vector>, which tests the same check inside the
    // TitlesOfParts walk.
    const std::string in_titles = app_part("<TitlesOfParts><vt:vector><vt:lpstr>a</vt:vector></TitlesOfParts>");
    const struct {
        const char* what;
        std::string input;
        Error expected;
    } cases[] = {
        {"empty part", "", Error::xml("", 0, "no root element")},
        {"white space only", " \n", Error::xml("", 2, "no root element")},
        {"declaration only", "<?xml version=\"1.0\"?>", Error::xml("", 21, "no root element")},
        {"text before the root", "props<r/>", Error::xml("", 0, "text outside the root element")},
        {"unclosed element", unclosed,
         Error::xml("", unclosed.size(), "unexpected end of document inside an element")},
        {"mismatch inside a field's text", mismatched,
         Error::xml("", mismatched.find("</dc:title>"), "end tag does not match the open element")},
        {"mismatch inside titles of parts", in_titles,
         Error::xml("", in_titles.find("</vt:vector>"), "end tag does not match the open element")},
    };
    for (const auto& c : cases) {
        // Generic because the two parsers return different result types.
        const auto check = [&](const char* parser, const auto& parsed) {
            // A failing ASSERT here returns only from the lambda, so the other parser is still
            // checked for the same case.
            ASSERT_FALSE(parsed) << c.what << " (" << parser << ")";
            EXPECT_EQ(parsed.error().to_string(), c.expected.to_string()) << c.what << " (" << parser << ")";
        };
        check("core", CoreProperties::parse(c.input));
        check("app", AppProperties::parse(c.input));
    }
}

}  // namespace
}  // namespace velmora::core
