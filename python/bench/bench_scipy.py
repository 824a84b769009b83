#!/usr/bin/env python3
"""The cost of a Python function in the workbench's runs beside scipy's.

Measures in one run, on cheap Python functions:
  0. what the workbench's call of a Python function costs beside a plain call;
  1. the bare cost of one call of the function with a fresh numpy array (what
     every evaluation costs at least, whoever calls);
  2. karven.minimize(..., method="powell") and scipy.optimize.minimize(...,
     method="Powell"): wall time per evaluation, and the overhead per
     evaluation above the bare call (the method's own work and the calling);
  3. the same problem as a function text, run by the interpreter with no
     Python in the loop;
  4. evaluations to the same tolerance: the evaluation at which each run
     first reaches f - f* <= TOL, and the evaluations at its end.
Then the same for the workbench's NLopt methods beside scipy's methods of the
same kind, where this build has them.

Usage: PYTHONPATH=build/test/python /usr/bin/python3 python/bench/bench_scipy.py [--repeat N]
(python3-scipy is needed for the measurement only.)
"""

import argparse
import time

import numpy as np
import scipy.optimize

import karven

TOL = 1e-6


def rosenbrock(x):
    return 100.0 * (x[1] - x[0] * x[0]) ** 2 + (1.0 - x[0]) ** 2


def coupled_quadratic(x):
    # |A x - b|^2 with A of determinant 2: no line along an axis holds the
    # minimum 0.
    return ((x[0] + x[1] - 1) ** 2 + (x[1] + x[2]) ** 2 + (x[2] + x[3] - 2) ** 2
            + (x[3] - x[0] + 0.5) ** 2)


def wood(x):
    return (100 * (x[1] - x[0] ** 2) ** 2 + (1 - x[0]) ** 2 + 90 * (x[3] - x[2] ** 2) ** 2
            + (1 - x[2]) ** 2 + 10.1 * ((x[1] - 1) ** 2 + (x[3] - 1) ** 2)
            + 19.8 * (x[1] - 1) * (x[3] - 1))


PROBLEMS = [
    # name, function, its text, start, box, f*
    ("rosenbrock 2", rosenbrock, "(x0,x1)=100*sqr(x1-sqr(x0))+sqr(1-x0)", [-1.5, 2.0],
     [(-2.0, 2.0)] * 2, 0.0),
    ("coupled quadratic 4", coupled_quadratic,
     "(x0,x1,x2,x3)=sqr(x0+x1-1)+sqr(x1+x2)+sqr(x2+x3-2)+sqr(x3-x0+0.5)",
     [0.0] * 4, [(-5.0, 5.0)] * 4, 0.0),
    ("wood 4", wood, None,  # a text of over 99 characters
     [-3.0, -1.0, -3.0, -1.0], [(-4.0, 4.0)] * 4, 0.0),
]

# The workbench's NLopt methods beside scipy's of the same algorithm or kind.
NLOPT_PAIRS = [
    ("nlopt:LN_COBYLA", "COBYLA"),
    ("nlopt:LN_NELDERMEAD", "Nelder-Mead"),
    ("nlopt:LN_BOBYQA", None),
    ("nlopt:LD_SLSQP", "SLSQP"),
    ("nlopt:LD_LBFGS", "L-BFGS-B"),
]


class Counted:
    """The function with its evaluations counted and the first evaluation that
    reached f - f* <= TOL remembered."""

    def __init__(self, function, best):
        self.function, self.best = function, best
        self.count, self.reached = 0, None

    def __call__(self, x):
        self.count += 1
        value = self.function(x)
        if self.reached is None and value - self.best <= TOL:
            self.reached = self.count
        return value


def bare_call_seconds(function, x, calls):
    """One batch of calls of the function with a fresh copy of x each."""
    started = time.perf_counter()
    for _ in range(calls):
        function(x.copy())
    return (time.perf_counter() - started) / calls


def timed(run, function, start, repeat):
    """The fastest of repeat runs, and the fastest of as many batches of bare
    calls taken between them (the machine's load changes both alike):
    (seconds of the run, seconds of a bare call, what the run returned)."""
    x = np.asarray(start, dtype=float)
    best, bare, result = None, None, None
    for _ in range(repeat):
        started = time.perf_counter()
        result = run()
        seconds = time.perf_counter() - started
        best = seconds if best is None else min(best, seconds)
        calls = max(int(getattr(result, "nfev", 0)), 200)
        one = bare_call_seconds(function, x, calls)
        bare = one if bare is None else min(bare, one)
    return best, bare, result


def karven_run(function, start, box, method):
    # The iteration limit far away, as scipy's: the runs end by their tolerances.
    return karven.minimize(function, start, bounds=box, method=method, tol=TOL, seed=1,
                           ucmMaxIterations=10000)


def scipy_run(function, start, box, method):
    options = {"Powell": {"xtol": TOL, "ftol": TOL},
               "Nelder-Mead": {"xatol": TOL, "fatol": TOL, "maxfev": 100000},
               "COBYLA": {"tol": TOL, "maxiter": 100000}}.get(method, {})
    bounds = None if method in ("Nelder-Mead", "COBYLA") else box
    return scipy.optimize.minimize(function, start, method=method, bounds=bounds, tol=TOL,
                                   options=options)


def row(name, seconds, evaluations, bare, reached, error):
    per = seconds / max(evaluations, 1)
    return (f"  {name:<26s}{evaluations:>7d} evals  {per * 1e6:8.2f} us/eval  bare call "
            f"{bare * 1e6:6.2f}  overhead {(per - bare) * 1e6:7.2f} us/eval  to f-f*<={TOL:g}: "
            f"{reached if reached is not None else '-':>6}   f-f* {error:9.2e}")


def measure(name, function, text, start, box, best, repeat, pairs):
    print(f"{name}:")
    runs = [("karven powell", lambda f: karven_run(f, start, box, "powell")),
            ("scipy Powell", lambda f: scipy_run(f, start, box, "Powell"))]
    for ours, theirs in pairs:
        runs.append(("karven " + ours, lambda f, m=ours: karven_run(f, start, box, m)))
        if theirs is not None:
            runs.append(("scipy " + theirs, lambda f, m=theirs: scipy_run(f, start, box, m)))
    for label, run in runs:
        seconds, bare, res = timed(lambda: run(function), function, start, repeat)
        counted = Counted(function, best)
        run(counted)
        print(row(label, seconds, res.nfev, bare, counted.reached, res.fun - best))
        if label == "karven powell" and text is not None:
            seconds, _, res = timed(lambda: karven_run(text, start, box, "powell"), function,
                                    start, repeat)
            per = seconds / res.nfev
            print(f"  {'karven powell, text':<26s}{res.nfev:>7d} evals  {per * 1e6:8.2f} us/eval"
                  f"  (the interpreter, no Python in the loop)   f-f* {res.fun - best:9.2e}")


def calling_cost(calls=100000, batches=5):
    """What the workbench's call of a Python function costs beside the call
    itself: Problem.evaluate of a Python function minus Problem.evaluate of a
    text (both convert the point and check the slot), and a plain Python call
    with a fresh copy of the point, as scipy's wrapper makes it."""
    problem = karven.Problem()
    problem.variable_count = 4
    x = np.zeros(4)

    def zero(_):
        return 0.0

    def fastest(call):
        best = None
        for _ in range(batches):
            started = time.perf_counter()
            for _ in range(calls):
                call()
            seconds = (time.perf_counter() - started) / calls
            best = seconds if best is None else min(best, seconds)
        return best

    problem.set_objective(0, "(x0)=x0")
    text = fastest(lambda: problem.evaluate(x))
    problem.set_objective(0, zero)
    python = fastest(lambda: problem.evaluate(x))
    plain = fastest(lambda: zero(x.copy()))
    print(f"calling a Python function of 4 variables that returns 0.0: through a slot "
          f"{(python - text) * 1e6:.2f} us (a fresh numpy array, the call, the float), a "
          f"plain call with a fresh copy {plain * 1e6:.2f} us")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--repeat", type=int, default=20, help="runs of each, the fastest kept")
    args = parser.parse_args()
    pairs = [pair for pair in NLOPT_PAIRS if pair[0] in karven.methods()]
    print(f"karven {karven.__version__}, scipy {scipy.__version__}, numpy {np.__version__}; "
          f"tolerance {TOL:g}, fastest of {args.repeat} runs")
    if not pairs:
        print("(this build has no NLopt methods)")
    calling_cost()
    for name, function, text, start, box, best in PROBLEMS:
        measure(name, function, text, start, box, best, args.repeat, pairs)


if __name__ == "__main__":
    main()
