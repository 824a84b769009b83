"""Shared fixtures of the karven module's tests: the built karven-cli and the
libraries of the build (from the environment CTest sets), the examples, and a
way to run the tool as a process."""

import json
import os
import subprocess
from pathlib import Path

import pytest

import karven

SOURCE = Path(__file__).resolve().parents[2]
EXAMPLES = SOURCE / "examples"


def _built(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.skip(f"{variable} is not set (the suites run through ctest)")
    return path


@pytest.fixture
def cli():
    """Runs karven-cli with the arguments; returns the finished process. With
    check set, a different exit status fails the test."""
    tool = _built("KARVEN_CLI")

    def run(*args, check=0, stdin=None):
        done = subprocess.run([tool, *map(str, args)], capture_output=True, text=True,
                              timeout=120, input=stdin)
        if check is not None and done.returncode != check:
            raise AssertionError(f"karven-cli {' '.join(map(str, args))}: exit "
                                 f"{done.returncode}, expected {check}\n{done.stderr}")
        return done

    run.json = lambda *args: json.loads(run(*args, "--json").stdout)
    return run


@pytest.fixture
def example_library():
    """A real function library of the build: the extended Rosenbrock function of
    three variables (examples/library)."""
    return _built("KARVEN_EXAMPLE_LIB")


@pytest.fixture
def slow_library():
    """A real library whose func takes about 10 ms: (x0 - 1)^2 + (x1 - 2)^2."""
    return _built("KARVEN_SLOW_LIB")


@pytest.fixture
def example():
    return lambda name: str(EXAMPLES / name)


@pytest.fixture
def rosenbrock():
    return karven.Problem.load(str(EXAMPLES / "rosenbrock.karven"))
