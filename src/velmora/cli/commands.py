"""What each subcommand does with one deck: an Outcome holding its text, its
JSON record and the lines it reports on standard error."""

import dataclasses
import inspect
import json

import velmora

from .media import deck_pictures, extract_media
from .parser import CHUNK_SWITCHES, MARKDOWN_SWITCHES, TEXT_SWITCHES

SEVERITY_RANK = {"info": 0, "warning": 1, "error": 2}
SEVERITY_NOUN = {"info": "info finding", "warning": "warning", "error": "error"}


@dataclasses.dataclass
class Outcome:
    text: str
    record: dict
    messages: list = dataclasses.field(default_factory=list)
    status: int = 0
    opened: bool = True
    slides: int | None = None  # how many slides the deck has, when the command opened it as a presentation


def count(number, noun):
    return f"{number} {noun}{'' if number == 1 else 's'}"


def fields(value):
    """The public properties of a native object as a dict (None stays None)."""
    if value is None:
        return None
    return {name: getattr(value, name) for name, member in inspect.getmembers(type(value))
            if inspect.isdatadescriptor(member) and not name.startswith("_")}


def switches(args, table):
    return {flag.replace("-", "_"): getattr(args, flag.replace("-", "_")) for flag, _, _ in table}


def open_document(deck, context):
    return velmora.Document(**deck.source, threads=context.threads)


def archive_warnings(defects):
    """What the archive layer had to work around, in the words text extraction's report uses."""
    lines = []
    if defects.directory_rebuilt:
        lines.append("archive: the central directory was missing; entries were recovered from local headers")
    if defects.truncated_entry is not None:
        lines.append(f"archive: cut short inside {defects.truncated_entry}; its data is lost")
    return lines


def document_warnings(document):
    return archive_warnings(document.package().defects) if document.format == "pptx" else []


def text(deck, context):
    with open_document(deck, context) as document:
        content, report = document.extract(**switches(context.args, TEXT_SWITCHES), order=context.args.order)
        record = {"path": deck.label, "text": content, "warnings": report.warnings}
        return Outcome(content + "\n" if content else "", record, messages=report.warnings,
                       slides=document.slide_count)


def markdown(deck, context):
    with open_document(deck, context) as document:
        content = document.markdown(**switches(context.args, MARKDOWN_SWITCHES), order=context.args.order,
                                    charts=context.args.charts)
        if context.args.extract_media:
            content = extract_media(document, content, context.media_folder(deck), context.markdown_home(deck))
        return Outcome(content, {"path": deck.label, "markdown": content}, messages=document_warnings(document),
                       slides=document.slide_count)


def chunks(deck, context):
    with open_document(deck, context) as document:
        found = [{**chunk, "source": deck.label}
                 for chunk in document.chunks(**switches(context.args, CHUNK_SWITCHES), order=context.args.order)]
        messages = document_warnings(document)
        messages += [f"slide {chunk['slide']}: {chunk['error']}" for chunk in found if chunk["error"]]
        text = "".join(json.dumps(chunk, ensure_ascii=False) + "\n" for chunk in found)
        return Outcome(text, {"path": deck.label, "chunks": found}, messages=messages, slides=document.slide_count)


def info(deck, context):
    with open_document(deck, context) as document:
        record = {
            "path": deck.label,
            "format": document.format,
            "slide_count": document.slide_count,
            "slide_size": document.slide_size,
            "titles": document.titles(),
            "core_properties": fields(document.core_properties()),
            "app_properties": fields(document.app_properties()),
            "sections": [{"name": section.name, "slides": section.slides} for section in document.sections()],
            "defects": fields(document.defects),
        }
        return Outcome(render_info(record), record, messages=document_warnings(document),
                       slides=document.slide_count)


def render_info(record):
    size = record["slide_size"]
    lines = [
        record["path"],
        f"  format: {record['format']}",
        f"  slides: {record['slide_count']}",
        f"  slide size: {size[0]} x {size[1]} EMU ({size[0] / 360000:.2f} x {size[1] / 360000:.2f} cm)"
        if size else "  slide size: not recorded",
        "  titles:",
        *(f"    {number}. {title or '(no title)'}" for number, title in enumerate(record["titles"], 1)),
        *render_fields("core properties", record["core_properties"]),
        *render_fields("app properties", record["app_properties"]),
        "  sections:" if record["sections"] else "  sections: none",
        *(f"    {section['name']}: slides {', '.join(map(str, section['slides']))}" for section in record["sections"]),
        *render_fields("defects", record["defects"]),
    ]
    return "\n".join(lines) + "\n"


def render_fields(title, values):
    """A titled block of `name: value` lines, leaving out what is not set."""
    if values is None:
        return [f"  {title}: none"]
    shown = {name: value for name, value in values.items() if value not in (None, [], "")}
    return [f"  {title}:", *(f"    {name.replace('_', ' ')}: {value}" for name, value in shown.items())]


def images(deck, context):
    folder = context.pictures_folder(deck)
    with open_document(deck, context) as document:
        written = []
        for slide, image, name in deck_pictures(document):
            folder.mkdir(parents=True, exist_ok=True)
            (folder / name).write_bytes(slide.image_bytes(image))
            written.append({"file": str(folder / name), "slide": slide.number, "shape_id": image.shape_id,
                            "part": image.part, "content_type": image.content_type})
        record = {"path": deck.label, "images": written}
        return Outcome(f"{deck.label}: {count(len(written), 'picture')} written to {folder}\n", record,
                       messages=document_warnings(document), slides=document.slide_count)


LEGACY_SKIPPED = "legacy binary deck: no ECMA-376 package to check"


def check(deck, context):
    args = context.args
    try:
        report = velmora.check_report(**deck.source, max_findings=args.max_findings,
                                      xml_well_formed=args.xml_well_formed, verify_crc=args.verify_crc)
    except velmora.PptxError:
        if not is_legacy_deck(deck):
            raise
        return Outcome("", {"path": deck.label, "skipped": LEGACY_SKIPPED}, messages=[LEGACY_SKIPPED])
    floor = SEVERITY_RANK[args.min_severity]
    shown = [finding for finding in report.findings if SEVERITY_RANK[finding.severity] >= floor]
    hidden = {severity: sum(f.severity == severity for f in report.findings)
              for severity, rank in SEVERITY_RANK.items() if rank < floor}
    record = {"path": deck.label, "clean": report.is_clean, "errors": report.errors,
              "warnings": report.warnings, "parts_checked": report.parts_checked, "truncated": report.truncated,
              "findings": [fields(finding) for finding in shown], "hidden": hidden}
    lines = [context.prefix(deck) + str(finding) for finding in shown] + [check_summary(deck, report, hidden)]
    return Outcome("\n".join(lines) + "\n", record, status=1 if report.errors else 0)


def compound_streams(deck):
    """The streams of a compound file, or None for anything else."""
    try:
        return velmora.compound_streams(**deck.source)
    except velmora.PptxError:
        return None


def is_legacy_deck(deck):
    """A compound file holding a PowerPoint Document stream (not an encrypted package)."""
    streams = compound_streams(deck) or []
    return any(path.lower() in ("powerpoint document", "pp97_dualstorage/powerpoint document")
               for path, _ in streams)


def check_summary(deck, report, hidden):
    state = "clean" if report.is_clean else "not clean"
    summary = (f"{deck.label}: {state}: {count(report.errors, 'error')}, {count(report.warnings, 'warning')}, "
               f"{count(report.parts_checked, 'part')} checked (read by the rule passes)")
    hidden_counts = [count(number, SEVERITY_NOUN[severity]) for severity, number in hidden.items() if number]
    if hidden_counts:
        summary += f"; hidden: {', '.join(hidden_counts)}"
    if report.truncated:
        summary += f"; stopped after {count(len(report.findings), 'finding')} (--max-findings)"
    return summary


def parts(deck, context):
    try:
        package = velmora.Package(**deck.source)
    except velmora.PptxError:
        streams = compound_streams(deck)
        if streams is None:
            raise
        return compound_listing(deck, streams, context.args.rels)
    messages = archive_warnings(package.defects)
    if context.args.rels:
        return relationships(deck, package, context.args.rels, messages)
    listed = package.parts()
    record = {"path": deck.label, "parts": [fields(part) for part in listed]}
    lines = [f"{deck.label}: {count(len(listed), 'part')}"]
    lines += [f"  {part.name}  {count(part.size, 'byte')}  {part.content_type or '(no content type)'}"
              for part in listed]
    return Outcome("\n".join(lines) + "\n", record, messages=messages)


def compound_listing(deck, streams, rels):
    """A legacy deck (or an encrypted package) has streams instead of parts, and no relationships."""
    if rels:
        raise velmora.PptxError("a compound file has no relationships to list")
    record = {"path": deck.label, "streams": [{"path": path, "size": size} for path, size in streams]}
    lines = [f"{deck.label}: {count(len(streams), 'stream')} of a compound file"]
    lines += [f"  {path}  {count(size, 'byte')}" for path, size in streams]
    return Outcome("\n".join(lines) + "\n", record)


def relationships(deck, package, source, messages):
    if source != "/" and not package.has(source):
        raise velmora.PptxError(f"no part named {source}")
    listed = package.rels(source)
    record = {"path": deck.label, "source": source, "relationships": [fields(rel) for rel in listed]}
    lines = [f"{deck.label}: {count(len(listed), 'relationship')} of {source}"]
    lines += [f"  {rel.id}  {rel.type.rsplit('/', 1)[-1]}  {rel.target}{'  (external)' if rel.external else ''}"
              for rel in listed]
    return Outcome("\n".join(lines) + "\n", record, messages=messages)


# The commands that open each deck as a presentation and so learn its slide count.
COUNTS_SLIDES = {"text", "markdown", "chunks", "info", "images"}

COMMANDS = {"text": text, "markdown": markdown, "chunks": chunks, "info": info, "images": images, "check": check, "parts": parts}
