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

import dataclasses
import math
import numbers
import pickle
import secrets
import warnings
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
    "Comparison",
    "ComparisonRow",
    "LoadWarning",
    "MultistartResult",
    "OptimizeResult",
    "ParetoSet",
    "Problem",
    "Result",
    "RunWarning",
    "Slot",
    "SweepResult",
    "compare",
    "default_settings",
    "grid_weights",
    "method_info",
    "methods",
    "minimize",
    "multistart",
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
    gradients: "exact" or "differences", the gradients the method took (""
    for a method that takes none); gradient_evaluations: the evaluations that
    gave exact gradients (each also one of evaluations).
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
    gradients: str = ""
    gradient_evaluations: int = 0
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
          pareto=None, lipschitz=None, max_evaluations=None, max_seconds=None, gradients=None):
    """One run of a method on the problem by the workbench's run protocol.

    method: a name as the command line spells it (see methods()): "powell",
    "cg", "direct", "penalty", "lagrange", "cluster", "covering", or one of
    NLopt's algorithms as "nlopt:LN_COBYLA" and the like, or one of pagmo2's
    as "pagmo:de", "pagmo:nsga2" and the like. start: the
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
    seconds, keeping its point. gradients: "exact" (the functions' own
    derivatives where every function has them, else differences: the
    default) or "differences", for the methods that take gradients (NLopt's
    LD_ algorithms, "ipopt"; the setting gradients). Returns a Result; the
    problem is not changed, but for the constants that lipschitz gives it.
    """
    settings = _with_gradients(_with_budget(settings, max_evaluations, max_seconds), gradients)
    fields = _karven._solve(problem, method, start, settings, seed, bool(trace), pareto,
                            lipschitz)
    return _result(fields)


def _with_gradients(settings, gradients):
    """The settings with the gradients setting of gradients= in them."""
    if gradients is None:
        return settings
    if gradients not in ("exact", "differences"):
        raise ValueError(f"gradients: {gradients!r} is neither 'exact' nor 'differences'")
    return {**(settings or {}), "gradients": gradients}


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
    return _karven._grid_weights(q, steps)


@dataclass(frozen=True, repr=False, eq=False)
class SweepResult:
    """A sweep: the set with every end point, recounted; the Result of each run
    in the order of the weights; whether it was stopped; and the number of
    points whose recount failed. weights: every weight vector of the sweep;
    indexes: the index in weights of each run (0, 1, ... for a whole sweep;
    K, K + N, ... for its part (K, N))."""

    set: ParetoSet
    weights: np.ndarray
    runs: list
    stopped: bool
    failed: int
    indexes: np.ndarray = None

    def __repr__(self):
        return (f"<karven.SweepResult {len(self.runs)} of {len(self.weights)} runs, "
                f"{len(self.set)} points{', stopped' if self.stopped else ''}>")


def sweep(problem, method, weights=None, *, grid=None, start=None, settings=None, seed=None,
          trace=False, into=None, lipschitz=None, max_evaluations=None, max_seconds=None,
          gradients=None, jobs=1, threads_for_libraries=False, part=None, executor=None,
          tasks=None):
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
    of each run, and gradients, as solve takes them. jobs: runs at once (0 for
    every core), as karven-cli sweep --jobs runs them, with the same results in
    the same order: each job runs on its own copy of the problem without the
    GIL; a library's func is then called from several threads and must be
    reentrant (threads_for_libraries=True says it is); a problem holding Python
    functions runs on one job, under the GIL. Ctrl+C stops the sweep; the
    points made so far are recounted and returned.

    part=(K, N): only the runs K, K + N, K + 2N, ... of the whole sweep, with
    the seeds they have in it, as karven-cli sweep --part K/N makes them; with
    the same seed the parts 0 ... N-1 together make exactly the whole sweep's
    runs (give seed: without one every part draws its own base seed).

    executor: a concurrent.futures.Executor (a ProcessPoolExecutor, a
    distributed.Client) that makes the runs, as tasks of tasks parts of the
    sweep (default: four per worker of the executor, or 32, at most one per
    run); each task gets a copy of the problem of its own (see Problem.copy),
    pickled where the executor sends it to another process, and makes its
    runs on jobs runs at once there.
    The runs, their seeds and the set are those of the serial sweep, in its
    order; the points are recounted here at the end. A Ctrl+C cancels the
    tasks not yet begun and returns the runs of the parts that have ended,
    stopped."""
    if (weights is None) == (grid is None):
        raise ValueError("sweep: give either weights or grid")
    if grid is not None:
        weights = grid_weights(problem.objective_count, grid)
    weights = np.asarray(weights, dtype=float)
    if weights.ndim != 2:
        raise ValueError("sweep: weights is a sequence of weight vectors")
    part_index, part_count = _part(part)
    target = ParetoSet() if into is None else into
    settings = _with_gradients(_with_budget(settings, max_evaluations, max_seconds), gradients)
    if executor is not None:
        if part is not None:
            raise ValueError("sweep: give either part or executor: the executor makes every part")
        return _sweep_by(executor, tasks, problem, method, weights, start, settings, seed,
                         bool(trace), target, lipschitz, int(jobs), bool(threads_for_libraries))
    fields = _karven._sweep(problem, method, list(weights), start, settings, seed, bool(trace),
                            target, lipschitz, int(jobs), bool(threads_for_libraries), part_index,
                            part_count)
    if fields["failed"] > 0:
        warnings.warn(f"{fields['failed']} point(s) could not be evaluated", RunWarning,
                      stacklevel=2)
    runs = [_result(r) for r in fields["runs"]]
    indexes = np.arange(part_index, part_index + part_count * len(runs), part_count)
    return SweepResult(set=target, weights=weights, runs=runs, stopped=fields["stopped"],
                       failed=fields["failed"], indexes=indexes)


def _part(part):
    """The (K, N) of a part of a study, (0, 1) for the whole of it."""
    if part is None:
        return 0, 1
    try:
        index, count = part
    except (TypeError, ValueError):
        raise ValueError(f"part: (K, N) with 0 <= K < N, not {part!r}") from None
    if not all(isinstance(v, numbers.Integral) and not isinstance(v, bool) for v in (index, count)) \
            or not 0 <= index < count:
        raise ValueError(f"part: (K, N) with 0 <= K < N, not {part!r}")
    return int(index), int(count)


def _task_count(executor, tasks, runs):
    """How many parts an executor makes of a study of the given runs: tasks when
    given, else four per worker the executor names (concurrent.futures' pools,
    a distributed.Client's threads) or 32; never more than the runs."""
    if tasks is not None:
        if isinstance(tasks, bool) or not isinstance(tasks, numbers.Integral) or tasks < 1:
            raise ValueError(f"tasks: a number of tasks >= 1, not {tasks!r}")
        return max(1, min(int(tasks), runs))
    workers = getattr(executor, "_max_workers", None)
    if workers is None and callable(getattr(executor, "nthreads", None)):
        try:
            workers = sum(executor.nthreads().values())
        except Exception:  # a client that cannot tell
            workers = None
    count = 4 * workers if workers else 32
    return max(1, min(count, runs))


def _sweep_task(problem, method, weights, start, settings, seed, trace, lipschitz, jobs,
                threads_for_libraries, part):
    """One part of a sweep made by an executor's worker (on its jobs). Its
    warnings stay here: the sweep that gathers the parts recounts the set and
    warns."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return sweep(problem, method, weights, start=start, settings=settings, seed=seed,
                     trace=trace, lipschitz=lipschitz, jobs=jobs,
                     threads_for_libraries=threads_for_libraries, part=part)


def _gather(futures):
    """The results of the futures in their order, and whether a Ctrl+C came:
    then the futures not yet begun are cancelled and those not ended left
    out (None)."""
    results = [None] * len(futures)
    try:
        for k, future in enumerate(futures):
            results[k] = future.result()
    except KeyboardInterrupt:
        for future in futures:
            future.cancel()
        for k, future in enumerate(futures):
            if results[k] is None and future.done() and not future.cancelled() \
                    and future.exception() is None:
                results[k] = future.result()
        return results, True
    return results, False


def _parts_by(executor, tasks, runs, task, problem, *args):
    """The parts of a study of the given runs made by an executor's workers:
    task(problem, *args, (K, N)) for K = 0 ... N-1, N by _task_count, each
    with a copy of the problem of its own (an executor of threads shares
    what it is given). Returns their results in the order of K (None for a
    part a Ctrl+C left out) and whether a Ctrl+C came."""
    count = _task_count(executor, tasks, runs)
    return _gather([executor.submit(task, problem.copy(), *args, (k, count))
                    for k in range(count)])


def _sweep_by(executor, tasks, problem, method, weights, start, settings, seed, trace, target,
              lipschitz, jobs, threads_for_libraries):
    """A sweep whose parts an executor makes: the same base seed for every
    part (drawn here when none is given), the runs put back into the order of
    the weights, their points into the set in that order, then recounted."""
    # Everything is checked here before anything runs or changes: a part
    # beyond the last run makes no run, but refuses what the sweep refuses.
    _karven._sweep(problem, method, list(weights), start, settings, seed, trace, ParetoSet(),
                   lipschitz, jobs, threads_for_libraries, len(weights), len(weights) + 1)
    _karven._prepare_set(problem, target, len(weights))
    base = secrets.randbits(32) if seed is None else seed
    parts, interrupted = _parts_by(executor, tasks, len(weights), _sweep_task, problem, method,
                                   weights, start, settings, base, trace, lipschitz, jobs,
                                   threads_for_libraries)
    ended = [(index, run, point) for part in parts if part is not None
             for index, run, point in zip(part.indexes, part.runs, part.set.x)]
    ended.sort(key=lambda entry: entry[0])
    for _, _, point in ended:
        target.append(point)
    failed = target.recount(problem) if len(target) > 0 else 0
    if failed > 0:
        warnings.warn(f"{failed} point(s) could not be evaluated", RunWarning, stacklevel=3)
    stopped = interrupted or any(part is None or part.stopped for part in parts)
    return SweepResult(set=target, weights=weights, runs=[run for _, run, _ in ended],
                       stopped=stopped, failed=failed,
                       indexes=np.array([index for index, _, _ in ended], dtype=np.int64))


class _ByValue:
    """A Python function pickled by value (cloudpickle's bytes), which any
    pickler carries and which unpickles as the function itself."""

    def __init__(self, data):
        self.data = data

    def __reduce__(self):
        return pickle.loads, (self.data,)


def _portable_function(function, slot):
    """A slot's Python function as a pickled problem carries it: itself when
    pickle takes it (a function by its module and name, an object by its
    state), else by value through cloudpickle when that is installed (a
    lambda, a closure); pickle.PicklingError naming the slot when neither
    can."""
    try:
        pickle.dumps(function, protocol=pickle.HIGHEST_PROTOCOL)
        return function
    except Exception as error:  # pickle raises what the object's reduction raises
        reason = error
    try:
        import cloudpickle
    except ImportError:
        cloudpickle = None
    if cloudpickle is not None:
        try:
            return _ByValue(cloudpickle.dumps(function, protocol=pickle.HIGHEST_PROTOCOL))
        except Exception as error:
            reason = error
    raise pickle.PicklingError(
        f"the problem cannot be pickled: the Python function of {slot} ({function!r}) cannot "
        f"be pickled ({type(reason).__name__}: {reason}). Give the slot a function pickle "
        "takes by its name (defined at the top level of a module), a text or a library"
        + ("" if cloudpickle is not None else ", or install cloudpickle for lambdas and "
           "closures")) from reason


@dataclass(frozen=True, repr=False, eq=False)
class MultistartResult:
    """A multistart: the start points drawn in the box, the Result of the run
    from each in their order, the best of them (the least feasible value, else
    the least violation) and whether it was stopped."""

    starts: np.ndarray
    runs: list
    best: object
    stopped: bool
    indexes: np.ndarray = None  # the start of each run (0, 1, ...; K, K + N, ... for a part)

    def __repr__(self):
        best = "none" if self.best is None else f"{self.best.value:.10g}"
        return f"<MultistartResult {len(self.runs)} runs, best {best}, stopped={self.stopped}>"


def multistart(problem, method, starts, *, settings=None, seed=None, trace=False,
               lipschitz=None, max_evaluations=None, max_seconds=None, jobs=1,
               threads_for_libraries=False, part=None, executor=None, tasks=None):
    """Draws starts points uniformly in the problem's box from the base seed and
    runs the method once from each, as karven-cli multistart does: run k (from
    0) takes study_seed(seed, k). jobs, threads_for_libraries: as sweep takes
    them. Returns a MultistartResult; Ctrl+C stops the runs and keeps those
    that ended. part=(K, N): the runs K, K + N, ... of those (starts holds
    every start drawn); executor, tasks: the parts made by an executor's
    workers, as sweep makes them, with the serial multistart's runs in its
    order."""
    settings = _with_budget(settings, max_evaluations, max_seconds)
    if executor is not None:
        if part is not None:
            raise ValueError("multistart: give either part or executor: the executor makes "
                             "every part")
        return _multistart_by(executor, tasks, problem, method, int(starts), settings, seed,
                              bool(trace), lipschitz, int(jobs), bool(threads_for_libraries))
    part_index, part_count = _part(part)
    fields = _karven._multistart(problem, method, int(starts), settings, seed, bool(trace),
                                 lipschitz, int(jobs), bool(threads_for_libraries), part_index,
                                 part_count)
    runs = [_result(r) for r in fields["runs"]]
    return _multistart_result(problem, fields["starts"], runs, fields["stopped"],
                              np.arange(part_index, part_index + part_count * len(runs),
                                        part_count))


def _multistart_result(problem, starts, runs, stopped, indexes):
    def rank(result):
        value = result.value if math.isfinite(result.value) else math.inf
        violation = result.violation if math.isfinite(result.violation) else math.inf
        return (0, value, 0.0) if result.feasible else (1, violation, value)

    best = min(runs, key=rank) if runs else None
    return MultistartResult(starts=np.array(starts).reshape(-1, problem.variable_count),
                            runs=runs, best=best, stopped=stopped, indexes=indexes)


def _multistart_task(problem, method, starts, settings, seed, trace, lipschitz, jobs,
                     threads_for_libraries, part):
    """One part of a multistart made by an executor's worker."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        return multistart(problem, method, starts, settings=settings, seed=seed, trace=trace,
                          lipschitz=lipschitz, jobs=jobs,
                          threads_for_libraries=threads_for_libraries, part=part)


def _multistart_by(executor, tasks, problem, method, starts, settings, seed, trace, lipschitz,
                   jobs, threads_for_libraries):
    """A multistart whose parts an executor makes, from one base seed (drawn
    here when none is given): the runs put back into the order of the starts."""
    base = secrets.randbits(32) if seed is None else seed
    # A part beyond the last run checks everything, draws the starts and runs nothing.
    drawn = _karven._multistart(problem, method, starts, settings, base, trace, lipschitz, jobs,
                                threads_for_libraries, starts, starts + 1)["starts"]
    parts, interrupted = _parts_by(executor, tasks, starts, _multistart_task, problem, method,
                                   starts, settings, base, trace, lipschitz, jobs,
                                   threads_for_libraries)
    ended = sorted(((index, run) for part in parts if part is not None
                    for index, run in zip(part.indexes, part.runs)), key=lambda entry: entry[0])
    stopped = interrupted or any(part is None or part.stopped for part in parts)
    return _multistart_result(problem, drawn, [run for _, run in ended], stopped,
                              np.array([index for index, _ in ended], dtype=np.int64))


@dataclass(frozen=True, repr=False, eq=False)
class ComparisonRow:
    """One method of a comparison: its name, why it was refused ("" when it
    ran), whether its first run drew random numbers (then it ran once per
    seed), whether it took the box only on a problem with constraints, its rank
    (1 the best: feasible rows by value, then the others by violation; None for
    a refused method) and the Result of each of its runs."""

    method: str
    refusal: str
    randomised: bool
    box_only: bool
    rank: object
    runs: list

    def __repr__(self):
        return f"<ComparisonRow {self.method} rank={self.rank} runs={len(self.runs)}>"


@dataclass(frozen=True, repr=False, eq=False)
class Comparison:
    """A comparison: one row per method reached, in the order of the list, and
    whether it was stopped."""

    rows: list
    stopped: bool

    def ranked(self):
        """The rows that ran, best first."""
        return sorted((row for row in self.rows if row.rank is not None), key=lambda r: r.rank)

    def __repr__(self):
        return f"<Comparison {len(self.rows)} methods, stopped={self.stopped}>"


def compare(problem, methods, *, start=None, settings=None, seeds=1, seed=None, trace=False,
            max_evaluations=None, max_seconds=None, jobs=1, threads_for_libraries=False,
            part=None, executor=None, tasks=None):
    """Runs each method on the problem from the same start, as karven-cli
    compare does: methods is a list of names (or "all"); a method whose first
    run draws random numbers runs once per seed, run k taking study_seed(seed,
    k). jobs, threads_for_libraries: as sweep takes them; the rows are those of
    jobs=1. Returns a Comparison; Ctrl+C stops it with the rows reached.
    part=(K, N): the rows of the methods K, K + N, ... of the list, ranked
    among themselves; executor, tasks: the parts made by an executor's
    workers, as sweep makes them, with the serial comparison's rows and ranks
    in its order."""
    names = methods if isinstance(methods, str) else ",".join(methods)
    settings = _with_budget(settings, max_evaluations, max_seconds)
    if executor is not None:
        if part is not None:
            raise ValueError("compare: give either part or executor: the executor makes every "
                             "part")
        return _compare_by(executor, tasks, problem, names, start, settings, int(seeds), seed,
                           bool(trace), int(jobs), bool(threads_for_libraries))
    part_index, part_count = _part(part)
    fields = _karven._compare(problem, names, start, settings, int(seeds), seed, bool(trace),
                              int(jobs), bool(threads_for_libraries), part_index, part_count)
    rows = [ComparisonRow(method=r["method"], refusal=r["refusal"], randomised=r["randomised"],
                          box_only=r["box_only"], rank=r["rank"],
                          runs=[_result(run) for run in r["runs"]]) for r in fields["rows"]]
    return Comparison(rows=rows, stopped=fields["stopped"])


def _compare_task(problem, names, start, settings, seeds, seed, trace, jobs,
                  threads_for_libraries, part):
    """One part of a comparison made by an executor's worker: its rows with
    their places in the list."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        done = compare(problem, names, start=start, settings=settings, seeds=seeds, seed=seed,
                       trace=trace, jobs=jobs, threads_for_libraries=threads_for_libraries,
                       part=part)
    return [(part[0] + j * part[1], row) for j, row in enumerate(done.rows)], done.stopped


def _compare_by(executor, tasks, problem, names, start, settings, seeds, seed, trace, jobs,
                threads_for_libraries):
    """A comparison whose parts an executor makes, from one base seed (drawn
    here when none is given): the rows put back into the order of the list and
    ranked together, as the comparison ranks its rows."""
    base = secrets.randbits(32) if seed is None else seed
    # A part beyond the last method checks everything and runs nothing.
    count = _karven._compare(problem, names, start, settings, seeds, base, trace, jobs,
                             threads_for_libraries, 999999, 1000000)["method_count"]
    parts, interrupted = _parts_by(executor, tasks, count, _compare_task, problem, names, start,
                                   settings, seeds, base, trace, jobs, threads_for_libraries)
    found = sorted((entry for part in parts if part is not None for entry in part[0]),
                   key=lambda entry: entry[0])
    rows = [row for _, row in found]
    ranks = _karven._rank_rows([[(run.value, run.violation, run.feasible) for run in row.runs]
                                for row in rows])
    rows = [dataclasses.replace(row, rank=rank if rank > 0 else None)
            for row, rank in zip(rows, ranks)]
    stopped = interrupted or any(part is None or part[1] for part in parts)
    return Comparison(rows=rows, stopped=stopped)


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
             max_evaluations=None, max_seconds=None, gradients=None, **settings):
    """Minimises fun over the box by a workbench method, as scipy.optimize.minimize.

    fun: a Python callable taking a numpy array of the n values and returning a
    float, or a function text such as '(x0,x1)=sqr(x0-1)+sqr(x1)' (run by the
    interpreter, no Python in the loop). x0: the start point. bounds: n pairs
    (low, high) of finite numbers, or a scipy.optimize.Bounds. method: a
    workbench method (see methods()). constraints: scipy's dicts {"type": "eq"
    or "ineq", "fun": callable, "args": ...}, an "ineq" meaning fun(x) >= 0;
    a constrained or global method takes them into account. tol: the
    accuracy handed to the method (default 0.01, the workbench's). seed: fixes
    the random choices. max_evaluations, max_seconds: the run's budget, and
    gradients, as solve takes them. settings: method settings by field name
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
                   max_evaluations=max_evaluations, max_seconds=max_seconds, gradients=gradients)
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
