"""Writing a deck's output file whole, so that a run cut short leaves no
file that passes for a finished one, and no temporary file either."""

import os
import secrets
import threading

# The temporary files being written now, and whether the run is being
# abandoned: then no new one is begun, and those begun are removed.
_lock = threading.Lock()
_writing: set = set()
_abandoned = False


class Abandoned(Exception):
    """The run was interrupted before this file was begun."""


def write_whole(target, text):
    """Writes `text` as UTF-8 under a temporary name in `target`'s folder and
    renames it to `target` once it is on disk: `target` is either absent, as
    it was, or complete. The temporary name is short and fixed in form, so a
    long deck name cannot push it past the file system's limit."""
    temporary = target.with_name(f".velmora-{secrets.token_hex(6)}.part")
    with _lock:
        if _abandoned:
            raise Abandoned(str(target))
        _writing.add(temporary)
    try:
        with open(temporary, "x", encoding="utf-8") as file:
            file.write(text)
            file.flush()
            os.fsync(file.fileno())
        os.replace(temporary, target)
    except BaseException:
        temporary.unlink(missing_ok=True)
        raise
    finally:
        with _lock:
            _writing.discard(temporary)


def abandon_writing():
    """Removes every temporary file being written and lets no other begin:
    the run stops without waiting for the threads that write them."""
    global _abandoned
    with _lock:
        _abandoned = True
        for temporary in _writing:
            temporary.unlink(missing_ok=True)
