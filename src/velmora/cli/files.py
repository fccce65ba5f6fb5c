"""Writing a deck's output file whole, so that a run cut short leaves no
file that passes for a finished one."""

import os
import secrets


def write_whole(target, text):
    """Writes `text` as UTF-8 under a temporary name in `target`'s folder and
    renames it to `target` once it is on disk: `target` is either absent, as
    it was, or complete. The temporary name is short and fixed in form, so a
    long deck name cannot push it past the file system's limit."""
    temporary = target.with_name(f".velmora-{secrets.token_hex(6)}.part")
    try:
        with open(temporary, "x", encoding="utf-8") as file:
            file.write(text)
            file.flush()
            os.fsync(file.fileno())
        os.replace(temporary, target)
    except BaseException:
        temporary.unlink(missing_ok=True)
        raise
