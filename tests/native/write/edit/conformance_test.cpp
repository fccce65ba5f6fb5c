/*
 * Checks the conversion of Office Open XML parts between the Transitional and Strict conformance
 * classes. It covers detecting a part's class from its root declarations, rewriting namespaces and
 * percentage values in both directions, returning nothing for parts that need no change, and
 * mapping relationship type URIs. The two slide fixtures are the same part in each class, and each
 * serves as the other's expected output.
 */
#include <gtest/gtest.h>

#include <string>

#include "write/edit/conformance.hpp"

namespace velmora::write::edit {
namespace {

// In Transitional form, drawing percentages are integers in thousandths of a percent. The a:t text
// holds a Transitional namespace and attribute-looking text, both of which the conversion must
// leave alone, and values such as sz, indefinite and the mc:x val are not percentages.
constexpr const char* transitional_slide =
    R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree>)"
    R"(<a:schemeClr val="accent1"><a:lumMod val="50000"/><a:lumOff val="12345"/><a:alpha val="-500"/></a:schemeClr>)"
    R"(<a:gs pos="100000"/><a:rPr baseline="30000" sz="1800"/><a:t>lumMod val="50000" http://schemas.openxmlformats.org/drawingml/2006/main</a:t>)"
    R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"
    R"(<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="rId2"><c:gapWidth val="150"/>)"
    R"(<c:overlap val="-20"/></c:chart></a:graphicData><p:cTn accel="50000" spd="indefinite"/><p:tav tm="indefinite"/>)"
    R"(<mc:x xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" val="7"/></p:spTree></p:cSld></p:sld>)";

// In Strict form, each drawing value becomes a percent string: 12345 becomes 12.345% and -500
// becomes -0.5%. Chart gapWidth and overlap only gain the % sign (150 becomes 150%), so the scale
// depends on the element.
constexpr const char* strict_slide =
    R"(<p:sld xmlns:a="http://purl.oclc.org/ooxml/drawingml/main" )"
    R"(xmlns:r="http://purl.oclc.org/ooxml/officeDocument/relationships" )"
    R"(xmlns:p="http://purl.oclc.org/ooxml/presentationml/main"><p:cSld><p:spTree>)"
    R"(<a:schemeClr val="accent1"><a:lumMod val="50%"/><a:lumOff val="12.345%"/><a:alpha val="-0.5%"/></a:schemeClr>)"
    R"(<a:gs pos="100%"/><a:rPr baseline="30%" sz="1800"/><a:t>lumMod val="50000" http://schemas.openxmlformats.org/drawingml/2006/main</a:t>)"
    R"(<a:graphicData uri="http://purl.oclc.org/ooxml/drawingml/chart">)"
    R"(<c:chart xmlns:c="http://purl.oclc.org/ooxml/drawingml/chart" r:id="rId2"><c:gapWidth val="150%"/>)"
    R"(<c:overlap val="-20%"/></c:chart></a:graphicData><p:cTn accel="50%" spd="indefinite"/><p:tav tm="indefinite"/>)"
    R"(<mc:x xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" val="7"/></p:spTree></p:cSld></p:sld>)";

// The class follows the root element's namespace declarations, and input that cannot be read falls
// back to Transitional.
TEST(Conformance, APartIsOfTheClassItsRootDeclares) {
    EXPECT_EQ(conformance_of(transitional_slide), Conformance::transitional);
    EXPECT_EQ(conformance_of(strict_slide), Conformance::strict);
    EXPECT_EQ(conformance_of("<a:theme xmlns:a=\"http://purl.oclc.org/ooxml/drawingml/main\" "
                             "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>"),
              Conformance::transitional);  // a mixed root is not Strict
    EXPECT_EQ(conformance_of("not xml"), Conformance::transitional);
}

// Namespaces and percentages change; text, other attributes, other
// namespaces and values that are not numbers stay byte for byte.
TEST(Conformance, APartGoesBetweenTheClassesBothWays) {
    // The conversion is exact in both directions, so the two fixtures must be kept in step
    // whenever either one is edited.
    EXPECT_EQ(in_class(transitional_slide, Conformance::strict), strict_slide);
    EXPECT_EQ(in_class(strict_slide, Conformance::transitional), transitional_slide);
}

TEST(Conformance, APartAlreadyInItsClassIsLeftAlone) {
    // nullopt covers both a part already in the requested class and markup that cannot be read.
    EXPECT_EQ(in_class(transitional_slide, Conformance::transitional), std::nullopt);
    EXPECT_EQ(in_class(strict_slide, Conformance::strict), std::nullopt);
    EXPECT_EQ(in_class("<broken", Conformance::strict), std::nullopt);
}

// A Strict part with a Transitional declaration deeper down has that
// declaration put right, and its percentages, already Strict, kept.
TEST(Conformance, AStrayDeclarationIsPutInThePartsClass) {
    const std::string mixed = R"(<p:sld xmlns:p="http://purl.oclc.org/ooxml/presentationml/main"><a:gs )"
                              R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" pos="5%"/></p:sld>)";
    EXPECT_EQ(in_class(mixed, Conformance::strict),
              R"(<p:sld xmlns:p="http://purl.oclc.org/ooxml/presentationml/main"><a:gs )"
              R"(xmlns:a="http://purl.oclc.org/ooxml/drawingml/main" pos="5%"/></p:sld>)");
}

TEST(Conformance, PercentagesConvert) {
    struct Case {
        const char* transitional;
        const char* strict;
    };
    // Transitional values are thousandths of a percent: 12300 / 1000 gives 12.3 with trailing
    // zeros dropped, 5 gives 0.005, and the largest signed 32-bit value converts without loss.
    const Case cases[] = {
        {"0", "0%"}, {"100000", "100%"}, {"12300", "12.3%"}, {"5", "0.005%"}, {"-100000", "-100%"},
        {"2147483647", "2147483.647%"},
    };
    // Wraps a value in a one-element part that declares the given drawingml namespace, so each
    // check covers both the namespace and the value.
    const auto slide = [](const char* ns, const char* value) {
        return std::string("<a:lumMod xmlns:a=\"") + ns + "\" val=\"" + value + "\"/>";
    };
    constexpr const char* t = "http://schemas.openxmlformats.org/drawingml/2006/main";
    constexpr const char* s = "http://purl.oclc.org/ooxml/drawingml/main";
    for (const Case& c : cases) {
        EXPECT_EQ(in_class(slide(t, c.transitional), Conformance::strict), slide(s, c.strict)) << c.transitional;
        EXPECT_EQ(in_class(slide(s, c.strict), Conformance::transitional), slide(t, c.transitional)) << c.strict;
    }
    // Finer than a thousandth is rounded; what is not a number stays.
    EXPECT_EQ(in_class(slide(s, "33.3333%"), Conformance::transitional), slide(t, "33333"));
    // Going to Transitional, a value converts only if it is a plain decimal ending in %. A lone
    // sign, exponent form, letters, two points, or a value too large for the integer range, such
    // as 99999999999999%, is kept byte for byte while the namespace still changes.
    for (const char* odd : {"50", "%", "5e3%", "x%", "1.2.3%", "99999999999999%"})
        EXPECT_EQ(in_class(slide(s, odd), Conformance::transitional), slide(t, odd)) << odd;
    // Going to Strict, only whole numbers convert; a percent string, empty text, a decimal or a
    // lone sign stays as it is.
    for (const char* odd : {"50%", "", "1.5", "+"})
        EXPECT_EQ(in_class(slide(t, odd), Conformance::strict), slide(s, odd)) << odd;
}

TEST(Conformance, RelationshipTypes) {
    struct Case {
        const char* transitional;
        const char* strict;
    };
    // The base URI changes, and for some types the last segment is respelled too, from hyphenated
    // to camel case.
    const Case cases[] = {
        {"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout",
         "http://purl.oclc.org/ooxml/officeDocument/relationships/slideLayout"},
        {"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties",
         "http://purl.oclc.org/ooxml/officeDocument/relationships/extendedProperties"},
        {"http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties",
         "http://purl.oclc.org/ooxml/officeDocument/relationships/customProperties"},
    };
    // Converting into the class that a type is already in returns the type unchanged.
    for (const Case& c : cases) {
        EXPECT_EQ(relationship_type_in(c.transitional, Conformance::strict), c.strict);
        EXPECT_EQ(relationship_type_in(c.strict, Conformance::transitional), c.transitional);
        EXPECT_EQ(relationship_type_in(c.strict, Conformance::strict), c.strict);
        EXPECT_EQ(relationship_type_in(c.transitional, Conformance::transitional), c.transitional);
    }
    // Package, vendor and empty types have no counterpart and pass through unchanged in both
    // directions.
    for (const char* same : {"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                             "http://schemas.microsoft.com/office/2007/relationships/media", ""}) {
        EXPECT_EQ(relationship_type_in(same, Conformance::strict), same);
        EXPECT_EQ(relationship_type_in(same, Conformance::transitional), same);
    }
}

}  // namespace
}  // namespace velmora::write::edit
