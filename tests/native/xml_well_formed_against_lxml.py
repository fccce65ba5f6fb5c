"""The verifier's well-formedness verdicts (XML001) against lxml over every XML
part of the corpus's decks, and over damaged copies of each: cut in half, and
with one byte changed.

    python3 xml_well_formed_against_lxml.py path/to/xml_well_formed_outline [corpus-dir]

Both must agree on whether each document is well-formed. Where they
legitimately differ, a named rule below says why; every other difference is
a failure. Exits 77 (skipped) without the corpus or lxml.
"""

import pathlib
import random
import subprocess
import sys
import tempfile
import zipfile

from corpus_outline import SKIP, Rule, corpus_decks, corpus_or_skip, print_mismatches, print_rules, unescape

try:
    from lxml import etree
except ImportError:
    etree = None

XML_TYPES = ("text/xml", "application/xml")

# The XML declaration is read as a processing instruction: up to its "?>",
# its pseudo-attributes unchecked (the encoding is XML002's).
DECLARATION = Rule("declaration", "damage inside the XML declaration")
# libxml2 also refuses a namespace name that is not a URI reference.
NAMESPACE_URI = Rule("namespace_uri", "namespace declaration whose value is not a URI")

RULES = [DECLARATION, NAMESPACE_URI]

# lxml's messages for each rule's damage.
MESSAGES = {
    NAMESPACE_URI: ("is not a valid URI",),
}


def xml_part_names(archive):
    """The names of the parts the verifier reads as XML: relationships parts and XML content types."""
    try:
        types = etree.fromstring(archive.read("[Content_Types].xml"))
    except (KeyError, etree.XMLSyntaxError):
        return [n for n in archive.namelist() if n.endswith(".rels")]
    defaults = {d.get("Extension", "").lower(): d.get("ContentType", "") for d in types if d.tag.endswith("Default")}
    overrides = {o.get("PartName", "").lower(): o.get("ContentType", "") for o in types if o.tag.endswith("Override")}
    names = []
    for name in archive.namelist():
        if name.endswith("/") or name == "[Content_Types].xml":
            continue
        content_type = overrides.get("/" + name.lower(), defaults.get(name.rsplit(".", 1)[-1].lower(), ""))
        essence = content_type.split(";")[0].strip().lower()
        if name.endswith(".rels") or essence.endswith("+xml") or essence in XML_TYPES:
            names.append(name)
    return names


def documents(decks):
    """(label, bytes, where a byte was changed or None) for every XML part of
    every deck, and its damaged copies."""
    for deck in decks:
        with zipfile.ZipFile(deck) as archive:
            for name in xml_part_names(archive):
                data = archive.read(name)
                label = f"{deck.name}:{name}"
                yield label, data, None
                yield label + " (cut)", data[: len(data) // 2], None
                if data:
                    at = random.Random(label).randrange(len(data))
                    yield label + f" (byte {at} changed)", data[:at] + bytes([data[at] ^ 0x01]) + data[at + 1 :], at


def lxml_error(data):
    """lxml's message for a document it refuses, or None."""
    parser = etree.XMLParser(resolve_entities=False, load_dtd=False, no_network=True, huge_tree=True)
    try:
        etree.fromstring(data, parser)
        return None
    except etree.XMLSyntaxError as error:
        return str(error) or "syntax error"


def our_verdicts(outline, paths):
    """{path: None when well-formed, else "offset message"}."""
    run = subprocess.run([outline], input="\n".join(map(str, paths)).encode(), capture_output=True, check=True)
    verdicts = {}
    for line in run.stdout.decode("utf-8", "surrogateescape").splitlines():
        _, path, *rest = [unescape(field) for field in line.split("\t")]
        verdicts[path] = None if rest == ["ok"] else " ".join(rest)
    return verdicts


def in_declaration(data, at):
    start = 3 if data.startswith(b"\xef\xbb\xbf") else 0
    return at is not None and data.startswith(b"<?xml", start) and at < data.find(b"?>")


def explained(data, changed_at, ours, theirs):
    """Whether a disagreement is principled: the rule's hit, or False."""
    if ours is None and in_declaration(data, changed_at):
        return DECLARATION.hit()
    for rule, messages in MESSAGES.items():
        if ours is None and any(m in theirs for m in messages):
            return rule.hit()
    return False


def main(argv):
    root = corpus_or_skip(argv, None if etree else "lxml is not installed")
    if root is None:
        return SKIP
    _, decks = corpus_decks(root)
    problems, compared = [], 0
    with tempfile.TemporaryDirectory() as folder:
        labelled = {}
        for index, (label, data, changed_at) in enumerate(documents(decks)):
            path = pathlib.Path(folder) / f"{index}.xml"
            path.write_bytes(data)
            labelled[str(path)] = (label, data, changed_at)
        verdicts = our_verdicts(argv[1], labelled)
        for path, (label, data, changed_at) in labelled.items():
            ours, theirs = verdicts[path], lxml_error(data)
            compared += 1
            if (ours is None) != (theirs is None) and not explained(data, changed_at, ours, theirs):
                problems.append(f"{label}: ours {ours or 'well-formed'}, lxml {theirs or 'well-formed'}")
    if problems:
        print_mismatches("xml well-formedness", problems, shown=40)
    print(f"{compared} documents compared, {len(problems)} unexplained disagreements")
    print_rules(RULES)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
