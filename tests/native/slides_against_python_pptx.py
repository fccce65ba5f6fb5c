"""The slide parser against python-pptx over the real decks of the corpus.

    python3 slides_against_python_pptx.py path/to/slide_outline [corpus-dir]

For every healthy package the slide_outline executable prints what the parser
makes of each slide-family part; python-pptx reads the same parts (slides,
layouts, masters, notes slides, notes master, groups recursed) and the two
outlines must agree shape by shape: depth, id, name, placeholder type, frame,
kind, paragraph texts and table cells. Where the two legitimately differ, a
named rule below says why; every other difference is a failure. Decks
python-pptx cannot read are left out and listed. Exits 77 (skipped) without
the corpus or python-pptx.
"""

import functools
import sys
from dataclasses import dataclass, field

from corpus_outline import SKIP, Rule, corpus_decks, corpus_or_skip, outline_records, print_mismatches, print_rules

try:
    from lxml import etree
    from pptx.oxml.ns import qn
    from pptx.package import Package
    from pptx.parts.slide import NotesMasterPart, NotesSlidePart, SlideLayoutPart, SlideMasterPart, SlidePart
    from pptx.shapes.autoshape import Shape as AutoShape
    from pptx.shapes.connector import Connector
    from pptx.shapes.group import GroupShape
    from pptx.shapes.picture import _BasePicture
except ImportError:
    Package = None

NS = {
    "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
    "p": "http://schemas.openxmlformats.org/presentationml/2006/main",
    "mc": "http://schemas.openxmlformats.org/markup-compatibility/2006",
}
GRAPHIC_KINDS = {
    "http://schemas.openxmlformats.org/drawingml/2006/chart": "chart",
    "http://schemas.openxmlformats.org/drawingml/2006/table": "table",
    "http://schemas.openxmlformats.org/presentationml/2006/ole": "ole",
    "http://schemas.openxmlformats.org/drawingml/2006/diagram": "diagram",
}
# The elements of graphic data that decide the model's kind, by local name
# (so the Strict namespaces and chartex's cx:chart are included).
GRAPHIC_CHILDREN = {"oleObj": "ole", "tbl": "table", "chart": "chart", "relIds": "diagram"}
HANDOUT_MASTER_TYPE = ".handoutMaster+xml"
FULL_TURN = 21600000  # 360 degrees in 60000ths


# python-pptx loads only the parts it reaches through relationships; the
# outline takes every part whose content type is slide-family.
UNREACHABLE_PART = Rule("unreachable_part", "part no relationship reaches, never loaded by python-pptx")
# python-pptx has no handout master class; it loads the part as opaque bytes.
HANDOUT_MASTER = Rule("handout_master", "handout master, not read by python-pptx")
# python-pptx sees only the shapes standing directly in p:spTree or p:grpSp;
# the model resolves mc:AlternateContent and keeps the chosen branch's shapes.
ALTERNATE_CONTENT = Rule("alternate_content", "shape inside mc:AlternateContent, invisible to python-pptx")
# A placeholder without its own offset or extent: python-pptx reports the
# layout's (or master's) placeholder position; the model records only what the
# part states.
INHERITED_FRAME = Rule("inherited_frame", "placeholder whose position python-pptx inherits")
# A transform with a:ext but no a:off (or the reverse): the model's frame is
# present with the missing pair at 0, python-pptx gives None for it.
PARTIAL_TRANSFORM = Rule("partial_transform", "shape whose transform states only a:off or a:ext")
# python-pptx reports rotation in degrees reduced modulo 360; the model keeps
# the rot attribute as written.
ROTATION_NORMALISED = Rule("rotation_normalised", "rot outside [0, 360) degrees, reduced by python-pptx")
# Reading text_frame of a p:sp without p:txBody makes python-pptx add a body of
# one empty paragraph, so the script reads no paragraphs then, as the model does.
NO_TEXT_BODY = Rule("no_text_body", "p:sp without p:txBody, so no paragraphs on either side")
# python-pptx takes a graphic frame's kind from the graphicData uri; the model
# from the element the graphic data holds (chartex's cx:chart, or a uri naming
# something else).
GRAPHIC_BY_CONTENT = Rule("graphic_by_content", "graphic frame kind decided by its content, not its uri")
# python-pptx reads a run's text from its first a:t only; the model
# concatenates every a:t of the run.
RUN_TEXT_PIECES = Rule("run_text_pieces", "run of several a:t, only the first read by python-pptx")
# python-pptx sees only the paragraphs and runs standing directly in the body
# and the paragraph; the model resolves mc:AlternateContent there too.
TEXT_ALTERNATE_CONTENT = Rule("text_alternate_content", "text body holding mc:AlternateContent")

RULES = [
    UNREACHABLE_PART,
    HANDOUT_MASTER,
    ALTERNATE_CONTENT,
    INHERITED_FRAME,
    PARTIAL_TRANSFORM,
    ROTATION_NORMALISED,
    NO_TEXT_BODY,
    GRAPHIC_BY_CONTENT,
    RUN_TEXT_PIECES,
    TEXT_ALTERNATE_CONTENT,
]


@dataclass
class Shape:
    depth: int
    id: int
    name: str
    placeholder: str | None
    kind: str
    frame: tuple | None = None  # ours: x, y, cx, cy, rot as written; python-pptx: left, top, width, height
    paragraphs: list = field(default_factory=list)
    rows: list = field(default_factory=list)  # lists of (merged, text)
    # python-pptx only: what it reads from the part itself, and the element.
    stated: tuple = (None,) * 4
    rotation: float = 0.0
    inherits: bool = False
    element: object = None

    def key(self):
        return self.depth, self.id, self.name


@dataclass
class Part:
    name: str
    content_type: str = ""
    slide_name: str = ""
    shapes: list = field(default_factory=list)
    error: str | None = None
    root: object = None  # python-pptx's element tree of the part


# -- ours --------------------------------------------------------------------

def our_parts(outline, deck):
    parts, part = {}, None
    for record, fields in outline_records(outline, deck):
        if record == "error":
            parts[fields[0]] = Part(fields[0], error=fields[1])
        elif record == "part":
            part = parts[fields[0]] = Part(*fields)
        elif record == "shape":
            depth, id_, name, placeholder, frame, kind = fields
            frame = None if frame == "-" else tuple(int(v) for v in frame.split())
            placeholder = None if placeholder == "-" else placeholder
            part.shapes.append(Shape(int(depth), int(id_), name, placeholder, kind, frame))
        elif record == "para":
            part.shapes[-1].paragraphs.append(fields[0])
        elif record == "row":
            # The merge flags come before the first ":", never escaped.
            part.shapes[-1].rows.append([(cell.index(":") > 0, cell.partition(":")[2]) for cell in fields])
    return parts


# -- python-pptx -------------------------------------------------------------


def their_parts(deck):
    """The slide-family parts python-pptx reads, and the names of every part it loads.

    Everything is read here, so that whatever python-pptx fails on fails here.
    """
    readers = {
        SlidePart: lambda p: p.slide,
        SlideLayoutPart: lambda p: p.slide_layout,
        SlideMasterPart: lambda p: p.slide_master,
        NotesSlidePart: lambda p: p.notes_slide,
        NotesMasterPart: lambda p: p.notes_master,
    }
    parts, loaded = {}, set()
    for package_part in Package.open(str(deck)).iter_parts():
        loaded.add(str(package_part.partname))
        reader = readers.get(type(package_part))
        if reader is None:
            continue
        slide = reader(package_part)
        part = Part(str(package_part.partname), package_part.content_type, slide.name, root=slide._element)
        part.shapes = list(their_shapes(slide.shapes, 0))
        parts[part.name] = part
    return parts, loaded


def their_shapes(shapes, depth):
    for shape in shapes:
        yield their_shape(shape, depth)
        if isinstance(shape, GroupShape):
            yield from their_shapes(shape.shapes, depth + 1)


def their_kind(shape):
    for cls, kind in ((GroupShape, "group"), (_BasePicture, "picture"), (Connector, "connector"), (AutoShape, "text")):
        if isinstance(shape, cls):
            return kind
    return GRAPHIC_KINDS.get(shape._element.graphicData_uri, "unknown")  # a GraphicFrame


def their_shape(shape, depth):
    element = shape._element
    record = Shape(
        depth,
        shape.shape_id,
        shape.name,
        shape.placeholder_format.type.xml_value if shape.is_placeholder else None,
        their_kind(shape),
        (shape.left, shape.top, shape.width, shape.height),
        stated=(element.x, element.y, element.cx, element.cy),
        rotation=shape.rotation,
        inherits=shape.is_placeholder and hasattr(type(shape), "_effective_value"),
        element=element,
    )
    if record.kind == "text" and element.txBody is not None:
        record.paragraphs = [p.text for p in shape.text_frame.paragraphs]
    elif record.kind == "table":
        record.rows = [[(cell.is_spanned, cell.text) for cell in row.cells] for row in shape.table.rows]
    return record


# -- comparison --------------------------------------------------------------


def line_breaks(text):
    # python-pptx gives a line break as "\v", the model as "\n": compare with
    # "\v" mapped to "\n" on both sides.
    return text.replace("\v", "\n")


@functools.cache
def xpath(expression):
    # python-pptx's elements bind their own prefixes in xpath(); compiled
    # expressions take ours.
    return etree.XPath(expression, namespaces=NS)


def alternate_keys(root):
    """(id, name) of every shape standing inside mc:AlternateContent in the shape tree."""
    keys = set()
    for alternate in xpath("p:cSld/p:spTree//mc:AlternateContent[not(ancestor::a:graphicData)]")(root):
        for c_nv_pr in xpath(".//*[local-name()='cNvPr']")(alternate):
            id_ = c_nv_pr.get("id", "")
            keys.add((int(id_) if id_.isdigit() else 0, c_nv_pr.get("name", "")))
        if xpath(".//p:contentPart")(alternate):  # named by the model, not by its p14:cNvPr
            keys.update({(0, "Content Part"), (0, "")})
    return keys


def graphic_content_kind(element):
    """The kind named by the first recognised element inside the frame's graphic data."""
    for data in xpath("a:graphic/a:graphicData")(element):
        for child in data.iterdescendants():
            if isinstance(child.tag, str) and (kind := GRAPHIC_CHILDREN.get(child.tag.rpartition("}")[2])):
                return kind
    return "unknown"


def every_text_piece(body):
    """python-pptx's paragraphs of `body`, each run's a:t elements all read."""
    def text(run):
        return run.text if run.tag == qn("a:br") else "".join(t.text or "" for t in run.findall(qn("a:t")))

    return ["".join(text(run) for run in p.content_children) for p in body.p_lst]


def explained_text(mine, theirs):
    body = theirs.element.txBody if theirs.kind == "text" else None
    if body is None:
        return False
    if xpath(".//mc:AlternateContent")(body):
        return TEXT_ALTERNATE_CONTENT.hit()
    return [line_breaks(t) for t in every_text_piece(body)] == mine and RUN_TEXT_PIECES.hit()


def compare_frame(mine, theirs, problems):
    written = mine.frame[:4] if mine.frame else (None,) * 4
    explained = set()
    for name, value, stated, seen in zip(("x", "y", "cx", "cy"), written, theirs.stated, theirs.frame):
        if stated is not None or value != (0 if mine.frame else None):
            if value != seen:
                problems.append(f"{name}: ours {value}, python-pptx {seen} (stated {stated})")
        elif seen != value:  # not stated: python-pptx inherits it, or leaves it None where the model has 0
            explained.add(INHERITED_FRAME if theirs.inherits else PARTIAL_TRANSFORM)
    for rule in explained:
        rule.hit()
    if mine.frame is not None:
        rot = mine.frame[4]
        if rot % FULL_TURN / 60000 != theirs.rotation:
            problems.append(f"rotation: ours {rot}, python-pptx {theirs.rotation} degrees")
        elif not 0 <= rot < FULL_TURN:
            ROTATION_NORMALISED.hit()


def compare_shape(mine, theirs, problems):
    if mine.kind != theirs.kind:
        is_frame = theirs.kind in GRAPHIC_KINDS.values() or theirs.kind == "unknown"
        if not (is_frame and graphic_content_kind(theirs.element) == mine.kind and GRAPHIC_BY_CONTENT.hit()):
            problems.append(f"kind: ours {mine.kind}, python-pptx {theirs.kind}")
    if mine.placeholder != theirs.placeholder:
        problems.append(f"placeholder: ours {mine.placeholder}, python-pptx {theirs.placeholder}")
    compare_frame(mine, theirs, problems)
    if theirs.kind == "text" and theirs.element.txBody is None:
        NO_TEXT_BODY.hit()
    paragraphs = [line_breaks(t) for t in mine.paragraphs], [line_breaks(t) for t in theirs.paragraphs]
    if paragraphs[0] != paragraphs[1] and not explained_text(paragraphs[0], theirs):
        problems.append(f"paragraphs: ours {paragraphs[0]!r}, python-pptx {paragraphs[1]!r}")
    rows = [[[(m, line_breaks(t)) for m, t in row] for row in s.rows] for s in (mine, theirs)]
    if rows[0] != rows[1]:
        problems.append(f"table: ours {rows[0]!r}, python-pptx {rows[1]!r}")


def compare_part(mine, theirs, problems):
    where = mine.name
    if mine.error is not None:
        problems.append(f"{where}: ours failed: {mine.error}")
        return
    if mine.slide_name != theirs.slide_name:
        problems.append(f"{where}: name: ours {mine.slide_name!r}, python-pptx {theirs.slide_name!r}")
    alternates = alternate_keys(theirs.root)
    ours, seen = mine.shapes, theirs.shapes
    i = j = 0
    while i < len(ours) or j < len(seen):
        if i < len(ours) and j < len(seen) and ours[i].key() == seen[j].key():
            shape_problems = []
            compare_shape(ours[i], seen[j], shape_problems)
            problems.extend(f"{where}: shape {ours[i].id} {ours[i].name!r}: {p}" for p in shape_problems)
            i, j = i + 1, j + 1
        elif i < len(ours) and (ours[i].id, ours[i].name) in alternates:
            ALTERNATE_CONTENT.hit()
            depth, i = ours[i].depth, i + 1
            while i < len(ours) and ours[i].depth > depth:  # a group's children came with it
                i += 1
        else:
            at = [s[k].key() if k < len(s) else "end" for s, k in ((ours, i), (seen, j))]
            problems.append(f"{where}: shapes diverge at ours #{i} {at[0]}, python-pptx #{j} {at[1]}")
            return


def compare_deck(ours, theirs, loaded):
    problems = []
    for name, part in ours.items():
        if name in theirs:
            compare_part(part, theirs[name], problems)
        elif part.content_type.endswith(HANDOUT_MASTER_TYPE):
            HANDOUT_MASTER.hit()
        elif name not in loaded:
            UNREACHABLE_PART.hit()
        else:
            problems.append(f"{name}: python-pptx loads this part as something else")
    problems.extend(f"{name}: only python-pptx reads this part" for name in theirs.keys() - ours.keys())
    return problems


# -- the run -----------------------------------------------------------------


def main():
    outline = sys.argv[1]
    root = corpus_or_skip(sys.argv, "python-pptx is not installed" if Package is None else None)
    if root is None:
        return SKIP
    candidates, decks = corpus_decks(root)
    compared, failures, unreadable = 0, 0, []
    for deck in decks:
        try:
            theirs, loaded = their_parts(deck)
        except Exception as error:  # python-pptx fails in many ways; such decks are left out
            unreadable.append(f"{deck.name} ({type(error).__name__})")
            continue
        try:
            problems = compare_deck(our_parts(outline, deck), theirs, loaded)
        except RuntimeError as error:  # the outline crashed or could not open the deck
            problems = [str(error)]
        compared += 1
        if problems:
            failures += 1
            print_mismatches(deck.relative_to(root), problems)
    print(f"{compared} decks compared, {failures} with mismatches")
    print(f"{len(candidates) - len(decks)} broken archives left out")
    print(f"{len(unreadable)} decks python-pptx cannot read: {', '.join(unreadable) or '-'}")
    print_rules(RULES)
    return 1 if failures or not compared else 0


if __name__ == "__main__":
    sys.exit(main())
