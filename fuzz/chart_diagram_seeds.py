"""Writes seed parts for fuzz_chart (classic and extended charts) and for
fuzz_diagram_comments (SmartArt data models, comment authors and comments),
with the hostile ones: huge and missing point indexes, many series, series
sharing one data entry, deep nesting, and data models whose connections form
cycles, self-loops, fan-in and chains deeper than the outline's levels.

    python fuzz/chart_diagram_seeds.py chart-seeds/ diagram-seeds/
"""

import pathlib
import sys

C = 'xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"'
C_STRICT = 'xmlns:c="http://purl.oclc.org/ooxml/drawingml/chart"'
CX = 'xmlns:cx="http://schemas.microsoft.com/office/drawing/2014/chartex"'
A = 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
R = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
MC = 'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"'
DGM = 'xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram"'
P = 'xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"'
P188 = 'xmlns:p188="http://schemas.microsoft.com/office/powerpoint/2018/8/main"'
DEPTH = 1000  # far beyond any reader's nesting limit


def deep(open_tag, close_tag, inner=""):
    return open_tag * DEPTH + inner + close_tag * DEPTH


def rich(*paragraphs):
    field = "<a:fld type='slidenum'><a:t>1</a:t></a:fld>"
    return "".join(f"<a:p><a:r><a:t>{p}</a:t></a:r><a:br/>{field}</a:p>" for p in paragraphs)


# -- charts -------------------------------------------------------------------


def points(*texts, indexes=None):
    indexes = range(len(texts)) if indexes is None else indexes
    return "".join(f'<c:pt idx="{i}"><c:v>{t}</c:v></c:pt>' for i, t in zip(indexes, texts))


def strings(*texts, indexes=None):
    count = len(texts)
    return (f"<c:strRef><c:f>S!$A$1</c:f><c:strCache><c:ptCount val='{count}'/>"
            f"{points(*texts, indexes=indexes)}</c:strCache></c:strRef>")


def numbers(*texts, indexes=None):
    count = len(texts)
    return (f"<c:numRef><c:f>S!$B$1</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val='{count}'/>"
            f"{points(*texts, indexes=indexes)}</c:numCache></c:numRef>")


def series(name, categories, values, cat="cat", val="val"):
    return (f'<c:ser><c:idx val="0"/><c:order val="0"/><c:tx>{name}</c:tx><c:spPr/>'
            f"<c:{cat}>{categories}</c:{cat}><c:{val}>{values}</c:{val}><c:dLbls/></c:ser>")


def axis(tag, title):
    return f'<c:{tag}><c:axId val="1"/><c:title><c:tx><c:rich>{rich(title)}</c:rich></c:tx></c:title></c:{tag}>'


def chart(plots, title="", namespace=C):
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><c:chartSpace {namespace} {A} {R} {MC}>'
            f"<c:date1904 val='0'/><c:chart>{title}<c:plotArea><c:layout/>{plots}</c:plotArea></c:chart>"
            "<c:txPr/><c:externalData r:id='rId1'/></c:chartSpace>")


RICH_TITLE = f"<c:title><c:tx><c:rich>{rich('Sales', 'by region')}</c:rich></c:tx></c:title>"
REF_TITLE = f"<c:title><c:tx>{strings('Ref', 'title')}</c:tx></c:title>"
BAR = (
    "<c:barChart><c:barDir val='col'/>"
    + series(strings("North"), strings("A", "B"), numbers("1", "2"))
    + series(strings("South"), strings("A", "B"), numbers("3", "4.5E-3"))
    + "<c:axId val='1'/></c:barChart>"
    + axis("catAx", "Region")
    + axis("valAx", "Units")
)
OTHERS = (
    "<c:pie3DChart>" + series("<c:v>Literal</c:v>", "<c:strLit><c:pt idx='0'><c:v>x</c:v></c:pt></c:strLit>",
                              "<c:numLit><c:pt idx='0'><c:v>7</c:v></c:pt></c:numLit>") + "</c:pie3DChart>"
    + "<c:scatterChart>"
    + series(strings("XY"), numbers("1", "2"), numbers("3", "4"), "xVal", "yVal")
    + "</c:scatterChart>"
    + "<c:bubbleChart>" + series("", numbers("1"), numbers("2"), "xVal", "yVal").replace(
        "<c:dLbls/>", f"<c:bubbleSize>{numbers('9')}</c:bubbleSize>") + "</c:bubbleChart>"
    + axis("dateAx", "When") + axis("serAx", "Which")
)
MULTI_LEVEL = (
    "<c:multiLvlStrRef><c:f>S!$A$2:$B$5</c:f><c:multiLvlStrCache><c:ptCount val='4'/>"
    f"<c:lvl>{points('Q1', 'Q2', 'Q3', indexes=(0, 1, 3))}</c:lvl>"
    f"<c:lvl>{points('2023', '2024', indexes=(0, 2))}</c:lvl>"
    f"<c:lvl>{points('All')}</c:lvl></c:multiLvlStrCache></c:multiLvlStrRef>"
)
GENERAL_NUMBERS = series(
    strings("edges"),
    strings("a", "b", "c", "d", "e", "f"),
    numbers("4.4000000000000004", "8.1999999999999993", "-0", "1E+300", "123456789012345678", "n/a"),
) + series(
    "",
    "",
    "<c:numLit><c:formatCode>0.00%</c:formatCode><c:ptCount val='3'/>"
    "<c:pt idx='0' formatCode='General'><c:v>0.30000000000000004</c:v></c:pt>"
    "<c:pt idx='1'><c:v>0.30000000000000004</c:v></c:pt></c:numLit>",
)
DECLARED_COUNTS = (
    series("", "<c:strLit><c:ptCount val='9'/>" + points("x") + "</c:strLit>",
           "<c:numLit><c:ptCount val='4000000000'/>" + points("1", indexes=(2,)) + "</c:numLit>")
    + series("", "", "<c:numLit><c:ptCount val='5'/></c:numLit>")
)
HOSTILE_INDEXES = series(
    strings("name", indexes=(7,)),
    strings("far", "near", "", indexes=(4000000000, 1, "x")),
    numbers("a", "b", "c", "dup", indexes=(" 3 ", "+2", 4294967295, 2)),
)


def chart_seeds():
    many = "".join(f"<c:ser><c:tx><c:v>{i}</c:v></c:tx><c:val><c:numLit>{points(str(i))}</c:numLit></c:val></c:ser>"
                   for i in range(400))
    return {
        "bar": chart(BAR, RICH_TITLE),
        "kinds": chart(OTHERS, REF_TITLE),
        "multi_level": chart(f"<c:lineChart>{series('', MULTI_LEVEL, numbers('1', '2', '3', '4'))}</c:lineChart>"),
        "strict": chart(BAR, RICH_TITLE, C_STRICT),
        "chart_root": f"<c:chart {C} {A}>{RICH_TITLE}<c:plotArea>{BAR}</c:plotArea></c:chart>",
        "alternate_content": chart(f"<mc:AlternateContent><mc:Choice Requires='x'/><mc:Fallback>{BAR}"
                                   "</mc:Fallback></mc:AlternateContent>"),
        "hostile_indexes": chart(f"<c:barChart>{HOSTILE_INDEXES}</c:barChart>"),
        "general_numbers": chart(f"<c:barChart>{GENERAL_NUMBERS}</c:barChart>"),
        "declared_counts": chart(f"<c:lineChart>{DECLARED_COUNTS}</c:lineChart>"),
        "many_series": chart(f"<c:barChart>{many}</c:barChart>"),
        "deep_lvl": chart(f"<c:barChart>{series('', deep('<c:lvl>', '</c:lvl>', points('leaf')), '')}</c:barChart>"),
        "deep_cache": chart(f"<c:barChart>{series('', '', deep('<c:numCache>', '</c:numCache>', points('1')))}"
                            "</c:barChart>"),
        "deep_plot_area": chart(deep("<c:plotArea>", "</c:plotArea>", BAR)),
        "deep_rich_title": chart(BAR, f"<c:title><c:tx><c:rich>{deep('<a:p>', '</a:p>')}</c:rich></c:tx></c:title>"),
        "extended": EXTENDED,
        "extended_without_series": EXTENDED.replace(EXTENDED_CHART, ""),
        "extended_shared_data": extended(DATA, '<cx:series><cx:dataId val="0"/></cx:series>' * 1000),
        "extended_deep_text": extended(DATA, "", deep("<cx:tx>", "</cx:tx>", "<cx:txData><cx:v>t</cx:v></cx:txData>")),
        "sunburst": extended(SUNBURST, '<cx:series layoutId="sunburst"><cx:dataId val="0"/></cx:series>'),
        "extended_many_levels": extended(
            "<cx:chartData><cx:data id='0'><cx:strDim type='cat'>"
            + "<cx:lvl ptCount='100000'><cx:pt idx='7'>x</cx:pt></cx:lvl>" * 2000
            + "</cx:strDim></cx:data></cx:chartData>", '<cx:series><cx:dataId val="0"/></cx:series>'),
        "extended_deep_dimension": extended(
            f'<cx:chartData><cx:data id="0">{deep("<cx:numDim>", "</cx:numDim>")}</cx:data></cx:chartData>', ""),
    }


def dimension(tag, *levels):
    return f"<cx:{tag} type='val'><cx:f>S!$A$1</cx:f><cx:nf>x</cx:nf>" + "".join(
        f"<cx:lvl ptCount='{len(level)}'>" + "".join(f"<cx:pt idx='{i}'>{t}</cx:pt>" for i, t in level) + "</cx:lvl>"
        for level in levels) + f"</cx:{tag}>"


DATA = (
    "<cx:chartData><cx:externalData r:id='rId1'/>"
    f"<cx:data id='0'>{dimension('strDim', [(0, 'leaf A'), (2, 'leaf C')], [(0, 'parent')])}"
    f"{dimension('numDim', [(1, '5'), (0, '4'), (4000000000, '9')])}{dimension('numDim', [(0, 'ignored')])}</cx:data>"
    f"<cx:data id='1'>{dimension('numDim', [(0, '1')])}</cx:data><cx:data>{dimension('numDim')}</cx:data>"
    "</cx:chartData>"
)


def extended(data, series_list, title="<cx:tx><cx:rich>" + rich("Extended") + "</cx:rich></cx:tx>"):
    return (f'<?xml version="1.0" encoding="UTF-8"?><cx:chartSpace {CX} {A} {R}>{data}<cx:chart>'
            f"<cx:title>{title}</cx:title><cx:plotArea><cx:plotAreaRegion>{series_list}</cx:plotAreaRegion>"
            "<cx:axis id='0'/></cx:plotArea></cx:chart></cx:chartSpace>")


# Levels leaf first, as Excel caches a sunburst: no point for a blank cell.
SUNBURST = (
    "<cx:chartData><cx:data id='0'>"
    + dimension("strDim", [(0, "Leaf 1"), (1, "Leaf 2")], [(0, "Stem 1"), (1, "Stem 1"), (2, "Leaf 6")],
                [(0, "Branch 1"), (1, "Branch 1"), (2, "Branch 1")])
    + dimension("numDim", [(0, "22"), (1, "12"), (2, "25.100000000000001")])
    + "</cx:data></cx:chartData>"
)
EXTENDED_CHART = (
    "<cx:series layoutId='waterfall'><cx:tx><cx:txData><cx:f>S!A1</cx:f><cx:v>Flow</cx:v></cx:txData></cx:tx>"
    "<cx:dataId val='0'/></cx:series><cx:series layoutId='funnel'><cx:dataId val='7'/><cx:dataId val='1'/></cx:series>"
    "<cx:series><cx:tx><cx:txData><cx:v> </cx:v></cx:txData></cx:tx></cx:series>"
)
EXTENDED = extended(DATA, EXTENDED_CHART)


# -- diagrams and comments ----------------------------------------------------


def point(model_id, text=None, kind=None):
    body = f"<dgm:t><a:bodyPr/>{rich(text)}</dgm:t>" if text is not None else ""
    kind = f' type="{kind}"' if kind else ""
    return f'<dgm:pt modelId="{model_id}"{kind}><dgm:prSet/>{body}</dgm:pt>'


def connection(source, destination, order=None, kind=None):
    order = f' srcOrd="{order}"' if order is not None else ""
    kind = f' type="{kind}"' if kind else ""
    return f'<dgm:cxn modelId="c" srcId="{source}" destId="{destination}"{order}{kind}/>'


def data_model(points_, connections):
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><dgm:dataModel {DGM} {A}>'
            f"<dgm:ptLst>{''.join(points_)}</dgm:ptLst><dgm:cxnLst>{''.join(connections)}</dgm:cxnLst>"
            "<dgm:bg/><dgm:whole/></dgm:dataModel>")


OUTLINE = data_model(
    [point("0", "document", "doc"), point("1", "first"), point("2", "second", "asst"), point("3", "under first"),
     point("4", None, "pres"), point("5", "through pres"), point("6", "par", "parTrans"), point("7", "  "),
     point("8", "orphan")],
    [connection("0", "2", 1), connection("0", "1", 0), connection("1", "3", "x"), connection("1", "4", 1),
     connection("4", "5", 0), connection("1", "7", 2), connection("7", "8", 0, "presOf"),
     connection("0", "6", 0, "sibTrans")],
)
CYCLES = data_model(
    [point("0", None, "doc"), point("a", "a"), point("b", "b"), point("c", "c"), point("a", "a again"),
     point("1", "d", "doc")],
    [connection("0", "a", 0), connection("a", "b", 0), connection("b", "a", 0), connection("b", "b", 0),
     connection("c", "c", 0), connection("b", "0", 1), connection("a", "1", 2), connection("0", "0", 3)],
)


def chain(length):
    points_ = [point("n0", None, "doc")] + [point(f"n{i}", "x" if i % 64 == 0 else None) for i in range(1, length)]
    return data_model(points_, [connection(f"n{i}", f"n{i + 1}", 0) for i in range(length - 1)])


def fan_in(width):
    points_ = [point("r", None, "doc"), point("hub", "hub")] + [point(f"s{i}") for i in range(width)]
    connections = [connection("r", f"s{i}", i) for i in range(width)]
    connections += [connection(f"s{i}", "hub", 0) for i in range(width)]
    return data_model(points_, connections)


LEGACY_AUTHORS = (f'<p:cmAuthorLst {P}><p:cmAuthor id="1" name="Ann" initials="AN" lastIdx="2" clrIdx="0"/>'
                  '<p:cmAuthor id="2" name="" initials=""/><p:cmAuthor name="no id"/></p:cmAuthorLst>')
LEGACY_COMMENTS = (f'<p:cmLst {P}><p:cm authorId="1" dt="2020-01-01T00:00:00.000" idx="1"><p:pos x="1" y="2"/>'
                   "<p:text>one &amp; two</p:text><p:text> more</p:text></p:cm>"
                   '<p:cm authorId="7"><p:text>x</p:text></p:cm><p:cm/></p:cmLst>')
THREADED = (
    f'<p188:cmLst {P188} {A}><p188:cm id="{{1}}" authorId="{{A}}" created="2021-01-01T00:00:00.000">'
    f"<p188:txBody><a:bodyPr/>{rich('thread')}</p188:txBody><p188:replyLst>"
    f'<p188:reply id="{{2}}" authorId="{{B}}" created="2021-01-02">'
    f'<p188:txBody>{rich("reply")}</p188:txBody></p188:reply>'
    f'<p188:reply id="{{3}}"><p188:txBody>{rich("second")}</p188:txBody></p188:reply>'
    "</p188:replyLst></p188:cm></p188:cmLst>"
)
THREADED_AUTHORS = (f'<p188:authorLst {P188}>'
                    '<p188:author id="{{A}}" name="Bob" initials="B" userId="b" providerId="None"/></p188:authorLst>')
# One root holding authors and comments, so the same bytes resolve against themselves.
MIXED = (f'<p:cmLst {P} {P188} {A}>{LEGACY_AUTHORS[LEGACY_AUTHORS.index(">") + 1:-len("</p:cmAuthorLst>")]}'
         f'<p188:author id="{{A}}" name="Bob"/>{LEGACY_COMMENTS[LEGACY_COMMENTS.index(">") + 1:-len("</p:cmLst>")]}'
         f'{THREADED[THREADED.index(">") + 1:-len("</p188:cmLst>")]}</p:cmLst>')


def diagram_comment_seeds():
    return {
        "outline": OUTLINE,
        "cycles": CYCLES,
        "chain": chain(400),
        "fan_in": fan_in(300),
        "flat_without_document": data_model([point(str(i), f"t{i}") for i in range(50)], []),
        "deep_text": data_model([f"<dgm:pt modelId='1'><dgm:t>{deep('<a:p>', '</a:p>')}</dgm:t></dgm:pt>"], []),
        "deep_point_list": data_model([deep("<dgm:ptLst>", "</dgm:ptLst>", point("1", "t"))], []),
        "legacy_authors": LEGACY_AUTHORS,
        "legacy_comments": LEGACY_COMMENTS,
        "threaded_authors": THREADED_AUTHORS,
        "threaded_comments": THREADED,
        "mixed_comments": MIXED,
        "deep_reply_body": THREADED.replace("<p188:txBody>", "<p188:txBody>" + "<a:p>" * DEPTH, 1).replace(
            "</p188:txBody>", "</a:p>" * DEPTH + "</p188:txBody>", 1),
    }


def write(folder, seeds):
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    for name, text in seeds.items():
        (folder / name).write_text(text, encoding="utf-8")


def main():
    write(sys.argv[1], chart_seeds())
    write(sys.argv[2], diagram_comment_seeds())


if __name__ == "__main__":
    main()
