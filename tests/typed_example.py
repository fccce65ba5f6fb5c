"""A small program using every class of the reading API, for the type
checker: test_stubs.py runs mypy --strict over it (it is never executed)."""

from typing import Optional

import velmora


def summary(path: str) -> list[str]:
    doc = velmora.Document(path, threads=2)
    lines: list[str] = [doc.text(notes=True), doc.format, str(doc.slide_size), str(len(doc))]
    text, report = doc.extract(indexes=[0, -1], comments=True)
    lines += report.warnings + report.package_warnings + [text, str(report.is_complete), str(report.failed_slides)]
    defects: velmora.DocumentDefects = doc.defects
    lines.append(defects.located)
    presentation: velmora.Presentation = doc.presentation()
    ids: list[Optional[int]] = [s.id for s in presentation.slides] + [m.id for m in presentation.masters]
    lines += [str(ids), doc.presentation_part]
    core: Optional[velmora.CoreProperties] = doc.core_properties()
    app: Optional[velmora.AppProperties] = doc.app_properties()
    lines += [core.title or "" if core else "", str(app.slides) if app else ""]
    sections: list[velmora.Section] = doc.sections()
    authors: list[velmora.CommentAuthor] = doc.comment_authors()
    lines += [s.name for s in sections] + [a.name for a in authors]
    package: velmora.Package = doc.package()
    lines += [part.name for part in package.parts()]
    if package.defects.directory_rebuilt:
        lines.append(package.defects.truncated_entry or "")
    titles: list[Optional[str]] = doc.titles()
    lines += [t for t in titles if t is not None]
    slides: velmora.SlideIter = iter(doc)
    for slide in slides:
        lines += describe(slide)
    lines += doc.slide_texts(indexes=(0,)) + [doc.text_reporting()[0], doc[0].part]
    lines += [doc.markdown(indexes=[0], notes=True), doc[0].markdown(images=False)]
    lines += [doc.text(order="visual"), doc.markdown(order="visual"), doc[0].text(order="document")]
    for chunk in doc.chunks(comments=True, order="visual", markdown=False):
        lines += [str(chunk["slide"]), chunk["text"]] + [str(shape["x"]) for shape in chunk["shapes"]]
    return lines


def describe(slide: velmora.Slide) -> list[str]:
    lines = [slide.text(alt_text=True), slide.part, str(slide.number), slide.title or "", *slide.warnings]
    notes: Optional[str] = slide.notes()
    lines.append(notes or "")
    for shape in slide.shapes():
        lines += shape_lines(shape)
    pairs: list[tuple[velmora.Shape, str]] = slide.shape_texts(order="visual")
    lines += [f"{shape.id}: {text}" for shape, text in pairs]
    lines += slide.paragraphs() + [cell for table in slide.tables() for row in table for cell in row]
    for image in slide.images():
        data: bytes = slide.image_bytes(image)
        lines.append(f"{image.part} {image.content_type} {len(data)}")
    for embedded in slide.embedded_objects():
        lines.append(f"{embedded.prog_id} {len(slide.object_bytes(embedded))}")
    for chart in slide.charts():
        series: list[velmora.ChartSeries] = chart.series
        lines += [chart.title or "", *chart.kinds] + [v for s in series for v in s.values]
    for diagram in slide.diagrams():
        lines += [f"{level} {text}" for level, text in diagram.items]
    comments: list[velmora.Comment] = slide.comments()
    lines += [f"{c.author}: {c.text}" for c in comments]
    lines += [slide.hyperlink("rId1") or "", slide.notes_part() or "", slide.layout_part() or ""]
    lines.append(slide.comments_part() or "")
    return lines


def shape_lines(shape: velmora.Shape) -> list[str]:
    lines = [shape.kind, shape.name, str(shape.frame), shape.text or ""]
    paragraphs: Optional[list[velmora.Paragraph]] = shape.paragraphs
    for paragraph in paragraphs or []:
        runs: list[velmora.Run] = paragraph.runs
        lines += [paragraph.text, paragraph.bullet] + [f"{r.text} {r.bold} {r.size}" for r in runs]
    table: Optional[velmora.Table] = shape.table
    if table is not None:
        rows: list[velmora.Row] = table.rows
        cells: list[velmora.Cell] = [cell for row in rows for cell in row.cells]
        lines += [cell.text for cell in cells if cell.is_origin]
    for child in shape.children:
        lines += shape_lines(child)
    return lines


def built_deck(picture: bytes, font: bytes) -> bytes:
    """Every class of the writing API, chained as callers chain them."""
    from velmora import write

    theme = write.Theme("brand", colors={"accent1": "#112233"}, sizes={"body": 24}, font="Georgia")
    theme.embed_font(font).layout_background("title", write.Background.linear("#000000", "accent1", 45))
    sunset: write.Theme = write.Theme.preset(write.Theme.presets()[4])
    slide = (
        write.Slide("Title", layout="title_and_content", background=write.Background.gradient([(0, "dark1"), (100, "light1")]))
        .bullet(["plain ", write.Run("linked", link="https://example.com", color="hyperlink")], 1)
        .paragraph("centred", align="center", size=20)
        .text_box(1, 1, 4, 1, ["line", write.Paragraph("kept", bullet=True, space_after=6)])
        .table([["a", "b"], ["1", "2"]], x=1, y=3, w=4, h=1)
        .picture(picture, description="logo")
        .block(write.Table([["x"]], header=False))
        .columns(["left"], write.Picture(picture))
    )
    deck = write.Presentation(size=(10, 7.5), theme=theme, title="Built").add(slide)
    names: list[str] = [sunset.name, theme.colors["accent1"], str(theme.sizes["body"]), str(len(deck))]
    names += [run.text for run in write.Paragraph(["a", write.Run("b")]).runs]
    deck.save("built.pptx")
    return write.from_markdown("# " + " ".join(names), theme=sunset, size="standard").to_bytes() + deck.to_bytes()
