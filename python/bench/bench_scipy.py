#!/usr/bin/env python3
"""The cost of a Python function in the workbench's runs beside scipy's.

Measures in one run, on cheap Python functions:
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


def bare_call_seconds(function, n, calls):
    x = np.linspace(0.1, 0.9, n)
    started = time.perf_counter()
    for _ in range(calls):
        function(x.copy())
    return (time.perf_counter() - started) / calls


def timed(run, repeat):
    """The fastest of repeat runs: (seconds, what the run returned)."""
    best, result = None, None
    for _ in range(repeat):
        started = time.perf_counter()
        result = run()
        seconds = time.perf_counter() - started
        best = seconds if best is None else min(best, seconds)
    return best, result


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
    return (f"  {name:<26s}{evaluations:>7d} evals  {per * 1e6:8.2f} us/eval  "
            f"overhead {(per - bare) * 1e6:8.2f} us/eval  to f-f*<={TOL:g}: "
            f"{reached if reached is not None else '-':>6}   f-f* {error:9.2e}")


def measure(name, function, text, start, box, best, repeat, pairs):
    n = len(start)
    bare = bare_call_seconds(function, n, 200000)
    print(f"{name}: bare call with a fresh array {bare * 1e6:.2f} us")

    counted = Counted(function, best)
    seconds, res = timed(lambda: karven_run(function, start, box, "powell"), repeat)
    karven_run(counted, start, box, "powell")
    print(row("karven powell", seconds, res.nfev, bare, counted.reached, res.fun - best))

    counted = Counted(function, best)
    seconds, res = timed(lambda: scipy_run(function, start, box, "Powell"), repeat)
    scipy_run(counted, start, box, "Powell")
    print(row("scipy Powell", seconds, res.nfev, bare, counted.reached, res.fun - best))

    if text is not None:
        seconds, res = timed(lambda: karven_run(text, start, box, "powell"), repeat)
        per = seconds / res.nfev
        print(f"  {'karven powell, text':<26s}{res.nfev:>7d} evals  {per * 1e6:8.2f} us/eval  "
              f"(the interpreter, no Python in the loop)   f-f* {res.fun - best:9.2e}")

    for ours, theirs in pairs:
        counted = Counted(function, best)
        seconds, res = timed(lambda: karven_run(function, start, box, ours), repeat)
        karven_run(counted, start, box, ours)
        print(row("karven " + ours, seconds, res.nfev, bare, counted.reached, res.fun - best))
        if theirs is None:
            continue
        counted = Counted(function, best)
        seconds, res = timed(lambda: scipy_run(function, start, box, theirs), repeat)
        scipy_run(counted, start, box, theirs)
        print(row("scipy " + theirs, seconds, res.nfev, bare, counted.reached, res.fun - best))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--repeat", type=int, default=20, help="runs of each, the fastest kept")
    args = parser.parse_args()
    pairs = [pair for pair in NLOPT_PAIRS if pair[0] in karven.methods()]
    print(f"karven {karven.__version__}, scipy {scipy.__version__}, numpy {np.__version__}; "
          f"tolerance {TOL:g}, fastest of {args.repeat} runs")
    if not pairs:
        print("(this build has no NLopt methods)")
    for name, function, text, start, box, best in PROBLEMS:
        measure(name, function, text, start, box, best, args.repeat, pairs)


if __name__ == "__main__":
    main()
