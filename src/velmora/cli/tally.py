"""What became of each deck of a run, for the line that closes a run over several."""

import dataclasses

from .commands import count


@dataclasses.dataclass
class Tally:
    skipped: int = 0  # left out by --skip-existing: their output file was already there
    read: int = 0
    failed: int = 0
    slides: int | None = None  # None when the command does not count slides (check, parts)
    status: int = 0  # the worst exit status met
    stopped: bool = False  # the reader of standard output went away
    interrupted: bool = False  # Ctrl-C

    def add(self, outcome):
        self.status = max(self.status, outcome.status)
        if not outcome.opened:
            self.failed += 1
            return
        self.read += 1
        if self.slides is not None:
            self.slides += outcome.slides

    def line(self, seconds):
        """`velmora: 120 decks read, 2 failed, 3455 slides, 4.1 s`, naming the skipped only when there were any."""
        counts = [f"{count(self.read, 'deck')} read", f"{self.failed} failed"]
        if self.skipped:
            counts.append(f"{self.skipped} skipped")
        if self.slides is not None:
            counts.append(count(self.slides, "slide"))
        return f"velmora: {', '.join(counts)}, {seconds:.1f} s" + (", interrupted" if self.interrupted else "")
