"""karven.solve: the same runs as karven-cli solve, the checks of its
arguments, Python functions in the loop, their exceptions, and the stop."""

import json
import signal
import subprocess
import sys
import textwrap
import threading
import time
import traceback

import numpy as np
import pytest

import karven

ROSENBROCK = "(x0,x1)=100*sqr(x1-sqr(x0))+sqr(1-x0)"


# (problem file, method, start, seed, settings): every method, single-objective
# and multicriteria problems, with and without settings.
RUNS = [
    ("rosenbrock.karven", "powell", [-1.2, 1], 1, {}),
    ("rosenbrock.karven", "powell", [0.5, -0.5], 7, {"powellVersion": 2, "powellScaling": 2.5}),
    ("rosenbrock.karven", "cg", [-1.2, 1], None, {"cgRenewalPeriod": 5}),
    ("rosenbrock.karven", "direct", [0, 0], None, {"dsInitialStep": 0.1}),
    ("constrained.karven", "penalty", [0, 0], 3, {}),
    ("constrained.karven", "lagrange", [1, 1], 3, {"nlpUnconstrainedMethod": 2}),
    ("constrained.karven", "cluster", [0, 0], 11, {"clusterSeeds": 10}),
    ("constrained.karven", "covering", [0, 0], None, {"globalMaxIterations": 300}),
    ("two-objectives.karven", "powell", [2, -1], 5, {}),
    ("two-objectives.karven", "penalty", [2, -1], 5, {}),
    ("constrained.karven", "nlopt:LN_COBYLA", [0, 0], None, {}),
    ("rosenbrock.karven", "nlopt:LD_LBFGS", [-1.2, 1], None, {"nloptXTolRel": 1e-10}),
    ("constrained.karven", "nlopt:GN_ISRES", [0, 0], 9, {"nloptMaxEvaluations": 2000}),
    # The method's algorithm wins over a setting of it, as on the command line.
    ("two-objectives.karven", "nlopt:LN_SBPLX", [2, -1], None, {"nloptAlgorithm": 0}),
]


def test_unseeded_runs_differ_and_each_repeats_from_its_seed(rosenbrock):
    short = {"clusterSeeds": 3, "clusterUcmIterations": 1, "clusterNlpIterations": 1}
    results = [karven.solve(rosenbrock, "cluster", settings=short) for _ in range(20)]
    assert len({r.seed for r in results}) == 20
    assert len({tuple(r.x) for r in results}) == 20
    for r in results[:5]:
        again = karven.solve(rosenbrock, "cluster", settings=short, seed=r.seed)
        assert again.x.tolist() == r.x.tolist() and again.evaluations == r.evaluations


def test_a_result_judges_its_end_point_by_the_accuracy(example):
    constrained = karven.Problem.load(example("constrained.karven"))
    powell = karven.solve(constrained, "powell", start=[0, 0], seed=1)
    assert powell.violation > 1 and not powell.feasible
    assert repr(powell).endswith(f", infeasible (V = {powell.violation:.6g})>")
    cobyla = karven.solve(constrained, "nlopt:LN_COBYLA", start=[0, 0])
    assert cobyla.violation <= constrained.accuracy and cobyla.feasible
    assert cobyla.iterations is None and powell.iterations > 0
    # A constraint that gives NaN is no verdict of feasible.
    constrained.set_inequality(0, lambda x: float("nan"))
    penalty = karven.solve(constrained, "penalty", start=[0, 0])
    assert np.isnan(penalty.violation) and not penalty.feasible


@pytest.mark.parametrize("name, method, start, seed, settings", RUNS)
def test_a_run_gives_the_point_and_count_of_karven_cli(cli, example, name, method, start, seed,
                                                       settings):
    args = [example(name), "--method", method, "--start", ",".join(map(str, start))]
    if seed is not None:
        args += ["--seed", seed]
    for field, value in settings.items():
        args += ["--set", f"{field}={value}"]
    expected = cli.json("solve", *args)

    problem = karven.Problem.load(example(name))
    result = karven.solve(problem, method, start=start, settings=settings, seed=seed)
    assert result.x.tolist() == expected["point"]
    assert result.evaluations == expected["evaluations"]
    assert (result.method, result.status, result.status_text, result.stopped) == (
        expected["method"], expected["status"], expected["statusText"], expected["stopped"])
    assert result.value == expected["value"]
    assert result.result_vector.tolist() == expected["resultVector"]
    assert result.multipliers.tolist() == expected["multipliers"]
    assert (result.violation, result.feasible) == (expected["violation"], expected["feasible"])
    if seed is not None:
        assert result.seed == expected["seed"] == seed
    assert result.detail == expected.get("detail", "")
    assert result.message.startswith("Function value = ")
    assert result.seconds >= 0 and result.note == ""


def test_a_python_function_runs_the_same_points_as_its_text(rosenbrock):
    text = karven.solve(rosenbrock, "powell", start=[-1.2, 1], seed=4)
    points = []

    def f(x):
        points.append(x.copy())
        return 100 * ((x[1] - x[0] * x[0]) ** 2) + (1 - x[0]) ** 2

    rosenbrock.set_objective(0, f)
    python = karven.solve(rosenbrock, "powell", start=[-1.2, 1], seed=4)
    assert python.x.tolist() == text.x.tolist()
    assert python.evaluations == text.evaluations == len(points)
    np.testing.assert_array_equal(points[0], [-1.2, 1])


def test_python_constraints_take_part_in_a_constrained_run(example):
    problem = karven.Problem.load(example("constrained.karven"))
    expected = karven.solve(problem, "penalty", seed=2)
    problem.set_equality(0, lambda x: x[0] - 2 * x[1] + 1)
    problem.set_inequality(0, lambda x: x[0] * x[0] / 4 + x[1] * x[1] - 1)
    python = karven.solve(problem, "penalty", seed=2)
    np.testing.assert_allclose(python.x, expected.x, atol=1e-6)
    np.testing.assert_allclose(python.x, [0.823, 0.911], atol=0.01)


@pytest.mark.parametrize("call, error, says", [
    (dict(method="newton"), ValueError,
     "^unknown method 'newton' \\(powell, cg, direct, penalty, lagrange, cluster, covering, "
     "nlopt:NAME; see karven.methods\\(\\)\\)$"),
    (dict(method="nlopt:LN_NOSUCH"), ValueError, "^unknown method 'nlopt:LN_NOSUCH'"),
    (dict(settings={"ucmMaxIterations": 20000}), ValueError,
     "^settings ucmMaxIterations=20000: Please enter an integer between 0 and 10000.$"),
    (dict(settings={"powellInitialStep": "big"}), ValueError, "Please enter a number.$"),
    (dict(settings={"cgRenewalPeriod": 2.5}), ValueError, "Please enter an integer.$"),
    (dict(settings={"noSuchSetting": 1}), ValueError, "Unknown setting noSuchSetting.$"),
    (dict(settings={"ucmMaxIterations": [1]}), TypeError, "a number or its text"),
    (dict(settings=[("ucmMaxIterations", 1)]), TypeError, "a dict"),
    (dict(start=[1, 2, 3]), ValueError, "^start: 3 values given, 2 expected$"),
    (dict(start=[1, float("inf")]), ValueError, "^start: value 1 is inf, not a finite number"),
    (dict(seed=-1), ValueError, "not an integer 0 ... 4294967295"),
    (dict(seed=2 ** 32), ValueError, "not an integer 0 ... 4294967295"),
    (dict(seed=True), TypeError, "an integer"),
    (dict(lipschitz="estimate"), ValueError, "'auto' or a dict"),
    (dict(lipschitz={1: 2.0}), ValueError, "the problem has constants 0 ... 0"),
    (dict(max_evaluations=0), ValueError, "not a number of evaluations 1 ... 2147483647"),
    (dict(max_evaluations=2.5), ValueError, "not a number of evaluations"),
    (dict(max_evaluations=True), ValueError, "not a number of evaluations"),
    (dict(max_seconds=0), ValueError, "not a number of seconds above 0"),
    (dict(max_seconds=float("nan")), ValueError, "not a number of seconds above 0"),
    (dict(max_seconds="1"), ValueError, "not a number of seconds above 0"),
])
def test_refused_runs_change_nothing(rosenbrock, call, error, says):
    call = {"method": "powell", **call}
    with pytest.raises(error, match=says):
        karven.solve(rosenbrock, **call)
    assert karven.solve(rosenbrock, "powell", start=[-1.2, 1], seed=1).evaluations == 197


@pytest.mark.parametrize("method", ["powell", "penalty", "cluster", "nlopt:LN_COBYLA"])
def test_a_run_ends_at_its_budget_as_the_command_line_ends_it(cli, example, rosenbrock, method):
    result = karven.solve(rosenbrock, method, start=[-1.2, 1], seed=4, max_evaluations=30)
    assert result.budget == "evaluations"
    assert result.status_text == "budget of 30 evaluations reached"
    assert not result.stopped
    assert 30 <= result.evaluations <= 40
    same = karven.solve(rosenbrock, method, start=[-1.2, 1], seed=4,
                        settings={"budgetEvaluations": 30})
    assert same.x.tolist() == result.x.tolist()
    report = cli.json("solve", example("rosenbrock.karven"), "--method", method, "--start",
                      "-1.2,1", "--seed", "4", "--max-evaluations", "30")
    assert report["point"] == result.x.tolist()
    assert report["budget"] == "evaluations"
    # Without a budget nothing is said of one.
    assert karven.solve(rosenbrock, method, start=[-1.2, 1], seed=4).budget == ""


def test_the_time_budget_ends_a_long_run_and_minimize_says_it_did_not_succeed():
    problem = karven.Problem()
    problem.variable_count = 4
    problem.accuracy = 1e-12
    problem.lower_bounds = [-2] * 4
    problem.upper_bounds = [2] * 4
    problem.set_objective(0, "(x0,x1,x2,x3)=sin(3*x0)+sin(3*x1)+sin(3*x2)+sin(3*x3)")
    result = karven.solve(problem, "covering", lipschitz={0: 100.0}, max_seconds=0.3,
                          settings={"globalMaxIterations": 0})
    assert result.budget == "time"
    assert result.status_text == "time budget reached"
    assert 0.3 <= result.seconds < 1.3
    found = karven.minimize("(x0,x1)=sqr(x0-1)+sqr(x1)", [0, 0], [(-5, 5)] * 2,
                            method="direct", max_evaluations=5)
    assert found.result.budget == "evaluations"
    assert not found.success
    assert found.message == "budget of 5 evaluations reached"


def test_the_budget_is_a_group_of_the_settings():
    fields = {f["name"]: f for f in karven.setting_fields()}
    assert fields["budgetEvaluations"]["group"] == "Budget"
    assert fields["budgetSeconds"]["group"] == "Budget"
    assert karven.default_settings()["budgetEvaluations"] == 0


def test_the_methods_are_those_of_the_command_line(cli):
    listed = cli("methods").stdout
    for name in karven.methods():
        assert name in listed
        info = karven.method_info(name)
        assert info["name"] == name and info["kind"] in (
            "local", "with gradients", "global", "population", "several objectives")
    assert karven.methods()[:7] == ["powell", "cg", "direct", "penalty", "lagrange", "cluster",
                                    "covering"]
    assert karven.method_info("penalty")["constraints"] == "inequalities and equalities"
    with pytest.raises(ValueError, match="unknown method 'bfgs'"):
        karven.method_info("bfgs")


def test_settings_take_numbers_and_texts_and_start_from_the_defaults(rosenbrock):
    limited = karven.solve(rosenbrock, "direct", settings={"ucmMaxIterations": 3})
    same = karven.solve(rosenbrock, "direct", settings={"ucmMaxIterations": "3"})
    assert limited.x.tolist() == same.x.tolist()
    assert karven.solve(rosenbrock, "direct").evaluations > limited.evaluations
    assert karven.default_settings()["ucmMaxIterations"] == 250
    fields = {f["name"]: f for f in karven.setting_fields()}
    assert fields["nlpUnconstrainedMethod"]["choices"] == [
        "Conjugate gradient", "Direct search", "Powell method"]
    assert (fields["ucmMaxIterations"]["min"], fields["ucmMaxIterations"]["max"]) == (0, 10000)


def test_a_problem_the_run_protocol_refuses_names_the_reason(rosenbrock):
    rosenbrock.equality_count = 1  # more equalities than constraints
    with pytest.raises(ValueError, match="^The problem sizes are outside the model"):
        karven.solve(rosenbrock, "powell")


def test_a_lipschitz_estimate_is_counted_and_traced_apart_from_the_run(rosenbrock):
    plain = karven.solve(rosenbrock, "covering", settings={"globalMaxIterations": 200})
    assert (plain.estimate_evaluations, plain.estimate_x, plain.estimate_value) == (0, None, None)
    result = karven.solve(rosenbrock, "covering", settings={"globalMaxIterations": 200},
                          lipschitz="auto", trace=True)
    phases = result.trace["phase"]
    assert result.estimate_evaluations > 1000
    assert np.count_nonzero(phases == "estimate") == result.estimate_evaluations
    assert np.count_nonzero(phases != "estimate") == result.evaluations
    assert result.estimate_x.shape == (2,)
    assert result.estimate_value == rosenbrock.evaluate(result.estimate_x)
    estimated = result.trace["value"][phases == "estimate"]
    assert result.estimate_value == estimated.min()


def test_an_empty_objective_warns_and_ends_at_the_first_evaluation():
    problem = karven.Problem()
    with pytest.warns(karven.RunWarning, match="The objective function is empty"):
        result = karven.solve(problem, "powell")
    assert (result.value, result.final_evaluation_status) == (0.0, 1)
    assert result.note.startswith("The function value could not be computed at the end point")


def test_a_multicriteria_run_adds_its_end_point_to_the_set_it_is_given(example):
    problem = karven.Problem.load(example("two-objectives.karven"))
    points = karven.ParetoSet()
    first = karven.solve(problem, "powell", start=[2, -1], seed=1, pareto=points)
    karven.solve(problem, "direct", start=[0, 3], pareto=points)
    assert len(points) == 2 and points.variable_count == 2
    np.testing.assert_array_equal(points.x[0], first.x)
    assert karven.solve(problem, "powell", seed=1).x.tolist() != []  # no set: nothing kept
    assert len(points) == 2
    rosenbrock = karven.Problem.load(example("rosenbrock.karven"))
    with pytest.warns(karven.RunWarning, match="a single-objective run adds no point"):
        karven.solve(rosenbrock, "powell", pareto=karven.ParetoSet())


def test_a_run_of_several_objectives_puts_its_front_into_the_set(example):
    problem = karven.Problem.load(example("two-objectives.karven"))
    points = karven.ParetoSet()
    result = karven.solve(problem, "pagmo:nsga2", seed=4, pareto=points,
                          settings={"pagmoPopulation": 24, "pagmoGenerations": 150})
    assert result.method == "pagmo:nsga2" and result.iterations == 150
    assert result.front_size == len(points) > 5
    assert result.front_reference.shape == (2,) and result.front_hypervolume > 0
    # The front of the two bowls 2 t^2, 2 (1 - t)^2 (the segment between their
    # centres): sqrt(f0 / 2) + sqrt(f1 / 2) = 1 there, more elsewhere.
    f = np.array([[np.sum(x ** 2), np.sum((x - 1) ** 2)] for x in points.x])
    np.testing.assert_allclose(np.sqrt(f[:, 0] / 2) + np.sqrt(f[:, 1] / 2), 1, atol=0.1)
    again = karven.solve(problem, "pagmo:nsga2", seed=4, settings={"pagmoPopulation": 24,
                                                                   "pagmoGenerations": 150})
    assert again.x.tolist() == result.x.tolist()
    assert again.front_hypervolume == result.front_hypervolume


def test_an_exception_of_a_python_function_stops_the_run_and_is_raised_after_it(rosenbrock):
    calls = []

    def failing(x):
        calls.append(1)
        if len(calls) == 25:
            return 1 / 0
        return float(np.sum(x ** 2))

    rosenbrock.set_objective(0, failing)
    with pytest.raises(ZeroDivisionError) as raised:
        karven.solve(rosenbrock, "powell", start=[1, 1])
    # The traceback leads into the function; nothing was called after it raised.
    frames = [frame.name for frame in traceback.extract_tb(raised.value.__traceback__)]
    assert frames[-1] == "failing"
    assert len(calls) == 25
    # The problem is whole and runs again.
    calls.clear()
    rosenbrock.set_objective(0, lambda x: float(np.sum((x - 0.5) ** 2)))
    np.testing.assert_allclose(karven.solve(rosenbrock, "powell").x, [0.5, 0.5], atol=1e-6)


@pytest.mark.parametrize("method", ["powell", "cg", "direct", "penalty", "lagrange", "cluster",
                                    "covering"])
def test_every_method_ends_on_an_exception(example, method):
    problem = karven.Problem.load(example("constrained.karven"))
    count = [0]

    def failing(x):
        count[0] += 1
        if count[0] > 3:
            raise RuntimeError("no value here")
        return float(x[0] ** 2)

    problem.set_objective(0, failing)
    with pytest.raises(RuntimeError, match="no value here"):
        karven.solve(problem, method, seed=1)
    assert count[0] == 4


def test_ctrl_c_in_a_python_function_stops_the_run_and_returns_its_result(rosenbrock):
    count = [0]

    def interrupted(x):
        count[0] += 1
        if count[0] == 40:
            signal.raise_signal(signal.SIGINT)  # as the terminal's Ctrl+C
        return 100 * ((x[1] - x[0] * x[0]) ** 2) + (1 - x[0]) ** 2

    rosenbrock.set_objective(0, interrupted)
    result = karven.solve(rosenbrock, "powell", start=[-1.2, 1], seed=1)
    assert result.stopped and result.status == 1 and result.status_text == "stopped by the user"
    # The run ends within a few evaluations, the final one at the end point included.
    assert 40 < result.evaluations < 60 and result.evaluations == count[0]
    assert result.value == rosenbrock.evaluate(result.x)


def test_a_second_ctrl_c_raises_keyboard_interrupt_once_the_run_has_ended(rosenbrock):
    count = [0]

    def pressed_twice(x):
        count[0] += 1
        if count[0] in (10, 11):
            raise KeyboardInterrupt
        return float(np.sum(x ** 2))

    rosenbrock.set_objective(0, pressed_twice)
    with pytest.raises(KeyboardInterrupt):
        karven.solve(rosenbrock, "direct", start=[1, 1])
    assert count[0] >= 11
    rosenbrock.set_objective(0, lambda x: float(np.sum(x ** 2)))
    assert not karven.solve(rosenbrock, "direct", start=[1, 1]).stopped


STOP_SCRIPT = textwrap.dedent("""
    import json, sys, karven
    problem = karven.Problem()
    problem.variable_count = 2
    problem.set_box(-5, 5)
    problem.set_objective(0, library=sys.argv[1])
    print("running", flush=True)
    result = karven.solve(problem, "direct", start=[4, 4],
                          settings={"ucmMaxIterations": 10000, "dsInitialStep": 0.0001})
    print(json.dumps({"stopped": result.stopped, "status": result.status,
                      "evaluations": result.evaluations}), flush=True)
""")


def test_ctrl_c_stops_a_run_without_python_in_the_loop(slow_library):
    # A real interpreter process and a real SIGINT, as the terminal sends it.
    process = subprocess.Popen([sys.executable, "-c", STOP_SCRIPT, slow_library],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        assert process.stdout.readline() == "running\n"
        time.sleep(0.5)  # about 50 evaluations of 10 ms
        process.send_signal(signal.SIGINT)
        out, err = process.communicate(timeout=30)
    finally:
        process.kill()
    assert process.returncode == 0, err
    result = json.loads(out)
    assert result["stopped"] is True and result["status"] == 1
    assert 10 < result["evaluations"] < 500


SWEEP_SCRIPT = textwrap.dedent("""
    import json, sys, karven
    problem = karven.Problem()
    problem.variable_count = 2
    problem.type = "multi"
    problem.objective_count = 2
    problem.set_box(-5, 5)
    problem.set_objective(0, library=sys.argv[1])
    problem.set_objective(1, "(x0,x1)=x0")
    problem.active_objectives = [0, 1]
    print("running", flush=True)
    front = karven.sweep(problem, "direct", [[1 - k / 40, k / 40] for k in range(41)],
                         settings={"ucmMaxIterations": 2}, seed=1)
    print(json.dumps({"stopped": front.stopped, "runs": len(front.runs),
                      "points": len(front.set)}), flush=True)
""")


def signalled(script, library, sent, wait):
    """Runs the script in a real interpreter process, sends it the signals of
    sent (a short pause between two) once it prints "running" and the wait has
    passed; its exit status and output."""
    process = subprocess.Popen([sys.executable, "-c", script, library],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        assert process.stdout.readline() == "running\n"
        time.sleep(wait)
        for k, number in enumerate(sent):
            if k > 0:
                time.sleep(0.002)  # two signals sent at once may arrive as one
            process.send_signal(number)
        out, err = process.communicate(timeout=60)
    finally:
        process.kill()
    return process.returncode, out, err


@pytest.mark.parametrize("sent", [signal.SIGTERM, signal.SIGHUP])
def test_sigterm_and_sighup_stop_a_run_as_ctrl_c_does(slow_library, sent):
    # The signals of `kill`, a batch scheduler and a closed terminal, to a real
    # interpreter process: the run ends stopped and its result is printed.
    code, out, err = signalled(STOP_SCRIPT, slow_library, [sent], 0.5)
    assert code == 0, err
    result = json.loads(out)
    assert result["stopped"] is True and result["status"] == 1
    assert 10 < result["evaluations"] < 500


def test_a_sweep_sent_sigterm_keeps_its_runs_and_a_second_signal_ends_at_once(slow_library):
    code, out, err = signalled(SWEEP_SCRIPT, slow_library, [signal.SIGTERM], 0.6)
    assert code == 0, err
    result = json.loads(out)
    # Every run made, the stopped one included, has its point in the set.
    assert result["stopped"]
    assert 1 < result["runs"] < 41 and result["points"] == result["runs"]

    code, out, _ = signalled(STOP_SCRIPT, slow_library, [signal.SIGTERM, signal.SIGTERM], 0.3)
    assert code == -signal.SIGTERM and out == ""


def test_a_python_handler_of_sigterm_is_left_to_python(rosenbrock):
    count = [0]
    taken = []

    def objective(x):
        count[0] += 1
        if count[0] == 30:
            signal.raise_signal(signal.SIGTERM)
        return float(np.sum(x ** 2))

    previous = signal.signal(signal.SIGTERM, lambda sig, frame: taken.append(sig))
    try:
        rosenbrock.set_objective(0, objective)
        result = karven.solve(rosenbrock, "direct", start=[1, 1])
    finally:
        signal.signal(signal.SIGTERM, previous)
    assert taken == [signal.SIGTERM] and not result.stopped
    assert signal.getsignal(signal.SIGTERM) is previous


def test_a_run_without_python_functions_lets_other_threads_run(slow_library):
    problem = karven.Problem()
    problem.variable_count = 2
    problem.set_objective(0, library=slow_library)
    ticks = []
    done = threading.Event()

    def ticker():
        while not done.is_set():
            ticks.append(1)
            time.sleep(0.005)

    thread = threading.Thread(target=ticker)
    thread.start()
    try:
        result = karven.solve(problem, "direct", settings={"ucmMaxIterations": 3})
    finally:
        done.set()
        thread.join()
    assert result.evaluations >= 10 and result.seconds > 0.1
    assert len(ticks) > result.seconds / 0.005 / 4  # the ticker kept running


def test_a_python_function_may_not_change_or_run_its_own_problem(rosenbrock):
    def solves_again(x):
        karven.solve(rosenbrock, "powell")
        return 0.0

    rosenbrock.set_objective(0, solves_again)
    with pytest.raises(RuntimeError, match="the problem is in use by a run"):
        karven.solve(rosenbrock, "powell")

    def changes(x):
        rosenbrock.accuracy = 1.0
        return 0.0

    rosenbrock.set_objective(0, changes)
    with pytest.raises(RuntimeError, match="in use"):
        karven.solve(rosenbrock, "powell")
    assert rosenbrock.accuracy == 0.0001


def read_csv_trace(path):
    with open(path) as f:
        header, *lines = f.read().splitlines()
    return header.split(","), [line.split(",") for line in lines]


@pytest.mark.parametrize("name, method, seed", [
    ("rosenbrock.karven", "powell", 1),
    ("constrained.karven", "penalty", 2),
    ("constrained.karven", "cluster", 3),
])
def test_the_trace_is_the_one_karven_cli_writes(cli, example, tmp_path, name, method, seed):
    cli("solve", example(name), "--method", method, "--seed", seed, "--trace",
        tmp_path / "trace.csv")
    header, rows = read_csv_trace(tmp_path / "trace.csv")
    problem = karven.Problem.load(example(name))
    result = karven.solve(problem, method, seed=seed, trace=True)
    trace = result.trace
    n = problem.variable_count
    assert header == ["evaluation", *[f"x{j}" for j in range(n)], "value", "violation",
                      "auxiliary", "phase", "status"]
    assert len(trace) == len(rows) == result.evaluations
    assert trace["evaluation"].tolist() == [int(r[0]) for r in rows]
    assert trace["x"].tolist() == [[float(v) for v in r[1:1 + n]] for r in rows]
    assert trace["value"].tolist() == [float(r[n + 1]) for r in rows]
    assert [("" if np.isnan(v) else v) for v in trace["violation"]] == [
        ("" if r[n + 2] == "" else float(r[n + 2])) for r in rows]
    assert trace["auxiliary"].tolist() == [int(r[n + 3]) if r[n + 3] else -1 for r in rows]
    assert trace["phase"].tolist() == [r[n + 4] for r in rows]
    assert trace["status"].tolist() == [int(r[n + 5]) for r in rows]
    assert trace["phase"][-1] == "final"
    assert karven.solve(problem, method, seed=seed).trace is None  # only when asked


def test_a_traced_python_function_is_seen_at_every_evaluation(rosenbrock):
    seen = []

    def f(x):
        seen.append(x.copy())
        return float(np.sum(x ** 2))

    rosenbrock.set_objective(0, f)
    trace = karven.solve(rosenbrock, "direct", start=[1, 1], trace=True).trace
    np.testing.assert_array_equal(trace["x"], seen)
    assert trace["value"].tolist() == [float(np.sum(x ** 2)) for x in seen]
