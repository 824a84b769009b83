"""The package as a user installs it: pip into a virtual environment from a copy
of the sources (its native part taken from the build tree the suites run in, so
nothing is compiled again), and cmake --install into a prefix; each imported by a
fresh interpreter from another folder, with no PYTHONPATH, and solving."""

import json
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

SOURCE = Path(__file__).resolve().parents[2]

# Run by the installed package: where it came from, its version by the module
# and by the metadata, and one solve.
SOLVE = r"""
import importlib.metadata as metadata, json, karven
res = karven.minimize(lambda x: (x[0] - 1) ** 2 + (x[1] + 2) ** 2, [0, 0],
                      bounds=[(-5, 5), (-5, 5)], seed=1)
meta = metadata.metadata("karven") if %(metadata)s else {}
print(json.dumps({"file": karven.__file__, "version": karven.__version__,
                  "meta_version": meta.get("Version"), "license": meta.get("License"),
                  "x": list(res.x), "success": bool(res.success)}))
"""


def project_version():
    text = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"project\s*\(\s*KARVEN\s+VERSION\s+([0-9.]+)", text).group(1)


@pytest.fixture
def build_tree():
    tree = os.environ.get("KARVEN_BUILD_TREE")
    if not tree:
        pytest.skip("KARVEN_BUILD_TREE is not set (the suites run through ctest)")
    return Path(tree)


def clean_environment(tmp_path):
    """The environment without the suites' PYTHONPATH, pip's cache and version check
    kept out of the home folder."""
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONHOME")}
    env.update(PIP_NO_CACHE_DIR="1", PIP_DISABLE_PIP_VERSION_CHECK="1",
               PIP_NO_INPUT="1", XDG_CACHE_HOME=str(tmp_path / "cache"))
    return env


def run(command, env, cwd, timeout=240):
    done = subprocess.run(list(map(str, command)), env=env, cwd=cwd, capture_output=True,
                          text=True, timeout=timeout)
    assert done.returncode == 0, (f"{' '.join(map(str, command))}: exit {done.returncode}\n"
                                  f"{done.stdout[-4000:]}\n{done.stderr[-4000:]}")
    return done.stdout


def solve_with(python, env, cwd, metadata):
    out = run([python, "-c", SOLVE % {"metadata": metadata}], env, cwd)
    return json.loads(out.strip().splitlines()[-1])


def assert_solved(found):
    assert found["version"] == project_version()
    assert found["success"]
    assert found["x"] == pytest.approx([1.0, -2.0], abs=1e-3)


@pytest.fixture(scope="module")
def sources(tmp_path_factory):
    """A copy of the checkout as a user has it: no build trees, no repository."""
    copy = tmp_path_factory.mktemp("checkout") / "src"
    shutil.copytree(SOURCE, copy, ignore=lambda folder, names: [
        n for n in names if n in (".git", "__pycache__") or
        (Path(folder) == SOURCE and (n == "build" or n.startswith("build-")))])
    return copy


def pip_install(tmp_path, sources, build_dir, own_pip=True):
    """A fresh virtual environment and pip's install of the sources into it, the native
    part from build_dir; returns the environment's folder, the variables and pip's
    finished process. Without own_pip the environment gets no pip of its own (quicker)
    and the system's runs in it."""
    env = clean_environment(tmp_path)
    venv = tmp_path / "V"
    run([sys.executable, "-m", "venv", "--system-site-packages",
         *([] if own_pip else ["--without-pip"]), venv], env, tmp_path)
    pip = [venv / "bin" / "pip"] if own_pip else [venv / "bin" / "python", "-m", "pip"]
    done = subprocess.run(
        [*pip, "install", "--no-build-isolation", "--no-index", "."],
        env=dict(env, KARVEN_CMAKE_BUILD_DIR=str(build_dir)), cwd=sources,
        capture_output=True, text=True, timeout=240)
    return venv, env, done


def test_pip_installs_into_a_venv_and_it_imports_from_any_folder(tmp_path, sources,
                                                                 build_tree):
    venv, env, done = pip_install(tmp_path, sources, build_tree)
    assert done.returncode == 0, done.stdout[-4000:] + done.stderr[-4000:]

    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    found = solve_with(venv / "bin" / "python", env, elsewhere, True)
    assert_solved(found)
    assert Path(found["file"]).is_relative_to(venv), found["file"]
    assert found["meta_version"] == project_version()
    assert found["license"] == "MIT"
    # The licences travel with the package.
    dist_info = next((venv / "lib").glob(f"python3*/site-packages/karven-{project_version()}"
                                         ".dist-info"))
    assert {"LICENSE", "THIRD-PARTY.md"} <= {p.name for p in dist_info.rglob("*")}


def test_pip_names_a_build_folder_that_is_no_cmake_tree_and_installs_nothing(
        tmp_path, sources):
    empty = tmp_path / "empty"
    empty.mkdir()
    venv, env, done = pip_install(tmp_path, sources, empty, own_pip=False)
    assert done.returncode != 0
    assert f"KARVEN_CMAKE_BUILD_DIR={empty}: not a CMake build tree" in done.stdout + done.stderr
    imported = subprocess.run([venv / "bin" / "python", "-c", "import karven"], env=env,
                              cwd=tmp_path, capture_output=True, text=True)
    assert "No module named 'karven'" in imported.stderr


def cache_entry(tree, name):
    text = (tree / "CMakeCache.txt").read_text()
    return re.search(rf"^{name}:[A-Z]+=(.*)$", text, re.MULTILINE).group(1)


def test_cmake_installs_where_the_interpreter_looks(tmp_path, build_tree):
    python = cache_entry(build_tree, "Python_EXECUTABLE")
    prefix = cache_entry(build_tree, "CMAKE_INSTALL_PREFIX")
    env = clean_environment(tmp_path)
    staging = tmp_path / "prefix"
    run(["cmake", "--install", build_tree, "--prefix", staging], env, tmp_path)
    native = list(staging.rglob("karven/_karven*.so"))
    assert len(native) == 1, native
    package = native[0].parent
    assert (package / "__init__.py").is_file()
    folder = package.parent.relative_to(staging)

    # That folder, under the configured prefix, is on the interpreter's own path.
    looked = run([python, "-c", "import sys; print('\\n'.join(sys.path))"], env,
                 tmp_path).splitlines()
    assert os.path.join(prefix, folder) in looked, (prefix, folder, looked)

    env["PYTHONPATH"] = str(staging / folder)
    found = solve_with(python, env, tmp_path, False)
    assert_solved(found)
    assert Path(found["file"]).is_relative_to(staging)
