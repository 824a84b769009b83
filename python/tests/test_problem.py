"""karven.Problem: the problem file shared with karven-cli byte for byte, the
slots' texts, libraries and Python functions, and the refusals."""

import gc
import os
import subprocess
import sys
import weakref

import numpy as np
import pytest

import karven

ROSENBROCK = "(x0,x1)=100*sqr(x1-sqr(x0))+sqr(1-x0)"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def test_a_new_problem_is_the_new_document_of_the_command_line(cli, tmp_path):
    cli("new", tmp_path / "cli.karven")
    problem = karven.Problem()
    assert (problem.variable_count, problem.accuracy, problem.type) == (3, 0.01, "mono")
    np.testing.assert_array_equal(problem.lower_bounds, [-12, -12, -12])
    problem.save(str(tmp_path / "module.karven"))
    assert read(tmp_path / "module.karven") == read(tmp_path / "cli.karven")


@pytest.mark.parametrize("name", ["rosenbrock.karven", "constrained.karven",
                                  "two-objectives.karven", "front.karven"])
def test_example_files_come_back_byte_for_byte(example, tmp_path, name):
    karven.Problem.load(example(name)).save(str(tmp_path / name))
    assert read(tmp_path / name) == read(example(name))


def define_everything(cli, path, library):
    cli("define", path, "--variables", 4, "--equalities", 1, "--constraints", 3,
        "--objectives", 2, "--accuracy", "0.001", "--type", "multi",
        "--objective", "0=" + ROSENBROCK, "--library", f"1={library}",
        "--objective", "4=(x0)=sin(x0)", "--equality", "0=(x0,x1)=x0-2*x1+1",
        "--inequality", "2=(x0,x1)=sqr(x0)/4+sqr(x1)-1", "--inequality", "7=(x0,x1,x2,x3)=x3",
        "--select", 4, "--active", "0,1", "--multiplier", "0=0.25", "--multiplier", "1=0.75",
        "--box", "-3:3", "--box", "2=-1.5:0.5")


def test_a_problem_of_every_kind_of_field_goes_both_ways(cli, tmp_path, example_library):
    define_everything(cli, tmp_path / "cli.karven", example_library)

    # karven-cli's file read by the module and written again: the same bytes.
    loaded = karven.Problem.load(str(tmp_path / "cli.karven"), trust_libraries=True)
    loaded.save(str(tmp_path / "again.karven"))
    assert read(tmp_path / "again.karven") == read(tmp_path / "cli.karven")
    assert loaded.objective(1).kind == "library" and loaded.objective(1).loaded
    assert loaded.active_objectives == [0, 1]
    np.testing.assert_array_equal(loaded.multipliers[:3], [0.25, 0.75, 0.0])

    # The same problem built in Python: the same bytes as well.
    problem = karven.Problem()
    problem.variable_count = 4
    problem.equality_count = 1
    problem.constraint_count = 3
    problem.objective_count = 2
    problem.accuracy = 0.001
    problem.type = "multi"
    problem.set_objective(0, ROSENBROCK)
    problem.set_objective(1, library=example_library)
    problem.set_objective(4, "(x0)=sin(x0)")
    problem.set_equality(0, "(x0,x1)=x0-2*x1+1")
    problem.set_inequality(2, "(x0,x1)=sqr(x0)/4+sqr(x1)-1")
    problem.set_inequality(7, "(x0,x1,x2,x3)=x3")
    problem.selected_objective = 4
    problem.active_objectives = [0, 1]
    problem.multipliers = [0.25, 0.75]
    problem.set_box(-3, 3)
    problem.set_box(-1.5, 0.5, index=2)
    problem.save(str(tmp_path / "module.karven"))
    assert read(tmp_path / "module.karven") == read(tmp_path / "cli.karven")

    # And karven-cli reads the module's file as its own.
    shown = cli("show", tmp_path / "module.karven", "--trust-libraries").stdout
    assert shown == cli("show", tmp_path / "cli.karven", "--trust-libraries").stdout


def test_libraries_load_only_when_trusted(cli, tmp_path, example_library):
    path = tmp_path / "library.karven"
    cli("define", path, "--library", f"0={example_library}")
    with pytest.warns(karven.LoadWarning, match="not loaded \\(no trust_libraries=True\\)"):
        untrusted = karven.Problem.load(str(path))
    slot = untrusted.objective(0)
    assert (slot.kind, slot.text, slot.loaded) == ("library", example_library, False)
    with pytest.raises(ValueError, match="^Function is undefined$"):
        untrusted.evaluate([1, 1, 1])
    untrusted.save(str(tmp_path / "kept.karven"))  # the path is saved again unchanged
    assert read(tmp_path / "kept.karven") == read(path)

    trusted = karven.Problem.load(str(path), trust_libraries=True)
    assert trusted.evaluate([1, 1, 1]) == 0.0  # the extended Rosenbrock function
    assert trusted.evaluate([0, 0, 0]) == 2.0


def test_texts_compile_at_once_and_a_refused_text_keeps_the_slot(rosenbrock):
    with pytest.raises(ValueError, match=r'^Syntax error at character 9 \("\*2"\)$'):
        rosenbrock.set_objective(0, "(x0)=x0+*2")
    with pytest.raises(ValueError, match="^Expression too complex$"):
        rosenbrock.set_objective(0, "(x0)=" + "+".join(["x0"] * 60))
    assert rosenbrock.objective(0).text == ROSENBROCK
    assert rosenbrock.evaluate([1, 1]) == 0.0
    with pytest.raises(ValueError, match="^Logarithm, nonpositive argument$"):
        rosenbrock.set_objective(0, "(x0,x1)=ln(x0)")
        rosenbrock.evaluate([0, 0])
    rosenbrock.set_objective(0, None)
    assert rosenbrock.objective(0).kind == "empty"


def test_a_text_of_the_file_that_does_not_compile_is_named(example, tmp_path):
    data = bytearray(read(example("rosenbrock.karven")))
    data[1624:1724] = b"(x0)=ln(".ljust(100, b"\0")
    (tmp_path / "broken.karven").write_bytes(bytes(data))
    with pytest.warns(karven.LoadWarning, match="objective slot 0: '\\(x0\\)=ln\\(' does not "
                                                "compile \\(Syntax error"):
        problem = karven.Problem.load(str(tmp_path / "broken.karven"))
    assert problem.objective(0).kind == "empty"


def test_python_functions_are_evaluated_but_never_saved(tmp_path):
    problem = karven.Problem()
    problem.variable_count = 2
    seen = []

    def f(x):
        seen.append(x)
        return float(x[0] * 10 + x[1])

    problem.set_inequality(5, lambda x: x[0])
    problem.set_objective(0, f)
    assert problem.objective(0).function is f
    assert problem.inequality(5).kind == "python" and problem.inequality(5).active
    assert problem.evaluate([3, 4]) == 34.0
    assert isinstance(seen[0], np.ndarray) and seen[0].dtype == np.float64
    np.testing.assert_array_equal(seen[0], [3, 4])

    target = tmp_path / "p.karven"
    with pytest.raises(ValueError, match="^the function of objective slot 0 is a Python "
                                         "function; a problem file has no place for it"):
        problem.save(str(target))
    problem.set_objective(0, "(x0)=x0")
    with pytest.raises(ValueError, match="inequality slot 5 is a Python function"):
        problem.save(str(target))
    assert not target.exists()
    problem.set_inequality(5, None)
    assert not problem.inequality(5).active
    problem.save(str(target))
    assert karven.Problem.load(str(target)).objective(0).text == "(x0)=x0"


def test_a_python_function_that_refers_to_its_problem_is_collected():
    class Sentinel:
        pass

    sentinel = Sentinel()
    problem = karven.Problem()
    # The function refers to the problem, the problem to the function.
    problem.set_objective(0, lambda x, held=(sentinel, problem): held[1].accuracy)
    alive = weakref.ref(sentinel)
    del sentinel, problem
    gc.collect()
    assert alive() is None


def test_a_python_function_that_returns_no_number_is_named():
    problem = karven.Problem()
    problem.set_objective(3, lambda x: "one")
    problem.selected_objective = 3
    with pytest.raises(TypeError, match="^the Python function of objective slot 3 returned str, "
                                        "not a number$"):
        problem.evaluate([0, 0, 0])
    problem.set_objective(3, lambda x: np.float32(2.5))  # anything float() takes
    assert problem.evaluate([0, 0, 0]) == 2.5


def test_files_that_are_no_problem_files_are_refused(example, tmp_path):
    short = tmp_path / "short.karven"
    short.write_bytes(read(example("rosenbrock.karven"))[:100])
    (tmp_path / "empty.karven").write_bytes(b"")
    cases = [
        (tmp_path / "missing.karven", OSError, "Failed to open document. No such file"),
        (short, ValueError, "Unexpected file format. The file ends after 100 of 23960 bytes"),
        (tmp_path / "empty.karven", ValueError, "the file is empty"),
        (tmp_path, ValueError, "is a directory, not a problem file"),
    ]
    for path, error, says in cases:
        with pytest.raises(error, match=says):
            karven.Problem.load(str(path))


def test_file_names_with_a_nul_character_are_refused_naming_the_whole_name(rosenbrock,
                                                                          tmp_path):
    (tmp_path / "a").write_bytes(b"")  # what the name would be cut to
    name = str(tmp_path / "a") + "\0b"
    for act in (lambda: karven.Problem.load(name), lambda: rosenbrock.save(name),
                lambda: karven.ParetoSet.load(name), lambda: karven.ParetoSet().save(name)):
        with pytest.raises(ValueError, match=r"a\\x00b: a file name cannot hold a NUL character"):
            act()
    assert read(tmp_path / "a") == b""


def test_refusals_of_files_whose_text_is_not_utf8_keep_their_message(tmp_path):
    bad = tmp_path / "bad.set"
    bad.write_bytes(b"       1       0       0       1       1\n x0 f0\n 1.0 \xff\xfe\n")
    with pytest.raises(ValueError) as refused:
        karven.ParetoSet.load(str(bad))
    assert "\\xff\\xfe" in str(refused.value) and "line 3" in str(refused.value)


def test_files_read_through_fifos_fed_by_a_thread_of_the_same_program(example, tmp_path):
    # Loading while another thread of the program writes the FIFO, saving
    # while another reads it: in a child
    # process, so that a program that hangs fails the test instead of the suite.
    script = """
import os, sys, threading, karven
problem_fifo, set_fifo, problem_bytes, set_text = sys.argv[1:5]
os.mkfifo(problem_fifo)
os.mkfifo(set_fifo)
def feed(path, data):
    with open(path, "wb") as f:
        f.write(data)
with open(problem_bytes, "rb") as f:
    problem_data = f.read()
threading.Thread(target=feed, args=(problem_fifo, problem_data)).start()
problem = karven.Problem.load(problem_fifo)
threading.Thread(target=feed, args=(set_fifo, set_text.encode())).start()
points = karven.ParetoSet.load(set_fifo)
# And written into, as another thread reads them.
got = {}
def drain(path):
    with open(path, "rb") as f:
        got[path] = f.read()
for path, save in ((problem_fifo, problem.save), (set_fifo, points.save)):
    reader = threading.Thread(target=drain, args=(path,))
    reader.start()
    save(path)
    reader.join()
print(problem.variable_count, len(points), got[problem_fifo] == problem_data,
      got[set_fifo].decode() == points.text())
"""
    set_text = "       1       0       0       2       1\n x0 f0 f1\n 1.0 2.0 3.0\n"
    done = subprocess.run([sys.executable, "-c", script, str(tmp_path / "p.fifo"),
                           str(tmp_path / "s.fifo"), example("rosenbrock.karven"), set_text],
                          capture_output=True, text=True, timeout=20)
    assert (done.returncode, done.stdout) == (0, "2 1 True True\n"), done.stderr


def test_a_save_that_fails_raises_and_keeps_the_old_file(rosenbrock, tmp_path):
    with pytest.raises(OSError, match="Failed to save document. No such file or directory"):
        rosenbrock.save(str(tmp_path / "no" / "such" / "dir.karven"))
    rosenbrock.equality_count = 2
    with pytest.raises(ValueError, match="the equalities \\(2\\) outnumber the constraints"):
        rosenbrock.save(str(tmp_path / "p.karven"))
    assert not os.path.exists(tmp_path / "p.karven")


@pytest.mark.parametrize("change, error, says", [
    (lambda p: setattr(p, "variable_count", 0), ValueError, "1 ... 100"),
    (lambda p: setattr(p, "variable_count", 101), ValueError, "1 ... 100"),
    (lambda p: setattr(p, "constraint_count", 101), ValueError, "0 ... 100"),
    (lambda p: setattr(p, "objective_count", 11), ValueError, "0 ... 10"),
    (lambda p: setattr(p, "selected_objective", 10), ValueError, "0 ... 9"),
    (lambda p: setattr(p, "type", "many"), ValueError, "'mono' \\(or 0\\) or 'multi'"),
    (lambda p: setattr(p, "lower_bounds", [1, 2, 3]), ValueError, "3 values given, the "
                                                                  "problem has 2 variables"),
    (lambda p: setattr(p, "upper_bounds", [1, float("nan")]), ValueError, "not a number"),
    (lambda p: setattr(p, "lower_bounds", -np.inf), ValueError,
     "The box of variable 0 is not finite: its bounds are -inf and "),
    (lambda p: setattr(p, "upper_bounds", [1, np.inf]), ValueError,
     "upper_bounds: The box of variable 1 is not finite"),
    (lambda p: p.set_box(float("nan"), 1), ValueError, "set_box: The box is not finite"),
    (lambda p: p.set_box(-np.inf, 1, 1), ValueError, "The box of variable 1 is not finite"),
    (lambda p: p.set_box(-1e308, 1e308), ValueError, "the width between its bounds -1e\\+308 "
                                                     "and 1e\\+308 is not a finite number"),
    (lambda p: setattr(p, "accuracy", -1), ValueError,
     "accuracy: The accuracy -1 is not a finite number greater than 0"),
    (lambda p: setattr(p, "accuracy", 0), ValueError, "greater than 0"),
    (lambda p: setattr(p, "accuracy", float("nan")), ValueError, "greater than 0"),
    (lambda p: setattr(p, "multipliers", range(11)), ValueError, "at most 10"),
    (lambda p: setattr(p, "active_objectives", [10]), IndexError, "no objective slot 10"),
    (lambda p: setattr(p, "lipschitz_constants", [-1]), ValueError, "0 or more"),
    (lambda p: p.set_objective(10, "(x0)=x0"), IndexError, "slots 0 ... 9"),
    (lambda p: p.set_equality(100, "(x0)=x0"), IndexError, "slots 0 ... 99"),
    (lambda p: p.set_inequality(0, 42), TypeError, "not int"),
    (lambda p: p.set_objective(0, "(x0)=x0", library="/lib.so"), ValueError, "not both"),
    (lambda p: p.set_objective(0, library="/no/such/lib.so"), ValueError,
     "could not be loaded"),
    (lambda p: p.evaluate([1]), ValueError, "1 values given, 2 expected"),
])
def test_refused_changes_leave_the_problem_as_it_was(rosenbrock, tmp_path, change, error, says):
    before = tmp_path / "before.karven"
    rosenbrock.save(str(before))
    with pytest.raises(error, match=says):
        change(rosenbrock)
    rosenbrock.save(str(tmp_path / "after.karven"))
    assert read(tmp_path / "after.karven") == read(before)


def test_bounds_take_one_number_for_all_and_lipschitz_constants_follow_the_constraints(
        example):
    problem = karven.Problem.load(example("constrained.karven"))
    problem.lower_bounds = -1
    np.testing.assert_array_equal(problem.lower_bounds, [-1, -1])
    assert problem.lipschitz_constants.tolist() == [1.0, 1.0, 1.0]  # m = 2, then the objective
    estimated = problem.estimate_lipschitz()
    assert estimated.shape == (3,) and np.all(estimated > 0) and estimated[0] != 1.0
    np.testing.assert_array_equal(problem.lipschitz_constants, estimated)
