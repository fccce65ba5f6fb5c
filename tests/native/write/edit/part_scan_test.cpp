/*
 * Checks the scanners that read facts from slide masters and layouts. From a master they read
 * layout relationship ids, title and body sizes, the body colour and the colour map; from a
 * layout, the first-level size and colour of each placeholder. Colours come back in different
 * forms depending on their source, as the expectations show.
 */
#include <gtest/gtest.h>

#include "write/edit/part_scan.hpp"

namespace velmora::write::edit {
namespace {

TEST(WritePartScan, MasterSizesColoursAndColourMap) {
    // The title colour is a scheme colour, while the body colour is reported from its explicit RGB
    // as '#' plus the hex; the level-two accent does not affect body_color.
    const MasterFacts facts = scan_master(
        R"(<p:sldMaster xmlns:p="p" xmlns:a="a" xmlns:r="r"><p:clrMap bg1="dk1" tx1="lt1" bg2="lt2" tx2="dk2"/>)"
        R"(<p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst><p:txStyles>)"
        R"(<p:titleStyle><a:lvl1pPr><a:defRPr sz="4400"><a:solidFill><a:schemeClr val="tx2"/></a:solidFill></a:defRPr></a:lvl1pPr></p:titleStyle>)"
        R"(<p:bodyStyle><a:lvl1pPr><a:defRPr sz="2800"><a:solidFill><a:srgbClr val="1F2937"/></a:solidFill></a:defRPr></a:lvl1pPr>)"
        R"(<a:lvl2pPr><a:defRPr><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></a:defRPr></a:lvl2pPr></p:bodyStyle></p:txStyles></p:sldMaster>)");
    EXPECT_EQ(facts.layout_rel_ids, std::vector<std::string>{"rId1"});
    EXPECT_EQ(facts.title_size, 4400u);
    EXPECT_EQ(facts.body_size, 2800u);
    EXPECT_EQ(facts.body_color, "#1F2937");
    // The colour map is read in the order bg1, tx1, bg2, tx2.
    EXPECT_EQ(facts.color_map, (std::array<std::string, 4>{"dk1", "lt1", "lt2", "dk2"}));
    // Without a clrMap, the defaults lt1, dk1, lt2 and dk2 are used.
    EXPECT_EQ(scan_master("<p:sldMaster/>").color_map, (std::array<std::string, 4>{"lt1", "dk1", "lt2", "dk2"}));
}

TEST(WritePartScan, PlaceholderSizesAndColoursOfTheirFirstLevel) {
    // The first placeholder has a type and a size but no colour; the second has only an idx and a
    // scheme colour with a modifier.
    const std::vector<PlaceholderSize> found = scan_placeholder_sizes(
        R"(<p:sldLayout xmlns:p="p" xmlns:a="a"><p:cSld><p:spTree>)"
        R"(<p:sp><p:nvSpPr><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr><p:txBody><a:lstStyle><a:lvl1pPr>)"
        R"(<a:defRPr sz="4000"/></a:lvl1pPr></a:lstStyle></p:txBody></p:sp>)"
        R"(<p:sp><p:nvSpPr><p:nvPr><p:ph idx="1"/></p:nvPr></p:nvSpPr><p:txBody><a:lstStyle><a:lvl1pPr><a:defRPr>)"
        R"(<a:solidFill><a:schemeClr val="tx2"><a:lumMod val="75000"/></a:schemeClr></a:solidFill></a:defRPr></a:lvl1pPr>)"
        R"(</a:lstStyle><a:p><a:r><a:rPr><a:solidFill><a:schemeClr val="accent2"/></a:solidFill></a:rPr></a:r></a:p></p:txBody></p:sp>)"
        R"(</p:spTree></p:cSld></p:sldLayout>)");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].type, "title");
    EXPECT_EQ(found[0].size, 4000u);
    // With no fill at level one, the colour is empty.
    EXPECT_EQ(found[0].color, "");
    EXPECT_EQ(found[1].index, 1u);
    EXPECT_EQ(found[1].size, std::nullopt);
    // The scheme colour name is kept without its lumMod, and the accent2 on a run in the body is
    // not read; only the list style's first level counts.
    EXPECT_EQ(found[1].color, "tx2");
}

}  // namespace
}  // namespace velmora::write::edit
