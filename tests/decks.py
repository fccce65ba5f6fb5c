"""Presentation packages built in the tests: a small deck's parts as XML
text, shape snippets for its slides, zipped on request.

    parts = basic_deck([text_shape(2, "Hello"), picture_shape(3, "rId2")])
    parts[slide_rels(2)] = rels_xml(("rId2", "image", "../media/a.png"))
    data = zip_parts(parts)
"""

from xml.sax.saxutils import escape, quoteattr

from conftest import make_zip

NS = (
    ' xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
    ' xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
    ' xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"'
)
OFFICE_RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
MAIN_TYPE = "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"


def rels_xml(*rels):
    """(id, type, target[, external]) tuples; a type without "://" is an officeDocument one."""
    body = ""
    for rid, kind, target, *external in rels:
        kind = kind if "://" in kind else OFFICE_RELS + kind
        mode = ' TargetMode="External"' if external and external[0] else ""
        body += f'<Relationship Id="{rid}" Type="{kind}" Target={quoteattr(target)}{mode}/>'
    return f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{body}</Relationships>'


def non_visual(element, shape_id, placeholder=None, hidden=False, description=None, name=None, own=""):
    attrs = f' id="{shape_id}" name={quoteattr(name if name is not None else f"s{shape_id}")}'
    if hidden:
        attrs += ' hidden="1"'
    if description is not None:
        attrs += f" descr={quoteattr(description)}"
    ph = "" if placeholder is None else placeholder
    return f"<p:{element}><p:cNvPr{attrs}/>{own}<p:nvPr>{ph}</p:nvPr></p:{element}>"


def ph(kind=None, idx=None):
    """A p:ph element: its type and index when given."""
    attrs = (f' type="{kind}"' if kind else "") + (f' idx="{idx}"' if idx is not None else "")
    return f"<p:ph{attrs}/>"


def paragraphs(text):
    out = ""
    for line in text.split("\n"):
        out += "<a:p>" + (f"<a:r><a:t>{escape(line)}</a:t></a:r>" if line else "") + "</a:p>"
    return out


def text_shape(shape_id, text, body=None, xfrm="", **options):
    """A text shape; `body` replaces the paragraphs written from `text`."""
    body = paragraphs(text) if body is None else body
    return (f'<p:sp>{non_visual("nvSpPr", shape_id, **options)}<p:spPr>{xfrm}</p:spPr>'
            f"<p:txBody><a:bodyPr/>{body}</p:txBody></p:sp>")


def picture_shape(shape_id, embed=None, link=None, **options):
    blip = (f' r:embed="{embed}"' if embed else "") + (f' r:link="{link}"' if link else "")
    return f'<p:pic>{non_visual("nvPicPr", shape_id, **options)}<p:blipFill><a:blip{blip}/></p:blipFill><p:spPr/></p:pic>'


def group_shape(shape_id, members, **options):
    return f'<p:grpSp>{non_visual("nvGrpSpPr", shape_id, **options)}<p:grpSpPr/>{members}</p:grpSp>'


def graphic_frame(shape_id, uri, data, **options):
    return (f'<p:graphicFrame>{non_visual("nvGraphicFramePr", shape_id, **options)}'
            f'<a:graphic><a:graphicData uri="{uri}">{data}</a:graphicData></a:graphic></p:graphicFrame>')


def chart_frame(shape_id, rel_id):
    return graphic_frame(shape_id, "http://schemas.openxmlformats.org/drawingml/2006/chart",
                         f'<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="{rel_id}"/>')


def diagram_frame(shape_id, rel_id):
    return graphic_frame(shape_id, "http://schemas.openxmlformats.org/drawingml/2006/diagram",
                         '<dgm:relIds xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram"'
                         f' r:dm="{rel_id}"/>')


def unknown_frame(shape_id, uri):
    return graphic_frame(shape_id, uri, "<x/>")


def ole_frame(shape_id, rel_id, prog_id="Excel.Sheet.12", preview=None):
    pic = "" if preview is None else picture_shape(0, preview)
    return graphic_frame(shape_id, "http://schemas.openxmlformats.org/presentationml/2006/ole",
                         f'<p:oleObj progId="{prog_id}" r:id="{rel_id}">{pic}</p:oleObj>')


def table_frame(shape_id, rows):
    """Rows of cell texts; a cell "<h>" or "<v>" is a merged continuation."""
    body = "<a:tbl><a:tblGrid>" + '<a:gridCol w="100"/>' * max(map(len, rows), default=0) + "</a:tblGrid>"
    for row in rows:
        body += '<a:tr h="50">'
        for cell in row:
            merge = {"<h>": ' hMerge="1"', "<v>": ' vMerge="1"'}.get(cell)
            text = "" if merge else cell
            body += f"<a:tc{merge or ''}><a:txBody><a:bodyPr/>{paragraphs(text)}</a:txBody></a:tc>"
        body += "</a:tr>"
    body += "</a:tbl>"
    return graphic_frame(shape_id, "http://schemas.openxmlformats.org/drawingml/2006/table", body)


def slide_xml(shapes, show=True, root="sld", name=None):
    attrs = NS + ("" if show else ' show="0"')
    cSld = "<p:cSld" + (f" name={quoteattr(name)}" if name is not None else "") + ">"
    return (f"<p:{root}{attrs}>{cSld}<p:spTree>{non_visual('nvGrpSpPr', 1)}<p:grpSpPr/>{shapes}"
            f"</p:spTree></p:cSld></p:{root}>")


def presentation_xml(slide_rel_ids, extra=""):
    ids = "".join(f'<p:sldId id="{256 + i}" r:id="{rid}"/>' for i, rid in enumerate(slide_rel_ids))
    return f"<p:presentation{NS}><p:sldIdLst>{ids}</p:sldIdLst>{extra}</p:presentation>"


def chart_xml(title):
    return ('<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart"'
            ' xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><c:chart><c:title><c:tx><c:rich>'
            f"<a:p><a:r><a:t>{escape(title)}</a:t></a:r></a:p></c:rich></c:tx></c:title></c:chart></c:chartSpace>")


def slide_name(number):
    return f"ppt/slides/slide{number}.xml"


def slide_rels(number):
    return f"ppt/slides/_rels/slide{number}.xml.rels"


def basic_deck(slides):
    """{part name: text}: content types, package relationships, a presentation
    listing slide 1..n as rId1..rIdn, and the slides around the given shapes."""
    parts = {
        "[Content_Types].xml": (
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Default Extension="png" ContentType="image/png"/>'
            f'<Override PartName="/ppt/presentation.xml" ContentType="{MAIN_TYPE}"/></Types>'
        ),
        "_rels/.rels": rels_xml(("rId1", "officeDocument", "ppt/presentation.xml")),
        "ppt/presentation.xml": presentation_xml([f"rId{i + 1}" for i in range(len(slides))]),
        "ppt/_rels/presentation.xml.rels": rels_xml(
            *[(f"rId{i + 1}", "slide", f"slides/slide{i + 1}.xml") for i in range(len(slides))]
        ),
    }
    for i, shapes in enumerate(slides):
        parts[slide_name(i + 1)] = slide_xml(shapes)
    return parts


def open_deck(slides, edit=None, **options):
    """A velmora.Document over basic_deck(slides), after `edit(parts)` when given."""
    import velmora

    parts = basic_deck(slides)
    if edit:
        edit(parts)
    return velmora.Document(data=zip_parts(parts), **options)


def zip_parts(parts):
    return make_zip([(name, text.encode() if isinstance(text, str) else text) for name, text in parts.items()])


def sound_deck():
    """{part name: text} of a small deck that every verifier rule passes:
    presentation, slide, layout, master, theme, presentation properties,
    core properties and a picture, each reached by a relationship."""

    def override(part, kind):
        return f'<Override PartName="{part}" ContentType="application/vnd.openxmlformats-officedocument.{kind}"/>'

    pml = NS
    return {
        "[Content_Types].xml": (
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Default Extension="png" ContentType="image/png"/>'
            + override("/ppt/presentation.xml", "presentationml.presentation.main+xml")
            + override("/ppt/slides/slide1.xml", "presentationml.slide+xml")
            + override("/ppt/slideLayouts/slideLayout1.xml", "presentationml.slideLayout+xml")
            + override("/ppt/slideMasters/slideMaster1.xml", "presentationml.slideMaster+xml")
            + override("/ppt/presProps.xml", "presentationml.presProps+xml")
            + override("/ppt/theme/theme1.xml", "theme+xml")
            + '<Override PartName="/docProps/core.xml" '
            'ContentType="application/vnd.openxmlformats-package.core-properties+xml"/></Types>'
        ),
        "_rels/.rels": rels_xml(
            ("rId1", "officeDocument", "ppt/presentation.xml"),
            ("rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
             "docProps/core.xml")),
        "ppt/presentation.xml": (
            f'<p:presentation{pml}><p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId2"/>'
            '</p:sldMasterIdLst><p:sldIdLst><p:sldId id="256" r:id="rId1"/></p:sldIdLst>'
            '<p:sldSz cx="9144000" cy="6858000" type="screen4x3"/><p:notesSz cx="6858000" cy="9144000"/>'
            "</p:presentation>"),
        "ppt/_rels/presentation.xml.rels": rels_xml(
            ("rId1", "slide", "slides/slide1.xml"), ("rId2", "slideMaster", "slideMasters/slideMaster1.xml"),
            ("rId3", "presProps", "presProps.xml"), ("rId4", "theme", "theme/theme1.xml")),
        "ppt/slides/slide1.xml": slide_xml(picture_shape(2, "rId2")),
        "ppt/slides/_rels/slide1.xml.rels": rels_xml(
            ("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), ("rId2", "image", "../media/image1.png")),
        "ppt/slideLayouts/slideLayout1.xml": f"<p:sldLayout{pml}><p:cSld><p:spTree/></p:cSld></p:sldLayout>",
        "ppt/slideLayouts/_rels/slideLayout1.xml.rels": rels_xml(
            ("rId1", "slideMaster", "../slideMasters/slideMaster1.xml")),
        "ppt/slideMasters/slideMaster1.xml": (
            f'<p:sldMaster{pml}><p:cSld><p:spTree/></p:cSld><p:sldLayoutIdLst>'
            '<p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst></p:sldMaster>'),
        "ppt/slideMasters/_rels/slideMaster1.xml.rels": rels_xml(
            ("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"), ("rId2", "theme", "../theme/theme1.xml")),
        "ppt/presProps.xml": f"<p:presentationPr{pml}/>",
        "ppt/theme/theme1.xml": '<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Plain"/>',
        "docProps/core.xml": (
            '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties"'
            ' xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/"'
            ' xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:title>Deck</dc:title>'
            '<dcterms:created xsi:type="dcterms:W3CDTF">2024-01-02T03:04:05Z</dcterms:created></cp:coreProperties>'),
        "ppt/media/image1.png": b"\x89PNG",
    }
