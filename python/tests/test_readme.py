"""The walk of python/README.md runs as written: its Python blocks, in order,
in one namespace, from the folder of the sources; and the output it shows is
what those blocks print."""

import contextlib
import io
import os
import re
from pathlib import Path

import karven  # noqa: F401 (the walk imports it itself)

README = Path(__file__).resolve().parents[1] / "README.md"


def blocks():
    """Each ```python block with the indented output block after it, if any."""
    text = README.read_text()
    found = []
    for match in re.finditer(r"```python\n(.*?)```\n((?:\n|    [^\n]*\n)*)", text, re.S):
        shown = [line[4:] for line in match.group(2).split("\n") if line.startswith("    ")]
        found.append((match.group(1), "\n".join(shown)))
    return found


def test_the_walk_runs_and_prints_what_it_shows(monkeypatch):
    monkeypatch.chdir(README.parents[1])
    namespace = {}
    walked = blocks()
    assert len(walked) >= 6
    for code, shown in walked:
        printed = io.StringIO()
        with contextlib.redirect_stdout(printed):
            exec(compile(code, str(README), "exec"), namespace)
        if shown:
            assert printed.getvalue().rstrip("\n") == shown, code
    assert os.path.exists(os.path.join(namespace["folder"], "front.set"))
