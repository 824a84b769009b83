"""Studies beyond one process: problems, sets and results that pickle, the
parts of a sweep as karven-cli sweep --part makes them, and sweeps whose runs
a process pool or a Dask cluster makes, equal to the serial ones."""

import concurrent.futures
import dataclasses
import os
import pickle
import re
import shutil
import signal
import subprocess
import sys
import threading

import numpy as np
import pytest

import karven


def same_runs(left, right):
    """Every field of two lists of Results equal, but their wall times."""
    assert len(left) == len(right)
    for a, b in zip(left, right):
        for field in dataclasses.fields(karven.Result):
            if field.name == "seconds":
                continue
            x, y = getattr(a, field.name), getattr(b, field.name)
            if isinstance(x, np.ndarray):
                # Bit for bit, the not-a-number values of a trace included.
                assert (x.dtype, x.shape, x.tobytes()) == (y.dtype, y.shape, y.tobytes()), \
                    field.name
            else:
                assert x == y or (x != x and y != y), field.name


def same_sweeps(left, right):
    same_runs(left.runs, right.runs)
    np.testing.assert_array_equal(left.indexes, right.indexes)
    np.testing.assert_array_equal(left.set.points, right.set.points)
    assert left.set.text() == right.set.text()
    assert (left.stopped, left.failed) == (right.stopped, right.failed)


def objective_1(x):
    """A function pickle takes by its module and name."""
    return (x[0] - 1.0) ** 2 + (x[1] - 1.0) ** 2


class Shifted:
    """A callable object pickle takes by its state."""

    def __init__(self, shift):
        self.shift = shift

    def __call__(self, x):
        return (x[0] - self.shift) ** 2 + x[1] ** 2


def constrained_multi(variables=2):
    """Two objectives, an equality and an inequality, texts only."""
    problem = karven.Problem()
    problem.variable_count = variables
    problem.type = "multi"
    problem.objective_count = 2
    problem.set_box(-2.0, 3.0)
    problem.accuracy = 1e-3
    problem.set_objective(0, "(x0,x1)=sqr(x0)+sqr(x1)", active=True)
    problem.set_objective(1, "(x0,x1)=sqr(x0-1)+sqr(x1-1)", active=True)
    problem.set_equality(0, "(x0,x1)=x0-x1")
    problem.set_inequality(0, "(x0,x1)=x0+x1-1.5")
    problem.constraint_count = 2
    problem.equality_count = 1
    problem.multipliers = [0.3, 0.7]
    problem.lipschitz_constants = [4.0, 2.0, 9.0]
    return problem


def with_python_functions(function):
    problem = constrained_multi()
    problem.set_objective(1, function, active=True)
    return problem


def slots(problem):
    return [(s.kind, s.text, s.active, s.loaded)
            for group in (problem.objective, problem.equality, problem.inequality)
            for s in map(group, range(10))]


PROBLEMS = {
    "texts": constrained_multi,
    "module function": lambda: with_python_functions(objective_1),
    "callable object": lambda: with_python_functions(Shifted(0.5)),
    "lambda": lambda: with_python_functions(lambda x: abs(x[0] - x[1]) + x[1]),
}


@pytest.mark.parametrize("make", PROBLEMS.values(), ids=PROBLEMS.keys())
def test_a_pickled_or_copied_problem_is_the_same_problem(make):
    problem = make()
    for twin in (pickle.loads(pickle.dumps(problem)), problem.copy()):
        assert slots(twin) == slots(problem)
        for name in ("variable_count", "equality_count", "constraint_count", "objective_count",
                     "type", "selected_objective", "accuracy", "active_objectives"):
            assert getattr(twin, name) == getattr(problem, name), name
        for name in ("lower_bounds", "upper_bounds", "multipliers", "lipschitz_constants"):
            np.testing.assert_array_equal(getattr(twin, name), getattr(problem, name))
        for method in ("covering", "penalty"):
            same_runs([karven.solve(twin, method, start=[0.5, 0.2], seed=5)],
                      [karven.solve(problem, method, start=[0.5, 0.2], seed=5)])


def test_a_copy_is_a_problem_of_its_own_sharing_the_python_functions():
    function = Shifted(2.0)
    problem = with_python_functions(function)
    twin = problem.copy()
    assert twin.objective(1).function is function
    twin.set_box(-1.0, 1.0)
    twin.set_objective(0, "(x0,x1)=x0")
    twin.multipliers = [1.0, 0.0]
    np.testing.assert_array_equal(problem.lower_bounds, [-2.0, -2.0])
    assert problem.objective(0).text == "(x0,x1)=sqr(x0)+sqr(x1)"
    np.testing.assert_array_equal(problem.multipliers[:2], [0.3, 0.7])


def test_a_python_function_pickle_cannot_take_is_refused_naming_its_slot():
    lock = threading.Lock()
    problem = with_python_functions(lambda x, lock=lock: x[0])
    with pytest.raises(pickle.PicklingError,
                       match=r"the Python function of objective slot 1 \(<function .*\) cannot "
                             r"be pickled \(TypeError: cannot pickle '_thread.lock' object\)"):
        pickle.dumps(problem)
    # The problem is as it was, and its copy shares the function.
    assert problem.copy().objective(1).function is problem.objective(1).function
    assert karven.solve(problem, "direct", seed=1).evaluations > 0


def test_a_loaded_library_is_loaded_again_and_one_gone_is_an_error(example_library, tmp_path):
    library = tmp_path / "librosen.so"
    shutil.copy(example_library, library)
    problem = constrained_multi(3)
    problem.set_objective(1, library=str(library), active=True)
    problem.type = "mono"
    problem.selected_objective = 1
    data = pickle.dumps(problem)
    twin = pickle.loads(data)
    assert slots(twin) == slots(problem) and twin.objective(1).loaded
    assert twin.evaluate([0.5, 2, -1]) == problem.evaluate([0.5, 2, -1]) == 2807.5
    # A slot whose library was not loaded stays so; one that was loaded but
    # cannot be again would not be the same problem.
    untrusted = karven.Problem()
    untrusted.set_objective(0, library=str(library))
    problem_file = tmp_path / "lib.karven"
    untrusted.save(str(problem_file))
    with pytest.warns(karven.LoadWarning):
        unloaded = karven.Problem.load(str(problem_file))
    again = pickle.loads(pickle.dumps(unloaded))
    assert (again.objective(0).kind, again.objective(0).loaded) == ("library", False)
    # In another process (this one keeps the library it loaded).
    library.unlink()
    done = subprocess.run([sys.executable, "-c", "import pickle, sys; "
                           "pickle.loads(sys.stdin.buffer.read())"],
                          input=data, capture_output=True, timeout=60)
    assert done.returncode != 0
    assert re.search(rb"ValueError: the problem's objective slot 1: The function library could "
                     rb"not be loaded: .*librosen\.so", done.stderr), done.stderr


def test_sets_and_results_pickle_with_every_digit(example):
    problem = karven.Problem.load(example("two-objectives.karven"))
    done = karven.sweep(problem, "direct", grid=3, seed=2, trace=True)
    done.set.append([1 / 3, 2 / 3])  # a point of more than the set file's four decimals
    again = pickle.loads(pickle.dumps(done))
    same_sweeps(again, done)
    np.testing.assert_array_equal(again.weights, done.weights)
    assert again.set.points[-1, 0] == 1 / 3 and again.runs[0].trace is not None
    # Sets without points keep their sizes.
    emptied = pickle.loads(pickle.dumps(done.set))
    while len(emptied):
        emptied.remove(0)
    for empty, sizes in ((karven.ParetoSet(), (0, 0, 0, 0)), (emptied, (2, 0, 0, 2))):
        again = pickle.loads(pickle.dumps(empty))
        assert len(again) == 0 and (again.variable_count, again.equality_count,
                                    again.constraint_count, again.objective_count) == sizes
    with pytest.raises(ValueError, match="not a pickled karven.ParetoSet"):
        karven.ParetoSet.__new__(karven.ParetoSet).__setstate__((2, 0, 0, 2, np.zeros((1, 3))))


def test_the_parts_of_a_sweep_are_its_runs_as_karven_cli_makes_them(cli, tmp_path):
    problem = constrained_multi()
    file = tmp_path / "p.karven"
    problem.save(str(file))
    whole = karven.sweep(problem, "cluster", grid=6, seed=11, settings={"clusterSeeds": 3})
    parts = [karven.sweep(problem, "cluster", grid=6, seed=11, settings={"clusterSeeds": 3},
                          part=(k, 3)) for k in range(3)]
    for k, part in enumerate(parts):
        np.testing.assert_array_equal(part.indexes, range(k, 7, 3))
        same_runs(part.runs, [whole.runs[i] for i in part.indexes])
        out = tmp_path / f"part-{k}.set"
        printed = cli("sweep", file, "--method", "cluster", "--grid", 6, "--seed", 11, "--set",
                      "clusterSeeds=3", "--part", f"{k}/3", "--out", out).stdout.splitlines()
        assert [line.split("  seed ")[1].split()[0] for line in printed] == \
            [str(run.seed) for run in part.runs]
        assert out.read_text() == part.set.text()
    # A part beyond the runs makes none.
    assert karven.sweep(problem, "direct", [[1, 0]], seed=1, part=(1, 2)).runs == []


@pytest.mark.parametrize("part", [(2, 2), (-1, 2), (0, 0), (1,), "0/2", (0.0, 2), (True, 2)])
def test_a_part_is_k_of_n(example, part):
    problem = karven.Problem.load(example("two-objectives.karven"))
    with pytest.raises(ValueError, match=r"part: \(K, N\) with 0 <= K < N"):
        karven.sweep(problem, "direct", grid=2, part=part)


def same_multistarts(left, right):
    same_runs(left.runs, right.runs)
    same_runs([left.best], [right.best])
    np.testing.assert_array_equal(left.indexes, right.indexes)
    np.testing.assert_array_equal(left.starts, right.starts)
    assert left.stopped == right.stopped


def multistarts_by(executor, problem, method, starts, **args):
    """The serial multistart, the executor's, and the parts of the serial one."""
    serial = karven.multistart(problem, method, starts, **args)
    same_multistarts(karven.multistart(problem, method, starts, executor=executor, tasks=3,
                                       **args), serial)
    for k in range(2):
        part = karven.multistart(problem, method, starts, part=(k, 2), **args)
        np.testing.assert_array_equal(part.indexes, range(k, starts, 2))
        np.testing.assert_array_equal(part.starts, serial.starts)
        same_runs(part.runs, serial.runs[k::2])


def same_rows(left, right, ranks=True):
    assert [(r.method, r.refusal, r.randomised, r.box_only) for r in left] == \
        [(r.method, r.refusal, r.randomised, r.box_only) for r in right]
    if ranks:
        assert [r.rank for r in left] == [r.rank for r in right]
    for a, b in zip(left, right):
        same_runs(a.runs, b.runs)


def comparisons_by(executor, problem, methods, **args):
    """The serial comparison, the executor's, and the parts of the serial one."""
    serial = karven.compare(problem, methods, **args)
    assert len({row.rank for row in serial.rows}) == len(methods)  # a ranking to keep
    parallel = karven.compare(problem, methods, executor=executor, tasks=3, **args)
    same_rows(parallel.rows, serial.rows)
    assert parallel.stopped == serial.stopped
    for k in range(2):
        same_rows(karven.compare(problem, methods, part=(k, 2), **args).rows,
                  serial.rows[k::2], ranks=False)


def sweeps_by(executor, problem, **args):
    """The serial sweep and the executor's, with and without a set to add to."""
    serial = karven.sweep(problem, **args)
    parallel = karven.sweep(problem, executor=executor, **args)
    same_sweeps(parallel, serial)
    start = karven.sweep(problem, "direct", [[0.5, 0.5]], seed=1)
    kept_serial = karven.sweep(problem, into=pickle.loads(pickle.dumps(start.set)), **args)
    kept_parallel = karven.sweep(problem, into=start.set, executor=executor, tasks=5, **args)
    same_sweeps(kept_parallel, kept_serial)
    assert len(kept_parallel.set) == len(serial.runs) + 1
    return parallel


@pytest.mark.parametrize("executor, make", [
    # Processes: the lambda goes by value.
    (concurrent.futures.ProcessPoolExecutor,
     lambda: with_python_functions(lambda x: abs(x[0] - x[1]) + x[1] ** 2)),
    # Threads: each part has a problem of its own, whose runs let the GIL go.
    (concurrent.futures.ThreadPoolExecutor, constrained_multi),
], ids=["processes", "threads"])
def test_a_pool_makes_the_runs_of_the_serial_sweep(executor, make):
    problem = make()
    with executor(2) as pool:
        done = sweeps_by(pool, problem, method="penalty", grid=9, seed=4, trace=True)
        multistarts_by(pool, problem, "cluster", 7, seed=6, settings={"clusterSeeds": 2})
        comparisons_by(pool, problem, ["powell", "cluster", "penalty", "direct", "lagrange"],
                       seeds=3, seed=5, start=[0.5, 0.5], settings={"clusterSeeds": 2})
        # What the sweep refuses is refused before any task is sent, the set
        # it was to add to left as it was.
        into = karven.ParetoSet()
        for args, says in [(dict(method="simplex", grid=2), "unknown method 'simplex'"),
                           (dict(method="direct", weights=[[1, 0, 0]]), "weights 0"),
                           (dict(method="direct", grid=2, settings={"ucmMaxIterations": "many"}),
                            "settings ucmMaxIterations=many")]:
            with pytest.raises(ValueError, match=says):
                karven.sweep(problem, into=into, executor=pool, **args)
            assert (len(into), into.variable_count) == (0, 0)
    assert len(done.runs) == 10 and not done.stopped
    with pytest.raises(ValueError, match="either part or executor"):
        karven.sweep(problem, "direct", grid=2, part=(0, 2), executor=pool)


def test_a_dask_cluster_of_two_worker_processes_makes_the_runs_of_the_serial_sweep(
        example_library):
    distributed = pytest.importorskip("distributed")  # python3-distributed, tools/packages.txt
    problem = constrained_multi(3)
    problem.set_objective(0, library=example_library)  # loaded again by each worker
    problem.set_objective(1, lambda x: (x[0] - 1) ** 2 + x[1] ** 2, active=True)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        pids = set(client.run(os.getpid).values())
        assert len(pids) == 2 and os.getpid() not in pids
        sweeps_by(client, problem, method="covering", grid=7, seed=9,
                  settings={"globalMaxIterations": 200})
        multistarts_by(client, problem, "direct", 5, seed=8, trace=True)
        comparisons_by(client, problem, ["cluster", "covering", "powell"], seeds=2, seed=3,
                       trace=True, settings={"globalMaxIterations": 100})
        # One run per task, as client.map sends them.
        seeds = [karven.study_seed(3, i) for i in range(6)]
        futures = [client.submit(karven.solve, problem, "direct", seed=s, pure=False)
                   for s in seeds]
        same_runs(client.gather(futures), [karven.solve(problem, "direct", seed=s) for s in seeds])


class InterruptedPool(concurrent.futures.ProcessPoolExecutor):
    """A process pool that sends its program a Ctrl+C (SIGINT) as soon as the
    first task it was given has ended."""

    def submit(self, *args, **kwargs):
        future = super().submit(*args, **kwargs)
        if not getattr(self, "armed", False):
            self.armed = True
            # To the main thread, which waits for the tasks.
            main = threading.main_thread().ident
            future.add_done_callback(lambda _: signal.pthread_kill(main, signal.SIGINT))
        return future


def test_ctrl_c_during_a_sweep_by_an_executor_returns_the_parts_that_have_ended(slow_library):
    problem = karven.Problem()
    problem.variable_count = 2
    problem.type = "multi"
    problem.objective_count = 2
    problem.set_objective(0, library=slow_library, active=True)  # 10 ms per evaluation
    problem.set_objective(1, "(x0,x1)=x0", active=True)
    args = dict(grid=23, seed=2, settings={"ucmMaxIterations": 2})
    with InterruptedPool(1) as pool:
        # Three parts of eight runs of about 0.1 s: the first ends, the
        # second is under way in the worker when the Ctrl+C comes.
        stopped = karven.sweep(problem, "direct", executor=pool, tasks=3, **args)
    assert stopped.stopped
    np.testing.assert_array_equal(stopped.indexes, range(0, 24, 3))
    whole = karven.sweep(problem, "direct", **args)
    same_runs(stopped.runs, whole.runs[0::3])
    np.testing.assert_array_equal(stopped.set.points, whole.set.points[0::3])
