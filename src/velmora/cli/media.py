"""Pictures written out of a deck: by `velmora images`, and for Markdown's
image links with `--extract-media`."""

import mimetypes
import os
import pathlib
import re
import urllib.parse


def deck_pictures(document):
    """(slide, image, file name) for every picture stored in the deck, named
    by slide and shape; pictures linked from outside the package have no bytes
    and are left out."""
    taken = set()
    for slide in document:
        for image in slide.images():
            if image.part is None:
                continue
            name = unused_name(f"slide{slide.number}-shape{image.shape_id}", extension(image), taken)
            taken.add(name)
            yield slide, image, name


def extension(image):
    by_type = image.content_type and mimetypes.guess_extension(image.content_type)
    return by_type or pathlib.PurePosixPath(image.part).suffix or ".bin"


def unused_name(stem, suffix, taken):
    """`stem + suffix`, numbered when a shape holds more than one picture."""
    name, number = stem + suffix, 1
    while name in taken:
        number += 1
        name = f"{stem}-{number}{suffix}"
    return name


def extract_media(document, markdown, folder, markdown_home):
    """Writes each picture part once into `folder` and points the Markdown's
    image links at those files, relative to the folder the Markdown goes to."""
    written = {}
    for slide, image, name in deck_pictures(document):
        if image.part in written:
            continue
        folder.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(slide.image_bytes(image))
        written[image.part] = folder / name
    for part, file in written.items():
        link = urllib.parse.quote(pathlib.Path(os.path.relpath(file, markdown_home)).as_posix())
        markdown = image_links_to(part).sub(lambda found: found.group(1) + link + ")", markdown)
    return markdown


def image_links_to(part):
    """Markdown image links whose target is the part, written as the renderer
    writes it: without the leading slash, spaces as %20."""
    target = part.lstrip("/").replace(" ", "%20")
    return re.compile(r"(!\[(?:[^\]\\]|\\.)*\]\()" + re.escape(target) + r"\)")
