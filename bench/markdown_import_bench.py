"""Markdown to deck: one generated Markdown document (headings, bullets,
nested bullets, speaker notes, code fences, emphasis) turned into .pptx bytes
by velmora.write.from_markdown and by pandoc, in the same run, with the
ratio pandoc time / velmora time; then velmora alone on a 100,000-line
variant of the document.

    python bench/markdown_import_bench.py [lines] [rounds]

`lines` is the size of the shared document (default 5000); each side runs
`rounds` times (default 3) and the best time is reported. pandoc is timed as
a command (`pandoc -f markdown -t pptx -o out.pptx in.md`), which is how it
is used; its start-up is part of its time.
"""

import pathlib
import subprocess
import sys
import tempfile
import time

import velmora
from velmora import write

SECTION = """## Section {n}: *quarterly* review

- Revenue grew **{n} percent** in the `north_east` region
  - Driven by snake_case_accounts and new _partners_
  - Costs flat
    - Hiring on plan
- Risks: supply and **pricing**
1. Close the books
2) Publish the report

Plain text with `inline code`, *emphasis* and a [link](https://example.com/{n}).

```python
def total(rows):
    return sum(row["amount_{n}"] for row in rows)
```

Notes: say why section {n} matters
and what comes next

"""


def document(lines):
    """At least `lines` lines: a title slide, then numbered sections. The
    title has no text under it, so pandoc takes the sections' level as the
    slide level, as velmora does."""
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
    return write.from_markdown(text).to_bytes()


def with_pandoc(source, target):
    subprocess.run(["pandoc", "-f", "markdown", "-t", "pptx", "-o", str(target), str(source)], check=True)
    return target.read_bytes()


def main():
    lines = int(sys.argv[1]) if len(sys.argv) > 1 else 5000
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    text = document(lines)
    with tempfile.TemporaryDirectory() as folder:
        source, target = pathlib.Path(folder) / "in.md", pathlib.Path(folder) / "out.pptx"
        source.write_text(text, encoding="utf-8")
        theirs, their_deck = best_seconds(lambda: with_pandoc(source, target), rounds)
    ours, our_deck = best_seconds(lambda: with_velmora(text), rounds)
    print(f"document: {text.count(chr(10))} lines, {len(text) / 1e3:.0f} kB")
    for label, data in (("velmora", our_deck), ("pandoc", their_deck)):
        print(f"{label:8} {velmora.Document(data=data).slide_count:5} slides, {len(data) / 1e6:.2f} MB")
    print(f"velmora   {ours * 1e3:9.1f} ms")
    print(f"pandoc    {theirs * 1e3:9.1f} ms")
    print(f"pandoc/velmora {theirs / ours:.1f}x")
    large = document(100_000)
    seconds, deck = best_seconds(lambda: with_velmora(large), 1)
    print(f"velmora, {large.count(chr(10))} lines: {seconds * 1e3:.1f} ms, "
          f"{velmora.Document(data=deck).slide_count} slides, {len(deck) / 1e6:.2f} MB")


if __name__ == "__main__":
    main()
