"""Markdown to deck: one generated Markdown document turned into .pptx bytes
by velmora.write.from_markdown and by pandoc, in the same run, with the
ratio pandoc time / velmora time; then velmora alone on a 100,000-line
variant of the document.

Each section of the document has what a real one has: headings, bullets
nested three deep, an ordered list starting at 3, speaker notes, a code
fence, emphasis, strikethrough, inline code, entities, links and autolinks,
a nested block quote, a pipe table with alignment, formatting and an escaped
pipe, an HTML block and inline HTML, a picture (the small PNG of
tests/markdown_documents) and an image whose file is missing, which becomes
its alt text.

    python bench/markdown_import_bench.py [lines] [rounds]
    python bench/markdown_import_bench.py --document NAME [rounds]

`lines` is the size of the shared document (default 5000); each side runs
`rounds` times (default 3) and the best time is reported. With --document,
the document timed is NAME, one of the documents of tests/markdown_documents
(project_readme.md, talk_outline.md) or a path, and there is no 100,000-line
run. pandoc is timed as a command (`pandoc -f markdown -t pptx -o out.pptx
in.md`), which is how it is used; its start-up is part of its time.

Both find pictures in tests/markdown_documents (velmora's `base`, pandoc's
working folder). pandoc starts a slide at each `##` heading (--slide-level
2), as velmora does, and keeps a `###` heading in the slide, where velmora
starts one. pandoc stops at an image it cannot embed (a missing file, or a
remote one when offline), so a Lua filter gives it the alt text instead,
which velmora puts there itself (with a warning, left unprinted).

Last, hostile inputs (unbalanced emphasis, deep nesting, a table 100,000
columns wide, control characters) are imported at two sizes, and the growth
of the time from one to four times the size is printed: about 4 is linear.
"""

import argparse
import pathlib
import subprocess
import tempfile
import time
import warnings

import velmora
from velmora import write

DOCUMENTS = pathlib.Path(__file__).resolve().parents[1] / "tests" / "markdown_documents"

SECTION = """## Section {n}: *quarterly* review

- Revenue grew **{n} percent** in the `north_east` region
  - Driven by snake_case_accounts and new _partners_
  - Costs flat
    - Hiring on plan
- Risks: supply and **pricing**, see <https://example.com/risks/{n}>

3. Close the books
4. Publish the report to <kbd>finance</kbd>

Plain text with `inline code`, *emphasis*, ~~old figures~~ and a [link](https://example.com/{n}).
Seats: 2 * 3 per table &mdash; as agreed.

> The quarter closed on time.
> > Everyone said so, twice.

| Region | Sales | Change |
|:-------|------:|:------:|
| North  | {n}00 | **+4%** |
| South \\| East | 2 * 3 | `n/a` |

<details>
<summary>How section {n} was measured</summary>
Figures are unaudited.
</details>

![Pipeline for section {n}](pipeline.png)

![Chart for section {n}](charts/missing.png)

```python
def total(rows):
    return sum(row["amount_{n}"] for row in rows)
```

Notes: say why section {n} matters
and what comes next

"""

# An image pandoc could not embed (remote, or no such file) becomes its alt text.
ALT_TEXT_FILTER = """function Image(image)
  local file = not image.src:match("^%a[%w+.-]*:") and io.open(image.src)
  if file then
    file:close()
    return nil
  end
  return image.caption
end
"""


def document(lines):
    """At least `lines` lines: a title slide, then numbered sections."""
    parts, count, n = ["# Generated deck\n\n"], 2, 0
    while count < lines:
        section = SECTION.format(n=n)
        parts.append(section)
        count += section.count("\n")
        n += 1
    return "".join(parts)


def best_seconds(work, rounds):
    best = float("inf")
    for _ in range(rounds):
        start = time.perf_counter()
        result = work()
        best = min(best, time.perf_counter() - start)
    return best, result


def with_velmora(text):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # one per missing image
        return write.from_markdown(text, base=DOCUMENTS).to_bytes()


def with_pandoc(source, target, alt_text_filter):
    subprocess.run(["pandoc", "-f", "markdown", "-t", "pptx", "--slide-level", "2", "--lua-filter",
                    str(alt_text_filter), "-o", str(target), str(source)],
                   check=True, cwd=DOCUMENTS, stderr=subprocess.DEVNULL)
    return target.read_bytes()


def compare(text, rounds):
    with tempfile.TemporaryDirectory() as folder:
        source, target, alt_text_filter = (pathlib.Path(folder) / name for name in ("in.md", "out.pptx", "alt.lua"))
        source.write_text(text, encoding="utf-8")
        alt_text_filter.write_text(ALT_TEXT_FILTER)
        theirs, their_deck = best_seconds(lambda: with_pandoc(source, target, alt_text_filter), rounds)
    ours, our_deck = best_seconds(lambda: with_velmora(text), rounds)
    print(f"document: {text.count(chr(10))} lines, {len(text) / 1e3:.0f} kB")
    for label, data in (("velmora", our_deck), ("pandoc", their_deck)):
        print(f"{label:8} {velmora.Document(data=data).slide_count:5} slides, {len(data) / 1e6:.2f} MB")
    print(f"velmora   {ours * 1e3:9.1f} ms")
    print(f"pandoc    {theirs * 1e3:9.1f} ms")
    print(f"pandoc/velmora {theirs / ours:.1f}x")


# Inputs that make careless parsers quadratic, each as a function of a size.
HOSTILE = {
    "unbalanced emphasis": lambda n: "**a*" * n,
    "nested brackets": lambda n: "[" * n + "x" + "]" * n,
    "backticks": lambda n: "`a" * n,
    "nested quotes": lambda n: ">" * n + " x",
    "nested list levels": lambda n: "- " * n + "x",
    "wide table": lambda n: "|h" * n + "|\n" + "|---" * n + "|\n" + "|c" * n + "|\n",
    "control characters": lambda n: "a\x01\xff" * n,
}


def hostile():
    """Import time (the deck unwritten) at sizes n and 4n: a ratio near 4 is
    linear, near 16 quadratic."""
    for name, make in HOSTILE.items():
        seconds = [best_seconds(lambda: write.from_markdown(make(n)), 3)[0] for n in (25_000, 100_000)]
        print(f"{name:20} {seconds[0] * 1e3:7.1f} ms at 25,000, {seconds[1] * 1e3:7.1f} ms at 100,000: "
              f"x{seconds[1] / seconds[0]:.1f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--document", help="a document of tests/markdown_documents, or a path, instead")
    parser.add_argument("sizes", nargs="*", type=int, help="[lines] [rounds], or [rounds] with --document")
    options = parser.parse_args()
    if options.document:
        path = DOCUMENTS / options.document
        text = (path if path.is_file() else pathlib.Path(options.document)).read_text(encoding="utf-8")
        compare(text, rounds=options.sizes[0] if options.sizes else 3)
        return
    lines = options.sizes[0] if options.sizes else 5000
    compare(document(lines), rounds=options.sizes[1] if len(options.sizes) > 1 else 3)
    large = document(100_000)
    seconds, deck = best_seconds(lambda: with_velmora(large), 1)
    print(f"velmora, {large.count(chr(10))} lines: {seconds * 1e3:.1f} ms, "
          f"{velmora.Document(data=deck).slide_count} slides, {len(deck) / 1e6:.2f} MB")
    hostile()


if __name__ == "__main__":
    main()
