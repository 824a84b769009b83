"""KARVEN, the optimisation workbench, from Python.

The same problems and problem files, the same methods through the same run
protocol and the same Pareto sets as the window program and karven-cli:

    import karven
    problem = karven.Problem.load("examples/rosenbrock.karven")
    result = karven.solve(problem, "powell", start=[-1.2, 1.0], seed=1)
    result.value, result.x, result.evaluations

    res = karven.minimize(lambda x: (x[0] - 1) ** 2 + x[1] ** 2, [0, 0],
                          bounds=[(-5, 5), (-5, 5)])

A function is a text compiled by the workbench's interpreter, the func of a
shared library, or a Python callable taking a numpy array and returning a
float. A run of a problem without Python callables runs entirely in the core.
Ctrl+C stops a run as the progress window's buttons do: it ends as a stopped
run and its result is returned (a second Ctrl+C raises KeyboardInterrupt once
the run has ended). SIGTERM and SIGHUP stop a run the same way while it goes; a
second one ends the program at once. An exception raised by a Python callable stops the run and
is raised again, with its traceback, once the run has ended cleanly.
"""

import math
import numbers
from dataclasses import dataclass

import numpy as np

from . import _karven
from ._karven import (
    LoadWarning,
    ParetoSet,
    Problem,
    RunWarning,
    Slot,
    __version__,
    method_info,
    methods,
    setting_fields,
)

__all__ = [
    "LoadWarning",
    "OptimizeResult",
    "ParetoSet",
    "Problem",
    "Result",
    "RunWarning",
    "Slot",
    "SweepResult",
    "default_settings",
    "grid_weights",
    "method_info",
    "methods",
    "minimize",
    "setting_fields",
    "solve",
    "study_seed",
    "sweep",
]


@dataclass(frozen=True, repr=False, eq=False)
class Result:
    """What one run did, as karven-cli solve --json reports it.

    method, status and status_text: the method and how it ended (its own
    status codes); value: the function value shown at the end ("Function value
    = ..." is message); x: the end point; result_vector: for the constrained
    and global methods the constraint values and at index m the objective;
    multipliers: their constraint multipliers; evaluations: the problem
    evaluations of the run, the final ones included; seconds: its wall time;
    stopped: the run was stopped (Ctrl+C); final_evaluation_status: 0 when the
    final evaluation at the end point gave its values, 1 a function slot
    without function, 2 a failed function; note: what went wrong with the end
    point, or ""; detail: what the method said beyond its status (NLopt's
    message), or ""; trace: the run's trace when solve was asked for it;
    clamped_points: NLopt's proposed points outside the box that were clamped
    into it; estimate_evaluations: the evaluations of a Lipschitz estimate
    made at the start of the run (lipschitz="auto"; not among evaluations),
    estimate_x and estimate_value: the best point it evaluated and its
    objective value (None without an estimate).
    budget: "evaluations" or "time" when the run's budget ended it (as a stop
    ends a run, but stopped stays False: that is the user's; status_text says
    which budget), else "".
    front_size, front_hypervolume, front_reference: the front of a run of
    several objectives (pagmo:nsga2, pagmo:moead, pagmo:nspso; 0 points for
    the others): its points, which go into the Pareto set, and the hypervolume
    they dominate up to the reference point (in each objective the front's
    largest value plus a tenth of its range over the front).
    """

    method: str
    status: int
    status_text: str
    value: float
    x: np.ndarray
    result_vector: np.ndarray
    multipliers: np.ndarray
    evaluations: int
    seconds: float
    stopped: bool
    message: str
    final_evaluation_status: int
    note: str
    detail: str = ""
    trace: object = None
    clamped_points: int = 0
    estimate_evaluations: int = 0
    estimate_x: object = None
    estimate_value: object = None
    seed: int = 0
    violation: float = 0.0
    feasible: bool = True
    iterations: object = None
    limit_reached: bool = False
    budget: str = ""
    front_size: int = 0
    front_hypervolume: float = 0.0
    front_reference: object = None

    def __repr__(self):
        point = np.array2string(self.x, precision=6, separator=", ")
        return (f"<karven.Result {self.method}: value {self.value:.6g} at {point}, "
                f"{self.evaluations} evaluations, {self.status_text}"
                f"{', stopped' if self.stopped else ''}"
                f"{'' if self.feasible else f', infeasible (V = {self.violation:.6g})'}>")


def solve(problem, method, start=None, settings=None, seed=None, trace=False, *,
          pareto=None, lipschitz=None, max_evaluations=None, max_seconds=None):
    """One run of a method on the problem by the workbench's run protocol.

    method: a name as the command line spells it (see methods()): "powell",
    "cg", "direct", "penalty", "lagrange", "cluster", "covering", or one of
    NLopt's algorithms as "nlopt:LN_COBYLA" and the like. start: the
    start point (default: the origin, as karven-cli solve starts). settings: a
    dict of method settings by field name (see setting_fields()), each
    validated as --set validates it; the others take their defaults. seed:
    fixes every random choice of the run (default: a fresh seed, which the
    Result's seed names). pareto: a
    ParetoSet that takes the end point of a multicriteria run. lipschitz: the
    covering method's constants, "auto" to estimate them or a dict {index:
    constant}; they stay in the problem. trace=True: the Result's trace holds
    every counted evaluation of the run, as karven-cli solve --trace writes it,
    as a structured array with the fields evaluation (from 1), x (the point),
    value (the run objective's), violation (of the constraints; nan for an
    unconstrained run), auxiliary (the auxiliary problem of the penalty and
    Lagrange methods, -1 outside them), phase ("", "sample", "local", "final",
    "estimate" for the points of lipschitz="auto", numbered among its own
    evaluations) and status (the evaluator's). max_evaluations, max_seconds: the
    run's budget (the settings budgetEvaluations and budgetSeconds): it ends as
    a stopped run does once it has made that many evaluations or run that many
    seconds, keeping its point. Returns a Result; the problem is not changed,
    but for the constants that lipschitz gives it.
    """
    settings = _with_budget(settings, max_evaluations, max_seconds)
    fields = _karven._solve(problem, method, start, settings, seed, bool(trace), pareto,
                            lipschitz)
    return _result(fields)


def _with_budget(settings, max_evaluations, max_seconds):
    """The settings with the budget of max_evaluations and max_seconds in them."""
    if max_evaluations is None and max_seconds is None:
        return settings
    budget = dict(settings or {})
    if max_evaluations is not None:
        if (isinstance(max_evaluations, bool) or not isinstance(max_evaluations, numbers.Integral)
                or not 1 <= max_evaluations <= 2147483647):
            raise ValueError(f"max_evaluations: {max_evaluations!r} is not a number of "
                             "evaluations 1 ... 2147483647")
        budget["budgetEvaluations"] = int(max_evaluations)
    if max_seconds is not None:
        if (isinstance(max_seconds, bool) or not isinstance(max_seconds, numbers.Real)
                or not 0 < max_seconds <= 2147483647):
            raise ValueError(f"max_seconds: {max_seconds!r} is not a number of seconds above 0")
        budget["budgetSeconds"] = float(max_seconds)
    return budget


def _trace_array(columns):
    """The trace's columns as one structured array, a row per evaluation."""
    rows, n = columns["x"].shape
    trace = np.empty(rows, dtype=[("evaluation", np.int64), ("x", np.float64, (n,)),
                                  ("value", np.float64), ("violation", np.float64),
                                  ("auxiliary", np.int32), ("phase", "U8"),
                                  ("status", np.int32)])
    for name, column in columns.items():
        trace[name] = column
    return trace


def _result(fields):
    if fields["trace"] is not None:
        fields["trace"] = _trace_array(fields["trace"])
    return Result(**fields)


def default_settings():
    """Every method setting with its default value, by field name."""
    return {field["name"]: field["default"] for field in setting_fields()}


def study_seed(base, index):
    """The seed of run index (from 0) of a study with the base seed base, as
    sweep, karven-cli sweep and karven-cli compare --seeds give it: the upper
    32 bits of SplitMix64's output function of base + (index + 1) *
    0x9E3779B97F4A7C15 (mod 2**64), the (index + 1)-th output of SplitMix64
    started from base."""
    mask = (1 << 64) - 1
    z = (base + (index + 1) * 0x9E3779B97F4A7C15) & mask
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & mask
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & mask
    return (z ^ (z >> 31)) >> 32


def grid_weights(q, steps):
    """Every weight vector of the simplex of q objectives with the given number
    of divisions, in the order of karven-cli sweep --grid: the compositions c of
    steps into q parts, w_k = c_k / steps, from (1, 0, ...) to (..., 0, 1)."""
    if q < 1 or steps < 1:
        raise ValueError("grid_weights: q >= 1 objectives and steps >= 1 divisions")
    count = math.comb(steps + q - 1, q - 1)
    if count > 1000:
        raise ValueError(f"grid_weights: {count} weight vectors; a set holds at most 1000 points")

    def compositions(k, remaining):
        if k == q - 1:
            yield (remaining,)
            return
        for first in range(remaining, -1, -1):
            for rest in compositions(k + 1, remaining - first):
                yield (first,) + rest

    return np.array([[c / steps for c in composition] for composition in compositions(0, steps)])


@dataclass(frozen=True, repr=False, eq=False)
class SweepResult:
    """A sweep: the set with every end point, recounted; the Result of each run
    in the order of the weights; whether it was stopped; and the number of
    points whose recount failed."""

    set: ParetoSet
    weights: np.ndarray
    runs: list
    stopped: bool
    failed: int

    def __repr__(self):
        return (f"<karven.SweepResult {len(self.runs)} of {len(self.weights)} runs, "
                f"{len(self.set)} points{', stopped' if self.stopped else ''}>")


def sweep(problem, method, weights=None, *, grid=None, start=None, settings=None, seed=None,
          trace=False, into=None, lipschitz=None, max_evaluations=None, max_seconds=None):
    """Runs the method on a multicriteria problem once per weight vector, as
    karven-cli sweep does: each run from the same start point with the weights
    as the convolution multipliers, every end point into one set, then a
    recount of the set. weights: a sequence of weight vectors of q values, or
    grid=STEPS for every vector of the simplex with that many divisions. seed:
    the base seed; run i (from 0) takes study_seed(seed, i), named by its
    Result's seed (default: a fresh base seed). into: a ParetoSet to append to
    (default: a new
    one). trace=True: each run's Result has its trace, as solve gives it. The
    problem keeps its own multipliers. max_evaluations, max_seconds: the budget
    of each run, as solve takes it. Ctrl+C stops the sweep; the points made
    so far are recounted and returned."""
    if (weights is None) == (grid is None):
        raise ValueError("sweep: give either weights or grid")
    if grid is not None:
        weights = grid_weights(problem.objective_count, grid)
    weights = np.asarray(weights, dtype=float)
    if weights.ndim != 2:
        raise ValueError("sweep: weights is a sequence of weight vectors")
    target = ParetoSet() if into is None else into
    settings = _with_budget(settings, max_evaluations, max_seconds)
    fields = _karven._sweep(problem, method, list(weights), start, settings, seed, bool(trace),
                            target, lipschitz)
    if fields["failed"] > 0:
        import warnings
        warnings.warn(f"{fields['failed']} point(s) could not be evaluated", RunWarning,
                      stacklevel=2)
    return SweepResult(set=target, weights=weights, runs=[_result(r) for r in fields["runs"]],
                       stopped=fields["stopped"], failed=fields["failed"])


class OptimizeResult(dict):
    """The result of minimize, with the fields of scipy.optimize.OptimizeResult
    (x, fun, nfev, status, success, message) read as attributes; result holds
    the workbench's whole Result."""

    def __getattr__(self, name):
        try:
            return self[name]
        except KeyError as error:
            raise AttributeError(name) from error

    __setattr__ = dict.__setitem__
    __delattr__ = dict.__delitem__

    def __dir__(self):
        return list(self.keys())

    def __repr__(self):
        width = max(map(len, self.keys())) + 1
        return "\n".join(f"{key.rjust(width)}: {value!r}" for key, value in self.items()
                         if key != "result")


def _box(bounds, n):
    if bounds is None:
        raise ValueError("bounds: the workbench's methods search inside a box; give (low, high) "
                         "for every variable")
    if hasattr(bounds, "lb") and hasattr(bounds, "ub"):  # scipy.optimize.Bounds
        lower = np.broadcast_to(np.asarray(bounds.lb, dtype=float), (n,))
        upper = np.broadcast_to(np.asarray(bounds.ub, dtype=float), (n,))
    else:
        pairs = list(bounds)
        if len(pairs) != n:
            raise ValueError(f"bounds: {len(pairs)} pairs given, x0 has {n} values")
        for pair in pairs:
            if pair is None or len(pair) != 2 or pair[0] is None or pair[1] is None:
                raise ValueError("bounds: every variable needs its (low, high) pair of numbers: "
                                 "the workbench's methods search inside the box")
        lower = np.array([float(low) for low, _ in pairs])
        upper = np.array([float(high) for _, high in pairs])
    if not (np.all(np.isfinite(lower)) and np.all(np.isfinite(upper))):
        raise ValueError("bounds: every bound is a finite number: the workbench's methods "
                         "search inside the box")
    return lower, upper


def _constraint_functions(constraints):
    if isinstance(constraints, dict):
        constraints = [constraints]
    equalities, inequalities = [], []
    for constraint in constraints:
        kind = constraint.get("type")
        fun = constraint.get("fun")
        args = tuple(constraint.get("args", ()))
        if not callable(fun):
            raise TypeError("constraints: each 'fun' is a Python callable (a text constraint "
                            "goes to Problem.set_equality or set_inequality, g(x) <= 0)")
        if kind == "eq":
            equalities.append(fun if not args else (lambda x, f=fun, a=args: f(x, *a)))
        elif kind == "ineq":
            # scipy's inequality is fun(x) >= 0, the workbench's g(x) <= 0.
            inequalities.append(lambda x, f=fun, a=args: -f(x, *a))
        else:
            raise ValueError(f"constraints: type {kind!r} is neither 'eq' nor 'ineq'")
    return equalities, inequalities


def minimize(fun, x0, bounds, method="powell", constraints=(), tol=None, *, seed=None,
             max_evaluations=None, max_seconds=None, **settings):
    """Minimises fun over the box by a workbench method, as scipy.optimize.minimize.

    fun: a Python callable taking a numpy array of the n values and returning a
    float, or a function text such as '(x0,x1)=sqr(x0-1)+sqr(x1)' (run by the
    interpreter, no Python in the loop). x0: the start point. bounds: n pairs
    (low, high) of finite numbers, or a scipy.optimize.Bounds. method: a
    workbench method (see methods()). constraints: scipy's dicts {"type": "eq"
    or "ineq", "fun": callable, "args": ...}, an "ineq" meaning fun(x) >= 0;
    a constrained or global method takes them into account. tol: the
    accuracy handed to the method (default 0.01, the workbench's). seed: fixes
    the random choices. max_evaluations, max_seconds: the run's budget, as
    solve takes it. settings: method settings by field name
    (ucmMaxIterations=500, ...).

    Returns an OptimizeResult with x, fun, nfev, nit (the method's iterations,
    where it counts them: not for NLopt's algorithms), maxcv (with constraints:
    the violation V = sum |h_i| + sum max(0, g_j) at x, which bounds the
    largest violation from above), success, status and message in scipy's
    meanings (see _verdict), the method's own status as method_status, stopped,
    and result (the Result). success: a normal end of the method, not stopped,
    not at its iteration or evaluation limit, with a finite value that the
    final evaluation gave and V <= tol (the accuracy).
    """
    start = np.asarray(x0, dtype=float).ravel()
    n = start.size
    problem = Problem()
    problem.variable_count = n
    lower, upper = _box(bounds, n)
    problem.lower_bounds = lower
    problem.upper_bounds = upper
    if tol is not None:
        problem.accuracy = float(tol)
    problem.set_objective(0, fun)
    equalities, inequalities = _constraint_functions(constraints)
    if len(equalities) + len(inequalities) > 100:
        raise ValueError("constraints: at most 100 in all")
    for k, function in enumerate(equalities):
        problem.set_equality(k, function)
    for k, function in enumerate(inequalities):
        problem.set_inequality(k, function)
    problem.equality_count = len(equalities)
    problem.constraint_count = len(equalities) + len(inequalities)
    info = method_info(method)
    if (equalities and not info["equalities"]) or (inequalities and not info["inequalities"]):
        import warnings
        warnings.warn(f"the method {method} takes {info['constraints']}: it does not see "
                      "the constraints", RunWarning, stacklevel=2)
    result = solve(problem, method, start=start, settings=settings or None, seed=seed,
                   max_evaluations=max_evaluations, max_seconds=max_seconds)
    status, message = _verdict(result)
    fields = dict(x=result.x, fun=result.value, nfev=result.evaluations, status=status,
                  success=status == 0, message=message)
    if result.iterations is not None:
        fields["nit"] = result.iterations
    if problem.constraint_count > 0:
        fields["maxcv"] = result.violation
    return OptimizeResult(**fields, method=result.method, method_status=result.status,
                          stopped=result.stopped, seed=result.seed, result=result)


# scipy.optimize's codes and messages where it has them (its Powell method's
# 0 to 3, COBYLA's 4); 5 and 99 for what scipy's minimize has no code of.
_SUCCESS = (0, "Optimization terminated successfully.")
_MAXFEV = (1, "Maximum number of function evaluations has been exceeded.")
_MAXITER = (2, "Maximum number of iterations has been exceeded.")
_NAN = (3, "NaN result encountered.")
_INFEASIBLE = (4, "Did not converge to a solution satisfying the constraints. See `maxcv` for "
                  "magnitude of violation.")
_FAILED = 5  # the method's own status text says why
_INTERRUPTED = (99, "The algorithm was terminated early by the user.")


def _verdict(result):
    """The scipy status and message of a run: the first of stopped (99), a
    value or point that is not finite or a failed final evaluation (3), a
    budget or the evaluation or time limit of NLopt (1), an iteration limit (2), an end that
    is not the method's normal one (5, with the method's status text), V
    above the accuracy (4), and success (0)."""
    if result.stopped:
        return _INTERRUPTED
    finite = math.isfinite(result.value) and bool(np.all(np.isfinite(result.x)))
    if not finite or result.final_evaluation_status != 0:
        return _NAN[0], _NAN[1] + (f" {result.note}" if result.note else "")
    # The codes of a normal end: 0 for the workbench's methods (and 1,
    # "finished", for the Lagrange method, whose 1 is also its stop), NLopt's
    # positive codes.
    nlopt = result.method.startswith("nlopt:")
    # pagmo's population converged (1) or evolved its generations (0, the
    # limit).
    pagmo = result.method.startswith("pagmo:")
    # A budget ends a run as a stop does: scipy's maxfev code, in the budget's
    # own words ("budget of N evaluations reached", "time budget reached").
    if result.budget:
        return _MAXFEV[0], result.status_text
    if result.limit_reached:
        if not nlopt:
            return _MAXITER
        # NLopt's MAXEVAL_REACHED (5); its time limit in its own words.
        return _MAXFEV if result.status == 5 else (_MAXFEV[0], result.status_text)
    if nlopt:
        ended = result.status > 0
    elif pagmo:
        ended = result.status in (0, 1)
    else:
        ended = result.status in ((0, 1) if result.method == "lagrange" else (0,))
    if not ended:
        return _FAILED, result.status_text
    if not result.feasible:
        return _INFEASIBLE
    return _SUCCESS
