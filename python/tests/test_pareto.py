"""karven.ParetoSet and karven.sweep: the set files and the table's actions of
karven-cli pareto, the runs of karven-cli sweep."""

import signal

import numpy as np
import pytest

import karven


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write_set(path, n, a, m, q, rows):
    """A set file in the tool's layout: "%8d" counts, "%10s" cells."""
    header = ([f"x{j}" for j in range(n)] + [f"h{j}" for j in range(a)] +
              [f"g{j}" for j in range(m - a)] + [f"f{j}" for j in range(q)])
    text = "".join(f"{v:8d}" for v in (n, a, m, q, len(rows))) + "\n"
    text += "".join(f"{h:>10s}" for h in header) + "\n"
    text += "".join("".join(f"{v:10.4f}" for v in row) + "\n" for row in rows)
    with open(path, "w") as f:
        f.write(text)


@pytest.mark.parametrize("method, spread, seed", [
    ("powell", ("--grid", 4), 3),
    ("direct", ("--weights", "1,0;0.25,0.75;0,1"), None),
    ("penalty", ("--grid", 2), 8),
])
def test_a_sweep_writes_the_set_of_karven_cli(cli, example, tmp_path, method, spread, seed):
    file = example("two-objectives.karven")
    args = ["sweep", file, "--method", method, *spread, "--out", tmp_path / "cli.set"]
    if seed is not None:
        args += ["--seed", seed]
    printed = cli(*args).stdout.strip().split("\n")

    problem = karven.Problem.load(file)
    # Traced: observing the runs changes nothing of what they compute.
    if spread[0] == "--grid":
        done = karven.sweep(problem, method, grid=spread[1], seed=seed, trace=True)
    else:
        weights = [[float(w) for w in v.split(",")] for v in spread[1].split(";")]
        done = karven.sweep(problem, method, weights, seed=seed, trace=True)
    done.set.save(str(tmp_path / "module.set"))
    assert read(tmp_path / "module.set") == read(tmp_path / "cli.set")
    assert len(done.runs) == len(done.weights) == len(done.set)
    assert not done.stopped and done.failed == 0
    np.testing.assert_array_equal(done.set.x, [run.x for run in done.runs])
    assert [len(run.trace) for run in done.runs] == [run.evaluations for run in done.runs]
    np.testing.assert_array_equal(problem.multipliers[:2], [0.5, 0.5])  # the problem's own
    # Run i takes the seed study_seed(base, i), printed beside it by karven-cli.
    if seed is not None:
        assert [run.seed for run in done.runs] == [karven.study_seed(seed, i)
                                                    for i in range(len(done.runs))]
        assert [line.split("  seed ")[1] for line in printed] == [str(run.seed)
                                                                  for run in done.runs]


def test_a_sweep_appends_to_a_set_as_karven_cli_appends_to_its_file(cli, example, tmp_path):
    file = example("front.karven")
    cli("sweep", file, "--method", "powell", "--grid", 3, "--seed", 1, "--out",
        tmp_path / "cli.set")
    problem = karven.Problem.load(file)
    earlier = karven.ParetoSet.load(str(tmp_path / "cli.set"))
    cli("sweep", file, "--method", "direct", "--grid", 2, "--out", tmp_path / "cli.set")
    done = karven.sweep(problem, "direct", grid=2, into=earlier)
    assert done.set is earlier and len(earlier) == 4 + 3
    earlier.save(str(tmp_path / "module.set"))
    assert read(tmp_path / "module.set") == read(tmp_path / "cli.set")


def test_the_grid_is_that_of_the_command_line():
    np.testing.assert_array_equal(karven.grid_weights(3, 2), [
        [1, 0, 0], [0.5, 0.5, 0], [0.5, 0, 0.5], [0, 1, 0], [0, 0.5, 0.5], [0, 0, 1]])
    with pytest.raises(ValueError, match="1326 weight vectors; a set holds at most 1000"):
        karven.grid_weights(3, 50)


ROWS = [  # x0, x1, f0, f1 of two-objectives: some beaten, one outside the box
    [0.2, 0.2, 9, 9], [0.5, 0.5, 9, 9], [1.0, 1.0, 9, 9], [0.9, 0.2, 9, 9],
    [3.0, 0.0, 9, 9], [0.6, 0.6, 9, 9],
]


@pytest.mark.parametrize("action", ["convert", "recount", "select"])
def test_the_tables_actions_give_the_files_of_karven_cli(cli, example, tmp_path, action):
    write_set(tmp_path / "in.set", 2, 0, 0, 2, ROWS)
    file = example("two-objectives.karven")
    cli("pareto", tmp_path / "in.set", "--problem", file, f"--{action}", "--out",
        tmp_path / "cli.set")
    points = karven.ParetoSet.load(str(tmp_path / "in.set"))
    counted = getattr(points, action)(karven.Problem.load(file))
    points.save(str(tmp_path / "module.set"))
    assert read(tmp_path / "module.set") == read(tmp_path / "cli.set")
    if action == "recount":
        assert counted == 0
        np.testing.assert_allclose(points.f[0], [0.08, 1.28], atol=1e-12)


@pytest.mark.parametrize("action", ["recount", "select"])
def test_recount_and_select_refuse_a_set_of_other_sizes(example, tmp_path, action):
    # Three variables and three objectives against a problem of two and two.
    write_set(tmp_path / "three.set", 3, 0, 0, 3, [row[:2] + [7.0] + row[2:] + [5.0]
                                                   for row in ROWS])
    points = karven.ParetoSet.load(str(tmp_path / "three.set"))
    problem = karven.Problem.load(example("two-objectives.karven"))
    before = points.points.copy()
    with pytest.raises(ValueError, match=r"n = 3, a = 0, m = 0, q = 3.*n = 2, a = 0, m = 0, "
                                         r"q = 2.*convert\(problem\) first"):
        getattr(points, action)(problem)
    np.testing.assert_array_equal(points.points, before)
    points.convert(problem)
    getattr(points, action)(problem)
    assert points.headers == ["x0", "x1", "f0", "f1"]


def test_a_sweep_refuses_a_set_of_other_sizes_before_it_runs(example, tmp_path):
    write_set(tmp_path / "three.set", 2, 0, 0, 3, [row + [5.0] for row in ROWS])
    points = karven.ParetoSet.load(str(tmp_path / "three.set"))
    before = points.points.copy()
    problem = karven.Problem.load(example("two-objectives.karven"))
    with pytest.raises(ValueError, match=r"q = 3.*convert\(problem\) first"):
        karven.sweep(problem, "direct", grid=2, into=points)
    np.testing.assert_array_equal(points.points, before)


def test_a_set_file_reads_and_writes_as_the_tool_writes_it(cli, example, tmp_path):
    cli("sweep", example("two-objectives.karven"), "--method", "powell", "--grid", 3,
        "--seed", 2, "--out", tmp_path / "cli.set")
    points = karven.ParetoSet.load(str(tmp_path / "cli.set"))
    points.save(str(tmp_path / "again.set"))
    assert read(tmp_path / "again.set") == read(tmp_path / "cli.set")
    assert points.text() == (tmp_path / "cli.set").read_text()
    assert points.headers == ["x0", "x1", "f0", "f1"]
    assert points.points.shape == (4, 4)
    np.testing.assert_array_equal(points.points[:, 2:], points.f)
    assert (points.h.shape, points.g.shape) == ((4, 0), (4, 0))

    cli("pareto", "merge", tmp_path / "cli.set", tmp_path / "cli.set", "--out",
        tmp_path / "merged.set")
    karven.ParetoSet.merge([points, points]).save(str(tmp_path / "module.set"))
    assert read(tmp_path / "module.set") == read(tmp_path / "merged.set")


def test_points_are_appended_changed_and_removed_as_in_the_table():
    points = karven.ParetoSet()
    points.append([1.0, 2.0])
    points.append([3.0])  # variables beyond the given ones read 0
    assert points.x.tolist() == [[1, 2], [3, 0]]
    points[-1] = [5, 6]
    np.testing.assert_array_equal(points[1], [5, 6])
    points.remove(0)
    assert points.x.tolist() == [[5, 6]]
    with pytest.raises(IndexError, match="no point 1 \\(the set holds 1\\)"):
        points.remove(1)
    with pytest.raises(ValueError, match="3 values given, 2 expected"):
        points[0] = [1, 2, 3]
    for _ in range(999):
        points.append([0, 0])
    with pytest.raises(ValueError, match="the set is full \\(1000 points\\)"):
        points.append([0, 0])


def test_bad_set_files_and_sweeps_are_refused(example, tmp_path):
    (tmp_path / "bad.set").write_text("       2       0       0       1       1\n"
                                      "        x0        x1        f0\n    1.0000     oops\n")
    with pytest.raises(ValueError, match="line 3"):
        karven.ParetoSet.load(str(tmp_path / "bad.set"))
    with pytest.raises(OSError):
        karven.ParetoSet.load(str(tmp_path / "missing.set"))
    with pytest.raises(OSError):
        karven.ParetoSet().save(str(tmp_path / "no" / "dir.set"))

    multi = karven.Problem.load(example("two-objectives.karven"))
    wide = karven.ParetoSet()
    wide.append([1, 2, 3])
    cases = [
        (dict(problem=karven.Problem.load(example("rosenbrock.karven")), weights=[[1]]),
         "a sweep needs a multicriteria problem"),
        (dict(weights=[[1, 0, 0]]), "weights 0: 3 values given, 2 expected"),
        (dict(weights=[[1, 0]], grid=2), "either weights or grid"),
        (dict(weights=[[1, 0]], into=wide), "the set's points have 3 variables, the problem "
                                            "has 2"),
        (dict(weights=[[1, 0]], method="newton"), "unknown method"),
    ]
    for call, says in cases:
        call = {"problem": multi, "method": "powell", **call}
        with pytest.raises(ValueError, match=says):
            karven.sweep(**call)
    assert len(wide) == 1


def test_python_functions_in_a_sweep_are_recounted_and_their_exceptions_raised(example):
    problem = karven.Problem.load(example("two-objectives.karven"))
    problem.set_objective(1, lambda x: float((x[0] - 1) ** 2 + (x[1] - 1) ** 2))
    text = karven.sweep(karven.Problem.load(example("two-objectives.karven")), "powell",
                        grid=2, seed=5)
    python = karven.sweep(problem, "powell", grid=2, seed=5)
    np.testing.assert_array_equal(python.set.points, text.set.points)

    count = [0]

    def failing(x):
        count[0] += 1
        if count[0] == 30:
            raise ArithmeticError("overflow")
        return float(x[0] ** 2)

    problem.set_objective(0, failing)
    with pytest.raises(ArithmeticError, match="overflow"):
        karven.sweep(problem, "powell", grid=4)
    assert count[0] == 30


def test_ctrl_c_ends_a_sweep_with_the_points_made_so_far(example):
    problem = karven.Problem.load(example("two-objectives.karven"))
    count = [0]

    def second(x):
        count[0] += 1
        if count[0] == 150:
            signal.raise_signal(signal.SIGINT)
        return float((x[0] - 1) ** 2 + (x[1] - 1) ** 2)

    problem.set_objective(1, second)
    first_run = karven.solve(problem, "powell", seed=0).evaluations
    assert first_run < 150  # the first run ends before the press
    count[0] = 0
    done = karven.sweep(problem, "powell", grid=10, seed=0)
    assert done.stopped and 1 < len(done.runs) < 11
    assert done.runs[-1].stopped and not done.runs[0].stopped
    assert len(done.set) == len(done.runs)
    assert np.all(done.set.f[:, 1] > 0)  # recounted


def _same_runs(a, b):
    assert len(a) == len(b)
    for left, right in zip(a, b):
        np.testing.assert_array_equal(left.x, right.x)
        assert (left.evaluations, left.status, left.seed) == (right.evaluations, right.status,
                                                              right.seed)


def test_a_sweep_on_four_jobs_gives_the_runs_and_set_of_one(cli, example, tmp_path):
    file = example("two-objectives.karven")
    problem = karven.Problem.load(file)
    one = karven.sweep(problem, "cluster", grid=12, seed=4, trace=True)
    four = karven.sweep(problem, "cluster", grid=12, seed=4, trace=True, jobs=4)
    _same_runs(one.runs, four.runs)
    assert [len(r.trace) for r in four.runs] == [r.evaluations for r in four.runs]
    np.testing.assert_array_equal(one.set.points, four.set.points)
    # The command line's sweep on four jobs writes the same set.
    four.set.save(str(tmp_path / "module.set"))
    cli("sweep", file, "--method", "cluster", "--grid", 12, "--seed", 4, "--jobs", 4, "--out",
        tmp_path / "cli.set")
    assert read(tmp_path / "module.set") == read(tmp_path / "cli.set")
    # Python functions cannot be copied: the sweep runs them on one job, under the GIL.
    problem.set_objective(1, lambda x: float((x[0] - 1) ** 2 + (x[1] - 1) ** 2))
    _same_runs(karven.sweep(problem, "powell", grid=3, seed=1).runs,
               karven.sweep(problem, "powell", grid=3, seed=1, jobs=4).runs)
    with pytest.raises(ValueError, match="jobs"):
        karven.sweep(problem, "powell", grid=3, jobs=-1)


def test_multistart_draws_its_starts_in_the_box_and_names_the_best(cli, example, tmp_path):
    file = example("rosenbrock.karven")
    problem = karven.Problem.load(file)
    one = karven.multistart(problem, "powell", 8, seed=3)
    four = karven.multistart(problem, "powell", 8, seed=3, jobs=0)
    _same_runs(one.runs, four.runs)
    np.testing.assert_array_equal(one.starts, four.starts)
    assert one.starts.shape == (8, problem.variable_count)
    assert [r.seed for r in one.runs] == [karven.study_seed(3, k) for k in range(8)]
    assert one.best.value == min(r.value for r in one.runs)
    # The starts and seeds of karven-cli multistart.
    jsonl = tmp_path / "m.jsonl"
    cli("multistart", file, "--method", "powell", "--starts", 8, "--seed", 3, "--jsonl", jsonl)
    import json
    with open(jsonl) as f:
        lines = [json.loads(line) for line in f]
    np.testing.assert_array_equal([line["start"] for line in lines], one.starts)
    np.testing.assert_array_equal([line["point"] for line in lines], [r.x for r in one.runs])
    with pytest.raises(ValueError, match="starts"):
        karven.multistart(problem, "powell", 0)


def test_compare_gives_the_rows_of_karven_cli_compare_on_any_number_of_jobs(cli, example):
    file = example("constrained.karven")
    methods = ["powell", "cluster", "nlopt:LN_COBYLA", "nlopt:GN_ISRES"]
    problem = karven.Problem.load(file)
    one = karven.compare(problem, methods, seeds=3, seed=8,
                         settings={"nloptMaxEvaluations": 500})
    four = karven.compare(problem, methods, seeds=3, seed=8,
                          settings={"nloptMaxEvaluations": 500}, jobs=4)
    import json
    printed = json.loads(cli("compare", file, "--methods", ",".join(methods), "--seeds", 3,
                             "--seed", 8, "--set", "nloptMaxEvaluations=500", "--json",
                             "--jobs", 2).stdout)
    assert [row.method for row in one.rows] == methods
    for a, b, c in zip(one.rows, four.rows, printed["methods"]):
        _same_runs(a.runs, b.runs)
        assert (a.rank, a.randomised) == (b.rank, b.randomised) == (c["rank"], c["randomised"])
        assert [run.seed for run in a.runs] == [run["seed"] for run in c["runs"]]
        np.testing.assert_array_equal([run.x for run in a.runs],
                                      [run["point"] for run in c["runs"]])
    assert any(len(row.runs) == 3 for row in one.rows)
    assert one.ranked()[0].rank == 1
    with pytest.raises(ValueError, match="unknown method"):
        karven.compare(problem, ["powell", "simplex"])
