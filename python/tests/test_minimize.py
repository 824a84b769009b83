"""karven.minimize: scipy's way of calling, the workbench's methods."""

import warnings

import numpy as np
import pytest

import karven


def shifted_bowl(x):
    return float((x[0] - 1.5) ** 2 + 2 * (x[1] + 0.5) ** 2)


def test_a_python_function_is_minimised_with_scipys_result_fields():
    res = karven.minimize(shifted_bowl, [0, 0], bounds=[(-5, 5), (-5, 5)], tol=1e-8)
    assert res.success and res.status == 0 and not res.stopped
    np.testing.assert_allclose(res.x, [1.5, -0.5], atol=1e-6)
    assert res.fun == pytest.approx(0.0, abs=1e-10) and res.fun == res["fun"]
    assert res.nfev == res.result.evaluations and res.message == "Optimization terminated successfully."
    assert res.method == "powell" and res.method_status == res.result.status == 0
    assert res.nit == res.result.iterations > 0
    with pytest.raises(AttributeError):
        res.maxcv  # not a field of a run without constraints
    assert {"x", "fun", "nfev", "nit", "status", "success", "message"} <= set(dir(res))


def test_a_text_function_gives_the_run_of_the_same_problem():
    res = karven.minimize("(x0,x1)=sqr(x0-1.5)+2*sqr(x1+0.5)", [0, 0],
                          bounds=[(-5, 5)] * 2, method="direct", tol=1e-6, dsInitialStep=0.5)
    problem = karven.Problem()
    problem.variable_count = 2
    problem.set_box(-5, 5)
    problem.accuracy = 1e-6
    problem.set_objective(0, "(x0,x1)=sqr(x0-1.5)+2*sqr(x1+0.5)")
    run = karven.solve(problem, "direct", start=[0, 0], settings={"dsInitialStep": 0.5})
    assert res.x.tolist() == run.x.tolist() and res.nfev == run.evaluations


@pytest.mark.parametrize("method", ["penalty", "lagrange", "cluster", "nlopt:LN_COBYLA",
                                    "nlopt:LD_SLSQP"])
def test_scipys_constraints_reach_the_constrained_methods(method):
    # The example constrained.karven, with scipy's inequality fun(x) >= 0.
    res = karven.minimize(
        lambda x: (x[0] - 2) ** 2 + (x[1] - 1) ** 2, [0, 0], bounds=[(-3, 3)] * 2,
        method=method, tol=1e-4, seed=1,
        constraints=[{"type": "eq", "fun": lambda x: x[0] - 2 * x[1] + 1},
                     {"type": "ineq", "fun": lambda x, c: c - x[0] ** 2 / 4 - x[1] ** 2,
                      "args": (1.0,)}])
    np.testing.assert_allclose(res.x, [0.8229, 0.9114], atol=0.01)
    assert res.fun == pytest.approx(1.3935, abs=0.01)
    assert len(res.result.result_vector) == 3  # h, g, then the objective
    # Success only within the accuracy: some end a few tol outside.
    assert res.maxcv == res.result.violation
    assert res.success == (res.maxcv <= 1e-4)
    if not res.success:
        assert res.status == 4 and res.message.startswith("Did not converge to a solution "
                                                          "satisfying the constraints")


def test_constraints_a_method_cannot_take_are_named():
    constraint = {"type": "ineq", "fun": lambda x: -x[0]}
    with pytest.warns(karven.RunWarning, match="the method powell takes box only: it does not "
                                               "see the constraints"):
        res = karven.minimize(shifted_bowl, [0, 0], bounds=[(-5, 5)] * 2, tol=1e-8,
                              constraints=constraint)
    np.testing.assert_allclose(res.x, [1.5, -0.5], atol=1e-6)  # the box alone
    # NLopt's algorithms refuse such a problem before any evaluation.
    with pytest.warns(karven.RunWarning), pytest.raises(
            ValueError, match="LD_LBFGS takes no constraints besides the box"):
        karven.minimize(shifted_bowl, [0, 0], bounds=[(-5, 5)] * 2, method="nlopt:LD_LBFGS",
                        constraints=constraint)


@pytest.mark.parametrize("call, status, message", [
    # An objective that is NaN everywhere.
    (dict(fun=lambda x: float("nan")), 3, "NaN result encountered."),
    # The iteration limit before convergence.
    (dict(ucmMaxIterations=1), 2, "Maximum number of iterations has been exceeded."),
    (dict(method="nlopt:LN_BOBYQA", nloptMaxEvaluations=5), 1,
     "Maximum number of function evaluations has been exceeded."),
    # A box-only method: its end point violates g by 8 times the accuracy.
    (dict(constraints={"type": "ineq", "fun": lambda x: 1.5 - 0.08 - x[0]}, tol=1e-2), 4,
     "Did not converge to a solution satisfying the constraints. See `maxcv` for magnitude "
     "of violation."),
])
def test_success_only_for_a_normal_feasible_end_with_a_value(call, status, message):
    call = {"fun": shifted_bowl, "x0": [-4, 4], "bounds": [(-5, 5)] * 2, "tol": 1e-8,
            "seed": 1, **call}
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", karven.RunWarning)
        res = karven.minimize(**call)
    assert (res.success, res.status, res.message) == (False, status, message)
    if "constraints" in call:
        assert res.maxcv == pytest.approx(0.08)
    assert ("nit" in res) == (not res.method.startswith("nlopt:"))


def test_bounds_may_be_a_scipy_bounds_like_object():
    class Bounds:
        lb = [-1, -1]
        ub = 2

    res = karven.minimize(shifted_bowl, [0, 0], bounds=Bounds(), tol=1e-8)
    np.testing.assert_allclose(res.x, [1.5, -0.5], atol=1e-6)


@pytest.mark.parametrize("call, error, says", [
    (dict(bounds=None), ValueError, "the workbench's methods search inside a box"),
    (dict(bounds=[(-1, 1)]), ValueError, "1 pairs given, x0 has 2 values"),
    (dict(bounds=[(-1, 1), (None, 1)]), ValueError, "every variable needs its \\(low, high\\)"),
    (dict(bounds=[(-1, 1), (0, np.inf)]), ValueError, "every bound is a finite number"),
    (dict(constraints=[{"type": "le", "fun": abs}]), ValueError, "neither 'eq' nor 'ineq'"),
    (dict(constraints={"type": "eq", "fun": "(x0)=x0"}), TypeError, "a Python callable"),
    (dict(method="Powell"), ValueError, "unknown method 'Powell'"),
    (dict(ucmMaxIterations=-1), ValueError, "Please enter an integer between 0 and 10000."),
    (dict(x0=[0, np.nan]), ValueError, "start: value 1 is nan"),
])
def test_refused_calls_name_the_fault(call, error, says):
    call = {"fun": shifted_bowl, "x0": [0, 0], "bounds": [(-2, 2), (-2, 2)], **call}
    with pytest.raises(error, match=says):
        karven.minimize(**call)


def test_an_exception_of_the_function_reaches_the_caller():
    def broken(x):
        raise LookupError("no such table")

    with pytest.raises(LookupError, match="no such table"):
        karven.minimize(broken, [0], bounds=[(-1, 1)])
