"""Writes seed parts for fuzz_slide: a slide with every kind of shape, the
other slide-family roots, the presentation and properties parts, and deep
nesting (groups, alternate content, unknown elements, property vectors) that
must cost the parsers no stack.

    python fuzz/slide_seeds.py seeds-dir/
"""

import pathlib
import sys

P = "http://schemas.openxmlformats.org/presentationml/2006/main"
A = "http://schemas.openxmlformats.org/drawingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
NAMESPACES = f'xmlns:p="{P}" xmlns:a="{A}" xmlns:r="{R}" xmlns:mc="{MC}"'
DEPTH = 5000  # far beyond any reader's nesting limit


def part(root, tree, attrs=""):
    return (
        f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        f'<p:{root} {NAMESPACES}{attrs}><p:cSld name="Seed"><p:spTree>'
        f'<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>'
        f"{tree}</p:spTree></p:cSld></p:{root}>"
    )


def nv(tag, id_, name, extra=""):
    c_nv_pr = f'<p:cNvPr id="{id_}" name="{name}" descr="d"><a:hlinkClick r:id="rId1"/></p:cNvPr>'
    return f"<p:{tag}>{c_nv_pr}<p:nvPr>{extra}</p:nvPr></p:{tag}>"


TITLE = '<p:ph type="title" idx="0"/>'
VIDEO = '<a:videoFile r:link="rId3"/>'
XFRM = '<a:xfrm rot="-5400000"><a:off x="1in" y="2.5cm"/><a:ext cx="914400" cy="+12700"/></a:xfrm>'
TEXT = (
    "<p:txBody><a:bodyPr/><a:lstStyle/>"
    '<a:p><a:pPr lvl="12"><a:buAutoNum type="arabicPeriod" startAt="3"/></a:pPr>'
    '<a:r><a:rPr b="1" i="on" u="sng" strike="noStrike" sz="1800" lang="en-US"><a:latin typeface="Arial"/>'
    '<a:hlinkClick r:id="rId2"/></a:rPr><a:t>one &amp; </a:t><a:t>two</a:t></a:r><a:br/>'
    '<a:fld id="{0}" type="slidenum"><a:t>&#x31;</a:t></a:fld><a:endParaRPr/></a:p>'
    '<a:p><a:pPr><a:buChar char="&#x2022;"/><a:buNone/><a:buBlip/></a:pPr></a:p></p:txBody>'
)
TABLE = (
    '<a:tbl><a:tblGrid><a:gridCol w="100"/><a:gridCol w="1cm"/></a:tblGrid>'
    '<a:tr h="20"><a:tc gridSpan="2"><a:txBody><a:p><a:r><a:t>cell</a:t></a:r></a:p></a:txBody></a:tc>'
    '<a:tc hMerge="1"/></a:tr></a:tbl>'
)


def frame(id_, uri, data):
    return (
        f'{nv("nvGraphicFramePr", id_, "Frame")}<p:xfrm><a:off x="0" y="0"/><a:ext cx="1" cy="1"/></p:xfrm>'
        f'<a:graphic><a:graphicData uri="{uri}">{data}</a:graphicData></a:graphic>'
    ).join(("<p:graphicFrame>", "</p:graphicFrame>"))


SHAPES = "".join(
    [
        f'<p:sp>{nv("nvSpPr", 2, "Title 1", TITLE)}<p:spPr>{XFRM}</p:spPr>{TEXT}</p:sp>',
        f'<p:pic>{nv("nvPicPr", 3, "Picture", VIDEO)}'
        '<p:blipFill><a:blip r:embed="rId4" r:link="rId5"/></p:blipFill><p:spPr/></p:pic>',
        f'<p:cxnSp>{nv("nvCxnSpPr", 4, "Connector")}<p:spPr/></p:cxnSp>',
        f'<p:grpSp>{nv("nvGrpSpPr", 5, "Group")}<p:grpSpPr>{XFRM}</p:grpSpPr>'
        f'<p:sp>{nv("nvSpPr", 6, "Inner")}<p:spPr/></p:sp><p:contentPart r:id="rId6"/></p:grpSp>',
        frame(7, "http://schemas.openxmlformats.org/drawingml/2006/table", TABLE),
        frame(8, "http://schemas.openxmlformats.org/drawingml/2006/chart",
              '<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="rId7"/>'),
        frame(9, "http://schemas.openxmlformats.org/drawingml/2006/diagram",
              '<dgm:relIds xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" r:dm="rId8"/>'),
        frame(10, "http://schemas.openxmlformats.org/presentationml/2006/ole",
              '<mc:AlternateContent><mc:Choice xmlns:v="urn:schemas-microsoft-com:vml" Requires="v">'
              '<p:oleObj progId="Package" r:id="rId9"/></mc:Choice><mc:Fallback><p:oleObj progId="Package" r:id="rId9">'
              f'<p:pic>{nv("nvPicPr", 0, "")}<p:blipFill><a:blip r:embed="rId10"/></p:blipFill><p:spPr/></p:pic>'
              "</p:oleObj></mc:Fallback></mc:AlternateContent>"),
        frame(11, "urn:unknown", "<x:y xmlns:x='urn:x'/>"),
        '<mc:AlternateContent xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main">'
        '<mc:Choice Requires="p14"><p:contentPart r:id="rId11"/></mc:Choice>'
        f'<mc:Fallback><p:pic>{nv("nvPicPr", 12, "Ink")}<p:blipFill/><p:spPr/></p:pic></mc:Fallback>'
        "</mc:AlternateContent>",
        '<p14:x xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main"/>',
    ]
)

PRESENTATION = (
    f'<p:presentation {NAMESPACES} firstSlideNum="-3" rtl="1">'
    '<p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/>'
    '</p:sldMasterIdLst><p:notesMasterIdLst><p:notesMasterId r:id="rId2"/></p:notesMasterIdLst>'
    '<p:sldIdLst><p:sldId id="256" r:id="rId3"/><p:sldId id="x"/></p:sldIdLst>'
    '<p:sldSz cx="10in" cy="7.5in" type="screen4x3"/><p:notesSz cx="6858000"/>'
    '<p:extLst><p:ext uri="{x}"><p14:sectionLst xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main">'
    '<p14:section name="One" id="{1}"><p14:sldIdLst><p14:sldId id="256"/></p14:sldIdLst></p14:section>'
    "</p14:sectionLst></p:ext></p:extLst></p:presentation>"
)
CORE = (
    '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
    'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/">'
    "<dc:title> Title </dc:title><dc:creator>a<b>b</b></dc:creator><cp:revision>2</cp:revision>"
    "<dcterms:created>2020-01-01T00:00:00Z</dcterms:created></cp:coreProperties>"
)
VT = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"
APP = (
    f'<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" xmlns:vt="{VT}">'
    "<Application>PowerPoint</Application><Slides>+12</Slides><Notes>1x</Notes><TitlesOfParts>"
    '<vt:vector size="2" baseType="lpstr"><vt:lpstr>Arial</vt:lpstr><vt:variant><vt:lpstr>One</vt:lpstr></vt:variant>'
    "</vt:vector></TitlesOfParts></Properties>"
)


def deep(open_tag, close_tag, inner=""):
    return open_tag * DEPTH + inner + close_tag * DEPTH


SEEDS = {
    "every_shape": part("sld", SHAPES, ' show="0"'),
    "layout": part("sldLayout", SHAPES),
    "master": part("sldMaster", SHAPES),
    "notes": part("notes", SHAPES),
    "notes_master": part("notesMaster", ""),
    "handout_master": part("handoutMaster", ""),
    "presentation": PRESENTATION,
    "core": CORE,
    "app": APP,
    "deep_groups": part("sld", deep("<p:grpSp>", "</p:grpSp>")),
    "deep_alternate_content": part(
        "sld", deep("<mc:AlternateContent><mc:Fallback>", "</mc:Fallback></mc:AlternateContent>", "<p:sp/>")
    ),
    "deep_unknown": part("sld", f'<p:sp><p:txBody><a:p>{deep("<a:x>", "</a:x>")}</a:p></p:txBody></p:sp>'),
    "deep_vectors": APP.replace("<TitlesOfParts>", "<TitlesOfParts>" + "<vt:vector>" * DEPTH).replace(
        "</TitlesOfParts>", "</vt:vector>" * DEPTH + "</TitlesOfParts>"),
    "deep_sections": PRESENTATION.replace("<p:extLst>", "<p:extLst>" + "<p:ext>" * DEPTH).replace(
        "</p:extLst>", "</p:ext>" * DEPTH + "</p:extLst>"),
}


def main():
    folder = pathlib.Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for name, text in SEEDS.items():
        (folder / name).write_text(text, encoding="utf-8")


if __name__ == "__main__":
    main()
