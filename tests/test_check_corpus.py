"""The verifier over every healthy package of the corpus: its repeated shape
ids (PML019) against lxml, and its missing relationship targets (REL004)
against Python's own resolution of URI references.

Shape ids, as a reader sees the shapes of a slide-family part:

- markup compatibility applied, by this test's simple rule: the first
  mc:Choice whose Requires prefixes all name an ECMA-376 vocabulary (a
  namespace under http://schemas.openxmlformats.org/ or
  http://purl.oclc.org/ooxml/) or the extended-chart namespaces is taken,
  else the mc:Fallback; the verifier understands those vocabularies and no
  Office extension (in this corpus every Choice requires one: c14, p14, v or
  ma, so the Fallback is taken throughout);
- an embedded object's preview picture (a p:cNvPr inside p:oleObj) is no
  shape of its own.

Targets: a relationship that is internal and not an absolute reference is
resolved with urllib.parse.urljoin against its source part (backslashes
read as slashes first, the query and fragment dropped); REL004 must name
exactly those that are no part of the archive (names compared ignoring
case) and no relationships part.
"""

import re
import urllib.parse

from lxml import etree

import velmora
from test_package_corpus import healthy_zip

P_NAMESPACES = {
    "http://schemas.openxmlformats.org/presentationml/2006/main",
    "http://purl.oclc.org/ooxml/presentationml/main",
}
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
CONTENT_TYPES = "http://schemas.openxmlformats.org/package/2006/content-types"
SLIDE_FAMILY_TYPES = {
    f"application/vnd.openxmlformats-officedocument.presentationml.{kind}+xml"
    for kind in ("slide", "slidelayout", "slidemaster", "notesslide", "notesmaster", "handoutmaster")
}
UNDERSTOOD = re.compile(r"http://schemas\.openxmlformats\.org/|http://purl\.oclc\.org/ooxml/"
                        r"|http://schemas\.microsoft\.com/office/drawing/[0-9/]+/chartex$")
SHAPE_ID = re.compile(r"[ \t\r\n]*\+?([0-9]+)[ \t\r\n]*")
SCHEME = re.compile(r"[A-Za-z][A-Za-z0-9+.-]*:")
MAX_FINDINGS = 1_000_000


def content_type_of(types, name):
    def declared(kind, key):
        return {e.get(key, "").lower(): e.get("ContentType", "") for e in types.iter(f"{{{CONTENT_TYPES}}}{kind}")}

    overrides, defaults = declared("Override", "PartName"), declared("Default", "Extension")
    leaf = name.rpartition("/")[2]
    extension = leaf.rpartition(".")[2].lower() if "." in leaf else None
    return overrides.get(name.lower(), defaults.get(extension, ""))


def taken_branch(alternate):
    """The children of the mc:AlternateContent branch this test takes, by its rule."""
    for branch in alternate:
        if branch.tag == f"{{{MC}}}Choice":
            prefixes = (branch.get("Requires") or "").split()
            if prefixes and all(UNDERSTOOD.match(branch.nsmap.get(p) or "") for p in prefixes):
                return list(branch)
        elif branch.tag == f"{{{MC}}}Fallback":
            return list(branch)
    return []


def shape_ids(element, in_object=False):
    """The p:cNvPr ids a reader sees below `element`, in document order."""
    for child in element:
        if child.tag == f"{{{MC}}}AlternateContent":
            for chosen in taken_branch(child):
                yield from shape_ids_of(chosen, in_object)
        elif isinstance(child.tag, str):
            yield from shape_ids_of(child, in_object)


def shape_ids_of(element, in_object):
    namespace, _, local = element.tag[1:].partition("}")
    if namespace in P_NAMESPACES and local == "cNvPr" and not in_object:
        if (match := SHAPE_ID.fullmatch(element.get("id", ""))) and int(match[1]) < 2**32:
            yield int(match[1])
    yield from shape_ids(element, in_object or (namespace in P_NAMESPACES and local == "oleObj"))


def expected_repeats(archive, types):
    """(part, id) once for every p:cNvPr that repeats an earlier id of its part."""
    repeats = []
    for item in archive.namelist():
        name = "/" + item
        if content_type_of(types, name).partition(";")[0].strip().lower() not in SLIDE_FAMILY_TYPES:
            continue
        try:
            root = etree.fromstring(archive.read(item))
        except etree.XMLSyntaxError:
            continue
        seen = set()
        for shape_id in shape_ids(root):
            if shape_id in seen:
                repeats.append((name, shape_id))
            seen.add(shape_id)
    return sorted(repeats)


def source_of(rels_name):
    folder, _, file = rels_name.rpartition("/_rels/")
    return "/" if rels_name == "/_rels/.rels" else f"{folder}/{file[: -len('.rels')]}"


def expected_missing(archive):
    """(relationships part, relationship id) of every internal target that is no part."""
    names = {"/" + item.lower() for item in archive.namelist()}
    missing = []
    for item in archive.namelist():
        rels_name = "/" + item
        if not (rels_name.endswith(".rels") and "/_rels/" in rels_name):
            continue
        source = source_of(rels_name)
        if source != "/" and source.lower() not in names:
            continue  # REL007: not read
        try:
            root = etree.fromstring(archive.read(item))
        except etree.XMLSyntaxError:
            continue  # REL001
        for relationship in root:
            if not isinstance(relationship.tag, str) or etree.QName(relationship).localname != "Relationship":
                continue
            target, rel_id = relationship.get("Target"), relationship.get("Id")
            if None in (target, rel_id, relationship.get("Type")) or relationship.get("TargetMode") == "External":
                continue
            if SCHEME.match(target):
                continue  # REL009
            resolved = urllib.parse.urlparse(urllib.parse.urljoin("http://package" + source,
                                                                  target.replace("\\", "/"))).path or "/"
            if resolved.lower() not in names and "/_rels/" not in resolved and not resolved.endswith(".rels"):
                missing.append((rels_name, rel_id))
    return sorted(missing)


def findings(path, code):
    report = velmora.check_report(path, max_findings=MAX_FINDINGS)
    assert not report.truncated
    return [f for f in report.findings if f.code == code]


def test_repeated_shape_ids_and_missing_targets_agree_with_lxml(corpus):
    checked = 0
    for path in corpus:
        archive = healthy_zip(path) if path.read_bytes()[:2] == b"PK" else None
        if archive is None or "[Content_Types].xml" not in archive.namelist():
            continue
        checked += 1
        types = etree.fromstring(archive.read("[Content_Types].xml"))
        found = sorted((f.part, int(f.message.split()[1])) for f in findings(path, "PML019"))
        assert found == expected_repeats(archive, types), path
        reported = sorted((f.part, f.message.split()[1]) for f in findings(path, "REL004"))
        assert reported == expected_missing(archive), path
    assert checked > 50
