"""The type stubs: every public name of the extension has a stub, and a
typed program using the reading API passes mypy --strict."""

import ast
import pathlib
import shutil
import subprocess
import sys

import pytest

import velmora
import velmora._velmora as native

STUBS = pathlib.Path(velmora.__file__).with_name("_velmora.pyi")


def stub_names():
    tree = ast.parse(STUBS.read_text())
    names = set()
    for node in tree.body:
        if isinstance(node, (ast.ClassDef, ast.FunctionDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
            names.add(node.target.id)
    return names


def test_stubs_ship_with_the_package():
    assert STUBS.is_file()
    assert STUBS.with_name("py.typed").is_file()


def test_every_public_name_has_a_stub():
    public = {name for name in dir(native) if not name.startswith("_")} | {"__version__"}
    assert public - stub_names() == set()


def test_stub_classes_match_the_attributes():
    tree = ast.parse(STUBS.read_text())
    for node in tree.body:
        if not isinstance(node, ast.ClassDef) or not hasattr(native, node.name):
            continue
        declared = {item.name for item in node.body if isinstance(item, ast.FunctionDef)}
        actual = {name for name in vars(getattr(native, node.name)) if not name.startswith("_")}
        assert actual - declared == set(), node.name


def test_typed_example_passes_mypy_strict():
    pytest.importorskip("mypy")
    example = pathlib.Path(__file__).with_name("typed_example.py")
    run = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental", str(example)],
                         capture_output=True, text=True, check=False)
    assert run.returncode == 0, run.stdout + run.stderr


def test_chunks_and_integrations_pass_mypy_strict(tmp_path):
    for framework in ("mypy", "langchain_core", "llama_index.core", "markitdown"):
        pytest.importorskip(framework, reason=f"{framework} is not installed (pip install velmora[test] installs it)")
    # A copy of the package's sources and stubs, so that mypy's source root
    # holds nothing else (an installed package's folder holds every other
    # installed module, which mypy would take for sources shadowing libraries).
    package = pathlib.Path(velmora.__file__).parent
    shutil.copytree(package, tmp_path / "velmora", ignore=shutil.ignore_patterns("*.so", "__pycache__"))
    integrations = sorted(f"velmora/integrations/{path.name}" for path in (package / "integrations").glob("*.py"))
    modules = ["velmora/_chunks.py", "velmora/_deck_rows.py", "velmora/_deck_paths.py", "velmora/_deck_worker.py",
               *integrations]
    # The cluster modules are checked when their frameworks are there.
    for framework, module in (("dask.dataframe", "velmora/dask.py"), ("ray.data", "velmora/ray.py")):
        try:
            __import__(framework)
        except ImportError:
            continue
        modules.append(module)
    run = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental", *modules],
                         capture_output=True, text=True, check=False, cwd=tmp_path)
    assert run.returncode == 0, run.stdout + run.stderr
