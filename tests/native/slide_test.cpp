/*
 * Tests the slide parser by feeding hand-built presentationml XML to parse_slide and checking the
 * SlideContent and SlideReport it returns. Small helpers assemble the markup: in_tree wraps shape
 * markup in a slide root with every prefix declared, while sp, nv, text and frame_of build shapes
 * and graphic frames. describe flattens the parsed tree into one line per shape in walk order, so
 * a table of cases can compare plain strings. Separate tests cover non-visual details, runs and
 * bullets, table grids, root elements and failures, nesting past the depth cap, and report
 * warnings.
 */
#include <gtest/gtest.h>

#include "core/pptx/slide.hpp"

namespace velmora::core {
namespace {

// Every prefix the cases use is declared here once. p14 serves both as an mc:Choice requirement
// and as a namespace whose elements the parser counts as unknown.
constexpr const char* namespaces =
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
    " xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\""
    " xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
    " xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\""
    " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"";

// Shapes go straight into p:spTree under a p:sld root, so every ParseCase is read as a slide; an
// empty string gives an empty tree.
std::string in_tree(const std::string& shapes) {
    return std::string("<p:sld") + namespaces + "><p:cSld><p:spTree>" + shapes + "</p:spTree></p:cSld></p:sld>";
}

std::string sp(const std::string& inside) { return "<p:sp>" + inside + "</p:sp>"; }
// The attributes are pasted raw into p:cNvPr, so callers write id, name and any XML escaping
// themselves. nv_pr lands inside p:nvPr, where a p:ph placeholder belongs.
std::string nv(const std::string& c_nv_pr_attrs, const std::string& nv_pr = "") {
    return "<p:nvSpPr><p:cNvPr " + c_nv_pr_attrs + "/><p:cNvSpPr/><p:nvPr>" + nv_pr + "</p:nvPr></p:nvSpPr>";
}
// An empty bodyPr comes first, then the paragraphs as given; an empty string gives a body with no
// paragraphs.
std::string text(const std::string& paragraphs) { return "<p:txBody><a:bodyPr/>" + paragraphs + "</p:txBody>"; }
// Id 9, name F, offset 1,2 and extent 3,4 are fixed, so frame cases expect "9 'F' @1,2,3,4,0". The
// uri defaults to "u", and the cases show the recognised child, not the uri, decides the kind.
std::string frame_of(const std::string& data, const std::string& uri = "u") {
    return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"9\" name=\"F\"/><p:cNvGraphicFramePr/><p:nvPr/>"
           "</p:nvGraphicFramePr><p:xfrm><a:off x=\"1\" y=\"2\"/><a:ext cx=\"3\" cy=\"4\"/></p:xfrm>"
           "<a:graphic><a:graphicData uri=\"" + uri + "\">" + data + "</a:graphicData></a:graphic></p:graphicFrame>";
}

// A present but empty value prints as '' while an absent one prints as -, so the two stay
// distinguishable.
std::string quoted(const std::optional<std::string>& value) { return value ? "'" + *value + "'" : "-"; }

// One line per shape in walk order: kind, id, name, placeholder, frame,
// and what the content holds.
std::string describe(const SlideContent& slide) {
    std::string out;
    ShapeWalk walk = slide.walk();
    // next() returns null once the walk is done; the group case shows the order is pre-order, with
    // a group's children before the shapes after it.
    for (const Shape* shape = walk.next(); shape; shape = walk.next()) {
        out += std::string(content_kind_name(shape->content)) + " " + std::to_string(shape->id) + " '" + shape->name + "'";
        // The index follows the slash and reads 0 when no usable idx is given, as in "ph=obj/0".
        if (shape->placeholder)
            out += " ph=" + std::string(placeholder_name(*shape->placeholder)) + "/" +
                   std::to_string(shape->placeholder_index);
        if (shape->frame) {
            const Frame& f = *shape->frame;
            out += " @" + std::to_string(f.x) + "," + std::to_string(f.y) + "," + std::to_string(f.cx) + "," +
                   std::to_string(f.cy) + "," + std::to_string(f.rotation);
        }
        // Paragraphs are joined with a newline ("[One\nTwo]"). A text shape without p:txBody still
        // prints "[]", so text_body() is non-null for it.
        if (const TextBody* body = shape->text_body()) out += " [" + body->text() + "]";
        if (const auto* picture = std::get_if<Picture>(&shape->content))
            out += " embed=" + quoted(picture->embed) + " link=" + quoted(picture->link) + " media=" + quoted(picture->media);
        if (const auto* chart = std::get_if<ChartRef>(&shape->content)) out += " rel=" + quoted(chart->rel_id);
        if (const auto* diagram = std::get_if<DiagramRef>(&shape->content)) out += " rel=" + quoted(diagram->rel_id);
        if (const auto* part = std::get_if<ContentPartRef>(&shape->content)) out += " rel=" + quoted(part->rel_id);
        if (const auto* unknown = std::get_if<UnknownGraphic>(&shape->content)) out += " uri='" + unknown->uri + "'";
        // "none" means no preview picture; a preview with no embed prints as -.
        if (const auto* ole = std::get_if<OleObject>(&shape->content))
            out += " prog=" + quoted(ole->prog_id) + " rel=" + quoted(ole->rel_id) +
                   " preview=" + (ole->preview ? quoted(ole->preview->embed) : "none");
        // Each kept cell is followed by "|". Merged cells are not in text_rows, so the row x,
        // hMerge cell, empty cell prints " |x||": two cells.
        if (const auto* table = std::get_if<Table>(&shape->content)) {
            for (const auto& row : table->text_rows()) {
                out += " |";
                for (const auto& cell : row) out += cell + "|";
            }
        }
        out += "\n";
    }
    return out;
}

// The two unknown fields default to none and are compared with the SlideReport half of the parse
// result.
struct ParseCase {
    const char* what;
    std::string shapes;
    std::string expected;  // describe() of the result
    std::uint32_t unknown_elements = 0;
    std::vector<std::string> unknown_graphics = {};
};

TEST(SlideParser, ShapesAndTheirContent) {
    // Some worked values: "1in" is 914400 EMU, "2.5cm" 900000, "-1.5mm" -54000 and "+3pt" 38100,
    // while "1xx" and rotation "1.5" read as 0. Padded " -60000 " and " +7 " are accepted.
    // Placeholder types are case-sensitive, so "Title" gives other. A content part inside a group
    // gets id 0 and an empty name, while at top level it is named 'Content Part'.
    const ParseCase cases[] = {
        {"empty tree", "", ""},
        {"title placeholder with two paragraphs",
         sp(nv("id=\"2\" name=\"Title 1\"", "<p:ph type=\"title\"/>") + text("<a:p><a:r><a:t>One</a:t></a:r></a:p><a:p><a:r><a:t>Two</a:t></a:r></a:p>")),
         "text 2 'Title 1' ph=title/0 [One\nTwo]\n"},
        {"shape without a text body", sp(nv("id=\"3\" name=\"Box\"")), "text 3 'Box' []\n"},
        {"placeholder without attributes", sp(nv("id=\"4\" name=\"P\"", "<p:ph/>")), "text 4 'P' ph=obj/0 []\n"},
        {"placeholder kinds are exact", sp(nv("id=\"4\" name=\"P\"", "<p:ph type=\"Title\" idx=\"x\"/>")) +
                                            sp(nv("id=\"5\" name=\"S\"", "<p:ph type=\"subTitle\" idx=\" +7 \"/>")),
         "text 4 'P' ph=other/0 []\ntext 5 'S' ph=subTitle/7 []\n"},
        {"unreadable id is 0, name unescaped", sp(nv("id=\"-1\" name=\"a&amp;b\"")), "text 0 'a&b' []\n"},
        {"offset in inches, no extent",
         sp(nv("id=\"1\" name=\"A\"") + "<p:spPr><a:xfrm rot=\" -60000 \"><a:off x=\"1in\" y=\"0\"/></a:xfrm></p:spPr>"),
         "text 1 'A' @914400,0,0,0,-60000 []\n"},
        {"transform without offset or extent is no frame",
         sp(nv("id=\"1\" name=\"A\"") + "<p:spPr><a:xfrm rot=\"5\"><a:chOff x=\"1\" y=\"1\"/></a:xfrm></p:spPr>"),
         "text 1 'A' []\n"},
        {"unreadable coordinates are 0",
         sp(nv("id=\"1\" name=\"A\"") + "<p:spPr><a:xfrm rot=\"1.5\"><a:off x=\"1xx\" y=\"2.5cm\"/><a:ext cx=\"-1.5mm\" cy=\"+3pt\"/></a:xfrm></p:spPr>"),
         "text 1 'A' @0,900000,-54000,38100,0 []\n"},
        {"picture with blip and media",
         "<p:pic><p:nvPicPr><p:cNvPr id=\"7\" name=\"Pic\" descr=\"alt\"/><p:cNvPicPr/><p:nvPr><a:videoFile r:link=\"rV\"/></p:nvPr></p:nvPicPr>"
         "<p:blipFill><a:blip r:embed=\"rId2\" r:link=\"\"/></p:blipFill><p:spPr/></p:pic>",
         "picture 7 'Pic' embed='rId2' link=- media='rV'\n"},
        {"connector", "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"8\" name=\"C\"/></p:nvCxnSpPr></p:cxnSp>", "connector 8 'C'\n"},
        {"group with children, pre-order",
         "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"10\" name=\"G\"/></p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x=\"5\" y=\"6\"/>"
         "<a:ext cx=\"7\" cy=\"8\"/><a:chOff x=\"0\" y=\"0\"/></a:xfrm></p:grpSpPr>" + sp(nv("id=\"11\" name=\"In\"")) +
         "<p:contentPart r:id=\"rC\"/></p:grpSp>" + sp(nv("id=\"12\" name=\"After\"")) + "<p:contentPart r:id=\"rD\"/>",
         "group 10 'G' @5,6,7,8,0\ntext 11 'In' []\ncontent_part 0 '' rel='rC'\ntext 12 'After' []\n"
         "content_part 0 'Content Part' rel='rD'\n"},
        {"chart by the child, not the uri", frame_of("<c:chart r:id=\"rId5\"/>"), "chart 9 'F' @1,2,3,4,0 rel='rId5'\n"},
        {"extended chart", frame_of("<cx:chart r:id=\"rX\"/>"), "chart 9 'F' @1,2,3,4,0 rel='rX'\n"},
        {"diagram", frame_of("<dgm:relIds r:dm=\"rDm\" r:lo=\"x\"/>"), "diagram 9 'F' @1,2,3,4,0 rel='rDm'\n"},
        {"table in a chart uri",
         frame_of("<a:tbl><a:tblGrid><a:gridCol w=\"10\"/></a:tblGrid><a:tr h=\"5\"><a:tc><a:txBody><a:p><a:r><a:t>x</a:t></a:r></a:p></a:txBody></a:tc>"
                  "<a:tc hMerge=\"1\"><a:txBody><a:p><a:r><a:t>merged</a:t></a:r></a:p></a:txBody></a:tc><a:tc/></a:tr></a:tbl>",
                  "http://schemas.openxmlformats.org/drawingml/2006/chart"),
         "table 9 'F' @1,2,3,4,0 |x||\n"},
        {"unknown graphic", frame_of("<p14:thing/>", "urn:odd"), "unknown 9 'F' @1,2,3,4,0 uri='urn:odd'\n", 0, {"urn:odd"}},
        {"first recognised child decides", frame_of("<c:chart r:id=\"r1\"/><dgm:relIds r:dm=\"r2\"/>"),
         "chart 9 'F' @1,2,3,4,0 rel='r1'\n"},
        {"frame without graphic data",
         "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"9\" name=\"F\"/></p:nvGraphicFramePr></p:graphicFrame>",
         "unknown 9 'F' uri=''\n"},
        {"embedded object with preview",
         frame_of("<mc:AlternateContent><mc:Choice Requires=\"p14\"><p:oleObj progId=\"\" r:id=\"rO\"/></mc:Choice>"
                  "<mc:Fallback><p:oleObj progId=\"Excel.Sheet.12\" r:id=\"rO\"><p:embed/><p:pic><p:nvPicPr><p:cNvPr id=\"0\" name=\"\"/>"
                  "</p:nvPicPr><p:blipFill><a:blip r:embed=\"rImg\"/></p:blipFill></p:pic></p:oleObj></mc:Fallback></mc:AlternateContent>"),
         "ole 9 'F' @1,2,3,4,0 prog='Excel.Sheet.12' rel='rO' preview='rImg'\n"},
        {"fallback picture in place of an unknown choice",
         sp(nv("id=\"1\" name=\"A\"")) + "<mc:AlternateContent><mc:Choice Requires=\"p14\"><p14:x/></mc:Choice><mc:Fallback>"
         "<p:pic><p:nvPicPr><p:cNvPr id=\"2\" name=\"B\"/></p:nvPicPr><p:blipFill><a:blip r:embed=\"r\"/></p:blipFill></p:pic>"
         "</mc:Fallback></mc:AlternateContent>" + sp(nv("id=\"3\" name=\"C\"")),
         "text 1 'A' []\npicture 2 'B' embed='r' link=- media=-\ntext 3 'C' []\n"},
        {"extended chart behind a dated chartex requirement",
         "<mc:AlternateContent xmlns:cx1=\"http://schemas.microsoft.com/office/drawing/2015/9/8/chartex\">"
         "<mc:Choice Requires=\"cx1\">" + frame_of("<cx:chart r:id=\"rW\"/>", "http://schemas.microsoft.com/office/drawing/2014/chartex") +
         "</mc:Choice><mc:Fallback>" + sp(nv("id=\"5\" name=\"Advice\"") + text("<a:p><a:r><a:t>This chart isn't available</a:t></a:r></a:p>")) +
         "</mc:Fallback></mc:AlternateContent>",
         "chart 9 'F' @1,2,3,4,0 rel='rW'\n"},
        {"unknown namespaces are counted where shapes are",
         "<p14:x><p14:y/></p14:x>" + sp(nv("id=\"1\" name=\"A\"") + "<p:spPr><a:extLst><a:ext uri=\"u\"><p14:z/></a:ext></a:extLst></p:spPr><p14:w/>") +
         "<p:extLst/>",
         "text 1 'A' []\n", 2},
    };
    // ASSERT_TRUE ends the whole test at the first case that fails to parse; the later EXPECTs
    // keep going so that every mismatch is reported.
    for (const ParseCase& c : cases) {
        auto parsed = parse_slide(in_tree(c.shapes));
        ASSERT_TRUE(parsed) << c.what << ": " << parsed.error().to_string();
        EXPECT_EQ(describe(parsed->first), c.expected) << c.what;
        EXPECT_EQ(parsed->second.unknown_elements, c.unknown_elements) << c.what;
        EXPECT_EQ(parsed->second.unknown_graphics, c.unknown_graphics) << c.what;
    }
}

// hidden="on" counts as true, an empty descr gives no description, and the hyperlink is the r:id
// of the hlinkClick nested in p:cNvPr.
TEST(SlideParser, NonVisualDetails) {
    auto parsed = parse_slide(in_tree(
        sp("<p:nvSpPr><p:cNvPr id=\"6\" name=\"N\" hidden=\"on\" descr=\"\"><a:hlinkClick r:id=\"rH\"/></p:cNvPr>"
           "<p:nvPr><p:ph type=\"body\" idx=\"3\"/></p:nvPr></p:nvSpPr>")));
    ASSERT_TRUE(parsed);
    const Shape& shape = parsed->first.shapes.at(0);
    EXPECT_TRUE(shape.hidden);
    EXPECT_EQ(shape.description, std::nullopt);
    EXPECT_EQ(shape.hyperlink, "rH");
    EXPECT_EQ(shape.placeholder, PlaceholderKind::Body);
    EXPECT_EQ(shape.placeholder_index, 3u);
}

TEST(SlideParser, ParagraphsRunsAndBullets) {
    auto parsed = parse_slide(in_tree(sp(nv("id=\"1\" name=\"T\"") + text(
        "<a:p><a:pPr lvl=\"12\"><a:buFont typeface=\"x\"/><a:buChar char=\"&#8226;\"/><a:buAutoNum type=\"arabicPeriod\" startAt=\"4\"/></a:pPr>"
        "<a:r><a:rPr b=\"1\" i=\"maybe\" u=\"none\" strike=\"sngStrike\" sz=\"2400\" lang=\"\"><a:latin typeface=\"\"/>"
        "<a:hlinkClick r:id=\"rL\"/></a:rPr><a:t>a</a:t><a:t>&amp;</a:t></a:r><a:br><a:rPr u=\"sng\"/></a:br>"
        "<a:fld type=\"slidenum\"><a:t>3</a:t></a:fld><a:endParaRPr/></a:p>"
        "<a:p><a:pPr lvl=\"two\"><a:buNone/></a:pPr></a:p><a:p><a:pPr><a:buBlip/></a:pPr></a:p><a:p><a:pPr><a:buChar/></a:pPr></a:p>"))));
    ASSERT_TRUE(parsed);
    const TextBody& body = *parsed->first.shapes.at(0).text_body();
    ASSERT_EQ(body.paragraphs.size(), 4u);
    const Paragraph& first = body.paragraphs[0];
    // lvl="12" is held to 8; the second paragraph's lvl="two" falls back to 0.
    EXPECT_EQ(first.level, 8);
    // buFont, buChar and buAutoNum all appear, and the auto-number bullet with its startAt of 4 is
    // the one kept.
    EXPECT_EQ(first.bullet, (Bullet{Bullet::Kind::AutoNumber, "arabicPeriod", 4}));
    // The run's two a:t join as "a&", the break adds a newline and the field adds its text "3";
    // endParaRPr adds no run, hence three runs.
    EXPECT_EQ(first.text(), "a&\n3");
    ASSERT_EQ(first.runs.size(), 3u);
    const RunProps& props = first.runs[0].props;
    EXPECT_EQ(props.bold, true);
    // i="maybe" is unreadable and leaves italic unset, while u="none" is an explicit false and
    // sngStrike reads as true.
    EXPECT_EQ(props.italic, std::nullopt);
    EXPECT_EQ(props.underline, false);
    EXPECT_EQ(props.strike, true);
    EXPECT_EQ(props.size, 2400u);
    // Empty lang and typeface values are kept as empty strings rather than dropped.
    EXPECT_EQ(props.lang, "");
    EXPECT_EQ(props.typeface, "");
    EXPECT_EQ(props.hyperlink, "rL");
    EXPECT_EQ(first.runs[1].kind, RunKind::LineBreak);
    EXPECT_EQ(first.runs[1].props.underline, true);
    EXPECT_EQ(first.runs[2].kind, RunKind::Field);
    EXPECT_EQ(first.runs[2].field_type, "slidenum");
    EXPECT_EQ(body.paragraphs[1].level, 0);
    EXPECT_EQ(body.paragraphs[1].bullet.kind, Bullet::Kind::None);
    EXPECT_EQ(body.paragraphs[2].bullet.kind, Bullet::Kind::Picture);
    // A buChar with no char gives an empty character and a start of 1.
    EXPECT_EQ(body.paragraphs[3].bullet, (Bullet{Bullet::Kind::Char, "", 1}));
    // The break's own u="sng" did not carry over into the first run, so run properties stay per
    // run.
    EXPECT_EQ(body.paragraphs[0].runs[0].props.underline, false);
}

TEST(SlideParser, TablesKeepTheirGrid) {
    auto parsed = parse_slide(in_tree(frame_of(
        "<a:tbl><a:tblPr/><a:tblGrid><a:gridCol w=\"100\"/><a:gridCol/><a:gridCol w=\"1in\"/></a:tblGrid>"
        "<a:tr h=\"x\"><a:tc gridSpan=\"2\" rowSpan=\"z\"><a:txBody><a:p/><a:p/></a:txBody><a:tcPr/></a:tc><a:tc hMerge=\"true\"/></a:tr>"
        "<a:tr h=\"20\"><a:tc vMerge=\"1\"/></a:tr></a:tbl>")));
    ASSERT_TRUE(parsed);
    const Table& table = std::get<Table>(parsed->first.shapes.at(0).content);
    // A gridCol without w reads as 0 and "1in" as 914400.
    EXPECT_EQ(table.column_widths, (std::vector<std::int64_t>{100, 0, 914400}));
    ASSERT_EQ(table.rows.size(), 2u);
    // h="x" is unreadable and gives height 0.
    EXPECT_EQ(table.rows[0].height, 0);
    EXPECT_EQ(table.rows[1].height, 20);
    const Cell& origin = table.rows[0].cells[0];
    EXPECT_EQ(origin.grid_span, 2u);
    // rowSpan="z" falls back to 1.
    EXPECT_EQ(origin.row_span, 1u);
    EXPECT_EQ(origin.body.paragraphs.size(), 2u);
    EXPECT_TRUE(table.rows[0].cells[1].h_merge);
    EXPECT_TRUE(table.rows[1].cells[0].v_merge);
    // Merged cells drop out. Row 0 keeps only the origin, whose two empty paragraphs join as "\n".
    // Row 1 holds only a vMerge continuation, so it is empty.
    EXPECT_EQ(table.text_rows(), (std::vector<std::vector<std::string>>{{"\n"}, {}}));
}

// show="0" gives 0 and "maybe" gives 1, and an empty cSld name reads as absent. Notes and handout
// master roots are accepted. Byte 37 is the end of the input: the declaration is 21 bytes and the
// comment 16. An unprefixed <sld/> is rejected like a presentation root.
TEST(SlideParser, RootsNamesAndFailures) {
    const std::string p = "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
    const struct {
        std::string xml;
        std::string outcome;
    } cases[] = {
        {"<p:sld " + p + " show=\"0\"><p:cSld name=\"Intro\"/></p:sld>", "show=0 name='Intro'"},
        {"<p:sldLayout " + p + " show=\"maybe\"><p:cSld name=\"\"/></p:sldLayout>", "show=1 name=-"},
        {"<p:notes " + p + "/>", "show=1 name=-"},
        {"<p:handoutMaster " + p + "/>", "show=1 name=-"},
        {"<?xml version=\"1.0\"?><!-- nothing -->", "xml in  at byte 37: no root element"},
        {"<p:presentation " + p + "/>", "xml in  at byte 0: root element is not a slide, layout, master or notes element"},
        {"<sld/>", "xml in  at byte 0: root element is not a slide, layout, master or notes element"},
        {"<p:sld " + p + "><p:cSld><p:spTree><p:sp></p:spTree></p:cSld></p:sld>", "error"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_slide(c.xml);
        std::string outcome;
        // Cases marked "error" only check that parsing fails, without pinning the message.
        if (!parsed)
            outcome = c.outcome == "error" ? "error" : parsed.error().to_string();
        else
            outcome = "show=" + std::to_string(parsed->first.show) + " name=" + quoted(parsed->first.name);
        EXPECT_EQ(outcome, c.outcome) << c.xml;
    }
}

// Groups nested far deeper than the cap: no stack overflow, the part reads,
// what lies too deep is skipped and counted, and the tree frees without recursion.
TEST(SlideParser, DeepNestingIsCut) {
    const int depth = 20000;
    std::string shapes;
    for (int i = 0; i < depth; ++i) shapes += "<p:grpSp>";
    shapes += sp(nv("id=\"1\" name=\"deep\""));
    for (int i = 0; i < depth; ++i) shapes += "</p:grpSp>";
    auto parsed = parse_slide(in_tree(shapes));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->second.too_deep, 1u);
    EXPECT_EQ(parsed->second.unknown_elements, 0u);
    std::size_t groups = 0;
    ShapeWalk walk = parsed->first.walk();
    for (const Shape* shape = walk.next(); shape; shape = walk.next()) groups += shape->name.empty();
    EXPECT_GT(groups, 200u);
    EXPECT_LT(groups, 260u);
    // Copying and comparing runs over the whole surviving chain of about 250 nested groups.
    SlideContent copy = parsed->first;
    EXPECT_EQ(copy, parsed->first);
}

TEST(SlideParser, ReportWarnings) {
    // The fields are the unknown graphic uris, the unknown element count and the too-deep count.
    // Each uri gets its own line with duplicates kept, the element count gets one line, and
    // too-deep gives one fixed line whether it is 2 or 1.
    SlideReport report{{"urn:a", "urn:a"}, 3, 2};
    EXPECT_EQ(report.warnings(), (std::vector<std::string>{"graphic frame of unknown type skipped: urn:a",
                                                           "graphic frame of unknown type skipped: urn:a",
                                                           "3 element(s) in unknown namespaces skipped",
                                                           "content nested deeper than 256 levels skipped"}));
    EXPECT_EQ(SlideReport{}.warnings(), std::vector<std::string>{});
}

}  // namespace
}  // namespace velmora::core
