"""Memory exhaustion: every entry point reports an allocation failure as
MemoryError, whether it happened on the calling thread or a worker, and the
process goes on working. The calls run in a child process whose address
space is capped below what the deck's one slide inflates to."""

import json
import os
import subprocess
import sys

import pytest

CHILD = r'''
import json, resource, velmora
from decks import basic_deck, text_shape, zip_parts

small = zip_parts(basic_deck([text_shape(2, "still here")]))
parts = basic_deck([""])
head, tail = parts["ppt/slides/slide1.xml"].split("<p:grpSpPr/>")
parts["ppt/slides/slide1.xml"] = head + "<p:grpSpPr/>" + " " * (160 << 20) + tail
data = zip_parts(parts)
del parts, head, tail
limits = {"max_ratio": None}
document = velmora.Document(data=data, threads=THREADS, **limits)
calls = {
    "text": document.text,
    "markdown": document.markdown,
    "extract": document.extract,
    "slides": lambda: list(document),
    "slide": lambda: document[0],
    "Package.read": lambda: velmora.Package(data=data, **limits).read("/ppt/slides/slide1.xml"),
    "check_report": lambda: velmora.check_report(data=data, **limits),
}
used = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (used + (100 << 20), resource.RLIM_INFINITY))
outcomes = {}
for name, call in calls.items():
    try:
        call()
        outcome = "returned"
    except Exception as error:
        outcome = type(error).__name__ + ": " + str(error)
    outcomes[name] = [outcome, velmora.Document(data=small).text()]
print(json.dumps(outcomes))
'''


@pytest.fixture(scope="module", params=[1, 2], ids=["calling thread", "two workers"])
def outcomes(request):
    env = {**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)}
    script = CHILD.replace("THREADS", str(request.param))
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, env=env,
                          cwd=os.path.dirname(__file__), check=True)
    return json.loads(done.stdout)


@pytest.mark.parametrize("call", ["text", "markdown", "extract", "slides", "slide", "Package.read", "check_report"])
def test_memory_error_and_the_process_goes_on(outcomes, call):
    outcome, afterwards = outcomes[call]
    assert outcome == "MemoryError: "
    assert afterwards == "still here"
